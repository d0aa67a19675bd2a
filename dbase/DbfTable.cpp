/*
 * Reads, decodes, encodes and writes dBASE .dbf tables through a FileSystem. open checks the fixed
 * header and the field descriptors, picks a code page and keeps the layout in Impl. snapshot and
 * beginWrite each open the file again under a shared or exclusive lock, reread the header, and
 * refuse a file whose header or record length has changed. A snapshot reads records in blocks of
 * about a megabyte. A writer changes a record with a single write and appends in three flushed
 * steps that a failure rolls back. decode and encode convert between a field's bytes and DbfValue
 * without touching the other fields.
 */
#include "DbfTable.h"

#include "AsciiCase.h"
#include "DbaseError.h"
#include "FileSystem.h"
#include "Trim.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

namespace dbase {

namespace {

// Written after the last record; an append writes it again after the new ones.
constexpr std::uint8_t kEndOfFile = 0x1A;
// Ends the list of 32-byte field descriptors in the header.
constexpr std::uint8_t kHeaderEnd = 0x0D;
constexpr std::size_t kBlockBytes = 1 << 20; // a snapshot reads about this much at a time

// Little-endian, as every multi-byte number in the header is stored.
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// Keeps only the low 16 bits of v; create limits the record length to 65535, and with at most 255
// fields the header stays far below that.
void putLe16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void putLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Puts the path in front of every file error, as in "t.dbf: the table has no fields".
[[noreturn]] void fileError(const std::string& path, const std::string& what) { throw DbaseError(path + ": " + what); }

// Two upper-case hex digits after 0x, as in 0x8B.
std::string hexByte(std::uint8_t b)
{
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

// The version bytes open accepts; any other first byte stops open, and the message names that
// byte.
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

// The field's bytes without the pad blanks and NUL fill around them (numbers, dates, logicals).
std::string_view trimmed(const std::uint8_t* p, std::size_t n)
{
    // The explicit length 2 makes the NUL one of the characters trimmed; a literal alone would end
    // at it.
    return trim({reinterpret_cast<const char*>(p), n}, std::string_view(" \0", 2));
}

// A text field's bytes up to a NUL, without the pad blanks after them.
std::string_view storedText(const std::uint8_t* p, std::size_t n)
{
    // A NUL ends the text early and what follows it is ignored; leading blanks stay, only trailing
    // ones go.
    if (const void* nul = std::memchr(p, 0, n))
        n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p);
    return trim({reinterpret_cast<const char*>(p), n}, " ", TrimEnd::Right);
}

// Plain decimals of up to 15 digits, the usual content of N fields: digits / 10^k is exact in
// both operands, so one division gives the correctly rounded double, as from_chars would.
bool fastDecimal(std::string_view t, double& out)
{
    // Every power here from 10^0 to 10^15 is an exact double, and so is any integer of up to 15
    // digits, since such an integer is below 2^53.
    static const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    // Only a minus is handled here; decodeNumber strips a leading plus before calling.
    const bool negative = !t.empty() && t[0] == '-';
    if (negative)
        ++i;
    std::uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            // A sixteenth digit gives up, because the mantissa could then pass 2^53 and stop being
            // exact.
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            // decimals counts the digits after the point: "12.50" gives mantissa 1250 and decimals
            // 2, and 1250 / 100 = 12.5.
            decimals += point;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false; // exponents, blanks inside, anything odd: the full parser decides
        }
    }
    // Refuses "", "-", "." and "-.", which have no digits.
    if (digits == 0)
        return false;
    // decimals never exceeds digits, which is at most 15, so the index stays inside powers.
    const double v = static_cast<double>(mantissa) / powers[decimals];
    out = negative ? -v : v;
    return true;
}

