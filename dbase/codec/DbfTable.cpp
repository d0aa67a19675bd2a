/*
 * Opens a dBASE table file, checks its 32-byte fixed header and its 32-byte field descriptors,
 * picks a code page, and keeps the resulting layout with a DbfCodec in Impl. A snapshot and a
 * writer each open their own file handle, take a shared or exclusive lock, and reread the header
 * to confirm that header and record lengths still match those seen at open, while taking the
 * current record count. A snapshot reads records in blocks of about 1 MiB and unlocks its handle
 * when destroyed. create builds the whole header of an empty table in memory and writes it at
 * once, adding a .cpg file when no language driver byte names the code page.
 */
#include "DbfTable.h"

#include "ByteOrder.h"
#include "DbaseError.h"
#include "DbfWriter.h"
#include "FileSystem.h"
#include "base/AsciiCase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <optional>

namespace dbase {

namespace {

// Written after the header of a new table.
constexpr std::uint8_t kEndOfFile = 0x1A;
// Ends the list of field descriptors in the header.
constexpr std::uint8_t kHeaderEnd = 0x0D;
constexpr std::size_t kBlockBytes = 1 << 20; // a snapshot reads about this much at a time

// Every file error names the path first.
[[noreturn]] void fileError(const std::string& path, const std::string& what) { throw DbaseError(path + ": " + what); }

// Example: 0x8B gives "0x8B".
std::string hexByte(std::uint8_t b)
{
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

// Version bytes not listed here make parseFixedHeader refuse the file.
bool supportedVersion(std::uint8_t v)
{
    switch (v) {
    case 0x03: // dBASE III, dBASE IV, FoxPro without memo
    case 0x83: // dBASE III with memo
    case 0x8B: // dBASE IV with memo
    case 0xF5: // FoxPro 2.x with memo
    case 0x30: // Visual FoxPro
    case 0x31: // Visual FoxPro with an autoincrement field
    case 0xFB: // FoxBASE
    case 0x43: case 0x63: case 0xCB: // dBASE IV with SQL table
        return true;
    default:
        return false;
    }
}

// The fixed header's fields: count from bytes 4–7, header length from 8–9, record length from
// 10–11, all little-endian, and the language driver from byte 29.
struct Header {
    std::uint8_t version = 0;
    std::uint32_t count = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    std::uint8_t languageDriver = 0;
};

Header parseFixedHeader(const std::string& path, FileIo& io, std::uint64_t fileSize)
{
    std::uint8_t h[32];
    // Also refuses a file whose read comes back short.
    if (fileSize < 32 || io.readAt(0, h, 32) < 32)
        fileError(path, "the file is too short to be a dBASE table (" + std::to_string(fileSize) + " bytes)");
    Header hd;
    hd.version = h[0];
    hd.count = le32(h + 4);
    hd.headerLength = le16(h + 8);
    hd.recordLength = le16(h + 10);
    hd.languageDriver = h[29];
    if (!supportedVersion(hd.version))
        fileError(path, "not a dBASE III/IV or FoxPro table (version byte " + hexByte(hd.version) + ")");
    // 64 is the 32 fixed bytes plus room for one 32-byte field descriptor.
    if (hd.headerLength < 64)
        fileError(path, "the header length " + std::to_string(hd.headerLength) + " is too small to hold a field");
    if (hd.headerLength > fileSize)
        fileError(path, "the file (" + std::to_string(fileSize) + " bytes) is shorter than its header (" +
                            std::to_string(hd.headerLength) + " bytes)");
    // A record needs its deletion flag and at least one field byte.
    if (hd.recordLength < 2)
        fileError(path, "the record length " + std::to_string(hd.recordLength) + " is too small");
    return hd;
}

// The header's record count must fit in the file: a count past the end is never trusted.
void checkRecordsFit(const std::string& path, const Header& hd, std::uint64_t fileSize)
{
    // Computed in 64 bits: up to 2^32 records of 65535 bytes would overflow 32 bits.
    const std::uint64_t need = hd.headerLength + std::uint64_t(hd.count) * hd.recordLength;
    if (need > fileSize)
        fileError(path, "the file is shorter than its header says: " + std::to_string(hd.count) + " records of " +
                            std::to_string(hd.recordLength) + " bytes need " + std::to_string(need) +
                            " bytes, the file has " + std::to_string(fileSize));
}

} // namespace

// header is as read at open; fs is not owned, so the FileSystem must outlive the table, since
// snapshot and beginWrite use it.
struct DbfTable::Impl {
    std::string path;
    FileSystem* fs = nullptr;
    DbfCodec codec;
    Header header;

