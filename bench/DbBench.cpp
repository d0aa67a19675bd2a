// The start-up pattern through the data-access layer (LayerStartUp). Beside it, the engine's own
// time for the two whole-table statements, and the memory the held rows take per row against the
// file's record size.

#include "Benchmark.h"
#include "FolderDrive.h"
#include "LayerStartUp.h"
#include "ProgramQueries.h"

#include "db/Query.h"
#include "dbase/codec/DbfTable.h"
#include "dbase/engine/Engine.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Every value of every row of a whole-table statement, read as the layer reads it.
std::uint64_t engineWholeTable(dbase::Engine& engine, const char* sql, std::uint64_t& rows)
{
    auto stmt = engine.prepare(sql);
    const int n = static_cast<int>(stmt->columns().size());
    std::uint64_t sum = 0;
    while (stmt->step()) {
        ++rows;
        sum += stmt->recno();
        for (int c = 0; c < n; ++c) {
            switch (stmt->type(c)) {
            case dbase::ValueType::Null: break;
            case dbase::ValueType::Integer: sum += static_cast<std::uint64_t>(stmt->integer(c)); break;
            case dbase::ValueType::Real: sum += static_cast<std::uint64_t>(stmt->real(c)); break;
            default: sum += stmt->text(c).size(); break;
            }
        }
    }
    return sum;
}

// The process's resident memory: the heap and what is mapped besides it (a large result's slabs).
std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace

QUILLMERE_BENCHMARK(db_startup)
{
    const std::string purchasePath = bench::tablePath(context, "sb_tsjh");
    const std::string salesPath = bench::tablePath(context, "sb_tssb");
    bench::FolderDrive drives(context.folder);

    // The engine's own time for the two whole-table statements and the layer's start-up
    // pattern, taken in turns so that a change of load on the machine hits both alike.
    double engineBest = 1e300, layerBest = 1e300, engineFirst = 0, layerFirst = 0;
    std::uint64_t engineRows = 0, checksum = 0;
    bench::LayerStartUp phases; // of the best layer run
    std::size_t heldBytes = 0, resident = 0; // of the first run
    std::uint64_t keys = 0;
    int purchaseRows = 0, salesRows = 0;
    for (int i = 0; i < 5; ++i) {
        {
            dbase::Engine engine(testsupport::kConnectionString);
            std::uint64_t rows = 0;
            const double start = bench::now();
            checksum += engineWholeTable(engine, "select * from sb_tsjh", rows);
            checksum += engineWholeTable(engine, "select * from sb_tssb", rows);
            const double took = bench::now() - start;
            engineBest = std::min(engineBest, took);
            if (i == 0)
                engineFirst = took;
            engineRows = rows;
        }
        const std::size_t before = residentBytes();
        bench::LayerStartUp s;
        const double start = bench::now();
        s.run();
        const double took = bench::now() - start;
        if (i == 0) {
            // The first run meets memory the process has never touched, as the program does;
            // later runs may be handed back what the run before them let go.
            layerFirst = took;
            resident = residentBytes() - before;
        }
        if (took < layerBest) {
            layerBest = took;
            phases.openPurchase = s.openPurchase;
            phases.openSales = s.openSales;
            phases.walk = s.walk;
        }
        heldBytes = s.purchase->memoryHeld() + s.sales->memoryHeld();
        purchaseRows = s.purchase->recordCount();
        salesRows = s.sales->recordCount();
        keys = s.keys;
    }

    const auto purchaseRecord = dbase::DbfTable::open(purchasePath)->recordLength();
    const auto salesRecord = dbase::DbfTable::open(salesPath)->recordLength();
    const double rows = static_cast<double>(purchaseRows) + salesRows;
    const double recordBytes = static_cast<double>(purchaseRecord) * purchaseRows +
                               static_cast<double>(salesRecord) * salesRows;

    bench::report("db_engine_two_tables_time", engineBest, "s");
    bench::report("db_startup_time", layerBest, "s");
    bench::report("db_open_purchase_time", phases.openPurchase, "s");
    bench::report("db_open_sales_time", phases.openSales, "s");
    bench::report("db_walk_time", phases.walk, "s");
    bench::report("db_startup_vs_engine", layerBest / engineBest, "x (bar 1.2)");
    bench::report("db_first_startup_vs_engine", layerFirst / engineFirst, "x");
    bench::report("db_held_bytes_per_row", heldBytes / rows, "bytes");
    bench::report("db_resident_bytes_per_row", resident / rows, "bytes");
    bench::report("db_record_bytes_per_row", recordBytes / rows, "bytes");
    bench::report("db_held_vs_record", resident / recordBytes, "x (bar 2)");
    std::fprintf(stderr, "(%d purchase and %d sales rows, %llu engine rows, %llu batch keys, checksum %llu)\n",
                 purchaseRows, salesRows, static_cast<unsigned long long>(engineRows),
                 static_cast<unsigned long long>(keys), static_cast<unsigned long long>(checksum));
}
