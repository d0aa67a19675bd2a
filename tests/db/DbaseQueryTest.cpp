// The layer over the dBASE engine: real .dbf files in a temporary drive map, written and read
// back through the codec.
#include "ErrorOf.h"

#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/DateField.h"
#include "db/DbError.h"
#include "db/DbaseProvider.h"
#include "db/FloatField.h"
#include "db/FormatSettings.h"
#include "db/Query.h"
#include "db/SqlLiteral.h"
#include "db/StringField.h"

#include "dbase/codec/DbfTable.h"
#include "tests/support/ProgramQueries.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using db::QueryState;
using dbase::DbfDate;
using testsupport::Row;
using testsupport::TempDrives;

// The text expected whenever a write finds the record no longer as the query read it.
const char* const kRowNotLocated =
    "Row cannot be located for updating. Some values may have been changed since it was last read";


// The program's connection and its two queries with their field lists.
class DbaseQuery : public ::testing::Test {
protected:
    DbaseQuery()
    {
        // Resets the process-wide format settings, so texts such as 2003-5-7 below come from the
        // defaults and not from an earlier test.
        db::FormatSettings::setCurrent(db::FormatSettings{});
        // Both tables are written anew for every test; their paths are kept for reading back
        // through the codec.
        purchaseFile = drives.writePurchase({
            {"K1", DbfDate{2003, 5, 7}, "钢管", "吨", 1.5, 300.75},
            {"K1", DbfDate{2003, 5, 8}, "角钢", "根", 2.0, 100.0},
            {"K2", DbfDate{2003, 6, 1}, "A", "B", 3.0, 0.1},
        });
        salesFile = drives.writeSales({
            {"", DbfDate{2003, 5, 1}, 1.0, "x", "y", 1.0, "S0"},
            {"K1", DbfDate{2003, 5, 9}, 50.5, "钢管", "吨", 1.0, "S1"},
            {"K2", DbfDate{2003, 6, 2}, 20.0, "A", "B", 2.0, "S2"},
        });
        // Points the connection at the temporary drive map the tables were written into.
        connection.setConnectionString(testsupport::kConnectionString);
        connection.setLoginPrompt(false);
        testsupport::addPurchaseFields(purchase);
        testsupport::addSalesFields(sales);
    }

    void openOn(db::Query& q, const std::string& text)
    {
        // Closing first means each call opens a fresh result on the new text.
        q.close();
        q.setSql(text);
        q.open();
    }
    std::string text(db::Query& q, const char* field) { return q.fieldByName(field).asText(); }

    // A field of one record as the file holds it now, read through the codec.
    static std::string fileText(const std::string& path, std::uint32_t recno, const char* field)
    {
        auto table = dbase::DbfTable::open(path);
        auto snap = table->snapshot();
        std::string out;
        // Record numbers start at 1, in file order: record 1 is the first row written above.
        table->decodeText(static_cast<std::size_t>(table->fieldIndex(field)), snap->record(recno), out);
        return out;
    }
    static std::uint32_t fileRecords(const std::string& path)
    {
        return dbase::DbfTable::open(path)->snapshot()->recordCount();
    }
    static bool fileDeleted(const std::string& path, std::uint32_t recno)
    {
        auto table = dbase::DbfTable::open(path);
        return dbase::DbfTable::isDeleted(table->snapshot()->record(recno));
    }

    TempDrives drives;
    std::string purchaseFile, salesFile;
    db::Connection connection{"ADOConnection1"};
    db::Query purchase{"ADOQuery1", &connection};
    db::Query sales{"ADOQuery2", &connection};
};

TEST_F(DbaseQuery, StartUpOpensBothTablesAndWalksTheSalesKeys)
{
    connection.open();
    openOn(purchase, "select * from sb_tsjh");
    EXPECT_EQ(purchase.recordCount(), 3);
    // Read through the query, a date has no zero padding, while the codec gives the stored
    // 2003-05-07 form.
    EXPECT_EQ(text(purchase, "KPDATE"), "2003-5-7");
    EXPECT_EQ(text(purchase, "CMNAME"), "钢管");
    EXPECT_EQ(text(purchase, "AMT"), "300.75");
    EXPECT_TRUE(purchase.canModify());

    openOn(sales, "select * from sb_tssb");
    std::vector<std::string> keys;
    std::string previous;
    while (!sales.eof()) {
        // The first sales row has an empty key, which equals the empty `previous` and so is not
        // listed; the walk yields only K1 and K2.
        if (sales.fieldByName("ldlp_no").asText() != previous)
            keys.push_back(sales.fieldByName("ldlp_no").asText());
        previous = sales.fieldByName("ldlp_no").asText();
        sales.next();
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"K1", "K2"}));
    // After the walk, eof is set but the cursor stays on the last row, index 2 counting from 0.
    EXPECT_EQ(sales.currentRow(), 2);
    EXPECT_EQ(text(sales, "SB_NO"), "S2");
}

