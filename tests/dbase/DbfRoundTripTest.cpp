/*
 * Writes dBASE tables through the test helpers or through DbfTable, then reads them back as
 * decoded rows with readRows and as raw bytes with readFile, to check the codec end to end. Each
 * test gets a fresh TempDrives folder, so file names can repeat across tests. Changes go through a
 * writer from beginWrite() and reach the file on commit(). A refused update or append, followed by
 * a reset without commit, must leave the file byte for byte as it was. Files built by hand with
 * DbfBytes cover layouts the codec would not create itself: short date fields, unreadable dates,
 * memo references and tails left after a crash.
 */
#include "DbfBytes.h"
#include "sample/SampleDatabase.h"
#include "tests/support/TempDrives.h"

#include "dbase/codec/DbaseError.h"
#include "dbase/codec/DbfTable.h"

#include <gtest/gtest.h>

#include <ctime>

using dbase::DbaseError;
using dbase::DbfDate;
using dbase::DbfTable;
using dbase::DbfValue;
using dbftest::readFile;
using dbftest::readRows;
using testsupport::field;
using testsupport::Row;
using testsupport::TempDrives;

namespace {

// A default-constructed value, which the tests use as NULL; isNull() is true for it.
const DbfValue Null{};

// The fixture owns a TempDrives, so each test writes into its own folder; path() places a file
// name in that folder's date directory.
class DbfRoundTrip : public ::testing::Test {
protected:
    TempDrives drives;
    std::string path(const std::string& name) const { return drives.dateDir() + "/" + name; }
};

TEST_F(DbfRoundTrip, EveryFieldTypeReadsBackAsWritten)
{
    const std::vector<dbase::DbfField> fields = {
        field("TEXT", 'C', 10), field("QNT", 'N', 12, 3), field("AMT", 'N', 14, 2), field("WHOLE", 'N', 5),
        field("RATE", 'F', 10, 4), field("DAY", 'D', 8), field("OK", 'L', 1)};
    // The rows push the edges of each field: negative values, a leading-space text, N14,2 filled
    // to all 14 characters by 99999999999.99, N5 filled by 99999 and -9999, the leap day
    // 2000-02-29, and a text with quotes, a backslash and a percent sign.
    const std::vector<Row> rows = {
        {"LD001", 1.5, 300.75, 42.0, 0.25, DbfDate{2003, 5, 7}, true},
        {"  lead", -2.125, -30.0, -9999.0, -0.0001, DbfDate{1999, 12, 31}, false},
        {"", 0.0, 99999999999.99, 99999.0, 12345.6789, DbfDate{2000, 2, 29}, Null},
        {"a'b\"c:\\%", Null, Null, Null, Null, Null, Null},
    };
    const std::string p = path("types.dbf");
    TempDrives::writeTableAt(p, fields, rows);

    const auto got = readRows(p);
    ASSERT_EQ(got.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t f = 0; f < fields.size(); ++f) {
            // A row shorter than the field list is compared as NULL for its missing fields.
            DbfValue want = f < rows[r].size() ? rows[r][f] : Null;
            if (fields[f].type == 'C' && dbase::isNull(want))
                want = std::string(); // a text field has no NULL: blank is empty text
            EXPECT_EQ(got[r][f], want) << "row " << r << " field " << fields[f].name;
        }
}

TEST_F(DbfRoundTrip, NumbersKeepTheirDigitsAtTheFieldsDecimals)
{
    const std::string p = path("round.dbf");
    // 0.1 + 0.2 is not exactly 0.3 as a double, but stored with two decimals it becomes 0.30 and
    // reads back as 0.3; -0.0 must come back as plain 0.
    TempDrives::writeTableAt(p, {field("AMT", 'N', 14, 2), field("N", 'N', 6)}, {{0.1 + 0.2, 3.0}, {-0.0, -4.0}, {300.75, 0.0}});
    const auto got = readRows(p);
    EXPECT_EQ(got[0][0], DbfValue(0.3));
    EXPECT_EQ(got[0][1], DbfValue(3.0));
    EXPECT_EQ(got[1][0], DbfValue(0.0));
    EXPECT_EQ(got[1][1], DbfValue(-4.0));
    EXPECT_EQ(got[2][0], DbfValue(300.75));
    // Zero is stored without a minus sign.
    EXPECT_EQ(readFile(p).find("-0"), std::string::npos);
}

// One text case: the field width in bytes, the UTF-8 text, and whether its encoded form fits that
// width.
struct TextCase {
    const char* label;
    int width;
    std::string text; // UTF-8
    bool fits;
};

class DbfTextLimits : public DbfRoundTrip, public ::testing::WithParamInterface<TextCase> {};

TEST_P(DbfTextLimits, GbkTextIsStoredWholeOrRefused)
{
    const TextCase& c = GetParam();
    const std::string p = path("text.dbf");
    // A second, numeric field lets the refused case pair a valid change with the bad text.
    DbfTable::create(p, {field("T", 'C', c.width), field("N", 'N', 4)});
    auto table = DbfTable::open(p);
    {
        auto w = table->beginWrite();
        w->append({{1, 1.0}});
        w->commit();
    }
    // The file after the first commit is the reference that a refused write must not alter.
    const std::string before = readFile(p);
    auto w = table->beginWrite();
    if (c.fits) {
        w->update(1, {{0, c.text}});
        w->append({{0, c.text}});
        w->commit();
        w.reset();
        const auto rows = readRows(p);
        EXPECT_EQ(rows[0][0], DbfValue(c.text));
        EXPECT_EQ(rows[1][0], DbfValue(c.text));
    } else {
        try {
            // The valid change to field 1 comes first; since the file must still equal before,
            // neither change may be written once the text is refused.
            w->update(1, {{1, 2.0}, {0, c.text}});
            FAIL() << "a text too long was written";
        } catch (const DbaseError& e) {
            EXPECT_NE(std::string(e.what()).find("field 'T'"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("holds " + std::to_string(c.width)), std::string::npos) << e.what();
        }
        EXPECT_THROW(w->append({{0, c.text}}), DbaseError);
        w.reset();
        EXPECT_EQ(readFile(p), before);
    }
}

// Each Hanzi and the full-width space take two bytes in GBK, so five Hanzi fill 10 bytes, six need
// 12, and A plus five Hanzi need 11. mixedFull adds up to 1+2+1+4 = 8.
INSTANTIATE_TEST_SUITE_P(
    AtTheByteLimit, DbfTextLimits,
    ::testing::Values(TextCase{"fiveHanziInTen", 10, "钢管螺纹钢", true},
                      TextCase{"sixHanziInTen", 10, "钢管螺纹钢板", false},
                      TextCase{"oddByteLeftOver", 10, "A钢管螺纹钢", false}, // 11 bytes: never cut inside a character
                      TextCase{"asciiFull", 10, "ABCDEFGHIJ", true},
                      TextCase{"asciiOneOver", 10, "ABCDEFGHIJK", false},
                      TextCase{"hanziInOneByte", 1, "吨", false},
                      TextCase{"asciiInOneByte", 1, "t", true},
                      TextCase{"mixedFull", 8, "A吨B公斤", true},
                      TextCase{"fullWidthSpaceKept", 4, "　吨", true}),
    [](const auto& info) { return std::string(info.param.label); });

// One refused write: the field index, the value that field cannot take, and a piece of text the
// error message must contain.
struct RefusedCase {
    const char* label;
    std::size_t field;
    DbfValue value;
    const char* message; // part of the message
};

class DbfRefusedWrite : public DbfRoundTrip, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(DbfRefusedWrite, ChangesNothingInTheFile)
{
    const RefusedCase& c = GetParam();
    const std::string p = path("refuse.dbf");
    dbftest::DbfBytes b;
    // The record is built field by field: a space as the deletion flag, a 20-byte NAME (four
    // encoded bytes plus 16 spaces), QNT as 12 characters, an 8-digit date, one logical byte and a
    // 10-character memo reference, 52 bytes in all.
    b.fields = {{"NAME", 'C', 20}, {"QNT", 'N', 12, 3}, {"DAY", 'D', 8}, {"OK", 'L', 1}, {"NOTES", 'M', 10}};
        b.records.push_back(std::string(" ") + dbftest::gbk({0xB8, 0xD6, 0xB9, 0xDC}) + std::string(16, ' ') + "       1.500" +
                   "20030507" + "T" + "         1");
    b.write(p);
    const std::string before = readFile(p);
    auto table = DbfTable::open(p);
    auto w = table->beginWrite();
    try {
        w->update(1, {{c.field, c.value}});
        FAIL() << "the value was written";
    } catch (const DbaseError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // The append pairs a valid text for field 0 with the bad value, and must still throw.
    EXPECT_THROW(w->append({{0, std::string("ok")}, {c.field, c.value}}), DbaseError);
    w.reset();
    EXPECT_EQ(readFile(p), before);
}

// N12,3 has room for at most 8 integer digits: 123456789 and -12345678 would need 13 characters. A
// value with more decimals than the field is refused rather than rounded. 2003 is no leap year.
INSTANTIATE_TEST_SUITE_P(
    Values, DbfRefusedWrite,
    ::testing::Values(
        RefusedCase{"characterGbkLacks", 0, std::string("钢😀"), "Field 'NAME' cannot hold the character '😀'"},
        RefusedCase{"hangul", 0, std::string("강"), "Field 'NAME' cannot hold the character '강'"},
        RefusedCase{"tooLong", 0, std::string("一二三四五六七八九十A"), "field 'NAME' is 21 bytes long"},
        RefusedCase{"numberTooWide", 1, 123456789.0, "The number 123456789 does not fit field 'QNT' (N12,3)"},
        RefusedCase{"negativeTooWide", 1, -12345678.0, "does not fit field 'QNT'"},
        RefusedCase{"moreDecimalsThanTheField", 1, 1.2345, "The number 1.2345 does not fit field 'QNT' (N12,3)"},
        RefusedCase{"fractionIntoFewerDecimals", 1, -0.0004, "The number -0.0004 does not fit field 'QNT' (N12,3)"},
        RefusedCase{"notANumber", 1, std::numeric_limits<double>::quiet_NaN(), "Field 'QNT' cannot hold nan"},
        RefusedCase{"textIntoNumber", 1, std::string("12"), "Field 'QNT' takes a number"},
        RefusedCase{"noSuchDate", 2, DbfDate{2003, 2, 29}, "Field 'DAY' cannot hold the date 2003-2-29"},
        RefusedCase{"numberIntoDate", 2, 20030507.0, "Field 'DAY' takes a date"},
        RefusedCase{"textIntoLogical", 3, std::string("T"), "Field 'OK' takes a logical value"},
        RefusedCase{"memo", 4, std::string("x"), "Field 'NOTES' of type M cannot be written"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DbfRoundTrip, ALongTextMessageNamesTheField)
{
    const std::string p = path("long.dbf");
    DbfTable::create(p, {field("NAME", 'C', 4)});
    auto table = DbfTable::open(p);
    auto w = table->beginWrite();
    try {
        w->append({{0, std::string("钢管A")}});
        FAIL();
    } catch (const DbaseError& e) {
        // The two Hanzi take two bytes each and the A takes one, so 5 bytes against a width of 4.
        EXPECT_STREQ(e.what(), "The value for field 'NAME' is 5 bytes long; the field holds 4");
    }
}

TEST_F(DbfRoundTrip, AForeignDateFieldTooShortForADateIsNeverWritten)
{
    const std::string p = path("shortdate.dbf");
    dbftest::DbfBytes b;
    // A date field only 6 wide cannot hold YYYYMMDD; create() refuses this width, so the file is
    // built by hand.
    b.fields = {{"DAY", 'D', 6}, {"K", 'C', 2}};
    b.records = {" 030507ab"};
    b.write(p);
    const std::string before = readFile(p);
    auto table = DbfTable::open(p);
    auto w = table->beginWrite();
    EXPECT_THROW(w->update(1, {{0, DbfDate{2003, 5, 7}}}), DbaseError);
    EXPECT_THROW(w->update(1, {{0, Null}}), DbaseError);
    w.reset();
    EXPECT_EQ(readFile(p), before);
    // The 6-digit date reads back as NULL, and the neighbouring text is untouched.
    EXPECT_EQ(readRows(p)[0], (std::vector<DbfValue>{Null, std::string("ab")}));
}

TEST_F(DbfRoundTrip, AnUpdateRewritesOnlyTheBytesOfTheChangedFields)
{
    // An unreadable date and a memo reference must survive a change of the other fields.
    const std::string p = path("update.dbf");
    dbftest::DbfBytes b;
    b.fields = {{"NAME", 'C', 6}, {"DAY", 'D', 8}, {"NOTES", 'M', 10}, {"QNT", 'N', 6, 2}};
    // Record 2 holds a date that does not parse and a memo reference; both must survive byte for
    // byte.
    b.records = {" first 2003XX07         7  1.00", " secondgarbage!         9  2.00"};
    b.write(p);
    const std::string before = readFile(p);

    auto table = DbfTable::open(p);
    auto w = table->beginWrite();
    w->update(2, {{0, std::string("新")}, {3, 12.5}});
    w->commit();
    w.reset();

    const std::string after = readFile(p);
    ASSERT_EQ(after.size(), before.size());
    // The header is 32 bytes, the four field descriptors 4 * 32, the terminator 1, and record 1 is
    // 1 + 6 + 8 + 10 + 6 = 31 bytes, so record 2 starts at 192.
    const std::size_t rec2 = 32 + 4 * 32 + 1 + 31;
    std::string expected = before;
    // NAME starts one byte past the deletion flag: the encoded name plus four spaces fill its 6
    // bytes. QNT starts at 1 + 6 + 8 + 10 = 25, where 12.5 is written right-aligned as " 12.50".
    expected.replace(rec2 + 1, 6, dbftest::gbk({0xD0, 0xC2}) + "    ");
    expected.replace(rec2 + 25, 6, " 12.50");
    EXPECT_EQ(after, expected);

    const auto rows = readRows(p);
    EXPECT_EQ(rows[1][0], DbfValue(std::string("新")));
    EXPECT_EQ(rows[1][1], Null); // still unreadable, still there
    EXPECT_EQ(rows[1][3], DbfValue(12.5));
}

TEST_F(DbfRoundTrip, AppendWritesRecordEndOfFileCountAndDate)
{
    const std::string p = path("append.dbf");
    TempDrives::writeTableAt(p, SampleDatabase::purchaseFields(), {{"LD001"}});
    auto table = DbfTable::open(p);
    auto w = table->beginWrite();
    EXPECT_EQ(w->recordCount(), 1u);
    EXPECT_EQ(w->append({{2, std::string("钢管")}, {5, 1.25}}), 2u);
    w->commit();
    w.reset();

    const std::string bytes = readFile(p);
    const std::uint32_t recLen = table->recordLength();
    // The header holds 32 bytes, six 32-byte field descriptors and a terminator, 225 bytes in all;
    // the file must be two records and one end-of-file byte longer.
    const std::size_t hdr = 32 + 6 * 32 + 1;
    ASSERT_EQ(bytes.size(), hdr + 2 * recLen + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
    // Byte 4 is the low byte of the record count. Bytes 1 to 3 hold the last-update date as years
    // since 1900, month and day, which is why they compare with tm_year, tm_mon + 1 and tm_mday.
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 2);
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), tm.tm_year);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), tm.tm_mon + 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), tm.tm_mday);

