/*
 * Checks how DbfTable reads fields of each kind from .dbf files built byte by byte with DbfBytes.
 * The column helper writes one field with one record per text and returns the decoded values, so
 * most tests compare raw cells with the values expected. Other tests build whole tables to check
 * deletion flags, header lengths, versions, field lookup, unsupported types, the typed decodeText
 * and decodeNumber calls, and the code page taken from the language byte or from a .cpg file.
 */
#include "DbfBytes.h"
#include "tests/support/TempDrives.h"

#include "dbase/codec/DbaseError.h"
#include "dbase/codec/DbfTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace std::string_literals;
using dbase::DbaseError;
using dbase::DbfDate;
using dbase::DbfTable;
using dbase::DbfValue;
using dbftest::DbfBytes;
using dbftest::gbk;
using dbftest::readRows;

namespace {

const DbfValue Null{};

class DbfRead : public ::testing::Test {
protected:
    testsupport::TempDrives drives;
    // Every file goes under the date directory; the default name t.dbf is shared, so each write
    // replaces the previous table.
    std::string path(const std::string& name = "t.dbf") const { return drives.dateDir() + "/" + name; }

    // One field, one record per value, read back.
    std::vector<DbfValue> column(char type, int length, int decimals, const std::vector<std::string>& values)
    {
        DbfBytes b;
        b.fields = {{"F", type, length, decimals}};
        for (const auto& v : values)
            b.records.push_back(" " + v);
        b.write(path());
        std::vector<DbfValue> out;
        for (auto& row : readRows(path()))
            out.push_back(row[0]);
        return out;
    }
};

TEST_F(DbfRead, TextKeepsLeadingBlanksAndDropsPadding)
{
    // Trailing blanks and everything from a zero byte on are dropped, while leading blanks are
    // kept. "ab\0xyz" reads as ab, and an all-blank cell reads as empty text, not NULL.
    EXPECT_EQ(column('C', 6, 0, {"  ab  ", "ab\0xyz"s, "      ", "a  b  ", "AbC'\"%"}),
              (std::vector<DbfValue>{"  ab"s, "ab"s, ""s, "a  b"s, "AbC'\"%"s}));
}

TEST_F(DbfRead, NumbersBlankOrStarFilledAreNull)
{
    // Signs, a leading point, trailing blanks and exponents parse. Blanks, stars, a lone '-' and
    // trailing letters give NULL, so "   12abc" is NULL rather than 12.
    EXPECT_EQ(column('N', 8, 2, {"  300.75", "     300", "-30.00  ", "        ", "********", "   +3.50", "   12abc", "       -",
                                 "  1.5E-5", "   .5000"}),
              (std::vector<DbfValue>{300.75, 300.0, -30.0, Null, Null, 3.5, Null, Null, 1.5e-5, 0.5}));
    EXPECT_EQ(column('F', 6, 1, {"  -0.5", "      ", "  12.0"}), (std::vector<DbfValue>{-0.5, Null, 12.0}));
}

TEST_F(DbfRead, NumbersReadExactlyAsTheCLibraryReadsThem)
{
    // Many digit strings of every length and decimal count, against strtod's correctly rounded value.
    std::vector<std::string> texts;
    // A fixed seed for an xorshift generator makes the 4000 strings the same on every run.
    std::uint64_t bits = 88172645463325252ull;
    for (int i = 0; i < 4000; ++i) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        // Worked case: 5 digits with 2 decimals put the point before the fourth digit, as in
        // 123.45. When the decimals equal the digits, the point comes first with a 0 added, as in
        // 0.12345.
        const int digits = 1 + static_cast<int>(bits % 17);
        const int decimals = static_cast<int>((bits >> 8) % (digits + 1));
        std::string t = (bits >> 16) % 3 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == digits - decimals && decimals > 0)
                t += d == 0 ? "0." : ".";
            t += static_cast<char>('0' + (bits >> (20 + d * 2)) % 10);
        }
        // Right-aligned in 20 characters, the field width. The field's 4 declared decimals must
        // not limit the digits parsed, since up to 17 may follow the point.
        texts.push_back(std::string(20 - t.size(), ' ') + t);
    }
    const auto got = column('N', 20, 4, texts);
    ASSERT_EQ(got.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(got[i], DbfValue(std::strtod(texts[i].c_str(), nullptr))) << texts[i];
}

TEST_F(DbfRead, DatesThatAreNoRealDateAreNull)
{
    // Only real calendar dates survive. 2000 is a leap year and 1900 is not, so 20000229 reads
    // while 19000229 is NULL, as are zeros, 30 February, month 13, blanks and letters.
    EXPECT_EQ(column('D', 8, 0, {"20030507", "        ", "00000000", "20030230", "20000229", "19000229", "2003 5 7", "20031301",
                                 "abcdefgh"}),
              (std::vector<DbfValue>{DbfDate{2003, 5, 7}, Null, Null, Null, DbfDate{2000, 2, 29}, Null, Null, Null, Null}));
}