std::string numberText(double v)
{
    char buf[64];
    // The shortest text that reads back as v; encode uses it to name a non-finite value such as
    // inf.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The value as 15 significant digits, the precision a double's decimal text keeps.
std::string significant(double v)
{
    char buf[64];
    // Adding 0.0 turns -0.0 into +0.0, so the two print alike and compare equal in encode.
    auto r = std::to_chars(buf, buf + sizeof buf, v + 0.0, std::chars_format::general, 15); // no -0
    return std::string(buf, r.ptr);
}

// The field as it would be declared, for example N10,2 for a 10-byte number with 2 decimals, or
// C20.
std::string fieldSpec(const DbfField& f)
{
    std::string s(1, f.type);
    s += std::to_string(f.length);
    if (f.type == 'N' || f.type == 'F')
        s += "," + std::to_string(f.decimals);
    return s;
}

// The parts of the fixed header that open and later rereads need; the last-update date is not
// kept.
struct Header {
    std::uint8_t version = 0;
    std::uint32_t count = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    std::uint8_t languageDriver = 0;
};

Header parseFixedHeader(const std::string& path, FileIo& io, std::uint64_t fileSize)
{
    // In the first 32 bytes, the version is at 0, the record count at 4, the header length at 8,
    // the record length at 10 and the language driver at 29.
    std::uint8_t h[32];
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
    // 64 bytes is the 32-byte fixed part plus a single 32-byte field descriptor.
    if (hd.headerLength < 64)
        fileError(path, "the header length " + std::to_string(hd.headerLength) + " is too small to hold a field");
    if (hd.headerLength > fileSize)
        fileError(path, "the file (" + std::to_string(fileSize) + " bytes) is shorter than its header (" +
                            std::to_string(hd.headerLength) + " bytes)");
    // A record needs the deletion flag byte and at least one data byte.
    if (hd.recordLength < 2)
        fileError(path, "the record length " + std::to_string(hd.recordLength) + " is too small");
    return hd;
}

// The header's record count must fit in the file: a count past the end is never trusted.
void checkRecordsFit(const std::string& path, const Header& hd, std::uint64_t fileSize)
{
    // Computed in 64 bits so the product cannot wrap; for example, a 97-byte header with 1000
    // records of 50 bytes needs 50097 bytes.
    const std::uint64_t need = hd.headerLength + std::uint64_t(hd.count) * hd.recordLength;
    if (need > fileSize)
        fileError(path, "the file is shorter than its header says: " + std::to_string(hd.count) + " records of " +
                            std::to_string(hd.recordLength) + " bytes need " + std::to_string(need) +
                            " bytes, the file has " + std::to_string(fileSize));
}

} // namespace

// The layout and settings that open fills in, and that snapshot, beginWrite, the decoders and
// encode read.
struct DbfTable::Impl {
    std::string path;
    FileSystem* fs = nullptr;
    std::vector<DbfField> fields;
    CodePage codePage;
    Header header;

    // Building the CodePage can throw DbaseError; open catches it and adds the path.
    explicit Impl(int cp) : codePage(cp) {}

    // Rereads the header of an open, locked file and checks that its layout is still ours.
    Header reread(FileIo& io) const
    {
        const std::uint64_t size = io.size();
        Header hd = parseFixedHeader(path, io, size);
        // The record count may differ, since other writers append. Only a changed header or record
        // length makes the offsets worked out by open wrong.
        if (hd.headerLength != header.headerLength || hd.recordLength != header.recordLength)
            fileError(path, "the table's structure changed while it was open");
        checkRecordsFit(path, hd, size);
        return hd;
    }

    // Used by encode, whose field numbers come from callers; the decoders index fields without
    // this check.
    const DbfField& checkedField(std::size_t index) const
    {
        if (index >= fields.size())
            fileError(path, "there is no field number " + std::to_string(index + 1));
        return fields[index];
    }
};

DbfTable::DbfTable() = default;
DbfTable::~DbfTable() = default;

// Opens through the real file system; the overload below takes any FileSystem.
std::unique_ptr<DbfTable> DbfTable::open(const std::string& path) { return open(path, FileSystem::real()); }

