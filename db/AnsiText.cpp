/*
 * Measures and trims UTF-8 text by the byte length it would take in code page 936. Each
 * character's width comes from a 64K-entry table built on first use; a character outside the BMP
 * or missing from the code page has width 0. fitsAny rejects such text outright, while fit and
 * byteLength count each one as one byte, written as '?' by fit. Each public method skips the walk
 * when plainAscii holds.
 */
#include "AnsiText.h"

#include "dbase/codec/CodePage.h"

#include <array>
#include <cstdint>
#include <memory>

namespace db {

namespace {

// Bytes each BMP code point takes in code page 936: 0 when the code page lacks it. Built once
// from the code page's decoding tables, which costs no iconv call per character.
const std::array<std::uint8_t, 0x10000>& widths()
{
    // Built once on first call; static local initialisation runs once even across threads, and
    // heap storage keeps the 64 KiB array off the stack.
    static const std::unique_ptr<std::array<std::uint8_t, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<std::uint8_t, 0x10000>>();
        t->fill(0);
        for (int c = 0; c < 0x80; ++c)
            (*t)[c] = 1;
        const dbase::CodePage cp(936);
        auto mark = [&](std::string_view bytes, std::uint8_t width) {
            std::string u = cp.toUtf8(bytes);
            const auto* p = reinterpret_cast<const unsigned char*>(u.data());
            char32_t c;
            // Only a single 2- or 3-byte UTF-8 character is taken, so a decoding to several
            // characters or to a point outside the BMP marks nothing.
            if (u.size() == 2 && p[0] >= 0xC0 && p[0] < 0xE0)
                c = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
            else if (u.size() == 3 && p[0] >= 0xE0 && p[0] < 0xF0)
                c = ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            else
                return;
            if (c == 0xFFFD)
                return;
            // The first width set wins; single bytes are marked before pairs, so a code point
            // reachable both ways keeps width 1.
            if ((*t)[c] == 0)
                (*t)[c] = width;
        };
        for (int b = 0x80; b < 0x100; ++b) {
            const char one = static_cast<char>(b);
            mark(std::string_view(&one, 1), 1);
        }
        for (int lead = 0x81; lead < 0xFF; ++lead)
            for (int trail = 0x40; trail < 0xFF; ++trail) {
                const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                mark(std::string_view(two, 2), 2);
            }
        return t;
    }();
    return *table;
}

// Decodes one UTF-8 character at p; returns its length (a stray byte counts as one, as U+FFFD).
std::size_t next(std::string_view s, std::size_t i, char32_t& c)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
    const std::size_t left = s.size() - i;
    if (p[0] < 0x80) {
        c = p[0];
        return 1;
    }
    // cont checks bounds, so a sequence cut short at the end falls through to U+FFFD.
    auto cont = [&](std::size_t k) { return k < left && (p[k] & 0xC0) == 0x80; };
    // Leads 0xC0 and 0xC1 are refused here, because a two-byte form starting with them is
    // overlong.
    if (p[0] >= 0xC2 && p[0] < 0xE0 && cont(1)) {
        c = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
        return 2;
    }
    if (p[0] >= 0xE0 && p[0] < 0xF0 && cont(1) && cont(2)) {
        c = ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        return 3;
    }
    if (p[0] >= 0xF0 && p[0] < 0xF5 && cont(1) && cont(2) && cont(3)) {
        c = ((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        return 4;
    }
    // For "\xE4\xB8" at the end, cont(2) fails and one byte is consumed; the next call sees 0xB8
    // and again yields U+FFFD.
    c = 0xFFFD;
    return 1;
}

int width(char32_t c)
{
    return c < 0x10000 ? widths()[c] : 0;
}

} // namespace

bool AnsiText::fitsAny(std::string_view utf8, int size)
{
    if (plainAscii(utf8))
        return static_cast<int>(utf8.size()) <= size;
    int bytes = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        i += next(utf8, i, c);
        const int w = width(c);
        // NUL is refused too, even though its width is 1.
        if (c == 0 || w == 0)
            return false;
        bytes += w;
        if (bytes > size)
            return false;
    }
    return true;
}

std::string AnsiText::fit(std::string_view utf8, int size)
{
    if (plainAscii(utf8) && static_cast<int>(utf8.size()) <= size)
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    int bytes = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        const std::size_t n = next(utf8, i, c);
        if (c == 0)
            break;
        const int w = width(c);
        // With size 4, "ab中c" takes a (1), b (2) and 中 (4), then stops before c; a character is
        // never split.
        if (bytes + (w ? w : 1) > size)
            break;
        if (w)
            out.append(utf8.substr(i, n));
        else
            out.push_back('?');
        bytes += w ? w : 1;
        i += n;
    }
    return out;
}

int AnsiText::byteLength(std::string_view utf8)
{
    if (plainAscii(utf8))
        return static_cast<int>(utf8.size());
    int bytes = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        i += next(utf8, i, c);
        const int w = width(c);
        // An unmapped character counts one byte, the same as fit's '?'.
        bytes += w ? w : 1;
    }
    return bytes;
}

} // namespace db
