/*
 * Converts between the fixed-width bytes of one record's fields and typed values, in both
 * directions. decode dispatches on the field's type to decodeText, decodeNumber, decodeDate or
 * decodeLogical, each reading the field's bytes at record plus its offset; a false result is read
 * as NULL. The decoders index fields_ directly, so the caller must pass a valid field index, while
 * encode goes through checkedField. encode builds the field's bytes in a local string, checks them
 * against the field, and copies them into the record only as its last step. Text fields pass
 * through the codec's CodePage.
 */
#include "DbfCodec.h"

#include "DbaseError.h"
#include "base/Trim.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace dbase {

namespace {

// The field's bytes without the pad blanks and NUL fill around them (numbers, dates, logicals).
std::string_view trimmed(const std::uint8_t* p, std::size_t n)
{
    // The explicit length 2 is needed: a plain " \0" literal would end at its NUL and leave only
    // the blank in the set.
    return base::trim({reinterpret_cast<const char*>(p), n}, std::string_view(" \0", 2));
}

// A text field's bytes up to a NUL, without the pad blanks after them.
std::string_view storedText(const std::uint8_t* p, std::size_t n)
{
    // Text ends at the first NUL; only trailing blanks are dropped, so leading blanks stay part of
    // the value.
    if (const void* nul = std::memchr(p, 0, n))
        n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p);
    return base::trim({reinterpret_cast<const char*>(p), n}, " ", base::TrimEnd::Right);
}

// Plain decimals of up to 15 digits, the usual content of N fields: digits / 10^k is exact in
// both operands, so one division gives the correctly rounded double, as from_chars would.
bool fastDecimal(std::string_view t, double& out)
{
    // decimals never exceeds digits, which is capped at 15, so powers[decimals] stays in range; a
    // 15-digit mantissa is below 2^53 and so exact as a double. Example: "-12.50" gives mantissa
    // 1250 and decimals 2, so 1250 / 100 = 12.5, negated to -12.5.
    static const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (negative)
        ++i;
    std::uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            // Counts only the digits after the point.
            decimals += point;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false; // exponents, blanks inside, anything odd: the full parser decides
        }
    }
    // A lone "-" or "." has no digits and is left to the full parser, which refuses it.
    if (digits == 0)
        return false;
    const double v = static_cast<double>(mantissa) / powers[decimals];
    out = negative ? -v : v;
    return true;
}