std::unique_ptr<DbfTable> DbfTable::open(const std::string& path, FileSystem& fs)
{
    auto io = fs.open(path, FileSystem::Mode::Read);
    // The shared lock keeps writers, which lock exclusively, from changing the header while it is
    // read.
    io->lock(FileIo::Lock::Shared);
    const std::uint64_t size = io->size();
    Header hd = parseFixedHeader(path, *io, size);

    // headerLength is at least 64 here, so raw holds at least one descriptor's bytes.
    std::vector<std::uint8_t> raw(hd.headerLength - 32);
    if (io->readAt(32, raw.data(), raw.size()) < raw.size())
        fileError(path, "the header cannot be read to its end");

    std::vector<DbfField> fields;
    // Offset 1 skips the deletion flag that starts every record.
    std::uint32_t offset = 1;
    // Stops at the 0x0D terminator or when fewer than 32 bytes remain. The offsets stored in the
    // descriptors are not read; each field's offset is the sum of the lengths before it.
    for (std::size_t pos = 0; pos + 32 <= raw.size() && raw[pos] != kHeaderEnd; pos += 32) {
        const std::uint8_t* p = raw.data() + pos;
        DbfField f;
        std::size_t nameLen = 0;
        // A name takes up to 11 bytes and ends at the first NUL; trailing blanks are dropped as
        // well.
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
        // A field that overruns the record fails here; the check after the loop also refuses
        // fields that leave record bytes unused.
        if (offset + f.length > hd.recordLength)
            fileError(path, "field " + label + " runs past the end of the record (record length " +
                                std::to_string(hd.recordLength) + ")");
        offset += f.length;
        fields.push_back(std::move(f));
    }
    if (fields.empty())
        fileError(path, "the table has no fields");
    // For example, fields of 10 and 8 bytes end at offset 19, which must equal the header's record
    // length.
    if (offset != hd.recordLength)
        fileError(path, "the record length " + std::to_string(hd.recordLength) + " does not match its fields (" +
                            std::to_string(offset) + " bytes)");
    checkRecordsFit(path, hd, size);

    // A .cpg file beside the table overrides the header's byte; with neither, GBK.
    int cp = 0;
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // The extension is cut only when the last dot comes after the last slash: "data/t.dbf" gives
    // "data/t", while "dir.v1/t" is kept whole.
    const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    // Three spellings are tried for file systems that tell case apart. The first file that exists
    // decides, and if its text gives 0, the header's byte is tried next.
    for (const char* ext : {".cpg", ".CPG", ".Cpg"}) {
        const std::string cpg = base + ext;
        if (!fs.exists(cpg))
            continue;
        auto cpgIo = fs.open(cpg, FileSystem::Mode::Read);
        char text[64];
        // At most the first 64 bytes of the .cpg file are read.
        const std::size_t n = cpgIo->readAt(0, text, sizeof text);
        cp = CodePage::fromCpgText(std::string_view(text, n));
        break;
    }
    if (cp == 0)
        cp = CodePage::fromLanguageDriver(hd.languageDriver);
    if (cp == 0)
        cp = 936;

    std::unique_ptr<DbfTable> table(new DbfTable);
    try {
        // Building Impl builds the CodePage; its DbaseError is thrown again with the path in
        // front.
        table->d = std::make_unique<Impl>(cp);
    } catch (const DbaseError& e) {
        fileError(path, e.what());
    }
    table->d->path = path;
    // The FileSystem is kept only by pointer and must outlive the table, since snapshot and
    // beginWrite open the file through it again.
    table->d->fs = &fs;
    table->d->fields = std::move(fields);
    table->d->header = hd;
    return table;
}

const std::string& DbfTable::path() const { return d->path; }
const std::vector<DbfField>& DbfTable::fields() const { return d->fields; }
const CodePage& DbfTable::codePage() const { return d->codePage; }
std::uint32_t DbfTable::recordLength() const { return d->header.recordLength; }

// Compares names ignoring ASCII case and returns the first match, or -1 when none matches.
int DbfTable::fieldIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < d->fields.size(); ++i)
        if (equalNoCase(d->fields[i].name, name))
            return static_cast<int>(i);
    return -1;
}

// ---- reading ----