    Impl(std::string p, FileSystem& f, DbfCodec c, const Header& h)
        : path(std::move(p)), fs(&f), codec(std::move(c)), header(h)
    {
    }

    // Rereads the header of an open, locked file and checks that its layout is still ours.
    Header reread(FileIo& io) const
    {
        const std::uint64_t size = io.size();
        Header hd = parseFixedHeader(path, io, size);
        // The record count may have grown since open, but the codec's field offsets rely on these
        // two lengths staying fixed.
        if (hd.headerLength != header.headerLength || hd.recordLength != header.recordLength)
            fileError(path, "the table's structure changed while it was open");
        checkRecordsFit(path, hd, size);
        return hd;
    }
};

DbfTable::DbfTable() = default;
DbfTable::~DbfTable() = default;

std::unique_ptr<DbfTable> DbfTable::open(const std::string& path) { return open(path, FileSystem::real()); }

std::unique_ptr<DbfTable> DbfTable::open(const std::string& path, FileSystem& fs)
{
    auto io = fs.open(path, FileSystem::Mode::Read);
    io->lock(FileIo::Lock::Shared);
    const std::uint64_t size = io->size();
    Header hd = parseFixedHeader(path, *io, size);

    // headerLength is at least 64, so this is at least 32 bytes.
    std::vector<std::uint8_t> raw(hd.headerLength - 32);
    if (io->readAt(32, raw.data(), raw.size()) < raw.size())
        fileError(path, "the header cannot be read to its end");

    std::vector<DbfField> fields;
    // Offsets start after the deletion flag and come from the running sum of lengths; descriptor
    // bytes 12–15 are not read.
    std::uint32_t offset = 1;
    // Stops at the 0x0D terminator or when fewer than 32 bytes remain.
    for (std::size_t pos = 0; pos + 32 <= raw.size() && raw[pos] != kHeaderEnd; pos += 32) {
        const std::uint8_t* p = raw.data() + pos;
        DbfField f;
        std::size_t nameLen = 0;
        // The name takes at most 11 bytes, up to the first NUL; trailing blanks are removed next.
        while (nameLen < 11 && p[nameLen] != 0)
            ++nameLen;
        f.name.assign(reinterpret_cast<const char*>(p), nameLen);
        while (!f.name.empty() && f.name.back() == ' ')
            f.name.pop_back();
        f.type = static_cast<char>(p[11]);
        f.length = p[16];
        f.decimals = p[17];
        f.offset = offset;
        const std::string label = f.name.empty() ? "number " + std::to_string(fields.size() + 1) : "'" + f.name + "'";
        if (f.name.empty())
            fileError(path, "field " + label + " has no name");
        if (f.length == 0)
            fileError(path, "field " + label + " has a length of 0");
        // Example: with record length 10, a field at offset 1 with length 12 ends at 13 and is
        // refused.
        if (offset + f.length > hd.recordLength)
            fileError(path, "field " + label + " runs past the end of the record (record length " +
                                std::to_string(hd.recordLength) + ")");
        offset += f.length;
        fields.push_back(std::move(f));
    }
    if (fields.empty())
        fileError(path, "the table has no fields");
    // The fields must fill the record exactly.
    if (offset != hd.recordLength)
        fileError(path, "the record length " + std::to_string(hd.recordLength) + " does not match its fields (" +
                            std::to_string(offset) + " bytes)");
    checkRecordsFit(path, hd, size);

    // A .cpg file beside the table overrides the header's byte; with neither, GBK.
    int cp = 0;
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // The extension is stripped only when the dot follows the last slash, so "dir.v1/table" stays
    // as it is.
    const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    // The first spelling found wins, even when its text names no known code page; then cp stays 0
    // and the header byte decides. At most 64 bytes are read.
    for (const char* ext : {".cpg", ".CPG", ".Cpg"}) {
        const std::string cpg = base + ext;
        if (!fs.exists(cpg))
            continue;
        auto cpgIo = fs.open(cpg, FileSystem::Mode::Read);
        char text[64];
        const std::size_t n = cpgIo->readAt(0, text, sizeof text);
        cp = CodePage::fromCpgText(std::string_view(text, n));
        break;
    }
    if (cp == 0)
        cp = CodePage::fromLanguageDriver(hd.languageDriver);
    if (cp == 0)
        cp = 936;

    // The CodePage error has no path, so it is rethrown with one.
    std::optional<CodePage> codePage;
    try {
        codePage.emplace(cp);
    } catch (const DbaseError& e) {
        fileError(path, e.what());
    }
    std::unique_ptr<DbfTable> table(new DbfTable);
    table->d = std::make_unique<Impl>(path, fs, DbfCodec(path, std::move(fields), std::move(*codePage)), hd);
    // codec_ points at the codec inside the heap-held Impl, so it stays valid as long as d holds
    // that Impl.
    table->codec_ = &table->d->codec;
    return table;
}

const std::string& DbfTable::path() const { return d->path; }
const std::vector<DbfField>& DbfTable::fields() const { return d->codec.fields(); }
const CodePage& DbfTable::codePage() const { return d->codec.codePage(); }
std::uint32_t DbfTable::recordLength() const { return d->header.recordLength; }

// First field whose name matches ignoring ASCII case; -1 when none does.
int DbfTable::fieldIndex(std::string_view name) const
{
    const std::vector<DbfField>& fields = d->codec.fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (base::equalNoCase(fields[i].name, name))
            return static_cast<int>(i);
    return -1;
}

// ---- reading ----

namespace {

// Serves records, numbered from 1, of the count seen when the snapshot was taken; buffer_ holds
// loaded_ records starting at first_.
class SnapshotImpl : public DbfTable::Snapshot {
public:
    SnapshotImpl(std::unique_ptr<FileIo> io, const Header& hd) : io_(std::move(io)), hd_(hd)
    {
        // Example: 100-byte records give 10485 per block; a record over 1 MiB still gives 1.
        blockRecords_ = std::max<std::size_t>(1, kBlockBytes / hd_.recordLength);
    }
    // The lock taken in snapshot is held for the snapshot's whole life.
    ~SnapshotImpl() override { io_->unlock(); }

