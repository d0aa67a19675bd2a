/*
 * Fills every member in one call: the connection and both queries are made here and kept so they
 * outlive run(), then now() times three phases in order, the purchase open, the sales open and the
 * walk, into openPurchase, openSales and walk.
 */
#include "LayerStartUp.h"

#include "Benchmark.h"
#include "ProgramQueries.h"

#include "db/Field.h"

#include <string>

namespace bench {

void LayerStartUp::run()
{
    connection = std::make_unique<db::Connection>("ADOConnection1");
    connection->setConnectionString(testsupport::kConnectionString);
    connection->setLoginPrompt(false);
    purchase = std::make_unique<db::Query>("ADOQuery1", connection.get());
    sales = std::make_unique<db::Query>("ADOQuery2", connection.get());
    testsupport::addPurchaseFields(*purchase);
    testsupport::addSalesFields(*sales);

    connection->open();
    double t = now();
    purchase->setSql("select * from sb_tsjh");
    purchase->open();
    openPurchase = now() - t;
    t = now();
    sales->close();
    sales->clearSql();
    sales->setSql("select * from sb_tssb");
    sales->open();
    openSales = now() - t;
    t = now();
    // The batch list's walk, at its most: compare, append, remember.
    std::string previous, entry;
    while (!sales->eof()) {
        // keys counts the rows whose ldlp_no differs from the row before, so runs of equal keys
        // count once: A, A, B, A gives 3. The first row counts unless its key is empty, since
        // previous starts empty.
        const bool differs = sales->fieldByName("ldlp_no").asText() != previous;
        entry = sales->fieldByName("ldlp_no").asText();
        keys += differs;
        previous = sales->fieldByName("ldlp_no").asText();
        sales->next();
    }
    walk = now() - t;
}

} // namespace bench