namespace {

// Reads records on demand through its own FileIo and unlocks it on destruction; the record count
// is the one read when the snapshot was taken.
class SnapshotImpl : public DbfTable::Snapshot {
public:
    SnapshotImpl(std::unique_ptr<FileIo> io, const Header& hd) : io_(std::move(io)), hd_(hd)
    {
        // Records per block: 1 MiB over 100-byte records gives 10485, and a record over 1 MiB
        // still gives 1.
        blockRecords_ = std::max<std::size_t>(1, kBlockBytes / hd_.recordLength);
    }
    ~SnapshotImpl() override { io_->unlock(); }

    std::uint32_t recordCount() const override { return hd_.count; }

    // A returned pointer stays valid only until a request for a record outside the loaded block
    // refills buffer_.
    const std::uint8_t* record(std::uint32_t recno) override
    {
        // A record inside the loaded block needs no read; at the start first_ and loaded_ are both
        // 0, so nothing matches.
        if (recno >= first_ && recno < first_ + loaded_)
            return buffer_.data() + std::size_t(recno - first_) * hd_.recordLength;
        if (recno < 1 || recno > hd_.count)
            fileError(io_->path(), "there is no record " + std::to_string(recno) + " (the table has " +
                                       std::to_string(hd_.count) + ")");
        // Loads from recno forward, but not past the last record: with 10485 records per block and
        // a count of 20000, recno 15000 loads 5001.
        const std::size_t n = std::min<std::size_t>(blockRecords_, hd_.count - recno + 1);
        const std::size_t bytes = n * hd_.recordLength;
        buffer_.resize(bytes);
        // Cleared before the read, so a failed read leaves no block claimed as loaded.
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
    auto io = d->fs->open(d->path, FileSystem::Mode::Read);
    io->lock(FileIo::Lock::Shared);
    // Rereading under the lock picks up records appended since open.
    Header hd = d->reread(*io);
    return std::make_unique<SnapshotImpl>(std::move(io), hd);
}

// ---- decoding ----

std::string_view DbfTable::textView(std::size_t field, const std::uint8_t* record, std::string& scratch) const
{
    const DbfField& f = d->fields[field];
    return d->codePage.toUtf8View(storedText(record + f.offset, f.length), scratch);
}

// Gives the field's text. C becomes UTF-8, N and F are returned as stored once they parse, D as a
// 10-character ISO date, and L as T or F. Blank or unreadable values and other types give false.
bool DbfTable::decodeText(std::size_t field, const std::uint8_t* record, std::string& out) const
{
    const DbfField& f = d->fields[field];
    const std::uint8_t* p = record + f.offset;
    switch (f.type) {
    case 'C':
        d->codePage.toUtf8(storedText(p, f.length), out);
        return true;
    case 'N':
    case 'F': {
        double v;
        // The number is parsed only to check it; the stored digits are what is returned, so "
        // 12.50" yields "12.50", not "12.5".
        if (!decodeNumber(field, record, v))
            return false;
        std::string_view t = trimmed(p, f.length);
        out.assign(t.data(), t.size());
        return true;
    }
    case 'D': {
        DbfDate dt;
        if (!decodeDate(field, record, dt))
            return false;
        char iso[10];
        writeIsoDate(dt.year, dt.month, dt.day, iso);
        out.assign(iso, sizeof iso);
        return true;
    }
    case 'L': {
        bool b;
        if (!decodeLogical(field, record, b))
            return false;
        out.assign(b ? "T" : "F");
        return true;
    }
    default:
        return false;
    }
}

bool DbfTable::decodeNumber(std::size_t field, const std::uint8_t* record, double& out) const
{
    const DbfField& f = d->fields[field];
    if (f.type != 'N' && f.type != 'F')
        return false;
    std::string_view t = trimmed(record + f.offset, f.length);
    if (t.empty() || t.front() == '*')
        return false; // blank, or the '*' fill of an overflowed value
    // from_chars does not accept a leading plus, so it is removed for both parsers.
    if (t.front() == '+')
        t.remove_prefix(1);
    if (fastDecimal(t, out))
        return true;
    const char* end = t.data() + t.size();
    // Takes what fastDecimal declines, such as "1.5E3" or more than 15 digits; the whole text must
    // parse and the result must be finite.
    auto r = std::from_chars(t.data(), end, out, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

bool DbfTable::decodeDate(std::size_t field, const std::uint8_t* record, DbfDate& out) const
{
    const DbfField& f = d->fields[field];
    // Reads only the first 8 bytes, as YYYYMMDD; any bytes after them in a longer field are
    // ignored.
    if (f.type != 'D' || f.length < 8)
        return false;
    const std::uint8_t* p = record + f.offset;
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false; // blank, or no date
        v[i] = p[i] - '0';
    }
    // The digits combine by place: bytes 0 to 3 give the year, 4 and 5 the month, 6 and 7 the day.
    const int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int m = v[4] * 10 + v[5];
    const int dd = v[6] * 10 + v[7];
    if (!validDate(y, m, dd))
        return false; // 00000000 and impossible dates alike
    out = DbfDate{y, m, dd};
    return true;
}

bool DbfTable::decodeLogical(std::size_t field, const std::uint8_t* record, bool& out) const
{
    const DbfField& f = d->fields[field];
    if (f.type != 'L')
        return false;
    // Only the first byte is read; any other byte, a blank included, gives false, so the value
    // decodes as empty.
    switch (record[f.offset]) {
    case 'T': case 't': case 'Y': case 'y':
        out = true;
        return true;
    case 'F': case 'f': case 'N': case 'n':
        out = false;
        return true;
    default:
        return false;
    }
}

// A failed decode gives a default DbfValue. A C field always yields a string, even a blank one,
// because decodeText never refuses it.
DbfValue DbfTable::decode(std::size_t field, const std::uint8_t* record) const
{
    switch (d->fields[field].type) {
    case 'C': {
        std::string s;
        decodeText(field, record, s);
        return s;
    }
    case 'N':
    case 'F': {
        double v;
        if (decodeNumber(field, record, v))
            return v;
        return {};
    }
    case 'D': {
        DbfDate dt;
        if (decodeDate(field, record, dt))
            return dt;
        return {};
    }
    case 'L': {
        bool b;
        if (decodeLogical(field, record, b))
            return b;
        return {};
    }
    default:
        return {};
    }
}

// ---- encoding ----

void DbfTable::encode(std::size_t field, const DbfValue& value, std::uint8_t* record) const
{
    // checkedField throws for a field number past the last one.
    const DbfField& f = d->checkedField(field);
    const auto name = [&f] { return "'" + f.name + "'"; }; // built only for a message
    // Built aside first, so a refused value leaves the record as it was.
    std::string bytes;
    switch (f.type) {
    case 'C': {
        if (const auto* s = std::get_if<std::string>(&value)) {
            std::string bad;
            // bad receives the character that has no byte in the code page.
            if (!d->codePage.fromUtf8(*s, bytes, &bad))
                throw DbaseError("Field " + name() + " cannot hold the character '" + bad + "' (code page " +
                                 std::to_string(d->codePage.number()) + ")");
            // The length counts encoded bytes, so a two-byte character uses two of the field's
            // bytes.
            if (bytes.size() > f.length)
                throw DbaseError("The value for field " + name() + " is " + std::to_string(bytes.size()) +
                                 " bytes long; the field holds " + std::to_string(f.length));
        } else if (!isNull(value)) {
            throw DbaseError("Field " + name() + " takes text");
        }
        // Pads with blanks to the field length; a null value becomes all blanks.
        bytes.resize(f.length, ' ');
        break;
    }
    case 'N':
    case 'F': {
        if (const auto* v = std::get_if<double>(&value)) {
            if (!std::isfinite(*v))
                throw DbaseError("Field " + name() + " cannot hold " + numberText(*v));
            char buf[1024];
            // Fixed notation with exactly the field's decimals: 3.14159 in N8,2 gives "3.14". If
            // the buffer is too small, text is left empty and the value is refused below.
            auto r = std::to_chars(buf, buf + sizeof buf, *v, std::chars_format::fixed, f.decimals);
            std::string_view text(buf, r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf) : 0);
            // For example, -0.001 at 2 decimals prints "-0.00", and the minus is dropped.
            if (!text.empty() && text.front() == '-' && text.find_first_not_of("-0.") == std::string_view::npos)
                text.remove_prefix(1); // a value that rounds to zero is no negative zero
            // More decimals than the field keeps would be lost silently; a binary fraction such as
            // 0.1 + 0.2 still fits, since it reads the same at 15 significant digits.
            const bool decimalsFit = !text.empty() && significant(std::strtod(std::string(text).c_str(), nullptr)) == significant(*v);
            // Refused when the text is longer than the field, or when reading it back changes the
            // value at 15 significant digits. 3.14159 in N8,2 reads back as 3.14 and fails, while
            // 0.30000000000000004 in N5,1 gives "0.3", which matches.
            if (text.empty() || text.size() > f.length || !decimalsFit)
                throw DbaseError("The number " + significant(*v) + " does not fit field " + name() + " (" + fieldSpec(f) + ")");
            // Right-aligned: "3.14" in 8 bytes becomes four blanks and then 3.14.
            bytes.assign(f.length - text.size(), ' ');
            bytes.append(text);
        } else if (isNull(value)) {
            bytes.assign(f.length, ' ');
        } else {
            throw DbaseError("Field " + name() + " takes a number");
        }
        break;
    }
    case 'D': {
        // Checked before the value, so even a null is refused for a date field that is too short.
        if (f.length < 8)
            throw DbaseError("Field " + name() + " is too short to hold a date (" + fieldSpec(f) + ")");
        if (const auto* dt = std::get_if<DbfDate>(&value)) {
            if (!validDate(dt->year, dt->month, dt->day))
                throw DbaseError("Field " + name() + " cannot hold the date " + std::to_string(dt->year) + "-" +
                                 std::to_string(dt->month) + "-" + std::to_string(dt->day));
            char buf[16];
            // The digits go in the order decodeDate reads them: year, month, day.
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", dt->year, dt->month, dt->day);
            bytes = buf;
        } else if (!isNull(value)) {
            throw DbaseError("Field " + name() + " takes a date");
        }
        bytes.resize(f.length, ' ');
        break;
    }
    case 'L': {
        // A logical value uses one byte, T or F; null leaves the field blank.
        if (const auto* b = std::get_if<bool>(&value))
            bytes = *b ? "T" : "F";
        else if (!isNull(value))
            throw DbaseError("Field " + name() + " takes a logical value");
        bytes.resize(f.length, ' ');
        break;
    }
    default:
        throw DbaseError("Field " + name() + " of type " + std::string(1, f.type) + " cannot be written");
    }
    // Only the field's own bytes are written; the rest of the record, including the deletion flag,
    // is left alone.
    std::memcpy(record + f.offset, bytes.data(), f.length);
}

// ---- writing ----

namespace {

// Holds the exclusive lock from beginWrite until destroyed; hd_ keeps the record count up to date
// as appends raise it.
class WriterImpl : public DbfTable::Writer {
public:
    WriterImpl(const DbfTable& table, std::unique_ptr<FileIo> io, const Header& hd)
        : table_(table), io_(std::move(io)), hd_(hd)
    {
    }
    ~WriterImpl() override { io_->unlock(); }

