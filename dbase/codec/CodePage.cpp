/*
 * Converts text between a numbered code page and UTF-8, and maps code page numbers to and from the
 * language-driver byte and the text of a code page file. Each number's conversion data is built
 * once and shared by every CodePage with that number through a cache. Decoding uses tables built
 * from iconv, with one entry per byte and one per lead-and-trail pair. Encoding calls iconv
 * directly under a per-page mutex, because the converter carries state. Pure ASCII input is copied
 * unchanged in both directions.
 */
#include "CodePage.h"

#include "DbaseError.h"
#include "base/AsciiCase.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <map>
#include <mutex>
#include <vector>

namespace dbase {

namespace {

constexpr int kUtf8 = 65001;

bool allAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
std::size_t utf8Length(unsigned char c)
{
    // Continuation bytes 0x80 to 0xBF also count as 1 here. Callers that need strict checks test
    // the lead byte themselves.
    if (c < 0xC0)
        return 1;
    if (c < 0xE0)
        return 2;
    if (c < 0xF0)
        return 3;
    return 4;
}

const char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

// One character's UTF-8 bytes, up to four.
struct Glyph {
    std::uint8_t length = 0; // 0: the code page does not define it
    char bytes[4] = {};
};

} // namespace

// Decoding runs on tables built once per code page from iconv's answers, so that reading a
// table calls no iconv per value; encoding (rare, on writes) calls iconv itself.
struct CodePage::Impl {
    // Ascii covers bytes below 0x80, Single a byte that is a character by itself, Lead a byte that
    // starts a two-byte character, and Invalid a byte that stands for nothing.
    enum Kind : std::uint8_t { Ascii, Single, Lead, Invalid };

    int number = 0;
    bool utf8 = false;
    std::array<Kind, 256> kind{};
    std::array<Glyph, 256> single{};
    std::vector<Glyph> pairs; // (lead - 0x80) * 256 + trail

    std::mutex encodeMutex;
    iconv_t encoder = reinterpret_cast<iconv_t>(-1);

    ~Impl()
    {
        if (encoder != reinterpret_cast<iconv_t>(-1))
            iconv_close(encoder);
    }

    // Converts one candidate byte sequence. incomplete reports iconv's EINVAL, which means the
    // input is the start of a longer character.
    static Glyph convert(iconv_t cd, const char* in, std::size_t inLength, bool& incomplete)
    {
        Glyph g;
        incomplete = false;
        // The shift state is reset so that each candidate converts on its own.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[16];
        char* inp = const_cast<char*>(in);
        char* outp = buffer;
        std::size_t inLeft = inLength, outLeft = sizeof buffer;
        std::size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        if (rc == static_cast<std::size_t>(-1)) {
            incomplete = errno == EINVAL;
            return g;
        }
        std::size_t produced = sizeof buffer - outLeft;
        // The output is accepted only if all input was consumed and the result is one UTF-8
        // sequence of 1 to 4 bytes whose length agrees with its first byte.
        if (inLeft != 0 || produced == 0 || produced > 4 || utf8Length(static_cast<unsigned char>(buffer[0])) != produced)
            return g; // not exactly one character
        g.length = static_cast<std::uint8_t>(produced);
        std::memcpy(g.bytes, buffer, produced);
        return g;
    }

    void build(const std::string& name)
    {
        iconv_t decoder = iconv_open("UTF-8", name.c_str());
        if (decoder == reinterpret_cast<iconv_t>(-1))
            throw DbaseError("code page " + std::to_string(number) + " cannot be converted on this system");
        bool anyLead = false;
        // Bytes below 0x80 are taken as ASCII without asking iconv.
        for (int b = 0; b < 256; ++b) {
            if (b < 0x80) {
                kind[b] = Ascii;
                continue;
            }
            const char c = static_cast<char>(b);
            bool incomplete;
            Glyph g = convert(decoder, &c, 1, incomplete);
            if (g.length) {
                kind[b] = Single;
                single[b] = g;
            } else if (incomplete) {
                kind[b] = Lead;
                anyLead = true;
            } else {
                kind[b] = Invalid;
            }
        }
        // The pair table exists only for multibyte pages. Trail bytes below 0x21 are never filled
        // in, so those pairs decode as invalid.
        if (anyLead) {
            pairs.assign(128 * 256, Glyph{});
            for (int lead = 0x80; lead < 256; ++lead) {
                if (kind[lead] != Lead)
                    continue;
                for (int trail = 0x21; trail < 256; ++trail) {
                    const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                    bool incomplete;
                    pairs[(lead - 0x80) * 256 + trail] = convert(decoder, in, 2, incomplete);
                }
            }
        }
        iconv_close(decoder);
        // The encoder is opened last. If it fails, the exception keeps the Impl out of the cache.
        encoder = iconv_open(name.c_str(), "UTF-8");
        if (encoder == reinterpret_cast<iconv_t>(-1))
            throw DbaseError("code page " + std::to_string(number) + " cannot be converted on this system");
    }

