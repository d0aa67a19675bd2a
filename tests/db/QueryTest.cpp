// The query's text, opening, binding and navigation, over a scripted provider.
#include "ErrorOf.h"
#include "MemoryFixture.h"

#include "db/DbError.h"
#include "db/SqlLiteral.h"

namespace {

using namespace dbtest;
using db::DataEvent;
using db::QueryState;
using db::Value;


using QueryText = MemoryFixture;

TEST_F(QueryText, CommandTextIsEveryLineFollowedByCrLf)
{
    // The scripted key has CR LF only between the two lines. The text the query sends ends with
    // one more CR LF, which the provider drops before the lookup, so the two still match.
    results["select *\r\nfrom sb_tsjh"] = {purchaseColumns(), {}, "sb_tsjh", {}};
    // A text separated by LF is split into lines, and commandText ends each line with CR LF.
    query.setSql("select *\nfrom sb_tsjh");
    EXPECT_EQ(query.sql(), (std::vector<std::string>{"select *", "from sb_tsjh"}));
    EXPECT_EQ(query.commandText(), "select *\r\nfrom sb_tsjh\r\n");
    query.open();
    ASSERT_EQ(provider->executed.size(), 1u);
    EXPECT_EQ(provider->executed[0], "select *\r\nfrom sb_tsjh\r\n");
    // With no lines, commandText is empty rather than a lone CR LF.
    query.clearSql();
    EXPECT_EQ(query.commandText(), "");
}

TEST_F(QueryText, SettingOrClearingTheTextClosesAnOpenQueryAtOnce)
{
    purchaseRows({purchase("K1", 1)});
    openOn("select * from sb_tsjh");
    log.events.clear();
    // Changing the text of an open query closes it at once, and listeners hear DataSetChange.
    query.setSql("select * from sb_tsjh where ldlp_no='K1'");
    EXPECT_FALSE(query.active());
    EXPECT_TRUE(log.saw(DataEvent::DataSetChange));
    query.setSql("select * from sb_tsjh");
    query.open();
    query.clearSql();
    EXPECT_FALSE(query.active());
}

TEST_F(QueryText, BatchKeyLiteral)
{
    // Each key is wrapped in single quotes with every inner quote doubled, so A'B gives 'A''B' and
    // A''B gives four quotes inside. Colons, double quotes, backquotes, backslashes, percent
    // signs, blanks and multibyte text pass through as they are.
    const std::pair<std::string, std::string> keys[] = {
        {"K1", "'K1'"},
        {"A'B", "'A''B'"},
        {"", "''"},
        {"A''B", "'A''''B'"},
        {"A:1", "'A:1'"},
        {"a\"b:c`d::e\\f%g h", "'a\"b:c`d::e\\f%g h'"},
        {"钢管'", "'钢管'''"},
    };
    for (const auto& [key, literal] : keys)
        EXPECT_EQ(db::batchKeyLiteral(key), literal) << key;
}

TEST_F(QueryText, KeysWithColonsAndQuotesReachTheProviderUnchanged)
{
    // Each text is scripted with an empty result so that open succeeds. The provider must receive
    // each text exactly as built, plus the trailing CR LF, so no colon or quote inside the literal
    // may be rewritten on the way.
    for (const std::string key : {"A:1", "x\":1", "x`::y"}) {
        const std::string text = "select * from sb_tsjh where ldlp_no=" + db::batchKeyLiteral(key);
        purchaseRows({}, text);
        // provider may still be null before the first openOn. Once it exists, its own map is
        // replaced with the fixture's, which now holds the new text.
        if (provider)
            provider->results = results;
        openOn(text);
        EXPECT_EQ(provider->executed.back(), text + "\r\n");
    }
}

using Opening = MemoryFixture;

TEST_F(Opening, EmptyResultSetsEndOfDataAtOnce)
{
    purchaseRows({});
    openOn("select * from sb_tsjh");
    EXPECT_TRUE(query.active());
    EXPECT_TRUE(query.eof());
    EXPECT_TRUE(query.isEmpty());
    // With no current row, a field reads as empty text.
    EXPECT_EQ(text("LDLP_NO"), "");
}

TEST_F(Opening, EveryOpenRunsTheTextAgain)
{
    purchaseRows({purchase("K1", 1)});
    openOn("select * from sb_tsjh");
    query.open(); // already open: nothing
    query.close();
    query.open();
    // Two runs are expected: the first open and the open after close. The second open of an
    // already open query runs nothing.
    EXPECT_EQ(provider->executed.size(), 2u);
}

TEST_F(Opening, WalkReadsEveryRowAndStopsOnTheLast)
{
    purchaseRows({purchase("K1", 1), purchase("K1", 2), purchase("K2", 3)});
    openOn("select * from sb_tsjh");
    std::vector<std::string> keys;
    // next on the last row sets eof without moving. The loop therefore ends with the cursor still
    // at index 2, whose amount is 3.
    while (!query.eof()) {
        keys.push_back(query.fieldByName("ldlp_no").asText());
        query.next();
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"K1", "K1", "K2"}));
    EXPECT_EQ(query.currentRow(), 2);
    EXPECT_EQ(text("AMT"), "3");
    EXPECT_EQ(query.textAt(0, query.fieldByName("AMT")), "1");
}