TEST_F(DbaseQuery, BatchAndTotal)
{
    openOn(purchase, "select * from sb_tsjh where ldlp_no=" + db::batchKeyLiteral("K1"));
    EXPECT_EQ(purchase.recordCount(), 2);
    openOn(purchase, "select sum(AMT) as Thj from sb_tsjh where LDLP_NO=" + db::batchKeyLiteral("K1"));
    ASSERT_EQ(purchase.fields().size(), 1u);
    // A sum over a numeric column comes back as a Float field: 300.75 + 100.0 = 400.75 for K1.
    EXPECT_EQ(purchase.fields()[0]->kind(), db::FieldKind::Float);
    EXPECT_EQ(text(purchase, "Thj"), "400.75");
    // An aggregate row comes from no single record, so the result cannot be modified.
    EXPECT_FALSE(purchase.canModify());
    // No row of the batch: the total is NULL and reads as empty text.
    openOn(purchase, "select sum(AMT) as Thj from sb_tsjh where LDLP_NO=" + db::batchKeyLiteral("K9"));
    // The kind stays Float even when the sum is NULL, so the column shape does not depend on the
    // data.
    EXPECT_EQ(purchase.fields()[0]->kind(), db::FieldKind::Float);
    EXPECT_EQ(text(purchase, "Thj"), "");
    openOn(purchase, "select * from sb_tsjh where ldlp_no=" + db::batchKeyLiteral("K2"));
    // Reopening with select * brings back all six columns after the one-column total.
    EXPECT_EQ(purchase.fields().size(), 6u);
    EXPECT_EQ(text(purchase, "AMT"), "0.1");
}

TEST_F(DbaseQuery, KeysWithQuotesColonsAndBackquotesReachTheEngineUnchanged)
{
    // Each key holds a character that could be misread inside SQL text: a quote, a colon, a double
    // quote or a backquote.
    const std::vector<std::string> keys = {"A'B", "A:1", "x\"::y", "b`:z"};
    std::vector<Row> rows;
    for (const auto& k : keys)
        rows.push_back({k, DbfDate{2003, 1, 1}, "n", "u", 1.0, 2.0});
    // Replaces the purchase table with one row per key.
    drives.writePurchase(rows);
    for (const auto& k : keys) {
        openOn(purchase, "select * from sb_tsjh where ldlp_no=" + db::batchKeyLiteral(k));
        ASSERT_EQ(purchase.recordCount(), 1) << k;
        EXPECT_EQ(text(purchase, "LDLP_NO"), k);
    }
}

TEST_F(DbaseQuery, UnreachableDataSourceFailsEachConnectUntilTheFolderAppears)
{
    // Removes the folder the connection string maps to.
    std::filesystem::remove_all(drives.dateDir());
    const std::string missing = "The database folder 'D:\\date' was not found: looked for " + drives.dateDir();
    // While loading, the stored connected and active flags take effect only at `endLoading`. That
    // is where the missing folder is reported, for the connection and again for the query.
    connection.beginLoading();
    purchase.beginLoading();
    connection.setStoredConnected(true);
    purchase.setStoredActive(true);
    purchase.setSql("select * from sb_tsjh");
    EXPECT_EQ(errorOf([&] { connection.endLoading(); }), missing);
    EXPECT_EQ(errorOf([&] { purchase.endLoading(); }), missing);
    sales.clearSql();
    sales.setSql("select * from sb_tssb");
    // Every attempt tries to connect again and fails the same way; none leaves the connection or a
    // query open.
    EXPECT_EQ(errorOf([&] { sales.open(); }), missing);
    EXPECT_FALSE(connection.connected());
    EXPECT_FALSE(purchase.active());

    // Once the folder and table exist again, opening the query connects by itself.
    std::filesystem::create_directories(drives.dateDir());
    drives.writePurchase({{"K1", DbfDate{2003, 5, 7}, "n", "u", 1.0, 2.0}});
    openOn(purchase, "select * from sb_tsjh");
    EXPECT_TRUE(connection.connected());
    EXPECT_EQ(text(purchase, "LDLP_NO"), "K1");
}