    static std::shared_ptr<Impl> get(int number)
    {
        // The lock is held through build, so a second caller for the same number waits and then
        // takes the cached result.
        static std::mutex mutex;
        static std::map<int, std::shared_ptr<Impl>> cache;
        std::lock_guard lock(mutex);
        auto it = cache.find(number);
        if (it != cache.end())
            return it->second;
        auto impl = std::make_shared<Impl>();
        impl->number = number;
        // UTF-8 needs no tables. Zero or negative numbers are refused.
        if (number == kUtf8)
            impl->utf8 = true;
        else if (number > 0)
            impl->build("CP" + std::to_string(number));
        else
            throw DbaseError("code page " + std::to_string(number) + " cannot be converted on this system");
        // Only successful builds are cached, so a page that failed will be tried again on the next
        // request.
        cache.emplace(number, impl);
        return impl;
    }
};

CodePage::CodePage(int number) : d(Impl::get(number)) {}
CodePage::~CodePage() = default;
CodePage::CodePage(const CodePage&) = default;
CodePage& CodePage::operator=(const CodePage&) = default;

int CodePage::number() const { return d->number; }

std::string CodePage::toUtf8(std::string_view bytes) const
{
    std::string out;
    toUtf8(bytes, out);
    return out;
}

void CodePage::toUtf8(std::string_view bytes, std::string& out) const
{
    if (d->utf8 || allAscii(bytes))
        out.assign(bytes.data(), bytes.size());
    else
        convert(bytes, out);
}

// The result views either the input or scratch, so it is valid only while the one it points into
// lives.
std::string_view CodePage::toUtf8View(std::string_view bytes, std::string& scratch) const
{
    if (d->utf8 || allAscii(bytes))
        return bytes;
    convert(bytes, scratch);
    return scratch;
}

void CodePage::convert(std::string_view bytes, std::string& out) const
{
    // Every byte becomes at most four bytes of UTF-8 (and each glyph is copied four bytes wide):
    // write in place, then cut to size.
    const Impl& m = *d;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    // Writing four bytes per glyph can reach four bytes past the last glyph's length, and the
    // extra slack leaves room for that.
    out.resize(4 * n + 4);
    char* o = out.data();
    auto put = [&o](const Glyph& g) {
        std::memcpy(o, g.bytes, 4); // a Glyph always holds four bytes; only length of them count
        o += g.length;
    };
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        switch (m.kind[c]) {
        case Impl::Ascii:
            *o++ = static_cast<char>(c);
            ++i;
            break;
        case Impl::Single:
            put(m.single[c]);
            ++i;
            break;
        case Impl::Lead:
            // A lead byte at the end of the input, or a pair with no glyph, falls through to a
            // replacement character. Only the lead byte is consumed, so the next byte is decoded
            // on its own.
            if (i + 1 < n) {
                const Glyph& g = m.pairs[(c - 0x80) * 256 + p[i + 1]];
                if (g.length) {
                    put(g);
                    i += 2;
                    break;
                }
            }
            [[fallthrough]];
        case Impl::Invalid:
            std::memcpy(o, kReplacement, 3);
            o += 3;
            ++i;
            break;
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
}

bool CodePage::fromUtf8(std::string_view utf8, std::string& out, std::string* bad) const
{
    out.clear();
    // ASCII is the same in every supported page, so it is copied without checking the page.
    if (allAscii(utf8)) {
        out.assign(utf8.data(), utf8.size());
        return true;
    }
    if (d->utf8) {
        // Checked only for well-formed sequences.
        std::size_t i = 0;
        while (i < utf8.size()) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            std::size_t len = utf8Length(c);
            // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF are rejected, as are sequences cut off at
            // the end or with a byte that is not a continuation byte. bad receives the first byte
            // of the faulty sequence.
            bool ok = (c < 0x80 || (c >= 0xC2 && c <= 0xF4)) && i + len <= utf8.size();
            for (std::size_t k = 1; ok && k < len; ++k)
                ok = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
            if (!ok) {
                if (bad)
                    *bad = std::string(utf8.substr(i, 1));
                return false;
            }
            i += len;
        }
        out.assign(utf8.data(), utf8.size());
        return true;
    }
    std::lock_guard lock(d->encodeMutex);
    // The converter is returned to its initial state because a previous failed call may have left
    // it mid-sequence.
    iconv(d->encoder, nullptr, nullptr, nullptr, nullptr);
    char* inp = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char buffer[256];
    for (;;) {
        char* outp = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t rc = iconv(d->encoder, &inp, &inLeft, &outp, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (rc != static_cast<std::size_t>(-1)) {
            // Flush any shift state.
            outp = buffer;
            outLeft = sizeof buffer;
            iconv(d->encoder, nullptr, nullptr, &outp, &outLeft);
            out.append(buffer, sizeof buffer - outLeft);
            return true;
        }
        // E2BIG only means the 256-byte buffer filled up. What was produced is already appended,
        // so the loop goes round again with the rest of the input.
        if (errno == E2BIG)
            continue;
        // EILSEQ: a character the code page lacks (or malformed UTF-8); EINVAL: a cut sequence.
        if (bad) {
            // pos is where conversion stopped. bad gets the character there, limited to the bytes
            // that remain.
            const std::size_t pos = utf8.size() - inLeft;
            *bad = std::string(utf8.substr(pos, std::min(utf8Length(static_cast<unsigned char>(utf8[pos])), inLeft)));
        }
        // On failure out is left empty, never partly converted.
        out.clear();
        return false;
    }
}

long CodePage::byteLength(std::string_view utf8) const
{
    std::string out;
    // The result is -1 when the text cannot be encoded in this page. Otherwise it is the encoded
    // length in bytes, which may differ from the UTF-8 length.
    if (!fromUtf8(utf8, out))
        return -1;
    return static_cast<long>(out.size());
}

// Several driver bytes share one code page. An unknown byte gives 0.
int CodePage::fromLanguageDriver(std::uint8_t ldid)
{
    switch (ldid) {
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18:
    case 0x19: case 0x1B:
        return 437;
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A:
    case 0x1D: case 0x25: case 0x37:
        return 850;
    case 0x03: case 0x57: case 0x58: case 0x59:
        return 1252;
    case 0x08: case 0x17: case 0x66:
        return 865;
    case 0x13: case 0x7B:
        return 932;
    case 0x1C: case 0x6C:
        return 863;
    case 0x1F: case 0x22: case 0x23: case 0x40: case 0x64: case 0x87:
        return 852;
    case 0x24:
        return 860;
    case 0x26: case 0x65:
        return 866;
    case 0x4D: case 0x7A:
        return 936;
    case 0x4E: case 0x79:
        return 949;
    case 0x4F: case 0x78:
        return 950;
    case 0x50: case 0x7C:
        return 874;
    case 0x67:
        return 861;
    case 0x6A: case 0x86:
        return 737;
    case 0x6B: case 0x88:
        return 857;
    case 0x7D:
        return 1255;
    case 0x7E:
        return 1256;
    case 0xC8:
        return 1250;
    case 0xC9:
        return 1251;
    case 0xCA:
        return 1254;
    case 0xCB:
        return 1253;
    case 0xCC:
        return 1257;
    default:
        return 0;
    }
}

// One driver byte is chosen for each page, and each choice maps back to the same page through
// fromLanguageDriver. UTF-8 and unlisted pages give 0.
std::uint8_t CodePage::languageDriverFor(int codePage)
{
    switch (codePage) {
    case 437: return 0x01;
    case 850: return 0x02;
    case 1252: return 0x03;
    case 865: return 0x66;
    case 932: return 0x7B;
    case 863: return 0x6C;
    case 852: return 0x64;
    case 860: return 0x24;
    case 866: return 0x65;
    case 936: return 0x4D;
    case 949: return 0x79;
    case 950: return 0x78;
    case 874: return 0x7C;
    case 861: return 0x67;
    case 737: return 0x6A;
    case 857: return 0x6B;
    case 1255: return 0x7D;
    case 1256: return 0x7E;
    case 1250: return 0xC8;
    case 1251: return 0xC9;
    case 1254: return 0xCA;
    case 1253: return 0xCB;
    case 1257: return 0xCC;
    default: return 0;
    }
}

int CodePage::fromCpgText(std::string_view text)
{
    // Trim blanks and line ends, fold case, drop separators: "UTF-8", "utf8", "CP936", "GBK".
    std::string t;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '-' || c == '_')
            continue;
        t.push_back(base::lowerAscii(c));
    }
    // The named forms are checked before any prefix is removed.
    if (t == "utf8" || t == "65001")
        return kUtf8;
    if (t == "gbk" || t == "gb2312" || t == "936")
        return 936;
    if (t == "big5")
        return 950;
    if (t == "sjis" || t == "shiftjis")
        return 932;
    // A prefix is removed only when digits can follow it. For example, "Windows-1252\r\n" becomes
    // "windows1252", then "1252", which gives 1252.
    for (const char* prefix : {"cp", "windows", "ansi", "oem", "ibm"}) {
        const std::size_t len = std::strlen(prefix);
        if (t.size() > len && t.compare(0, len, prefix) == 0) {
            t.erase(0, len);
            break;
        }
    }
    // More than five characters is refused before parsing, so the digit loop cannot overflow an
    // int.
    if (t.empty() || t.size() > 5)
        return 0;
    int n = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    static const int known[] = {437, 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 864, 865,
                                866, 869, 874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254,
                                1255, 1256, 1257, 1258};
    // Only numbers in this list are accepted, so a valid-looking number such as 1200 still gives
    // 0.
    for (int k : known)
        if (k == n)
            return n;
    return 0;
}

} // namespace dbase
