#pragma once

#include <string>
#include <string_view>

namespace db {

// The batch key as an SQL string literal: every single quote doubled, the whole in single
// quotes; nothing else changes.
std::string batchKeyLiteral(std::string_view key);

} // namespace db
