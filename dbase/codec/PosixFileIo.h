#pragma once

#include "FileIo.h"

#include <chrono>

namespace dbase {

// A file descriptor of the local disk. Locks are open-file-description locks (F_OFD_SETLK), so
// that closing another descriptor of the same file in this process never drops them.
class PosixFileIo : public FileIo {
public:
    PosixFileIo(std::string path, int fd); // takes the descriptor over
    ~PosixFileIo() override;
    PosixFileIo(const PosixFileIo&) = delete;
    PosixFileIo& operator=(const PosixFileIo&) = delete;

    const std::string& path() const override { return path_; }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t size) override;
    void writeAt(std::uint64_t offset, const void* data, std::size_t size) override;
    std::uint64_t size() override;
    void truncate(std::uint64_t size) override;
    void sync() override;
    void lock(Lock kind) override;
    void unlock() override;

    // How long lock() waits for another holder before it gives up.
    static void setLockTimeout(std::chrono::milliseconds timeout);

private:
    [[noreturn]] void fail(const char* what) const;

    std::string path_;
    int fd_;
};

} // namespace dbase