TEST_F(DbaseQuery, AnotherDataSourceNameIsNotFound)
{
    // A provider other than the dBASE one is refused when the connection opens.
    connection.setConnectionString("Provider=MSDASQL.1;Data Source=Excel Files;Initial Catalog=D:\\date");
    EXPECT_EQ(errorOf([&] { connection.open(); }), "Data source name not found and no default driver specified");
    EXPECT_FALSE(connection.connected());
}

TEST_F(DbaseQuery, MissingTableFailsTheOpenWithTheEnginesMessage)
{
    std::filesystem::remove(salesFile);
    openOn(purchase, "select * from sb_tsjh");
    sales.setSql("select * from sb_tssb");
    EXPECT_EQ(errorOf([&] { sales.open(); }), "no such table: sb_tssb");
    EXPECT_FALSE(sales.active());
    // The stored command text is the SQL followed by CR LF.
    EXPECT_EQ(sales.commandText(), "select * from sb_tssb\r\n");
    EXPECT_TRUE(sales.eof());
    // A failed open touches neither the other query nor the connection.
    EXPECT_TRUE(purchase.active());
    EXPECT_TRUE(connection.connected());
}

TEST_F(DbaseQuery, OpenFailuresOfTheLayerNameTheQuery)
{
    using testsupport::field;
    // This table lacks CMUNIT.
    drives.writeTable("nounit", {field("LDLP_NO", 'C', 10), field("KPDATE", 'D', 8), field("CMNAME", 'C', 20),
                                 field("QNT", 'N', 12, 3), field("AMT", 'N', 14, 2)}, {});
    // This table has LDLP_NO as a number instead of text.
    drives.writeTable("numkey", {field("LDLP_NO", 'N', 10), field("KPDATE", 'D', 8), field("CMNAME", 'C', 20),
                                 field("CMUNIT", 'C', 8), field("QNT", 'N', 12, 3), field("AMT", 'N', 14, 2)}, {});
    // The layer's own checks name the query in the message; the last case's syntax error comes
    // from the engine and does not.
    const std::pair<std::string, std::string> cases[] = {
        {"select * from nounit", "ADOQuery1: Field 'CMUNIT' not found"},
        {"select * from numkey", "ADOQuery1: Type mismatch for field 'LDLP_NO', expecting: String actual: Float"},
        {"select LDLP_NO, CMNAME, CMUNIT, QNT, AMT, CMNAME as KPDATE from sb_tsjh",
         "ADOQuery1: Type mismatch for field 'KPDATE', expecting: Date actual: String"},
        {"delete from sb_tsjh where 1=0", "ADOQuery1: CommandText does not return a result set"},
        {"select * from sb_tsjh where", "incomplete input"},
    };
    for (const auto& [sql, message] : cases) {
        purchase.setSql(sql);
        EXPECT_EQ(errorOf([&] { purchase.open(); }), message) << sql;
        EXPECT_FALSE(purchase.active()) << sql;
        // A failed open keeps the SQL text as it was set.
        EXPECT_EQ(purchase.sql().front(), sql);
    }
    // The delete matched no row, so the purchase file still holds its three records.
    EXPECT_EQ(fileRecords(purchaseFile), 3u);
}

TEST_F(DbaseQuery, OperationsRefusedByTheLayer)
{
    openOn(sales, "select * from sb_tssb");
    EXPECT_EQ(errorOf([&] { sales.fieldByName("nope"); }), "ADOQuery2: Field 'nope' not found");
    openOn(sales, "select * from sb_tssb where ldlp_no='none'");
    EXPECT_TRUE(sales.eof());
    // Removing from an empty result is refused by the query itself.
    EXPECT_EQ(errorOf([&] { sales.remove(); }), "ADOQuery2: Cannot perform this operation on an empty dataset");

    openOn(purchase, "select sum(AMT) as Thj from sb_tsjh where LDLP_NO='K1'");
    // `edit` on the read-only total fails and leaves the state at Browse.
    EXPECT_EQ(errorOf([&] { purchase.edit(); }), "ADOQuery1: Cannot modify a read-only dataset");
    EXPECT_EQ(purchase.state(), QueryState::Browse);
    // A delete is not checked here: the provider refuses it.
    EXPECT_EQ(errorOf([&] { purchase.remove(); }),
              "The result of this query is not updatable: its rows do not come from one table");
    // The refused delete changes neither the result nor the file.
    EXPECT_EQ(purchase.recordCount(), 1);
    EXPECT_EQ(fileRecords(purchaseFile), 3u);
}

