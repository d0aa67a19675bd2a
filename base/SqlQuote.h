#pragma once

#include <string>
#include <string_view>

namespace base {

// Text in SQL quotes, the quote doubled inside, so that SQLite reads back exactly the text:
// '...' for a string literal, "..." for a table or column name.
inline std::string sqlQuoted(std::string_view text, char quote)
{
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back(quote);
    for (char c : text) {
        out.push_back(c);
        if (c == quote)
            out.push_back(quote);
    }
    out.push_back(quote);
    return out;
}

} // namespace base