    std::uint32_t recordCount() const override { return hd_.count; }

    // Reads the file directly each time, unlike a snapshot, so it sees this writer's own earlier
    // writes.
    std::vector<std::uint8_t> readRecord(std::uint32_t recno) override
    {
        checkRecno(recno);
        std::vector<std::uint8_t> rec(hd_.recordLength);
        if (io_->readAt(recordOffset(recno), rec.data(), rec.size()) < rec.size())
            fileError(io_->path(), "the file ends inside record " + std::to_string(recno));
        return rec;
    }

    void update(std::uint32_t recno, const DbfTable::Changes& changes) override
    {
        // The record as it stands, with the changes encoded in, goes back in one write: no
        // moment shows a record that holds only part of the change.
        std::vector<std::uint8_t> rec = readRecord(recno);
        // If an encode throws, the file stays untouched, since nothing is written until every
        // change is encoded.
        for (const auto& [field, value] : changes)
            table_.encode(field, value, rec.data());
        io_->writeAt(recordOffset(recno), rec.data(), rec.size());
    }

    std::uint32_t append(const DbfTable::Changes& values) override
    {
        // Starts all blanks, so the deletion flag is blank (not deleted) and fields missing from
        // values stay blank.
        std::vector<std::uint8_t> rec(hd_.recordLength, ' ');
        for (const auto& [field, value] : values)
            table_.encode(field, value, rec.data());
        return appendEncoded(rec.data(), 1);
    }

