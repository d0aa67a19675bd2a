#include "SqlLiteral.h"

namespace db {

std::string batchKeyLiteral(std::string_view key)
{
    std::string out;
    out.reserve(key.size() + 2);
    out.push_back('\'');
    for (char c : key) {
        out.push_back(c);
        if (c == '\'')
            out.push_back('\'');
    }
    out.push_back('\'');
    return out;
}

} // namespace db