// The number a text of to_chars reads as; the C library's strtod would follow the locale.
double parsed(std::string_view text)
{
    // Used only on text made by to_chars; if from_chars fails, v keeps its 0.
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

std::string numberText(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The value as 15 significant digits, the precision a double's decimal text keeps.
std::string significant(double v)
{
    char buf[64];
    // Adding 0.0 turns -0.0 into +0.0.
    auto r = std::to_chars(buf, buf + sizeof buf, v + 0.0, std::chars_format::general, 15); // no -0
    return std::string(buf, r.ptr);
}

// The type and length as shown in messages, e.g. "N10,2" for an N field of length 10 with 2
// decimals, or "C20".
std::string fieldSpec(const DbfField& f)
{
    std::string s(1, f.type);
    s += std::to_string(f.length);
    if (f.type == 'N' || f.type == 'F')
        s += "," + std::to_string(f.decimals);
    return s;
}

} // namespace

DbfCodec::DbfCodec(std::string path, std::vector<DbfField> fields, CodePage codePage)
    : path_(std::move(path)), fields_(std::move(fields)), codePage_(std::move(codePage))
{
}

const DbfField& DbfCodec::checkedField(std::size_t index) const
{
    // Field numbers in the message count from 1.
    if (index >= fields_.size())
        throw DbaseError(path_ + ": there is no field number " + std::to_string(index + 1));
    return fields_[index];
}

// Does not check the field's type. When no conversion is needed the view points into the record
// itself, so it is valid only while the record bytes and scratch are.
std::string_view DbfCodec::textView(std::size_t field, const std::uint8_t* record, std::string& scratch) const
{
    const DbfField& f = fields_[field];
    return codePage_.toUtf8View(storedText(record + f.offset, f.length), scratch);
}

bool DbfCodec::decodeText(std::size_t field, const std::uint8_t* record, std::string& out) const
{
    const DbfField& f = fields_[field];
    const std::uint8_t* p = record + f.offset;
    switch (f.type) {
    case 'C':
        codePage_.toUtf8(storedText(p, f.length), out);
        return true;
    case 'N':
    case 'F': {
        double v;
        if (!decodeNumber(field, record, v))
            return false;
        // decodeNumber only confirms the text parses; the stored text itself is returned, so a
        // leading '+' or an exponent stays as written.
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
        // writeIsoDate fills exactly 10 characters with no terminator, hence the explicit size.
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

bool DbfCodec::decodeNumber(std::size_t field, const std::uint8_t* record, double& out) const
{
    const DbfField& f = fields_[field];
    if (f.type != 'N' && f.type != 'F')
        return false;
    std::string_view t = trimmed(record + f.offset, f.length);
    if (t.empty() || t.front() == '*')
        return false; // blank, or the '*' fill of an overflowed value
    // from_chars takes no leading '+'.
    if (t.front() == '+')
        t.remove_prefix(1);
    if (fastDecimal(t, out))
        return true;
    const char* end = t.data() + t.size();
    // ptr == end refuses trailing text such as "12 34" or "1,5"; a range error fails the ec test;
    // isfinite refuses the "inf" and "nan" text that from_chars accepts.
    auto r = std::from_chars(t.data(), end, out, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

bool DbfCodec::decodeDate(std::size_t field, const std::uint8_t* record, DbfDate& out) const
{
    const DbfField& f = fields_[field];
    // The length check guards the 8-byte read below; bytes after the eighth are ignored.
    if (f.type != 'D' || f.length < 8)
        return false;
    const std::uint8_t* p = record + f.offset;
    int v[8];
    for (int i = 0; i < 8; ++i) {
        // Any non-digit, blank included, makes the whole date NULL.
        if (p[i] < '0' || p[i] > '9')
            return false; // blank, or no date
        v[i] = p[i] - '0';
    }
    // Year, month and day by place value from the eight digits YYYYMMDD.
    const int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int m = v[4] * 10 + v[5];
    const int dd = v[6] * 10 + v[7];
    if (!validDate(y, m, dd))
        return false; // 00000000 and impossible dates alike
    out = DbfDate{y, m, dd};
    return true;
}

bool DbfCodec::decodeLogical(std::size_t field, const std::uint8_t* record, bool& out) const
{
    const DbfField& f = fields_[field];
    if (f.type != 'L')
        return false;
    // Only the field's first byte is read; any other byte, such as a blank or '?', is NULL.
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

DbfValue DbfCodec::decode(std::size_t field, const std::uint8_t* record) const
{
    switch (fields_[field].type) {
    // A C field always yields text, never NULL; blanks give an empty string.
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
        // Types outside C, N, F, D and L read as NULL.
        return {};
    }
}

void DbfCodec::encode(std::size_t field, const DbfValue& value, std::uint8_t* record) const
{
    const DbfField& f = checkedField(field);
    const auto name = [&f] { return "'" + f.name + "'"; }; // built only for a message
    // Built aside first, so a refused value leaves the record as it was.
    std::string bytes;
    switch (f.type) {
    case 'C': {
        if (const auto* s = std::get_if<std::string>(&value)) {
            std::string bad;
            if (!codePage_.fromUtf8(*s, bytes, &bad))
                throw DbaseError("Field " + name() + " cannot hold the character '" + bad + "' (code page " +
                                 std::to_string(codePage_.number()) + ")");
            // The limit is in code-page bytes after conversion, so two GBK characters need 4 bytes
            // and are refused by a field of length 3.
            if (bytes.size() > f.length)
                throw DbaseError("The value for field " + name() + " is " + std::to_string(bytes.size()) +
                                 " bytes long; the field holds " + std::to_string(f.length));
        } else if (!isNull(value)) {
            throw DbaseError("Field " + name() + " takes text");
        }
        // NULL leaves bytes empty, so it becomes all blanks.
        bytes.resize(f.length, ' ');
        break;
    }
    case 'N':
    case 'F': {
        if (const auto* v = std::get_if<double>(&value)) {
            if (!std::isfinite(*v))
                throw DbaseError("Field " + name() + " cannot hold " + numberText(*v));
            char buf[1024];
            // 1024 bytes is enough for any finite double in fixed form with up to 255 decimals;
            // should to_chars still fail, text is empty and the value is refused below.
            auto r = std::to_chars(buf, buf + sizeof buf, *v, std::chars_format::fixed, f.decimals);
            std::string_view text(buf, r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf) : 0);
            // Example: -0.001 with 2 decimals prints "-0.00", stored as "0.00".
            if (!text.empty() && text.front() == '-' && text.find_first_not_of("-0.") == std::string_view::npos)
                text.remove_prefix(1); // a value that rounds to zero is no negative zero
            // More decimals than the field keeps would be lost silently; a binary fraction such as
            // 0.1 + 0.2 still fits, since it reads the same at 15 significant digits.
            const bool decimalsFit = !text.empty() && significant(parsed(text)) == significant(*v);
            // Example: 12345.6 into N6,1 prints "12345.6", 7 bytes for 6, and is refused.
            if (text.empty() || text.size() > f.length || !decimalsFit)
                throw DbaseError("The number " + significant(*v) + " does not fit field " + name() + " (" + fieldSpec(f) + ")");
            // Numbers are right-aligned with leading blanks.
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
        // Checked before the value, so even NULL is refused for a short D field.
        if (f.length < 8)
            throw DbaseError("Field " + name() + " is too short to hold a date (" + fieldSpec(f) + ")");
        if (const auto* dt = std::get_if<DbfDate>(&value)) {
            if (!validDate(dt->year, dt->month, dt->day))
                throw DbaseError("Field " + name() + " cannot hold the date " + std::to_string(dt->year) + "-" +
                                 std::to_string(dt->month) + "-" + std::to_string(dt->day));
            char iso[10];
            writeIsoDate(dt->year, dt->month, dt->day, iso); // YYYY-MM-DD: the field keeps the digits
            // Drops the hyphens at positions 4 and 7, keeping YYYYMMDD.
            bytes.assign(iso, 4).append(iso + 5, 2).append(iso + 8, 2);
        } else if (!isNull(value)) {
            throw DbaseError("Field " + name() + " takes a date");
        }
        bytes.resize(f.length, ' ');
        break;
    }
    case 'L': {
        if (const auto* b = std::get_if<bool>(&value))
            bytes = *b ? "T" : "F";
        else if (!isNull(value))
            throw DbaseError("Field " + name() + " takes a logical value");
        bytes.resize(f.length, ' ');
        break;
    }
    default:
        // Unsupported types refuse every value, NULL included.
        throw DbaseError("Field " + name() + " of type " + std::string(1, f.type) + " cannot be written");
    }
    // Every case above has sized bytes to exactly f.length, so this copy writes the whole field
    // and nothing past it.
    std::memcpy(record + f.offset, bytes.data(), f.length);
}

} // namespace dbase
