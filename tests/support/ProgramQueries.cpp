/*
 * Holds the program's connection string and fills the two queries with their field lists. Each
 * helper adds fields in the order written, and that is the order the tests see. String fields
 * carry a length as a third argument; date and float fields take none.
 */
#include "ProgramQueries.h"

#include "db/DateField.h"
#include "db/FloatField.h"
#include "db/Query.h"
#include "db/StringField.h"

namespace testsupport {

const char* const kConnectionString =
    "Provider=MSDASQL.1;Persist Security Info=False;Data Source=dBASE Files;Initial Catalog=D:\\date";

// Six fields for the purchase query, ending with AMT, which holdTotal sums.
void addPurchaseFields(db::Query& query)
{
    query.addStringField("ADOQuery1LDLP_NO", "LDLP_NO", 10);
    query.addDateField("ADOQuery1KPDATE", "KPDATE");
    query.addStringField("ADOQuery1CMNAME", "CMNAME", 20);
    query.addStringField("ADOQuery1CMUNIT", "CMUNIT", 8);
    query.addFloatField("ADOQuery1QNT", "QNT");
    query.addFloatField("ADOQuery1AMT", "AMT");
}

// Shares LDLP_NO, CMNAME, CMUNIT and QNT with the purchase list, in a different order. It adds
// LJ_DATE, USD_AMT and SB_NO and has no AMT.
void addSalesFields(db::Query& query)
{
    query.addStringField("ADOQuery2LDLP_NO", "LDLP_NO", 10);
    query.addDateField("ADOQuery2LJ_DATE", "LJ_DATE");
    query.addFloatField("ADOQuery2USD_AMT", "USD_AMT");
    query.addStringField("ADOQuery2CMNAME", "CMNAME", 20);
    query.addStringField("ADOQuery2CMUNIT", "CMUNIT", 8);
    query.addFloatField("ADOQuery2QNT", "QNT");
    query.addStringField("ADOQuery2SB_NO", "SB_NO", 4);
}

} // namespace testsupport
