#pragma once

#include "DbfBytes.h"

#include "dbase/codec/DbaseError.h"
#include "dbase/codec/DbfTable.h"
#include "dbase/engine/Engine.h"
#include "tests/support/TempDrives.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace enginetest {

inline const char* const kConnection =
    "Provider=MSDASQL.1;Persist Security Info=False;Data Source=dBASE Files;Initial Catalog=D:\\date";

using Rows = std::vector<std::vector<std::string>>;

// A drive map holding small purchase and sales tables, and an engine connected to it.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        purchasePath = drives.writePurchase({
            {"K1", dbase::DbfDate{2003, 5, 7}, "钢管", "吨", 1.5, 300.75},
            {"K1", dbase::DbfDate{2003, 5, 8}, "螺丝", "个", 10.0, 20.25},
            {"K2", dbase::DbfValue{}, "水泥", "袋", 3.0, dbase::DbfValue{}},
            {"k1", dbase::DbfDate{2004, 1, 2}, "lower", "x", 1.0, 1000.0},
            {"A'B", dbase::DbfDate{2004, 1, 3}, "quote", "y", 2.0, 5.5},
        });
        salesPath = drives.writeSales({
            {"K1", dbase::DbfDate{2003, 6, 1}, 45.5, "钢管", "吨", 1.5, "S001"},
            {"K3", dbase::DbfDate{2003, 6, 2}, 12.0, "纸", "张", 100.0},
        });
        engine = std::make_unique<dbase::Engine>(kConnection);
    }

    // Every row of a statement, each value as text: NULL as "NULL", numbers as %g.
    static Rows run(dbase::Engine& e, const std::string& sql)
    {
        auto st = e.prepare(sql);
        Rows rows;
        while (st->step()) {
            std::vector<std::string> row;
            for (std::size_t i = 0; i < st->columns().size(); ++i)
                row.push_back(cell(*st, static_cast<int>(i)));
            rows.push_back(std::move(row));
        }
        return rows;
    }
    Rows run(const std::string& sql) { return run(*engine, sql); }

    static std::string cell(const dbase::Engine::Statement& st, int i)
    {
        switch (st.type(i)) {
        case dbase::ValueType::Null:
            return "NULL";
        case dbase::ValueType::Integer:
            return std::to_string(st.integer(i));
        case dbase::ValueType::Real: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", st.real(i));
            return buf;
        }
        default:
            return std::string(st.text(i));
        }
    }

    // The message of the DbaseError that body throws, or "" when it throws none.
    template <typename Body>
    static std::string errorOf(Body&& body)
    {
        try {
            body();
        } catch (const dbase::DbaseError& e) {
            return e.what();
        }
        return "";
    }

    // The live records of a table file, read through the codec: recno, then each field.
    static auto records(const std::string& path) { return dbftest::liveRecords(path); }

    static std::string bytesOf(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    testsupport::TempDrives drives;
    std::string purchasePath;
    std::string salesPath;
    std::unique_ptr<dbase::Engine> engine;
};

} // namespace enginetest
