#pragma once

#include <string>
#include <string_view>

namespace db {

// Texts as the ANSI code page (936, GBK) holds them. The program keeps texts in UTF-8; field
// sizes count bytes of code page 936, where a Chinese character takes two.
class AnsiText {
public:
    // The text as a field of `size` bytes holds it: a character the code page lacks becomes
    // "?", the text ends before its first NUL, and it is cut to at most `size` bytes without
    // splitting a double-byte character.
    static std::string fit(std::string_view utf8, int size);
    // True when fit() would return the text unchanged (cheap for ASCII).
    static bool fits(std::string_view utf8, int size);
    // Bytes in code page 936; a character the code page lacks counts one ("?").
    static int byteLength(std::string_view utf8);
};

} // namespace db
