#pragma once

#include "DbfTable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace dbase {

class DbfCodec;
class FileIo;

// A table's writes under its exclusive lock, whole or nothing: until commit() has flushed them,
// every write keeps the bytes it replaced. When a write or the flush fails, everything this
// writer wrote is put back before the error is reported (and the message says so when putting
// back fails as well); a writer let go without commit() puts its writes back too.
class DbfWriter : public DbfTable::Writer {
public:
    struct Layout {
        std::uint32_t count = 0;
        std::uint32_t headerLength = 0;
        std::uint32_t recordLength = 0;
    };

    // io is open for writing, locked exclusively, its header checked against layout.
    DbfWriter(const DbfCodec& codec, std::unique_ptr<FileIo> io, const Layout& layout);
    ~DbfWriter() override;

    std::uint32_t recordCount() const override { return layout_.count; }
    std::vector<std::uint8_t> readRecord(std::uint32_t recno) override;
    void update(std::uint32_t recno, const DbfTable::Changes& changes) override;
    std::uint32_t append(const DbfTable::Changes& values) override;
    std::uint32_t appendEncoded(const std::uint8_t* records, std::uint32_t count) override;
    void markDeleted(std::uint32_t recno) override;
    void commit() override;

private:
    // Bytes of the records as they were before this writer first changed them.
    struct OldBytes {
        std::uint64_t at = 0;
        std::vector<std::uint8_t> bytes;
    };
    // What appending may overwrite: the file's length, its header's date and count, and the
    // bytes (the end-of-file byte, any tail) from where the first new record goes.
    struct BeforeAppend {
        std::uint32_t count = 0;
        std::uint64_t size = 0;
        std::uint8_t header[7] = {};
        std::uint64_t at = 0;
        std::vector<std::uint8_t> tail;
    };

    template <class Step>
    void wholeOrNothing(Step step);
    void writeKeepingOld(std::uint64_t at, const std::uint8_t* bytes, std::size_t size);
    void writeAppended(const std::uint8_t* records, std::uint32_t count);
    void putBack(); // throws when a write or the flush fails
    std::uint64_t recordOffset(std::uint32_t recno) const;
    void checkRecno(std::uint32_t recno) const;

    const DbfCodec& codec_;
    std::unique_ptr<FileIo> io_;
    Layout layout_;
    std::vector<OldBytes> old_;
    std::optional<BeforeAppend> beforeAppend_;
};

} // namespace dbase
