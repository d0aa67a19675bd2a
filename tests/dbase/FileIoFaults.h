#pragma once

// A file system that passes everything to the real one, but can be told to fail: a write that
// stops after some bytes, a read that comes back short, a sync that fails. It also keeps a
// journal of what reached the files, from which crashImages() rebuilds every state a crash
// could leave.

#include "dbase/codec/DbaseError.h"
#include "dbase/codec/FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace dbftest {

struct FileOp {
    enum Kind { Write, Sync, Truncate } kind;
    std::string path;
    std::uint64_t offset = 0; // Write: where; Truncate: the new size
    std::string bytes;        // Write: what reached the file
};

struct Faults {
    int failWriteNumber = -1;       // the n-th writeAt (0-based, counted over all files) fails
    std::size_t bytesBeforeFailure = 0; // ... after writing this many of its bytes
    long long shortReadAfter = -1;  // reads see the file end at this offset
    bool failSync = false;          // every sync fails
    int failSyncNumber = -1;        // the n-th sync (0-based, over all files) fails
    int writes = 0;
    int syncs = 0;
    std::vector<FileOp> journal;    // every write, flush and truncation that reached a file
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
        const bool fails = faults_.writes++ == faults_.failWriteNumber;
        const std::size_t written = fails ? std::min(size, faults_.bytesBeforeFailure) : size;
        real_->writeAt(offset, data, written);
        faults_.journal.push_back({FileOp::Write, path(), offset, std::string(static_cast<const char*>(data), written)});
        if (fails)
            throw dbase::DbaseError(path() + ": cannot write the file: No space left on device");
    }
    std::uint64_t size() override { return real_->size(); }
    void truncate(std::uint64_t size) override
    {
        real_->truncate(size);
        faults_.journal.push_back({FileOp::Truncate, path(), size, {}});
    }
    void sync() override
    {
        const bool fails = faults_.syncs++ == faults_.failSyncNumber || faults_.failSync;
        if (fails)
            throw dbase::DbaseError(path() + ": cannot flush the file to disk: Input/output error");
        real_->sync();
        faults_.journal.push_back({FileOp::Sync, path(), 0, {}});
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

inline void applyOp(std::string& file, const FileOp& op)
{
    if (op.kind == FileOp::Truncate) {
        file.resize(op.offset);
    } else if (op.kind == FileOp::Write) {
        if (file.size() < op.offset + op.bytes.size())
            file.resize(op.offset + op.bytes.size(), '\0');
        file.replace(op.offset, op.bytes.size(), op.bytes);
    }
}

// Every content the file at `path` could be left with by a crash (the process killed, or the
// power lost) during the journal's operations, starting from `before`: what was flushed is
// there, any of the writes since the last flush may be there or not, and the write under way
// may be there in part (its first byte, its first half) when tornWrites is set.
inline std::set<std::string> crashImages(const std::string& before, const std::vector<FileOp>& journal,
                                         const std::string& path, bool tornWrites)
{
    std::set<std::string> images;
    std::string durable = before;
    std::vector<const FileOp*> pending;
    auto addSubsets = [&](const FileOp* torn) {
        for (std::size_t mask = 0; mask < (std::size_t(1) << pending.size()); ++mask) {
            std::string image = durable;
            for (std::size_t i = 0; i < pending.size(); ++i)
                if (mask & (std::size_t(1) << i))
                    applyOp(image, *pending[i]);
            images.insert(image);
            if (torn && mask + 1 == (std::size_t(1) << pending.size())) {
                for (std::size_t part : {std::size_t(1), torn->bytes.size() / 2}) {
                    FileOp cut = *torn;
                    cut.bytes.resize(std::min(part, cut.bytes.size()));
                    std::string partial = image;
                    applyOp(partial, cut);
                    images.insert(partial);
                }
            }
        }
    };
    for (const FileOp& op : journal) {
        if (op.path != path)
            continue;
        addSubsets(tornWrites && op.kind == FileOp::Write ? &op : nullptr);
        if (op.kind == FileOp::Sync) {
            for (const FileOp* p : pending)
                applyOp(durable, *p);
            pending.clear();
        } else {
            pending.push_back(&op);
        }
    }
    addSubsets(nullptr);
    return images;
}

} // namespace dbftest
