/*
 * Parses a connection string in one pass into an ordered list of key/value pairs, and looks keys
 * up from the end so a repeated key's last value wins. Keys run to '=' and are trimmed. Unquoted
 * values run to ';' and are trimmed. Quoted values keep everything inside, with a doubled quote
 * standing for one. A key without '=', an empty key, an unclosed quote or text after a closing
 * quote throws DbaseError with one shared message.
 */
#include "ConnectionString.h"

#include "base/AsciiCase.h"
#include "base/Trim.h"
#include "dbase/codec/DbaseError.h"

namespace dbase {

namespace {

const char* const kMalformed =
    "The connection string is malformed: a key has no value or a quote is not closed";

constexpr std::string_view kBlanks = " \t\r\n";

bool isBlank(char c) { return kBlanks.find(c) != std::string_view::npos; }

} // namespace

ConnectionString::ConnectionString(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        // A key runs to '='; an empty segment between semicolons is allowed.
        const std::size_t keyStart = i;
        while (i < n && text[i] != '=' && text[i] != ';')
            ++i;
        const std::string_view key = base::trim(text.substr(keyStart, i - keyStart), kBlanks);
        // Reaching ';' or the end before any '=' is allowed only for a blank segment, so
        // "a=1;;b=2" and a trailing ';' pass while "a=1;b" throws.
        if (i == n || text[i] == ';') {
            if (!key.empty())
                throw DbaseError(kMalformed);
            ++i;
            continue;
        }
        if (key.empty())
            throw DbaseError(kMalformed);
        ++i; // '='

        while (i < n && isBlank(text[i]))
            ++i;
        std::string value;
        // Only a quote as the first non-blank character starts a quoted value; name='it''s;x'
        // gives the value it's;x.
        if (i < n && (text[i] == '"' || text[i] == '\'')) {
            const char quote = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed)
                throw DbaseError(kMalformed);
            while (i < n && isBlank(text[i]))
                ++i;
            // Only blanks may follow the closing quote, so 'a'b throws.
            if (i < n && text[i] != ';')
                throw DbaseError(kMalformed);
        } else {
            const std::size_t valueStart = i;
            while (i < n && text[i] != ';')
                ++i;
            // An unquoted value may hold '=' and later quotes: a=x=y gives the value x=y.
            value = std::string(base::trim(text.substr(valueStart, i - valueStart), kBlanks));
        }
        if (i < n)
            ++i; // ';'
        pairs_.emplace_back(std::string(key), std::move(value));
    }
}

std::optional<std::string> ConnectionString::value(std::string_view key) const
{
    for (auto it = pairs_.rbegin(); it != pairs_.rend(); ++it) {
        // The asked key is trimmed as well and compared without letter case, newest pair first.
        if (base::equalNoCase(it->first, base::trim(key, kBlanks)))
            return it->second;
    }
    return std::nullopt;
}

} // namespace dbase
