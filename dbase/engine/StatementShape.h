#pragma once

#include <string>
#include <string_view>

namespace dbase {

// What the text of a statement says about its rows, read from its tokens as SQLite's grammar
// has them (no query plan is consulted, so a different SQLite cannot change the answer).
//
//   SELECT [ALL] columns FROM table [[AS] alias] [WHERE condition] [LIMIT n [OFFSET m | , m]] [;]
//
// with no second SELECT anywhere (no subquery) and none of the words that group, order, join,
// combine or window rows. Anything else, or anything unusual in these places, is neither shape.
struct StatementShape {
    bool rowsAreRecords = false; // the form above: each row is one record of the table, at most once
    bool wholeTable = false;     // besides, no WHERE or LIMIT and every column a bare name or '*'
    // The name after FROM without its quotes, and its schema when one is written. SQLite's column
    // metadata looks through views, so only this tells the table itself from a view over it.
    std::string schema;
    std::string table;

    static StatementShape of(std::string_view sql);
};

} // namespace dbase
