#pragma once

#include "dbase/codec/DbfField.h"
#include "dbase/codec/DbfValue.h"

#include <cstdint>
#include <string>
#include <vector>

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

    // The two tables' fields. sb_tsjh: LDLP_NO C10, KPDATE D8, CMNAME C20, CMUNIT C8, QNT N12,3,
    // AMT N14,2. sb_tssb: LDLP_NO C10, LJ_DATE D8, USD_AMT N14,2, CMNAME C20, CMUNIT C8,
    // QNT N12,3, SB_NO C4.
    static std::vector<dbase::DbfField> purchaseFields();
    static std::vector<dbase::DbfField> salesFields();

    // Creates a table at path (replacing it) holding rows: each the values in field order (fewer
    // leave the other fields blank). Throws dbase::DbaseError for a value the table cannot hold,
    // std::runtime_error for a row with more values than fields.
    static void writeTable(const std::string& path, const std::vector<dbase::DbfField>& fields,
                           const std::vector<std::vector<dbase::DbfValue>>& rows, int codePage = 936);

    // The key holding a single quote, and the batch found only in the sales table.
    static const char* quotedKey();
    static const char* salesOnlyKey();
};