    // The new records go in marked deleted, so that no reader (not even one that reads up to the
    // end-of-file byte and ignores the header's count) shows them before the count is raised;
    // their own marks are written last. Each step is flushed before the next. On any failure
    // the file is put back as it was before the error is passed on.
    std::uint32_t appendEncoded(const std::uint8_t* records, std::uint32_t count) override
    {
        // A count of 0 changes nothing and returns the current count.
        if (count == 0)
            return hd_.count;
        // Written as a subtraction so the check itself cannot overflow.
        if (count > UINT32_MAX - hd_.count)
            fileError(io_->path(), "the table cannot hold more records");
        const std::size_t bytes = std::size_t(count) * hd_.recordLength;
        const std::uint64_t at = recordOffset(hd_.count + 1);
        // bytes + 1 covers the new records and the end-of-file byte after them.
        const Saved saved = save(at, bytes + 1);
        try {
            std::vector<std::uint8_t> buffer(bytes + 1);
            std::memcpy(buffer.data(), records, bytes);
            // Step one writes the records with each first byte set to the deletion mark.
            for (std::size_t r = 0; r < count; ++r)
                buffer[r * hd_.recordLength] = '*';
            buffer.back() = kEndOfFile;
            io_->writeAt(at, buffer.data(), buffer.size());
            io_->sync();
            // Step two writes header bytes 1 to 7: the last-update date (years since 1900, clamped
            // to a byte, then month and day) and the new count.
            std::uint8_t h[7];
            const std::time_t now = std::time(nullptr);
            std::tm tm{};
            localtime_r(&now, &tm);
            h[0] = static_cast<std::uint8_t>(std::clamp(tm.tm_year, 0, 255));
            h[1] = static_cast<std::uint8_t>(tm.tm_mon + 1);
            h[2] = static_cast<std::uint8_t>(tm.tm_mday);
            putLe32(h + 3, hd_.count + count);
            io_->writeAt(1, h, sizeof h);
            io_->sync();
            // Step three writes the records again, this time with their own first bytes.
            io_->writeAt(at, records, bytes);
            io_->sync();
        } catch (...) {
            restore(saved);
            throw;
        }
        // Raised only after all three steps, so a failed append leaves hd_ as it was.
        hd_.count += count;
        return hd_.count;
    }

