/*
 * Wraps a POSIX descriptor with positioned reads and writes that retry after EINTR and loop over
 * short transfers. It also offers fdatasync, ftruncate, and open-file-description locks taken by
 * polling until a process-wide timeout runs out. Every failure throws DbaseError with the path and
 * the strerror text. setLockTimeout() changes the timeout for all instances, and a lock() that is
 * already waiting keeps the deadline it computed at its start.
 */
#include "PosixFileIo.h"

#include "DbaseError.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace dbase {

namespace {
// Atomic, so setLockTimeout() and lock() on different threads do not race.
std::atomic<long long> lockTimeoutMs{30000};
}

PosixFileIo::PosixFileIo(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

PosixFileIo::~PosixFileIo()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void PosixFileIo::fail(const char* what) const
{
    // Reads errno as the failing call left it, so it must run straight after that call.
    throw DbaseError(path_ + ": " + what + ": " + std::strerror(errno));
}

std::size_t PosixFileIo::readAt(std::uint64_t offset, void* buffer, std::size_t size)
{
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's offset alone, so positioned reads never disturb one
        // another.
        ssize_t n = ::pread(fd_, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot read the file");
        }
        // End of file: returns fewer bytes than asked, which callers take to mean the file ends
        // early.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void PosixFileIo::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    const auto* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write the file");
        }
        done += static_cast<std::size_t>(n);
    }
}

std::uint64_t PosixFileIo::size()
{
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        fail("cannot read the file's size");
    return static_cast<std::uint64_t>(st.st_size);
}

void PosixFileIo::truncate(std::uint64_t size)
{
    int rc;
    do {
        rc = ::ftruncate(fd_, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        fail("cannot change the file's size");
}

void PosixFileIo::sync()
{
    int rc;
    do {
        rc = ::fdatasync(fd_);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        fail("cannot flush the file to disk");
}

void PosixFileIo::lock(Lock kind)
{
    struct flock fl{};
    fl.l_type = kind == Lock::Shared ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // the whole file, however long it grows
    fl.l_pid = 0;
    // Polled rather than F_OFD_SETLKW: a holder that never lets go (another program, or a
    // reader of this very process) ends in an error, not in a window that hangs for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockTimeoutMs.load());
    // Waits grow 1, 2, 4, 8, 16 and then 32 ms, and stay at 32 ms after that.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        // The lock belongs to this open file description, so another PosixFileIo on the same file
        // in this process conflicts with it.
        if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0)
            return;
        if (errno == EINTR)
            continue;
        // EAGAIN and EACCES mean another holder has the lock; any other error fails at once.
        if (errno != EAGAIN && errno != EACCES)
            fail("cannot lock the table");
        // Checked only after a failed attempt, so even a zero timeout makes one try.
        if (std::chrono::steady_clock::now() >= deadline)
            throw DbaseError(path_ + ": the table is locked by another program");
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(20))
            pause *= 2;
    }
}

void PosixFileIo::unlock()
{
    struct flock fl{};
    fl.l_type = F_UNLCK;
    // l_start and l_len are left at zero, which releases the whole file.
    fl.l_whence = SEEK_SET;
    ::fcntl(fd_, F_OFD_SETLK, &fl);
}

void PosixFileIo::setLockTimeout(std::chrono::milliseconds timeout)
{
    // Takes effect from the next lock() call.
    lockTimeoutMs.store(timeout.count());
}

} // namespace dbase
