#pragma once

// The program's start-up pattern through the data-access layer alone: connect, open the purchase
// query on the whole table, open the sales query on the whole table and walk it reading ldlp_no
// three times per row by name, as the batch list's fill does. The window benchmarks set their
// figures against it.

#include "db/Connection.h"
#include "db/Query.h"

#include <cstdint>
#include <memory>

namespace bench {

struct LayerStartUp {
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<db::Query> purchase;
    std::unique_ptr<db::Query> sales;
    std::uint64_t keys = 0;
    double openPurchase = 0, openSales = 0, walk = 0; // seconds

    // Runs the pattern; the queries stay open so their memory can be measured. Needs a drive
    // map whose D:\date holds the tables.
    void run();
};

} // namespace bench
