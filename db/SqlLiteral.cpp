/*
 * Quotes a batch key as an SQL literal using the shared quoting helper.
 */
#include "SqlLiteral.h"

#include "base/SqlQuote.h"

namespace db {

std::string batchKeyLiteral(std::string_view key) { return base::sqlQuoted(key, '\''); }

} // namespace db