    const auto rows = readRows(p);
    ASSERT_EQ(rows.size(), 2u);
    // Fields not given in the append read back as empty text for character fields and as NULL for
    // the others.
    EXPECT_EQ(rows[1], (std::vector<DbfValue>{std::string(), Null, std::string("钢管"), std::string(), Null, 1.25}));
}

TEST_F(DbfRoundTrip, AppendOverwritesAnUnusedTailAndNeedsNoEndOfFileByte)
{
    const std::string p = path("tail.dbf");
    dbftest::DbfBytes b;
    b.fields = {{"NAME", 'C', 4}};
    b.records = {" one"};
    b.endOfFile = false;
    // Four stray bytes after the last counted record, and no end-of-file byte.
    b.tail = " hal"; // a record half written by a crash, never counted
    b.write(p);
    auto table = DbfTable::open(p);
    auto w = table->beginWrite();
    w->append({{0, std::string("two")}});
    w->commit();
    w.reset();
    const auto rows = readRows(p);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], DbfValue(std::string("two")));
    EXPECT_EQ(readFile(p).back(), '\x1A');
}

TEST_F(DbfRoundTrip, MarkDeletedFlagsOnlyThatRecord)
{
    const std::string p = path("delete.dbf");
    TempDrives::writeTableAt(p, {field("K", 'C', 3)}, {{"a"}, {"b"}, {"c"}});
    auto table = DbfTable::open(p);
    const std::string before = readFile(p);
    {
        auto w = table->beginWrite();
        w->markDeleted(2);
        EXPECT_THROW(w->markDeleted(4), DbaseError);
        w->commit();
    }
    std::string expected = before;
    // 32 + 32 + 1 = 65 is where records start, and each record is 4 bytes long, so 69 is the
    // deletion flag of record 2.
    expected[32 + 32 + 1 + 4] = '*';
    EXPECT_EQ(readFile(p), expected);

    auto snap = table->snapshot();
    // A deleted record keeps its number, so record 3 is still read as 3; only readRows leaves the
    // deleted one out.
    ASSERT_EQ(snap->recordCount(), 3u); // numbers stay positions in the file
    EXPECT_FALSE(DbfTable::isDeleted(snap->record(1)));
    EXPECT_TRUE(DbfTable::isDeleted(snap->record(2)));
    EXPECT_EQ(table->decode(0, snap->record(3)), DbfValue(std::string("c")));
    EXPECT_EQ(readRows(p).size(), 2u);
}

