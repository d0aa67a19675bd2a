/*
 * Opens local files with POSIX open, retrying while a signal interrupts the call, and hands each
 * descriptor to a PosixFileIo; existence is tested with stat.
 */
#include "PosixFileSystem.h"

#include "DbaseError.h"
#include "PosixFileIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace dbase {

std::unique_ptr<FileIo> PosixFileSystem::open(const std::string& path, Mode mode)
{
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    // Create also truncates an existing file to empty; O_CLOEXEC keeps the descriptor out of
    // programs started by exec.
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw DbaseError(path + ": cannot open the file: " + std::strerror(errno));
    return std::make_unique<PosixFileIo>(path, fd);
}

bool PosixFileSystem::exists(const std::string& path)
{
    struct stat st;
    // Any stat failure, not only a missing path, reads as false.
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace dbase