TEST_F(DbfRead, LogicalLetters)
{
    // Both letter cases of T, Y, F and N count; '?', a blank and any other letter give NULL.
    EXPECT_EQ(column('L', 1, 0, {"T", "t", "Y", "y", "F", "f", "N", "n", "?", " ", "x"}),
              (std::vector<DbfValue>{true, true, true, true, false, false, false, false, Null, Null, Null}));
}

TEST_F(DbfRead, OtherFieldTypesAreListedAndReadAsNull)
{
    DbfBytes b;
    // Types M, Y and T stay in the field list, marked unsupported, and decode to NULL whatever
    // their bytes.
    b.fields = {{"NAME", 'C', 3}, {"NOTES", 'M', 10}, {"PRICE", 'Y', 8}, {"WHEN", 'T', 8}};
    b.records = {" abc         12" + std::string(16, '\x01')};
    b.write(path());
    auto table = DbfTable::open(path());
    ASSERT_EQ(table->fields().size(), 4u);
    EXPECT_EQ(table->fields()[1].name, "NOTES");
    EXPECT_EQ(table->fields()[1].type, 'M');
    EXPECT_FALSE(table->fields()[1].supported());
    EXPECT_EQ(readRows(path())[0], (std::vector<DbfValue>{"abc"s, Null, Null, Null}));
    std::string text;
    auto snap = table->snapshot();
    // decodeText returns false for an unsupported field instead of giving text.
    EXPECT_FALSE(table->decodeText(1, snap->record(1), text));
}

TEST_F(DbfRead, TypedDecodersGivePlainForms)
{
    DbfBytes b;
    b.fields = {{"N", 'N', 6, 2}, {"D", 'D', 8}, {"L", 'L', 1}, {"C", 'C', 4}};
    // Record 2 holds a blank number, a blank date and a '?' logical, all NULL, then blank text.
    b.records = {"  12.50" "20030507" "T" "ab  ", "       " "        " "?" "    "};
    b.write(path());
    auto table = DbfTable::open(path());
    auto snap = table->snapshot();
    std::string text;
    ASSERT_TRUE(table->decodeText(0, snap->record(1), text));
    // The number keeps its two declared decimals: 12.50, not 12.5.
    EXPECT_EQ(text, "12.50");
    ASSERT_TRUE(table->decodeText(1, snap->record(1), text));
    // Dates come out as YYYY-MM-DD.
    EXPECT_EQ(text, "2003-05-07");
    ASSERT_TRUE(table->decodeText(2, snap->record(1), text));
    EXPECT_EQ(text, "T");
    for (std::size_t f = 0; f < 3; ++f)
        EXPECT_FALSE(table->decodeText(f, snap->record(2), text)) << f;
    ASSERT_TRUE(table->decodeText(3, snap->record(2), text)); // blank text is empty text, not NULL
    EXPECT_EQ(text, "");
    double n;
    // decodeNumber refuses a text field rather than parsing its text.
    EXPECT_FALSE(table->decodeNumber(3, snap->record(1), n)); // not a number field
}

class DbfVersions : public DbfRead, public ::testing::WithParamInterface<int> {};

TEST_P(DbfVersions, AreRead)
{
    DbfBytes b;
    b.version = static_cast<std::uint8_t>(GetParam());
    b.fields = {{"K", 'C', 3}, {"N", 'N', 4}};
    b.records = {" abc  12"};
    // The header length grows with the padding, so the reader must take the start of the records
    // from it and not from the number of descriptors.
    if (b.version == 0x30)
        b.headerPadding = 263; // the backlink area
    b.write(path());
    EXPECT_EQ(readRows(path()), (std::vector<std::vector<DbfValue>>{{"abc"s, 12.0}}));
}

INSTANTIATE_TEST_SUITE_P(DbaseAndFoxPro, DbfVersions, ::testing::Values(0x03, 0x83, 0x8B, 0xF5, 0x30));

TEST_F(DbfRead, TheHeaderLengthSaysWhereRecordsStart)
{
    DbfBytes b;
    b.fields = {{"K", 'C', 3}};
    b.headerPadding = 7; // bytes after the 0x0D that are no record
    b.records = {" abc", " def"};
    // Without a trailing 0x1A, the header's count alone says how many records there are.
    b.endOfFile = false;
    b.write(path());
    EXPECT_EQ(readRows(path()), (std::vector<std::vector<DbfValue>>{{"abc"s}, {"def"s}}));
}