TEST_F(Opening, FieldByNameIgnoresLetterCaseAndOffersOnlyTheList)
{
    auto cols = purchaseColumns();
    // The result gains an SB_NO column, but the query offers only its six listed fields.
    // fieldByName therefore throws for SB_NO and findField returns null.
    cols.push_back(textColumn("SB_NO", 4));
    auto row = purchase("K1", 1);
    row.push_back(std::string("S1"));
    results["select * from sb_tsjh"] = {cols, {row, row}, "sb_tsjh", {}};
    openOn("select * from sb_tsjh");
    query.next();
    // Every spelling must return the very same Field object as the first entry of the list.
    for (const char* name : {"LDLP_NO", "ldlp_no", "Ldlp_No"})
        EXPECT_EQ(&query.fieldByName(name), query.fields()[0]);
    EXPECT_EQ(query.fields().size(), 6u);
    EXPECT_EQ(errorOf([&] { query.fieldByName("sb_no"); }), "ADOQuery1: Field 'sb_no' not found");
    // The failed lookup leaves the cursor where next put it.
    EXPECT_EQ(query.currentRow(), 1);
    EXPECT_EQ(query.findField("SB_NO"), nullptr);
}

// One binding case: a label used in failure messages, the columns the scripted result reports, and
// the error open must throw.
struct BindCase {
    const char* what;
    std::vector<db::ProviderColumn> columns;
    std::string error;
};

TEST_F(Opening, BindingFailuresLeaveTheQueryClosedWithItsNewText)
{
    // Builds the purchase columns without the named column, to show that a field with no column
    // fails to bind.
    auto without = [](const std::string& name) {
        auto cols = purchaseColumns();
        cols.erase(std::remove_if(cols.begin(), cols.end(), [&](auto& c) { return c.name == name; }), cols.end());
        return cols;
    };
    // Builds the purchase columns with the named column given another kind, to show that kinds are
    // checked against the fields.
    auto with = [](const std::string& name, db::ColumnKind kind) {
        auto cols = purchaseColumns();
        for (auto& c : cols)
            if (c.name == name)
                c.kind = kind;
        return cols;
    };
    // Each case breaks binding in one way: a column is removed, or a column is given a kind its
    // field does not accept. An empty column list stands for a text that gives no result set.
    const BindCase cases[] = {
        {"missing column", without("CMUNIT"), "ADOQuery1: Field 'CMUNIT' not found"},
        {"number for text", with("LDLP_NO", db::ColumnKind::Float),
         "ADOQuery1: Type mismatch for field 'LDLP_NO', expecting: String actual: Float"},
        {"text for date", with("KPDATE", db::ColumnKind::Text),
         "ADOQuery1: Type mismatch for field 'KPDATE', expecting: Date actual: String"},
        {"integer for float", with("QNT", db::ColumnKind::Integer),
         "ADOQuery1: Type mismatch for field 'QNT', expecting: Float actual: Integer"},
        {"logical for float", with("AMT", db::ColumnKind::Boolean),
         "ADOQuery1: Type mismatch for field 'AMT', expecting: Float actual: Boolean"},
        {"no result set", {}, "ADOQuery1: CommandText does not return a result set"},
    };
    // The same text is scripted anew each round and the provider's copy is refreshed. A failed
    // open must leave the query closed with no rows, while keeping the text just set.
    for (const BindCase& c : cases) {
        results["select * from sb_tsjh where ldlp_no='K1'"] = {c.columns, {purchase("K1", 1)}, "sb_tsjh", {}};
        if (provider)
            provider->results = results;
        query.setSql("select * from sb_tsjh where ldlp_no='K1'");
        EXPECT_EQ(errorOf([&] { query.open(); }), c.error) << c.what;
        EXPECT_FALSE(query.active()) << c.what;
        EXPECT_EQ(query.recordCount(), 0) << c.what;
        EXPECT_EQ(query.sql().front(), "select * from sb_tsjh where ldlp_no='K1'") << c.what;
    }
}

