#include "SqlLiteral.h"

#include "dbase/SqlQuote.h"

namespace db {

std::string batchKeyLiteral(std::string_view key) { return dbase::sqlQuoted(key, '\''); }

} // namespace db
