#pragma once

#include "CodePage.h"
#include "DbfCodec.h"
#include "DbfField.h"
#include "DbfValue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dbase {

class FileIo;
class FileSystem;

// One .dbf file (dBASE III/IV, FoxPro 2.x). Records are numbered from 1 in file order (recno).
// The object holds the header read at open(); reads and writes go through a Snapshot or a Writer,
// each of which holds the file's lock for its own life and rereads the header under it.
class DbfTable {
public:
    // Reads and checks the header. Throws DbaseError naming the file and what is wrong.
    static std::unique_ptr<DbfTable> open(const std::string& path, FileSystem& fs);
    static std::unique_ptr<DbfTable> open(const std::string& path); // the real file system

    // Creates an empty table (version 0x03) with these fields; offsets are worked out from the
    // lengths. The header names the code page by its language driver byte (0x4D for GBK); a code
    // page without one gets a .cpg file beside the table. An existing file is replaced.
    // Throws DbaseError for a field that cannot be stored.
    static void create(const std::string& path, const std::vector<DbfField>& fields, int codePage = 936);
    static void create(const std::string& path, const std::vector<DbfField>& fields, int codePage, FileSystem& fs);

    ~DbfTable();

    const std::string& path() const;
    const std::vector<DbfField>& fields() const;
    int fieldIndex(std::string_view name) const; // letter case ignored; -1 when absent
    const CodePage& codePage() const;
    std::uint32_t recordLength() const;

    // A consistent view of every record under a shared lock, held until the snapshot dies.
    class Snapshot {
    public:
        virtual ~Snapshot() = default;
        virtual std::uint32_t recordCount() const = 0;
        // Raw bytes of record recno (1-based), recordLength() long; valid until the next call.
        // Throws DbaseError when the file turns out shorter than its header promised.
        virtual const std::uint8_t* record(std::uint32_t recno) = 0;
    };
    std::unique_ptr<Snapshot> snapshot() const;

    static bool isDeleted(const std::uint8_t* record) { return record[0] == '*'; }

    // Decoding and encoding a record's fields: see DbfCodec. Kept here, inline, as most
    // callers hold the table; the decoders run once per field of every row read.
    const DbfCodec& codec() const { return *codec_; }
    DbfValue decode(std::size_t field, const std::uint8_t* record) const { return codec_->decode(field, record); }
    std::string_view textView(std::size_t field, const std::uint8_t* record, std::string& scratch) const
    {
        return codec_->textView(field, record, scratch);
    }
    bool decodeText(std::size_t field, const std::uint8_t* record, std::string& out) const
    {
        return codec_->decodeText(field, record, out);
    }
    bool decodeNumber(std::size_t field, const std::uint8_t* record, double& out) const
    {
        return codec_->decodeNumber(field, record, out);
    }
    bool decodeDate(std::size_t field, const std::uint8_t* record, DbfDate& out) const
    {
        return codec_->decodeDate(field, record, out);
    }
    bool decodeLogical(std::size_t field, const std::uint8_t* record, bool& out) const
    {
        return codec_->decodeLogical(field, record, out);
    }
    // Throws DbaseError (naming the field) for a refused value: too long, a character the code
    // page lacks, a number that does not fit, an unsupported field type. Nothing is written.
    void encode(std::size_t field, const DbfValue& value, std::uint8_t* record) const { codec_->encode(field, value, record); }

    using Changes = std::vector<std::pair<std::size_t, DbfValue>>; // field index -> new value

    // A write under the exclusive lock, held until the writer dies. Every value is encoded and
    // checked before the first byte is written; commit() flushes (fdatasync) before it returns.
    // Whole or nothing: a write or flush that fails, or a writer let go before commit(), puts
    // back everything the writer wrote (see DbfWriter).
    class Writer {
    public:
        virtual ~Writer() = default;
        virtual std::uint32_t recordCount() const = 0;
        // Current bytes of record recno, for the optimistic check before a change.
        virtual std::vector<std::uint8_t> readRecord(std::uint32_t recno) = 0;
        // Rewrites the record with one write: its bytes as they stand, the changed fields encoded in.
        virtual void update(std::uint32_t recno, const Changes& changes) = 0;
        // Appends a record (fields not given are blank) and returns its recno. The record goes in
        // marked deleted, then the header's count and date, then its own mark, each step flushed,
        // so a reader never shows a record the header does not count.
        virtual std::uint32_t append(const Changes& values) = 0;
        // Appends count records already encoded with encode() (recordLength() bytes each, the
        // deletion flag included), written like append(); returns the last one's recno.
        virtual std::uint32_t appendEncoded(const std::uint8_t* records, std::uint32_t count) = 0;
        virtual void markDeleted(std::uint32_t recno) = 0;
        virtual void commit() = 0;
    };
    // Waits for the lock (PosixFileIo's timeout, 30 s) and throws "...: the table is locked by
    // another program" when it stays taken. A Snapshot alive in this very process holds a shared
    // lock that blocks the writer too: let snapshots go before writing.
    std::unique_ptr<Writer> beginWrite();

private:
    DbfTable();
    struct Impl;
    std::unique_ptr<Impl> d;
    const DbfCodec* codec_ = nullptr; // d's, reached without a call

};

} // namespace dbase
