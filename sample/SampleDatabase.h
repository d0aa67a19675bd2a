#pragma once

#include <cstdint>
#include <string>

// Writes the sample database: the purchase table sb_tsjh.dbf and the sales table sb_tssb.dbf,
// in GBK, into a folder. Existing tables there are replaced.
class SampleDatabase {
public:
    // A dozen batches of realistic rows, among them a batch found only in the sales table, a
    // purchase row without an amount, a key holding a single quote, and runs of equal keys in
    // the sales table with a key that comes back later.
    static void writeSmall(const std::string& folder);

    // rows records in each table, about 20 per batch key, for benchmarks.
    static void writeLarge(const std::string& folder, std::uint32_t rows);

    // The key holding a single quote, and the batch found only in the sales table.
    static const char* quotedKey();
    static const char* salesOnlyKey();
};