TEST_F(Opening, ProviderMessagesPassWithoutTrailingBlanksControlsAndFullStops)
{
    // After the closing quote, the message ends in a full stop, a blank, CR LF and two more stops.
    // That whole trailing run is expected to be removed.
    results["select * from nowhere"] = {{}, {}, "", "Syntax error near \"nowhere\". \r\n.."};
    query.setSql("select * from nowhere");
    EXPECT_EQ(errorOf([&] { query.open(); }), "Syntax error near \"nowhere\"");
    // This text has no scripted result, and the expected error carries the text itself.
    query.setSql("select * from sb_tssb");
    EXPECT_EQ(errorOf([&] { query.open(); }), "no such table: select * from sb_tssb");
    EXPECT_FALSE(query.active());
}

TEST_F(Opening, AggregateOffersItsOwnFloatFieldThenRowTextsBindTheRowAgain)
{
    purchaseRows({purchase("K1", 300.5)});
    const std::string sum = "select sum(AMT) as Thj from sb_tsjh where LDLP_NO='K1'";
    const std::string none = "select sum(AMT) as Thj from sb_tsjh where LDLP_NO='K9'";
    // The aggregate reports one computed column. For K1 its single value is 300.75; for K9 it is a
    // null value.
    results[sum] = {{computedColumn("Thj")}, {{300.75}}, "", {}};
    results[none] = {{computedColumn("Thj")}, {{Value{}}}, "", {}};
    openOn("select * from sb_tsjh");
    log.events.clear();

    // Opening a different text replaces the field list with the result's own column, a Float field
    // named Thj, and listeners hear LayoutChange. The query is read-only and no longer knows AMT.
    openOn(sum);
    ASSERT_EQ(query.fields().size(), 1u);
    EXPECT_EQ(query.fields()[0]->fieldName(), "Thj");
    EXPECT_EQ(query.fields()[0]->kind(), db::FieldKind::Float);
    EXPECT_EQ(text("thj"), "300.75");
    EXPECT_TRUE(log.saw(DataEvent::LayoutChange));
    EXPECT_EQ(errorOf([&] { query.fieldByName("AMT"); }), "ADOQuery1: Field 'AMT' not found");
    EXPECT_FALSE(query.canModify());

    openOn(none);
    EXPECT_EQ(query.fields()[0]->kind(), db::FieldKind::Float);
    // A null value reads as empty text.
    EXPECT_EQ(text("Thj"), "");

    // Back on the table text, the six listed fields return, with component names made of the
    // query's name and the field name. They read the row again, so AMT shows 300.5.
    openOn("select * from sb_tsjh");
    EXPECT_EQ(query.fields().size(), 6u);
    EXPECT_EQ(query.fields()[0]->componentName(), "ADOQuery1LDLP_NO");
    EXPECT_EQ(text("AMT"), "300.5");
}

