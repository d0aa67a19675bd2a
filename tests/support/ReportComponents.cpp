/*
 * Sets up the shared connection and both queries' field lists, and finds components by name with
 * letter case ignored. The run and holdTotal helpers replace a query's SQL and reopen it.
 */
#include "ReportComponents.h"

#include "ProgramQueries.h"

#include "base/AsciiCase.h"
#include "db/SqlLiteral.h"

namespace testsupport {

// Scans in list order and returns the first case-insensitive match, so "adoquery1" finds
// ADOQuery1; an unknown name gives nullptr.
db::Query* ComponentList::query(std::string_view name) const
{
    for (db::Query* q : queries_)
        if (base::equalNoCase(q->name(), name))
            return q;
    return nullptr;
}

report::TfrDBDataSet* ComponentList::dataSet(std::string_view name) const
{
    for (report::TfrDBDataSet* d : dataSets_)
        if (base::equalNoCase(d->name(), name))
            return d;
    return nullptr;
}

ReportComponents::ReportComponents()
{
    connection.setConnectionString(kConnectionString);
    connection.setLoginPrompt(false);
    addPurchaseFields(ADOQuery1);
    addSalesFields(ADOQuery2);
}

void ReportComponents::run(db::Query& query, const std::string& sql)
{
    // Closing before setting the text and opening after means the query always ends up open on the
    // new SQL.
    query.close();
    query.setSql(sql);
    query.open();
}

void ReportComponents::holdTotal(const std::string& batchKey)
{
    // The batch key goes through batchKeyLiteral instead of being pasted in raw; the result has
    // the single column Thj.
    run(ADOQuery1, "select sum(AMT) as Thj from sb_tsjh where LDLP_NO=" + db::batchKeyLiteral(batchKey));
}

} // namespace testsupport