    std::uint32_t recordCount() const override { return hd_.count; }

    const std::uint8_t* record(std::uint32_t recno) override
    {
        // first_ and loaded_ start at 0, so the first call always reads. The returned pointer is
        // valid until a call that misses this block refills buffer_.
        if (recno >= first_ && recno < first_ + loaded_)
            return buffer_.data() + std::size_t(recno - first_) * hd_.recordLength;
        // Checked only on a miss, since a hit already lies within the loaded range.
        if (recno < 1 || recno > hd_.count)
            fileError(io_->path(), "there is no record " + std::to_string(recno) + " (the table has " +
                                       std::to_string(hd_.count) + ")");
        // Reads forward from recno, clamped at the last record: with 10 records and recno 8, at
        // most 3.
        const std::size_t n = std::min<std::size_t>(blockRecords_, hd_.count - recno + 1);
        const std::size_t bytes = n * hd_.recordLength;
        buffer_.resize(bytes);
        // Cleared before reading, so a thrown error leaves no stale block counted as loaded.
        loaded_ = 0;
        const std::uint64_t at = hd_.headerLength + std::uint64_t(recno - 1) * hd_.recordLength;
        const std::size_t got = io_->readAt(at, buffer_.data(), bytes);
        if (got < bytes)
            fileError(io_->path(), "the file ends inside record " + std::to_string(recno + got / hd_.recordLength) +
                                       " of the " + std::to_string(hd_.count) + " its header promises");
        first_ = recno;
        loaded_ = n;
        return buffer_.data();
    }

private:
    std::unique_ptr<FileIo> io_;
    Header hd_;
    std::size_t blockRecords_ = 1;
    std::vector<std::uint8_t> buffer_;
    std::uint32_t first_ = 0;
    std::size_t loaded_ = 0;
};

} // namespace

std::unique_ptr<DbfTable::Snapshot> DbfTable::snapshot() const
{
    // Each snapshot has its own handle and shared lock, and takes the record count current at this
    // moment.
    auto io = d->fs->open(d->path, FileSystem::Mode::Read);
    io->lock(FileIo::Lock::Shared);
    Header hd = d->reread(*io);
    return std::make_unique<SnapshotImpl>(std::move(io), hd);
}

// ---- writing ----

std::unique_ptr<DbfTable::Writer> DbfTable::beginWrite()
{
    auto io = d->fs->open(d->path, FileSystem::Mode::ReadWrite);
    // The exclusive lock keeps readers and other writers out while the writer holds the handle.
    io->lock(FileIo::Lock::Exclusive);
    const Header hd = d->reread(*io);
    // The writer starts from the reread header, so it sees the current count.
    return std::make_unique<DbfWriter>(d->codec, std::move(io), DbfWriter::Layout{hd.count, hd.headerLength, hd.recordLength});
}

// ---- creating ----

void DbfTable::create(const std::string& path, const std::vector<DbfField>& fields, int codePage)
{
    create(path, fields, codePage, FileSystem::real());
}

void DbfTable::create(const std::string& path, const std::vector<DbfField>& fields, int codePage, FileSystem& fs)
{
    if (fields.empty())
        fileError(path, "a table needs at least one field");
    if (fields.size() > 255)
        fileError(path, "a table holds at most 255 fields");
    std::uint32_t recordLength = 1;
    for (const DbfField& f : fields) {
        const std::string label = "field '" + f.name + "'";
        // With at most 10 name bytes, the 11-byte name slot of the zeroed descriptor always keeps
        // a trailing NUL.
        if (f.name.empty() || f.name.size() > 10)
            fileError(path, label + ": a field name has 1 to 10 characters");
        for (char c : f.name)
            if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) >= 0x80)
                fileError(path, label + ": a field name is made of ASCII letters, digits and signs");
        if (f.length == 0)
            fileError(path, label + " has a length of 0");
        // A field with decimals needs room for a digit and the point: N4,3 is refused, N5,3
        // passes.
        if ((f.type == 'N' || f.type == 'F') && f.decimals > 0 && f.decimals + 2 > f.length)
            fileError(path, label + " has too many decimals for its length");
        if (f.type == 'D' && f.length != 8)
            fileError(path, label + ": a date field is 8 bytes long");
        recordLength += f.length;
    }
    // The header holds the record length in 16 bits.
    if (recordLength > 65535)
        fileError(path, "the record would be longer than 65535 bytes");
    // The CodePage is built only to check the number and is then discarded.
    const int cp = CodePage(codePage).number(); // refuses a code page the system cannot convert
    const std::uint8_t ldid = CodePage::languageDriverFor(cp);