TEST_F(DbaseQuery, ChangedRowIsWrittenToTheFile)
{
    openOn(purchase, "select * from sb_tsjh where ldlp_no='K1'");
    // Moves to the second K1 row, which is record 2 of the file.
    purchase.next();
    purchase.edit();
    purchase.fieldByName("CMUNIT").setAsText("千克");
    purchase.fieldByName("AMT").setAsText("99.5");
    purchase.fieldByName("KPDATE").setAsText("2004-2-29");
    purchase.prior(); // the move posts
    EXPECT_EQ(purchase.state(), QueryState::Browse);
    EXPECT_EQ(fileText(purchaseFile, 2, "CMUNIT"), "千克");
    // The codec stores numbers with the field's decimals and dates zero-padded; the query reads
    // 99.50 back as 99.5.
    EXPECT_EQ(fileText(purchaseFile, 2, "AMT"), "99.50");
    EXPECT_EQ(fileText(purchaseFile, 2, "KPDATE"), "2004-02-29");
    EXPECT_EQ(fileText(purchaseFile, 1, "CMUNIT"), "吨");
    EXPECT_EQ(fileText(purchaseFile, 3, "AMT"), "0.10");
    // `textAt` reads row 1, counting from 0, the edited row, from the query's own rows while the
    // cursor sits on row 0.
    EXPECT_EQ(purchase.textAt(1, purchase.fieldByName("CMUNIT")), "千克");
    // Written and read again: the next open sees it.
    openOn(purchase, "select * from sb_tsjh where ldlp_no='K1'");
    purchase.next();
    EXPECT_EQ(text(purchase, "AMT"), "99.5");
}

TEST_F(DbaseQuery, NewRowGetsTheTypedValuesAndBlanksElsewhere)
{
    openOn(sales, "select * from sb_tssb");
    sales.append();
    sales.fieldByName("LDLP_NO").setAsText("K7");
    sales.fieldByName("QNT").setAsText("4");
    sales.post();
    // The appended row becomes record 4, after the fixture's three.
    ASSERT_EQ(fileRecords(salesFile), 4u);
    EXPECT_EQ(fileText(salesFile, 4, "LDLP_NO"), "K7");
    // A field never set is written blank.
    EXPECT_EQ(fileText(salesFile, 4, "SB_NO"), "");
    EXPECT_EQ(text(sales, "LDLP_NO"), "K7");
    // The cursor stays on the appended row, index 3.
    EXPECT_EQ(sales.currentRow(), 3);

    // An untouched new row is never written.
    sales.insert();
    sales.first();
    // `first` after an untouched `insert` posts nothing, so neither the file nor the count grows.
    EXPECT_EQ(fileRecords(salesFile), 4u);
    EXPECT_EQ(sales.recordCount(), 4);

    // The row written just now can be changed again: it knows its record.
    sales.last();
    sales.edit();
    sales.fieldByName("SB_NO").setAsText("S7");
    sales.post();
    // Record 4 is updated in place rather than appended a second time.
    EXPECT_EQ(fileText(salesFile, 4, "SB_NO"), "S7");
}

TEST_F(DbaseQuery, DeleteMarksTheRecordAtOnce)
{
    openOn(sales, "select * from sb_tssb");
    // Record 2 is the K1 row.
    sales.next();
    sales.remove();
    // The deletion mark reaches the file at `remove` itself, with no post.
    EXPECT_TRUE(fileDeleted(salesFile, 2));
    EXPECT_FALSE(fileDeleted(salesFile, 3));
    EXPECT_EQ(sales.recordCount(), 2);
    // The cursor moves on to the row that followed the deleted one.
    EXPECT_EQ(text(sales, "LDLP_NO"), "K2");
    openOn(sales, "select * from sb_tssb");
    EXPECT_EQ(sales.recordCount(), 2);
}