    void markDeleted(std::uint32_t recno) override
    {
        checkRecno(recno);
        const std::uint8_t flag = '*';
        // Only the flag byte is written; the count and the record's data stay as they are.
        io_->writeAt(recordOffset(recno), &flag, 1);
    }

    // update and markDeleted do not sync themselves; this is where their writes are flushed.
    void commit() override { io_->sync(); }

private:
    // What an append may overwrite: the file's length, its header's date and count, and the
    // bytes (the end-of-file byte, any tail) from where the new records go.
    struct Saved {
        std::uint64_t size = 0;
        std::uint8_t header[7] = {};
        std::uint64_t at = 0;
        std::vector<std::uint8_t> tail;
    };

    Saved save(std::uint64_t at, std::size_t bytes)
    {
        Saved s;
        s.size = io_->size();
        if (io_->readAt(1, s.header, sizeof s.header) < sizeof s.header)
            fileError(io_->path(), "the header cannot be read to its end");
        s.at = at;
        if (s.size > at) {
            s.tail.resize(std::min<std::uint64_t>(s.size - at, bytes));
            // Shrunk again to what readAt returned, so tail holds only bytes that were actually
            // read.
            s.tail.resize(io_->readAt(at, s.tail.data(), s.tail.size()));
        }
        return s;
    }