    // 32 fixed bytes, 32 per field and 1 terminator: 3 fields give 129; bytes has one more for the
    // end-of-file marker.
    const std::uint32_t headerLength = 32 + 32 * static_cast<std::uint32_t>(fields.size()) + 1;
    std::vector<std::uint8_t> bytes(headerLength + 1, 0);
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    bytes[0] = 0x03;
    // tm_year counts years from 1900 and is clamped to fit the byte.
    bytes[1] = static_cast<std::uint8_t>(std::clamp(tm.tm_year, 0, 255));
    bytes[2] = static_cast<std::uint8_t>(tm.tm_mon + 1);
    bytes[3] = static_cast<std::uint8_t>(tm.tm_mday);
    // A new table holds no records.
    putLe32(&bytes[4], 0);
    putLe16(&bytes[8], headerLength);
    putLe16(&bytes[10], recordLength);
    bytes[29] = ldid;
    std::uint32_t offset = 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::uint8_t* p = &bytes[32 + 32 * i];
        const DbfField& f = fields[i];
        std::memcpy(p, f.name.data(), f.name.size());
        p[11] = static_cast<std::uint8_t>(f.type);
        putLe32(p + 12, offset);
        p[16] = f.length;
        p[17] = f.decimals;
        offset += f.length;
    }
    bytes[headerLength - 1] = kHeaderEnd;
    bytes[headerLength] = kEndOfFile;

    auto io = fs.open(path, FileSystem::Mode::Create);
    io->lock(FileIo::Lock::Exclusive);
    io->writeAt(0, bytes.data(), bytes.size());
    io->sync();
    io->unlock();

    // When no language driver byte names the code page, the .cpg file is the only place open can
    // find it.
    if (ldid == 0) {
        const std::size_t dot = path.find_last_of('.');
        const std::size_t slash = path.find_last_of('/');
        const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
        // 65001 is written as "UTF-8", any other code page as its number.
        const std::string text = cp == 65001 ? "UTF-8" : std::to_string(cp);
        auto cpg = fs.open(base + ".cpg", FileSystem::Mode::Create);
        cpg->writeAt(0, text.data(), text.size());
        cpg->sync();
    }
}

} // namespace dbase