TEST_F(DbaseQuery, RefusedPostLeavesTheFileAndKeepsTheTypedValues)
{
    openOn(purchase, "select * from sb_tsjh");
    purchase.edit();
    purchase.fieldByName("CMNAME").setAsText("new name");
    purchase.fieldByName("QNT").setAsText("1E20"); // does not fit N(12,3)
    // The codec's own refusal passes unchanged.
    std::string refusal;
    try {
        // Encodes the same value straight through the codec to capture its exact refusal text.
        auto table = dbase::DbfTable::open(purchaseFile);
        std::vector<std::uint8_t> record(table->recordLength(), ' ');
        table->encode(static_cast<std::size_t>(table->fieldIndex("QNT")), dbase::DbfValue{1e20}, record.data());
    } catch (const std::exception& e) {
        refusal = e.what();
    }
    ASSERT_FALSE(refusal.empty());
    EXPECT_EQ(errorOf([&] { purchase.post(); }), refusal);
    // The refused post leaves the edit pending with both typed values, and record 1 in the file is
    // untouched, CMNAME included.
    EXPECT_EQ(purchase.state(), QueryState::Edit);
    EXPECT_EQ(text(purchase, "QNT"), "1E20");
    EXPECT_EQ(text(purchase, "CMNAME"), "new name");
    EXPECT_EQ(fileText(purchaseFile, 1, "CMNAME"), "钢管");
    EXPECT_EQ(fileText(purchaseFile, 1, "QNT"), "1.500");

    // Correcting only QNT lets the same pending edit post, carrying the earlier CMNAME change with
    // it.
    purchase.fieldByName("QNT").setAsText("2");
    purchase.post();
    EXPECT_EQ(fileText(purchaseFile, 1, "CMNAME"), "new name");
    EXPECT_EQ(fileText(purchaseFile, 1, "QNT"), "2.000");
}

TEST_F(DbaseQuery, RowChangedByAnotherWriterIsNotOverwritten)
{
    openOn(purchase, "select * from sb_tsjh");
    {
        auto table = dbase::DbfTable::open(purchaseFile);
        // A separate writer changes AMT in record 1 after the query has read it.
        auto writer = table->beginWrite();
        writer->update(1, {{static_cast<std::size_t>(table->fieldIndex("AMT")), dbase::DbfValue{1.25}}});
        writer->commit();
    }
    purchase.edit();
    purchase.fieldByName("CMUNIT").setAsText("箱");
    // The post is refused because record 1 no longer holds what was read, so the edit stays
    // pending and CMUNIT is not written.
    EXPECT_EQ(errorOf([&] { purchase.post(); }), kRowNotLocated);
    EXPECT_EQ(purchase.state(), QueryState::Edit);
    EXPECT_EQ(text(purchase, "CMUNIT"), "箱");
    EXPECT_EQ(fileText(purchaseFile, 1, "CMUNIT"), "吨");
    EXPECT_EQ(fileText(purchaseFile, 1, "AMT"), "1.25");

    // A row deleted by another writer cannot be deleted again.
    purchase.cancel();
    purchase.next();
    {
        auto table = dbase::DbfTable::open(purchaseFile);
        auto writer = table->beginWrite();
        // Another writer marks record 2, the row now under the cursor, as deleted.
        writer->markDeleted(2);
        writer->commit();
    }
    EXPECT_EQ(errorOf([&] { purchase.remove(); }), kRowNotLocated);
    // The query still lists all three rows after the refusal.
    EXPECT_EQ(purchase.recordCount(), 3);
}

TEST_F(DbaseQuery, TextLongerThanTheFieldIsCutWithoutSplittingACharacter)
{
    using testsupport::field;
    drives.writeTable("wide", {field("LDLP_NO", 'C', 10), field("KPDATE", 'D', 8), field("CMNAME", 'C', 30),
                               field("CMUNIT", 'C', 8), field("QNT", 'N', 12, 3), field("AMT", 'N', 14, 2)},
                      {{"K1", DbfDate{2003, 5, 7}, "A钢管钢管钢管钢管钢管钢", "u", 1.0, 2.0}});
    // In the file the name takes 1 + 11 × 2 = 23 bytes, within its 30. The query keeps at most 20,
    // and the tenth character would need bytes 20 and 21, so the text stops at 19.
    openOn(purchase, "select * from wide");
    EXPECT_EQ(text(purchase, "CMNAME"), "A钢管钢管钢管钢管钢"); // 19 bytes of 20
}

TEST_F(DbaseQuery, ClosingDropsAPendingChangeAndKeepsTheConnection)
{
    openOn(purchase, "select * from sb_tsjh");
    purchase.edit();
    purchase.fieldByName("CMUNIT").setAsText("x");
    // Closing discards the pending CMUNIT change instead of posting it.
    purchase.close();
    EXPECT_EQ(fileText(purchaseFile, 1, "CMUNIT"), "吨");
    EXPECT_TRUE(connection.connected());
}

