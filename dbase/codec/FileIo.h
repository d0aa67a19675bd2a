#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dbase {

// One open file: positioned reads and writes, a flush to disk, and an advisory lock over the
// whole file. Kept small so that tests can put a file that fails on purpose in its place.
// Every failure throws DbaseError naming the file.
class FileIo {
public:
    enum class Lock { Shared, Exclusive };

    virtual ~FileIo() = default;

    virtual const std::string& path() const = 0;
    // Reads up to size bytes at offset; fewer only at the end of the file.
    virtual std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t size) = 0;
    // Writes all size bytes at offset.
    virtual void writeAt(std::uint64_t offset, const void* data, std::size_t size) = 0;
    virtual std::uint64_t size() = 0;
    virtual void truncate(std::uint64_t size) = 0;
    // Flushes written data to the disk (fdatasync).
    virtual void sync() = 0;
    // Waits for the lock; throws when another program keeps the table locked too long.
    virtual void lock(Lock kind) = 0;
    virtual void unlock() = 0;
};

} // namespace dbase
