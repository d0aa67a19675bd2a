/*
 * Provides FileAccess::system(), a single process-wide PosixFileAccess that reads files through
 * POSIX calls and writes them through QSaveFile. Errors are thrown as FileError, carrying either
 * strerror text or Qt's error string.
 */
#include "FileAccess.h"

#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace report {

namespace {

[[noreturn]] void fail(int error)
{
    throw FileError(std::strerror(error));
}

class PosixFileAccess : public FileAccess {
public:
    bool isRegularFile(const std::string& path) override
    {
        struct stat st {};
        // stat follows symbolic links; a failed stat, or anything other than a regular file, gives
        // false.
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    std::string readAll(const std::string& path) override
    {
        // O_CLOEXEC keeps the descriptor from being inherited by any process started later.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            fail(errno);
        // The guard closes the descriptor on every exit, including the exceptions thrown by fail.
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            fail(errno);
        // Opening a directory read-only can succeed, so it is rejected here with EISDIR.
        if (S_ISDIR(st.st_mode))
            fail(EISDIR);
        std::string bytes;
        // The size is used only as a reservation hint; the loop reads until end of file, so a file
        // that grows or shrinks meanwhile is still read in full.
        if (st.st_size > 0)
            bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                // A read interrupted by a signal is retried rather than reported.
                if (errno == EINTR)
                    continue;
                fail(errno);
            }
            if (n == 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }

    // Qt's save file writes beside the target and renames into place; it keeps the replaced
    // file's mode (a new one gets 0666 less the umask) and writes through a symbolic link to
    // its target, as editors do.
    void writeWhole(const std::string& path, std::string_view bytes) override
    {
        QSaveFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::WriteOnly))
            throw FileError(file.errorString().toStdString());
        qint64 done = 0;
        while (done < static_cast<qint64>(bytes.size())) {
            const qint64 n = file.write(bytes.data() + done, static_cast<qint64>(bytes.size()) - done);
            if (n <= 0) {
                const std::string reason = file.errorString().toStdString();
                // Cancelling before throwing makes the later destruction discard the temporary, so
                // the target is not replaced.
                file.cancelWriting();
                throw FileError(reason);
            }
            done += n;
        }
        if (!file.commit())
            throw FileError(file.errorString().toStdString());
    }
};

} // namespace

FileAccess& FileAccess::system()
{
    // A function-local static, built once on the first call.
    static PosixFileAccess access;
    return access;
}

} // namespace report