    // Best effort: the first error is the one reported.
    void restore(const Saved& s) noexcept
    {
        try {
            io_->writeAt(1, s.header, sizeof s.header);
            // Truncating to the saved size drops any appended records. The tail write then brings
            // back the bytes the append overwrote, such as the old end-of-file byte.
            io_->truncate(s.size);
            if (!s.tail.empty())
                io_->writeAt(s.at, s.tail.data(), s.tail.size());
            io_->sync();
        } catch (...) {
        }
    }

    std::uint64_t recordOffset(std::uint32_t recno) const
    {
        // Record 1 starts right after the header: with a 97-byte header and 50-byte records,
        // record 3 starts at 97 + 2 * 50 = 197.
        return hd_.headerLength + std::uint64_t(recno - 1) * hd_.recordLength;
    }
    void checkRecno(std::uint32_t recno) const
    {
        if (recno < 1 || recno > hd_.count)
            fileError(io_->path(), "there is no record " + std::to_string(recno) + " (the table has " +
                                       std::to_string(hd_.count) + ")");
    }

    const DbfTable& table_;
    std::unique_ptr<FileIo> io_;
    Header hd_;
};

} // namespace

std::unique_ptr<DbfTable::Writer> DbfTable::beginWrite()
{
    auto io = d->fs->open(d->path, FileSystem::Mode::ReadWrite);
    io->lock(FileIo::Lock::Exclusive);
    // Rereading under the exclusive lock gives the writer the current count.
    Header hd = d->reread(*io);
    return std::make_unique<WriterImpl>(*this, std::move(io), hd);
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
        // A name of 1 to 10 bytes leaves at least one zero byte after it in the 11-byte name area.
        if (f.name.empty() || f.name.size() > 10)
            fileError(path, label + ": a field name has 1 to 10 characters");
        for (char c : f.name)
            if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) >= 0x80)
                fileError(path, label + ": a field name is made of ASCII letters, digits and signs");
        if (f.length == 0)
            fileError(path, label + " has a length of 0");
        // A number with decimals needs room for the point and at least one more character: N4,3 is
        // refused and N5,3 accepted.
        if ((f.type == 'N' || f.type == 'F') && f.decimals > 0 && f.decimals + 2 > f.length)
            fileError(path, label + " has too many decimals for its length");
        if (f.type == 'D' && f.length != 8)
            fileError(path, label + ": a date field is 8 bytes long");
        // recordLength starts at 1 for the deletion flag.
        recordLength += f.length;
    }
    if (recordLength > 65535)
        fileError(path, "the record would be longer than 65535 bytes");
    const int cp = CodePage(codePage).number(); // refuses a code page the system cannot convert
    // A code page with no language-driver byte gets 0 here, and a .cpg file below.
    const std::uint8_t ldid = CodePage::languageDriverFor(cp);

    // 32 fixed bytes, 32 per field descriptor and one terminator: 3 fields give 129.
    const std::uint32_t headerLength = 32 + 32 * static_cast<std::uint32_t>(fields.size()) + 1;
    // One byte more for the end-of-file mark; the buffer starts zeroed, so unused name and
    // descriptor bytes are 0.
    std::vector<std::uint8_t> bytes(headerLength + 1, 0);
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // Every created table gets version byte 0x03 and a record count of 0.
    bytes[0] = 0x03;
    bytes[1] = static_cast<std::uint8_t>(std::clamp(tm.tm_year, 0, 255));
    bytes[2] = static_cast<std::uint8_t>(tm.tm_mon + 1);
    bytes[3] = static_cast<std::uint8_t>(tm.tm_mday);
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
        // create stores each field's offset in its descriptor at byte 12, although open works
        // offsets out from the lengths.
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

    // Only when no language-driver byte names the code page is it written to a .cpg file beside
    // the table, as "UTF-8" for 65001 or as its number otherwise, for open to read back.
    if (ldid == 0) {
        const std::size_t dot = path.find_last_of('.');
        const std::size_t slash = path.find_last_of('/');
        const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
        const std::string text = cp == 65001 ? "UTF-8" : std::to_string(cp);
        auto cpg = fs.open(base + ".cpg", FileSystem::Mode::Create);
        cpg->writeAt(0, text.data(), text.size());
        cpg->sync();
    }
}

} // namespace dbase
