/*
 * Implements file access with POSIX calls, turning a failing call's errno into a FileError that
 * carries its strerror text. readAll reads a whole file in 64 KiB chunks until end of file.
 * writeWhole writes a temporary file beside the target, syncs it and renames it over the target.
 * system() hands out one shared instance.
 */
#include "FileAccess.h"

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
        // stat follows symbolic links, so a link to a regular file also counts.
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    std::string readAll(const std::string& path) override
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            fail(errno);
        // Closes the descriptor on every way out, including the throws from fail.
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            fail(errno);
        // Opening a directory read-only can succeed, so directories are refused here.
        if (S_ISDIR(st.st_mode))
            fail(EISDIR);
        std::string bytes;
        // The size is only a reservation hint; reading goes on until read returns 0.
        if (st.st_size > 0)
            bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                // A read interrupted by a signal is retried.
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

    void writeWhole(const std::string& path, std::string_view bytes) override
    {
        // mkstemp replaces the six X's; the temporary file sits beside the target so the rename
        // stays within one file system.
        std::string temp = path + ".XXXXXX";
        const int fd = ::mkstemp(temp.data());
        if (fd < 0)
            fail(errno);
        auto abandon = [&](int error) {
            ::close(fd);
            ::unlink(temp.c_str());
            fail(error);
        };
        std::size_t done = 0;
        while (done < bytes.size()) {
            // write may take fewer bytes than asked, so the loop continues from where it stopped.
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                abandon(errno);
            }
            done += static_cast<std::size_t>(n);
        }
        ::fchmod(fd, 0644);
        // The data reaches the disk before the rename can replace the target.
        if (::fsync(fd) != 0)
            abandon(errno);
        if (::close(fd) != 0) {
            const int error = errno;
            ::unlink(temp.c_str());
            fail(error);
        }
        // On failure the temporary file is removed and the target is left as it was.
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            const int error = errno;
            ::unlink(temp.c_str());
            fail(error);
        }
    }
};

} // namespace

FileAccess& FileAccess::system()
{
    // A function-local static, created on the first call.
    static PosixFileAccess access;
    return access;
}

} // namespace report
