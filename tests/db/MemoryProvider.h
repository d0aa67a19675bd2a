#pragma once

#include "db/Provider.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dbtest {

// A provider over scripted results, for tests of the query without a database. A text is
// looked up without its trailing CR LF; every write is recorded and can be refused.
class MemoryProvider : public db::Provider {
public:
    struct Result {
        std::vector<db::ProviderColumn> columns; // empty: the text gives no result set
        std::vector<std::vector<db::Value>> rows;
        std::string updatableTable;
        std::string error; // non-empty: execute throws it
    };
    struct Write {
        enum Kind { Update, Insert, Delete } kind;
        std::string table;
        std::uint32_t recno = 0;
        Values expected;
        Values values;
    };

    std::map<std::string, Result> results;
    std::vector<std::string> executed; // texts as received
    std::vector<Write> writes;
    std::string refuseWrites;          // non-empty: the next write throws it
    std::uint32_t nextRecno = 1000;

    void execute(const std::string& text, db::ResultSink& sink) override;
    void updateRow(const std::string& table, std::uint32_t recno, const Values& expected,
                   const Values& changes) override;
    std::uint32_t insertRow(const std::string& table, const Values& values) override;
    void deleteRow(const std::string& table, std::uint32_t recno, const Values& expected) override;

private:
    void refuse();
};

// Column shorthands: a table column of sb_tsjh, or a computed column.
db::ProviderColumn textColumn(const std::string& name, int size = 10, const std::string& table = "sb_tsjh");
db::ProviderColumn dateColumn(const std::string& name, const std::string& table = "sb_tsjh");
db::ProviderColumn floatColumn(const std::string& name, const std::string& table = "sb_tsjh");
db::ProviderColumn column(const std::string& name, db::ColumnKind kind, const std::string& table = "sb_tsjh");
db::ProviderColumn computedColumn(const std::string& name);

} // namespace dbtest
