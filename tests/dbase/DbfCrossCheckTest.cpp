// Tables written by python3-dbf must read correctly here, and tables written here must read
// correctly in python3-dbfread: two implementations that share no code with ours.

#include "tests/support/TempDrives.h"

#include "dbase/DbfTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace std::string_literals;
using dbase::DbfDate;
using dbase::DbfValue;
using testsupport::field;
using testsupport::Row;
using testsupport::TempDrives;

namespace {

const char* const kPython = "/usr/bin/python3";
const DbfValue Null{};

std::string script() { return std::string(QUILLMERE_TEST_SOURCE_DIR) + "/dbf_crosscheck.py"; }

// Runs the helper script; returns its exit code and fills out with its output.
int runPython(const std::string& args, std::string* out = nullptr)
{
    const std::string cmd = std::string(kPython) + " '" + script() + "' " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    const int status = ::pclose(p);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool havePythonModule(const char* module)
{
    std::ifstream probe(kPython);
    return probe.good() && runPython("check "s + module) == 0;
}

// One value in the script's notation.
std::string show(const DbfValue& v)
{
    if (dbase::isNull(v))
        return "N";
    if (auto s = std::get_if<std::string>(&v))
        return "S:" + *s;
    if (auto d = std::get_if<double>(&v)) {
        std::ostringstream o;
        o.precision(17);
        o << *d;
        return "F:" + o.str();
    }
    if (auto d = std::get_if<DbfDate>(&v)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d->year, d->month, d->day);
        return "D:"s + buf;
    }
    return std::get<bool>(v) ? "B:True" : "B:False";
}

DbfValue parse(const std::string& s)
{
    if (s == "N")
        return Null;
    const std::string body = s.substr(2);
    switch (s[0]) {
    case 'S': return body;
    case 'F': return std::strtod(body.c_str(), nullptr);
    case 'D': return DbfDate{std::stoi(body.substr(0, 4)), std::stoi(body.substr(5, 2)), std::stoi(body.substr(8, 2))};
    default: return body == "True";
    }
}

const std::vector<Row> kRows = {
    {"LD2003-001", DbfDate{2003, 5, 7}, "无缝钢管（热轧）", "吨", 12.5, 300.75, true, 0.25},
    {"LD'03", DbfDate{1999, 12, 31}, "  左边有空格", "公斤", -0.125, -30.0, false, -1234.5678},
    {"A:1\"`", Null, "螺纹钢ＨＲＢ４００", "根", Null, Null, Null, Null},
    {"", DbfDate{2000, 2, 29}, "", "", 0.0, 99999999999.99, Null, 0.0},
};

class DbfCrossCheck : public ::testing::Test {
protected:
    TempDrives drives;
    std::string path = drives.dateDir() + "/cross.dbf";
};

TEST_F(DbfCrossCheck, TablesWrittenByPythonDbfReadCorrectly)
{
    if (!havePythonModule("dbf"))
        GTEST_SKIP() << "/usr/bin/python3 has no dbf module (python3-dbf)";
    // python3-dbf drops leading blanks as it writes; our reading of them is tested elsewhere.
    std::vector<Row> rows = kRows;
    rows[1][2] = "左边有空格"s;
    const std::string spec = drives.root() + "/spec.txt";
    {
        std::ofstream out(spec, std::ios::binary);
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
    EXPECT_EQ(r, expected.size());
}

} // namespace