TEST_F(DbfRead, DeletedRecordsKeepTheirNumbers)
{
    DbfBytes b;
    b.fields = {{"K", 'C', 1}};
    // '*' marks record 2 deleted. The snapshot still counts 3 and record 3 keeps its number, while
    // readRows skips the deleted one.
    b.records = {" a", "*b", " c"};
    b.write(path());
    auto table = DbfTable::open(path());
    auto snap = table->snapshot();
    ASSERT_EQ(snap->recordCount(), 3u);
    EXPECT_TRUE(DbfTable::isDeleted(snap->record(2)));
    EXPECT_EQ(table->decode(0, snap->record(3)), DbfValue("c"s));
    EXPECT_EQ(readRows(path()), (std::vector<std::vector<DbfValue>>{{"a"s}, {"c"s}}));
}

// Only '*' marks a record deleted, as in dBASE itself; any other flag byte (which no writer of
// ours makes) leaves the record live rather than hiding data without a word.
TEST_F(DbfRead, OnlyAStarMarksARecordDeleted)
{
    DbfBytes b;
    b.fields = {{"K", 'C', 1}};
    // The s suffix keeps the zero byte of "\0d" inside the string; without it the literal would
    // end before 'd'.
    b.records = {" a", "*b", "Xc", "\0d"s, "\x1A" "e"};
    b.write(path());
    EXPECT_EQ(readRows(path()), (std::vector<std::vector<DbfValue>>{{"a"s}, {"c"s}, {"d"s}, {"e"s}}));
}

TEST_F(DbfRead, FieldIndexIgnoresLetterCase)
{
    DbfBytes b;
    b.fields = {{"LDLP_NO", 'C', 3}, {"AMT", 'N', 4}};
    b.write(path());
    auto table = DbfTable::open(path());
    // Unknown names give -1; offset 4 is 1 byte for the deletion flag plus the 3 bytes of LDLP_NO.
    EXPECT_EQ(table->fieldIndex("ldlp_no"), 0);
    EXPECT_EQ(table->fieldIndex("Amt"), 1);
    EXPECT_EQ(table->fieldIndex("QNT"), -1);
    EXPECT_EQ(table->fields()[1].offset, 4u);
}

// ldid is the language byte written at header offset 29; number is the code page the table must
// report.
struct CodePageCase {
    const char* label;
    std::uint8_t ldid;
    const char* cpg; // nullptr: no .cpg file
    std::string bytes;
    std::string utf8;
    int number;
};

class DbfCodePages : public DbfRead, public ::testing::WithParamInterface<CodePageCase> {};

TEST_P(DbfCodePages, TextIsDecodedWithTheTablesCodePage)
{
    const CodePageCase& c = GetParam();
    DbfBytes b;
    b.languageDriver = c.ldid;
    b.fields = {{"T", 'C', 8}};
    // Text bytes are padded with blanks to the field length of 8, after the deletion flag.
    b.records = {" " + c.bytes + std::string(8 - c.bytes.size(), ' ')};
    b.write(path());
    // The .cpg file shares the table's base name and sits beside it.
    if (c.cpg)
        dbftest::writeFile(path("t.cpg"), c.cpg);
    auto table = DbfTable::open(path());
    EXPECT_EQ(table->codePage().number(), c.number);
    EXPECT_EQ(readRows(path())[0][0], DbfValue(c.utf8));
}

// A .cpg naming a known code page wins over the language byte, while an unknown one leaves the
// byte's choice. A zero or unrecognised byte falls back to 936. Each byte that cannot be decoded
// becomes U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Tables, DbfCodePages,
    ::testing::Values(CodePageCase{"gbk7A", 0x7A, nullptr, gbk({0xB8, 0xD6, 0xB9, 0xDC}), "钢管", 936},
                      CodePageCase{"gbk4D", 0x4D, nullptr, gbk({0xB6, 0xD6}), "吨", 936},
                      CodePageCase{"noByteMeansGbk", 0x00, nullptr, gbk({0xB6, 0xD6}), "吨", 936},
                      CodePageCase{"unknownByteMeansGbk", 0xEE, nullptr, gbk({0xB6, 0xD6}), "吨", 936},
                      CodePageCase{"windows1252", 0x03, nullptr, gbk({'c', 'a', 'f', 0xE9, 0x80}), "café€", 1252},
                      CodePageCase{"dos437", 0x01, nullptr, gbk({0x82, 0xE1}), "éß", 437},
                      CodePageCase{"big5", 0x78, nullptr, gbk({0xBF, 0xFB}), "鋼", 950},
                      CodePageCase{"shiftJis", 0x7B, nullptr, gbk({0x93, 0xFA, 0xB1}), "日ｱ", 932},
                      CodePageCase{"cpgOverridesByte", 0x4D, "1252\r\n", gbk({0xE9}), "é", 1252},
                      CodePageCase{"cpgUtf8", 0x4D, "UTF-8", "钢", "钢", 65001},
                      CodePageCase{"cpgUnknownKeepsByte", 0x03, "WHATEVER", gbk({0xE9}), "é", 1252},
                      CodePageCase{"undefinedBytesBecomeReplacement", 0x4D, nullptr, gbk({'a', 0xFF, 0xB6}), "a\uFFFD\uFFFD", 936}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