// Every cell of a result as the provider hands it over, in one line per row.
struct RecordingSink : db::ResultSink {
    std::string updatable;
    std::vector<std::string> rows;
    // Keeps the table name the provider reports with the columns; both reads below must report the
    // table read.
    void beginResult(const std::vector<db::ProviderColumn>&, const std::string& table) override { updatable = table; }
    void row(std::uint32_t recno, const db::Cell* cells) override
    {
        // Each line is the record number, then one cell per column; %.17g prints a double with
        // enough digits to tell any two values apart.
        std::string line = std::to_string(recno);
        for (std::size_t c = 0; c < columns; ++c) {
            const db::Cell& cell = cells[c];
            char buf[64];
            switch (cell.type) {
            case db::Cell::Null: line += "|NULL"; break;
            case db::Cell::Text: line += "|T:" + std::string(cell.text); break;
            case db::Cell::Number:
                std::snprintf(buf, sizeof buf, "|N:%.17g", cell.number);
                line += buf;
                break;
            case db::Cell::Date:
                std::snprintf(buf, sizeof buf, "|D:%d-%d-%d", cell.date.year, cell.date.month, cell.date.day);
                line += buf;
                break;
            }
        }
        rows.push_back(line);
    }
    // Set by the test before each execute, since `row` receives no column count.
    std::size_t columns = 0;
};

// A whole table is decoded by the provider straight from its records; every cell must be the
// one SQLite's own stepping gives (LIMIT -1 keeps SQLite stepping), odd bytes included.
TEST_F(DbaseQuery, AWholeTableReadGivesWhatSqliteGives)
{
    using testsupport::field;
    const std::string path = drives.writeTable(
        "odd", {field("NAME", 'C', 8), field("DAY", 'D', 8), field("N", 'N', 8, 2), field("F", 'F', 10, 3), field("OK", 'L', 1)},
        {{"中文", DbfDate{2020, 2, 29}, 1.25, -0.5, true},
         {"", dbase::DbfValue{}, dbase::DbfValue{}, dbase::DbfValue{}, dbase::DbfValue{}},
         {" x ", DbfDate{1999, 12, 31}, 0.0, 12345.5, false},
         {"gone", DbfDate{2001, 1, 1}, 2.0, 2.0, true},
         {"ascii", DbfDate{2001, 1, 2}, 3.0, 3.0, false}});
    // Bytes no writer would make: a NUL inside a text, an impossible date, a '*'-filled number,
    // '?' for a logical, a byte GBK does not define; and a deleted record.
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto table = dbase::DbfTable::open(path);
    const std::size_t length = table->recordLength();
    // The file ends in one byte after the records, so the third of the five records starts three
    // record lengths before that byte.
    const std::size_t third = bytes.size() - 1 - 3 * length;
    bytes.replace(third + table->fields()[0].offset, 8, std::string("a\0b\xFF    ", 8));
    bytes.replace(third + table->fields()[1].offset, 8, "20011340");
    bytes.replace(third + table->fields()[2].offset, 8, "********");
    bytes[third + table->fields()[4].offset] = '?';
    // The first byte of the fourth record is its deletion flag, and '*' marks it deleted, so each
    // result below has four rows.
    bytes[third + length] = '*';
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }

    db::DbaseProvider provider(testsupport::kConnectionString);
    for (const char* columns : {"*", "ok, name, n", "day, day, f, name"}) {
        RecordingSink plain, stepped;
        // Column counts for the three lists: 5 for *, 3 for the 11-character list and 4 for the
        // 17-character one with day twice.
        plain.columns = stepped.columns = std::string(columns) == "*" ? 5 : std::string(columns).size() > 12 ? 4 : 3;
        provider.execute(std::string("select ") + columns + " from odd", plain);
        provider.execute(std::string("select ") + columns + " from odd limit -1", stepped);
        EXPECT_EQ(plain.updatable, "odd");
        EXPECT_EQ(stepped.updatable, "odd");
        EXPECT_EQ(plain.rows.size(), 4u) << columns;
        // Equal lines for every row show that direct decoding and SQLite's stepping agree, on the
        // odd bytes and the repeated column too.
        EXPECT_EQ(plain.rows, stepped.rows) << columns;
    }
}

} // namespace
