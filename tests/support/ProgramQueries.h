#pragma once

// The program's connection string and the field lists of its two queries, named as the window
// names them, for tests that build queries by hand.

namespace db { class Query; }

namespace testsupport {

extern const char* const kConnectionString;

void addPurchaseFields(db::Query& query); // ADOQuery1's list: LDLP_NO, KPDATE, CMNAME, CMUNIT, QNT, AMT
void addSalesFields(db::Query& query);    // ADOQuery2's list: ..., SB_NO

} // namespace testsupport