// What a report reads: the values held, whatever the regional settings make of their texts.
TEST_F(Opening, FieldValuesAreTheHeldValuesInAnyRegionalSettings)
{
    db::FormatSettings settings;
    settings.shortDateFormat = "d.M.yy"; // a two-digit year, which a text would lose
    settings.dateSeparator = '.';
    settings.decimalSeparator = ",";
    settings.groupSeparator = ".";
    db::FormatSettings::setCurrent(settings);
    auto old = purchase("K1", 1234567.5);
    old[1] = db::Date{1930, 5, 5};
    auto blank = purchase("K2", 0);
    blank[1] = Value{};
    blank[2] = Value{};
    blank[5] = Value{};
    purchaseRows({old, blank});
    const std::string sum = "select sum(AMT) as Thj from sb_tsjh";
    results[sum] = {{computedColumn("Thj")}, {{300.75}}, "", {}};
    openOn("select * from sb_tsjh");

    const auto value = [&](const char* name) { return query.fieldByName(name).value(); };
    EXPECT_EQ(text("KPDATE"), "5.5.30");
    EXPECT_EQ(value("KPDATE"), Value(db::Date{1930, 5, 5}));
    // The text shows the comma decimal with no group separators, while value() gives the double
    // itself.
    EXPECT_EQ(text("AMT"), "1234567,5");
    EXPECT_EQ(value("AMT"), Value(1234567.5));
    EXPECT_EQ(value("CMNAME"), Value(std::string("钢管")));
    query.next();
    // The blanked row's fields are null values, not empty strings or zero.
    for (const char* name : {"KPDATE", "CMNAME", "AMT"})
        EXPECT_TRUE(db::isNull(value(name))) << name;

    // The row being edited reads as typed, in the settings' own forms.
    query.edit();
    // Typed texts are parsed in the current settings: 5,25 becomes 5.25 and 31.12.99 becomes a
    // date.
    query.fieldByName("AMT").setAsText("5,25");
    query.fieldByName("KPDATE").setAsText("31.12.99");
    EXPECT_EQ(value("AMT"), Value(5.25));
    EXPECT_TRUE(std::holds_alternative<db::Date>(value("KPDATE")));
    query.cancel();

    openOn(sum);
    const db::Field& total = query.fieldByName("Thj");
    EXPECT_EQ(total.value(), Value(300.75));
    query.close();
    // The Field reference is kept past close and then reads null.
    EXPECT_TRUE(db::isNull(total.value()));
}

using Connecting = MemoryFixture;

TEST_F(Connecting, FailedConnectAtLoadThenEveryOpenTriesAgainUntilTheSourceIsBack)
{
    purchaseRows({purchase("K1", 1)});
    // While this message is set, each connect attempt is expected to fail with it, and connects is
    // expected to count those attempts.
    connectError = "Data source name not found and no default driver specified.";
    connection.beginLoading();
    query.beginLoading();
    connection.setStoredConnected(true);
    query.setStoredActive(true);
    query.setSql("select * from sb_tsjh"); // while loading: no attempt
    EXPECT_EQ(connects, 0);
    // Ending the connection's load makes the first attempt, because it was stored as connected.
    // The query's end of load, stored as active, makes the second, so two are counted.
    EXPECT_EQ(errorOf([&] { connection.endLoading(); }),
              "Data source name not found and no default driver specified");
    EXPECT_FALSE(connection.connected());
    EXPECT_EQ(errorOf([&] { query.endLoading(); }), "Data source name not found and no default driver specified");
    EXPECT_EQ(connects, 2);
    EXPECT_FALSE(query.active());

    // Setting a text while closed makes one quiet attempt; the open tries again.
    query.setSql("select * from sb_tsjh");
    // A text set while closed makes one attempt that raises no error, and the open that follows
    // makes another that does.
    EXPECT_EQ(connects, 3);
    EXPECT_EQ(errorOf([&] { query.open(); }), "Data source name not found and no default driver specified");
    EXPECT_EQ(connects, 4);
    query.clearSql(); // empty text: no attempt
    EXPECT_EQ(connects, 4);

    connectError.clear();
    query.setSql("select * from sb_tsjh");
    // With the error cleared, setting the text connects quietly, so the following open succeeds.
    // Closing the query leaves the connection up.
    EXPECT_TRUE(connection.connected());
    query.open();
    EXPECT_EQ(text("LDLP_NO"), "K1");
    query.close();
    EXPECT_TRUE(connection.connected());
}

TEST_F(Connecting, QueryWithoutConnectionFailsWithItsName)
{
    // A query built with only a name has no connection, and open fails with that name.
    db::Query q("ADOQuery2");
    q.setSql("select * from sb_tssb");
    EXPECT_EQ(errorOf([&] { q.open(); }), "ADOQuery2: Missing Connection or ConnectionString");
}

} // namespace

