// Tables written by python3-dbf must read correctly here, and tables written here must read
// correctly in python3-dbfread: two implementations that share no code with ours.

#include "Dbfread.h"
#include "tests/support/TempDrives.h"

#include "dbase/codec/DbfTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace std::string_literals;
using dbase::DbfDate;
using dbase::DbfValue;
using testsupport::field;
using testsupport::Row;
using testsupport::TempDrives;

namespace {

using dbftest::havePythonModule;
using dbftest::parse;
using dbftest::runPython;
using dbftest::show;
// A default DbfValue stands for a NULL cell in the rows below.
const DbfValue Null{};

// The columns follow the spec line: LDLP_NO, KPDATE, CMNAME, CMUNIT, QNT, AMT, OK, RATE. The rows
// bring quotes and other odd characters, leading blanks, a leap day, all NULLs, negatives and the
// widest AMT value.
const std::vector<Row> kRows = {
    {"LD2003-001", DbfDate{2003, 5, 7}, "无缝钢管（热轧）", "吨", 12.5, 300.75, true, 0.25},
    {"LD'03", DbfDate{1999, 12, 31}, "  左边有空格", "公斤", -0.125, -30.0, false, -1234.5678},
    {"A:1\"`", Null, "螺纹钢ＨＲＢ４００", "根", Null, Null, Null, Null},
    {"", DbfDate{2000, 2, 29}, "", "", 0.0, 99999999999.99, Null, 0.0},
};

class DbfCrossCheck : public ::testing::Test {
protected:
    TempDrives drives;
    // Each test gets fresh temporary drives, and the table lives in their date directory.
    std::string path = drives.dateDir() + "/cross.dbf";
};

TEST_F(DbfCrossCheck, TablesWrittenByPythonDbfReadCorrectly)
{
    if (!havePythonModule("dbf"))
        GTEST_SKIP() << "/usr/bin/python3 has no dbf module (python3-dbf)";
    // python3-dbf drops leading blanks as it writes; our reading of them is tested elsewhere.
    std::vector<Row> rows = kRows;
    // CMNAME of the second row loses its leading blanks to match what python3-dbf stores.
    rows[1][2] = "左边有空格"s;
    const std::string spec = drives.root() + "/spec.txt";
    {
        std::ofstream out(spec, std::ios::binary);
        // The spec is one field-list line, then one tab-separated line of show() texts per row,
        // then a directive line; the loop below expects record 3 to come back marked deleted.
        out << "LDLP_NO C(10); KPDATE D; CMNAME C(20); CMUNIT C(8); QNT N(12,3); AMT N(14,2); OK L; RATE F(10,4)\n";
        for (const Row& row : rows) {
            for (std::size_t i = 0; i < row.size(); ++i)
                out << (i ? "\t" : "") << show(row[i]);
            out << "\n";
        }
        out << "#DELETE 2\n";
    }
    std::string log;
    ASSERT_EQ(runPython("write '" + path + "' '" + spec + "'", &log), 0) << log;

    auto table = dbase::DbfTable::open(path);
    EXPECT_EQ(table->codePage().number(), 936);
    ASSERT_EQ(table->fields().size(), 8u);
    EXPECT_EQ(table->fields()[7].type, 'F');
    EXPECT_EQ(table->fields()[4].name, "QNT");
    EXPECT_EQ(table->fields()[4].decimals, 3);
    auto snap = table->snapshot();
    ASSERT_EQ(snap->recordCount(), kRows.size());
    for (std::uint32_t r = 1; r <= snap->recordCount(); ++r) {
        EXPECT_EQ(dbase::DbfTable::isDeleted(snap->record(r)), r == 3) << "record " << r;
        for (std::size_t f = 0; f < 8; ++f)
            EXPECT_EQ(show(table->decode(f, snap->record(r))), show(rows[r - 1][f])) << "record " << r << " field " << f;
    }
}

TEST_F(DbfCrossCheck, TablesWrittenHereReadCorrectlyInDbfread)
{
    if (!havePythonModule("dbfread"))
        GTEST_SKIP() << "/usr/bin/python3 has no dbfread module (python3-dbfread)";
    TempDrives::writeTableAt(path,
                             {field("LDLP_NO", 'C', 10), field("KPDATE", 'D', 8), field("CMNAME", 'C', 20), field("CMUNIT", 'C', 8),
                              field("QNT", 'N', 12, 3), field("AMT", 'N', 14, 2), field("OK", 'L', 1),
                              field("RATE", 'F', 10, 4)},
                             kRows);
    {   // a deleted record and a changed one, through the writer
        auto table = dbase::DbfTable::open(path);
        auto w = table->beginWrite();
        // The append makes record 5, which is then marked deleted, and record 4 gets a new CMNAME
        // and QNT. dbfread is expected to print only the four live records, which is why expected
        // keeps four rows.
        w->append({{0, "GONE"s}});
        w->markDeleted(5);
        w->update(4, {{2, "后来改的"s}, {4, 7.0}});
        w->commit();
    }
    std::vector<Row> expected = kRows;
    expected[3][2] = "后来改的"s;
    expected[3][4] = 7.0;

    std::string out;
    ASSERT_EQ(runPython("read '" + path + "'", &out), 0) << out;
    std::istringstream lines(out);
    std::string line;
    std::size_t r = 0;
    while (std::getline(lines, line)) {
        // ASSERT_LT stops before expected[r] is indexed past its end when dbfread prints too many
        // lines.
        ASSERT_LT(r, expected.size()) << line;
        std::istringstream cells(line);
        std::string cell;
        std::size_t f = 0;
        while (std::getline(cells, cell, '\t')) {
            ASSERT_LT(f, 8u);
            EXPECT_EQ(show(parse(cell)), show(expected[r][f])) << "record " << r + 1 << " field " << f;
            ++f;
        }
        EXPECT_EQ(f, 8u);
        ++r;
    }
    // Too few lines from dbfread fail here.
    EXPECT_EQ(r, expected.size());
}

} // namespace
