#pragma once

// A file system that passes everything to the real one, but can be told to fail: a write that
// stops after some bytes, a read that comes back short, a sync that fails.

#include "dbase/DbaseError.h"
#include "dbase/FileSystem.h"

#include <algorithm>
#include <memory>

namespace dbftest {

struct Faults {
    int failWriteNumber = -1;       // the n-th writeAt (0-based, counted over all files) fails
    std::size_t bytesBeforeFailure = 0; // ... after writing this many of its bytes
    long long shortReadAfter = -1;  // reads see the file end at this offset
    bool failSync = false;
    int writes = 0;
};

class FaultyFileIo : public dbase::FileIo {
public:
    FaultyFileIo(std::unique_ptr<dbase::FileIo> real, Faults& faults) : real_(std::move(real)), faults_(faults) {}

    const std::string& path() const override { return real_->path(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t size) override
    {
        if (faults_.shortReadAfter >= 0) {
            const auto end = static_cast<std::uint64_t>(faults_.shortReadAfter);
            if (offset >= end)
                return 0;
            size = std::min<std::uint64_t>(size, end - offset);
        }
        return real_->readAt(offset, buffer, size);
    }
    void writeAt(std::uint64_t offset, const void* data, std::size_t size) override
    {
        if (faults_.writes++ == faults_.failWriteNumber) {
            real_->writeAt(offset, data, std::min(size, faults_.bytesBeforeFailure));
            throw dbase::DbaseError(path() + ": cannot write the file: No space left on device");
        }
        real_->writeAt(offset, data, size);
    }
    std::uint64_t size() override { return real_->size(); }
    void truncate(std::uint64_t size) override { real_->truncate(size); }
    void sync() override
    {
        if (faults_.failSync)
            throw dbase::DbaseError(path() + ": cannot flush the file to disk: Input/output error");
        real_->sync();
    }
    void lock(Lock kind) override { real_->lock(kind); }
    void unlock() override { real_->unlock(); }

private:
    std::unique_ptr<dbase::FileIo> real_;
    Faults& faults_;
};

class FaultyFileSystem : public dbase::FileSystem {
public:
    Faults faults;

    std::unique_ptr<dbase::FileIo> open(const std::string& path, Mode mode) override
    {
        return std::make_unique<FaultyFileIo>(dbase::FileSystem::real().open(path, mode), faults);
    }
    bool exists(const std::string& path) override { return dbase::FileSystem::real().exists(path); }
};

} // namespace dbftest