namespace {

using Lifetime = dbtest::MemoryFixture;

// Components go in any order without leaving a pointer to a freed one behind.
TEST_F(Lifetime, FreedQueryAndConnectionLeaveNoDanglingLinks)
{
    purchaseRows({purchase("K1", 1)});
    auto conn = std::make_unique<db::Connection>("C");
    conn->setConnectionString("x");
    // The query gets one string field, QLDLP_NO, for column LDLP_NO with size 10. A data source
    // with the log as listener watches the query.
    auto q = std::make_unique<db::Query>("Q", conn.get());
    q->addStringField("QLDLP_NO", "LDLP_NO", 10);
    db::DataSource s("S", q.get());
    s.addListener(&log);
    q->setSql("select * from sb_tsjh");
    q->open();
    conn.reset(); // closes the query first
    EXPECT_FALSE(q->active());
    // Freeing the connection also clears the query's pointer to it, so the later open reports a
    // missing connection instead of reaching the freed object.
    EXPECT_EQ(q->connection(), nullptr);
    EXPECT_EQ(errorOf([&] { q->open(); }), "Q: Missing Connection or ConnectionString");
    q.reset();
    // Freeing the query clears the data source's link, so removing the listener afterwards
    // involves only the live source.
    EXPECT_EQ(s.dataSet(), nullptr);
    s.removeListener(&log);
}

} // namespace

namespace {

using LargeResult = dbtest::MemoryFixture;

// Enough rows that the held result spans several storage blocks, texts included.
TEST_F(LargeResult, EveryRowReadsBackAcrossStorageBlocks)
{
    const int n = 40000;
    std::vector<std::vector<db::Value>> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({"K" + std::to_string(i), db::Date{2003, 1 + i % 12, 1 + i % 28},
                        std::string(18, static_cast<char>('a' + i % 26)), std::string("吨"), double(i), i * 0.5});
    purchaseRows(std::move(rows));
    openOn("select * from sb_tsjh");
    ASSERT_EQ(query.recordCount(), n);
    db::Field& key = query.fieldByName("LDLP_NO");
    db::Field& name = query.fieldByName("CMNAME");
    db::Field& qnt = query.fieldByName("QNT");
    // The sampled rows are the first two, the last, 30000, and the three around 16384, which is 2
    // to the 14th.
    for (int i : {0, 1, 16383, 16384, 16385, 30000, n - 1}) {
        EXPECT_EQ(query.textAt(i, key), "K" + std::to_string(i));
        EXPECT_EQ(query.textAt(i, name), std::string(18, static_cast<char>('a' + i % 26)));
        // QNT holds double(i), and its text must equal std::to_string of the int, so whole values
        // show no decimals.
        EXPECT_EQ(query.textAt(i, qnt), std::to_string(i));
    }
    query.moveTo(n - 1);
    query.edit();
    key.setAsText("LAST");
    query.post();
    // Changing the last row must not disturb the row before it.
    EXPECT_EQ(query.textAt(n - 1, key), "LAST");
    EXPECT_EQ(query.textAt(n - 2, key), "K" + std::to_string(n - 2));
}

// A column's repeated texts are held once; many values of one length (more than are remembered,
// so that they evict each other) must each read back as itself, and changing one row's text
// must leave the rows that shared it alone.
TEST_F(LargeResult, RepeatedTextsReadBackAndChangeOneRowAtATime)
{
    const int n = 5000;
    auto unit = [](int i) { return "U" + std::to_string(100 + i % 300); }; // 300 texts of 4 bytes
    // Odd rows share one text. Even rows hold a run of i mod 7 x's, so several lengths repeat.
    auto name = [](int i) { return i % 2 ? std::string("钢管") : std::string(i % 7, 'x'); };
    std::vector<std::vector<db::Value>> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({"K" + std::to_string(i / 20), db::Date{2003, 5, 7}, name(i), unit(i), 1.0, 2.0});
    purchaseRows(std::move(rows));
    openOn("select * from sb_tsjh");
    ASSERT_EQ(query.recordCount(), n);
    db::Field& key = query.fieldByName("LDLP_NO");
    db::Field& cmname = query.fieldByName("CMNAME");
    db::Field& cmunit = query.fieldByName("CMUNIT");
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(query.textAt(i, key), "K" + std::to_string(i / 20)) << i;
        ASSERT_EQ(query.textAt(i, cmname), name(i)) << i;
        ASSERT_EQ(query.textAt(i, cmunit), unit(i)) << i;
    }
    // 300 mod 300 is 0, so row 300 has unit U100, a text shared with rows 0, 600, 900 and 4800.
    // After the change, those rows must still read U100.
    query.moveTo(300);
    query.edit();
    cmunit.setAsText("件");
    query.post();
    EXPECT_EQ(query.textAt(300, cmunit), "件");
    for (int i : {0, 600, 900, n - 200})
        EXPECT_EQ(query.textAt(i, cmunit), unit(i)) << i;
}

} // namespace
