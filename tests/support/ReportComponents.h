#pragma once

// The window's data components as its report reaches them, over the database the drive map
// points at: the connection, the two queries with the program's field lists, their adaptors and
// the look-up by name. Shared by the report tests and the report benchmarks.

#include "db/Connection.h"
#include "db/Query.h"
#include "report/core/ComponentLookup.h"
#include "report/core/TfrDBDataSet.h"

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Components found by name, letter case ignored, as the window's own look-up finds them.
class ComponentList : public report::ComponentLookup {
public:
    ComponentList(std::vector<db::Query*> queries, std::vector<report::TfrDBDataSet*> dataSets)
        : queries_(std::move(queries)), dataSets_(std::move(dataSets))
    {
    }
    db::Query* query(std::string_view name) const override;
    report::TfrDBDataSet* dataSet(std::string_view name) const override;

private:
    std::vector<db::Query*> queries_;
    std::vector<report::TfrDBDataSet*> dataSets_;
};

struct ReportComponents {
    ReportComponents(); // the program's connection string, no login prompt; nothing is opened

    // Closes the query, gives it the text and opens it.
    static void run(db::Query& query, const std::string& sql);
    // What the print command does to the purchase query before the report runs.
    void holdTotal(const std::string& batchKey);

    db::Connection connection{"ADOConnection1"};
    db::Query ADOQuery1{"ADOQuery1", &connection};
    db::Query ADOQuery2{"ADOQuery2", &connection};
    report::TfrDBDataSet frDBDataSet1{"frDBDataSet1", &ADOQuery1};
    report::TfrDBDataSet frDBDataSet2{"frDBDataSet2", &ADOQuery2};
    ComponentList lookup{{&ADOQuery1, &ADOQuery2}, {&frDBDataSet1, &frDBDataSet2}};
};

} // namespace testsupport