TEST_F(DbfRoundTrip, WriterChecksRecordNumbers)
{
    const std::string p = path("recno.dbf");
    TempDrives::writeTableAt(p, {field("K", 'C', 3)}, {{"a"}});
    auto table = DbfTable::open(p);
    auto w = table->beginWrite();
    // Record numbers start at 1 and must not exceed the count; field indexes must be within the
    // field list.
    EXPECT_THROW(w->update(0, {{0, std::string("x")}}), DbaseError);
    EXPECT_THROW(w->update(2, {{0, std::string("x")}}), DbaseError);
    EXPECT_THROW(w->update(1, {{7, std::string("x")}}), DbaseError);
    // Raw record bytes: the deletion flag, then "a" padded with spaces to width 3.
    EXPECT_EQ(w->readRecord(1), (std::vector<std::uint8_t>{' ', 'a', ' ', ' '}));
}

TEST_F(DbfRoundTrip, CreateRefusesFieldsItCannotStore)
{
    const std::string p = path("bad.dbf");
    // No fields, an 11-character name, a zero width, a date narrower than 8, and N3,2, whose width
    // leaves no room for a digit besides the point and two decimals.
    EXPECT_THROW(DbfTable::create(p, {}), DbaseError);
    EXPECT_THROW(DbfTable::create(p, {field("ELEVENCHARS", 'C', 4)}), DbaseError);
    EXPECT_THROW(DbfTable::create(p, {field("Z", 'C', 0)}), DbaseError);
    EXPECT_THROW(DbfTable::create(p, {field("D", 'D', 6)}), DbaseError);
    EXPECT_THROW(DbfTable::create(p, {field("N", 'N', 3, 2)}), DbaseError);
}

TEST_F(DbfRoundTrip, CreateNamesTheCodePageInTheHeader)
{
    const std::string gbkPath = path("gbk.dbf");
    DbfTable::create(gbkPath, {field("K", 'C', 3)});
    // Without a code page argument, byte 29 of the header must hold 0x4D and byte 0 must hold
    // 0x03.
    EXPECT_EQ(static_cast<unsigned char>(readFile(gbkPath)[29]), 0x4D);
    EXPECT_EQ(readFile(gbkPath)[0], '\x03');

    const std::string utf8Path = path("utf8.dbf");
    // With 65001, create() writes a .cpg file beside the table, and open() reads the code page
    // back from it.
    DbfTable::create(utf8Path, {field("K", 'C', 8)}, 65001);
    EXPECT_EQ(readFile(path("utf8.cpg")), "UTF-8");
    auto table = DbfTable::open(utf8Path);
    EXPECT_EQ(table->codePage().number(), 65001);
}

} // namespace
