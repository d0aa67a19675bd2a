// The query command: both grids narrowed to the batch key in the list's edit part.
#include "MainWindowFixture.h"

#include "db/Query.h"
#include "grid/DbGrid.h"
#include "main/ComboBox.h"

#include <QTest>

#include <filesystem>

namespace {

using Strings = std::vector<std::string>;

// The fixture data is built so each key has a known match: K1 is in purchase rows 1 and 5 but in
// only one sales row, K2 is in one row of each table, and A'B and A:1 put a quote and a colon into
// a key.
class QueryCommand : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        writeTables({purchaseRow("K1", "一"), purchaseRow("K2", "二"), purchaseRow("A'B", "三"),
                     purchaseRow("A:1", "四"), purchaseRow("K1", "五")},
                    {salesRow("K1", "甲"), salesRow("K2", "乙"), salesRow("A'B", "丙"), salesRow("A:1", "丁")});
        start();
        // Start-up must raise no box, so any box a test sees afterwards comes from the query
        // command alone.
        ASSERT_TRUE(boxes.empty());
    }
    // Sets the edit text rather than picking an entry, so the command is run on whatever text
    // stands in the list's edit part, even text that is not listed.
    void query(const QString& key)
    {
        form->ComboBox1->setEditText(key);
        form->Button1->click();
    }
    Strings purchaseNames() { return column(*form->ADOQuery1, "CMNAME"); }
    Strings salesNames() { return column(*form->ADOQuery2, "CMNAME"); }
};

TEST_F(QueryCommand, NarrowsBothGridsToAListedKey)
{
    // The entries are taken before the query so the test can show that the command never adds to
    // the list or reorders it.
    const QStringList before = entries();
    query("K1");
    EXPECT_TRUE(boxes.empty());
    // The two K1 purchase rows come back in table order, the first and the fifth rows written.
    EXPECT_EQ(purchaseNames(), (Strings{"一", "五"}));
    EXPECT_EQ(salesNames(), (Strings{"甲"}));
    // Both queries are left on their first row after reopening.
    EXPECT_EQ(form->ADOQuery1->currentRow(), 0);
    EXPECT_EQ(form->ADOQuery2->currentRow(), 0);
    EXPECT_EQ(form->ADOQuery1->sql(), (Strings{"select * from sb_tsjh where ldlp_no='K1'"}));
    EXPECT_EQ(form->ADOQuery2->sql(), (Strings{"select * from sb_tssb where ldlp_no='K1'"}));
    EXPECT_EQ(entries(), before) << "the list is left alone";
    EXPECT_EQ(form->Edit1->text(), "Edit1");
}

TEST_F(QueryCommand, KeysWithAQuoteOrAColonStayInsideTheLiteral)
{
    query("A'B");
    EXPECT_TRUE(boxes.empty());
    // The quote is doubled, so the literal still ends after B and matches the one A'B row in each
    // table.
    EXPECT_EQ(form->ADOQuery1->sql(), (Strings{"select * from sb_tsjh where ldlp_no='A''B'"}));
    EXPECT_EQ(purchaseNames(), (Strings{"三"}));
    EXPECT_EQ(salesNames(), (Strings{"丙"}));

    // The colon is passed through unchanged inside the quotes, and the rows for A:1 are still
    // found.
    query("A:1");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->ADOQuery2->sql(), (Strings{"select * from sb_tssb where ldlp_no='A:1'"}));
    EXPECT_EQ(purchaseNames(), (Strings{"四"}));
    EXPECT_EQ(salesNames(), (Strings{"丁"}));
}

TEST_F(QueryCommand, AKeyThatMatchesNothingEmptiesBothGridsWithoutABox)
{
    query("ZZZ");
    // An empty result is not an error: both queries stay open with no rows.
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(form->ADOQuery1->active());
    EXPECT_TRUE(form->ADOQuery2->active());
    EXPECT_EQ(form->ADOQuery1->recordCount(), 0);
    EXPECT_EQ(form->ADOQuery2->recordCount(), 0);
    EXPECT_EQ(form->ComboBox1->findText("ZZZ"), -1) << "the key is not added to the list";
}

TEST_F(QueryCommand, APurchaseFailureStopsBeforeTheSalesQuery)
{
    // Removing the purchase table file makes the first query fail; because the sales query is
    // never run, it keeps its unfiltered start-up SQL and its four rows.
    std::filesystem::remove(drives.dateDir() + "/sb_tsjh.dbf");
    query("K2");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(form->ADOQuery1->active());
    EXPECT_EQ(form->ADOQuery1->sql(), (Strings{"select * from sb_tsjh where ldlp_no='K2'"}));
    EXPECT_EQ(form->ADOQuery2->recordCount(), 4) << "the sales grid keeps what it showed";
    EXPECT_EQ(form->ADOQuery2->sql(), (Strings{"select * from sb_tssb"}));

    // The window stays usable: the next click starts again.
    writeTables({purchaseRow("K2", "二")}, {salesRow("K2", "乙")});
    query("K2");
    // The count stays at one, so the second click raised no new box.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(purchaseNames(), (Strings{"二"}));
}

TEST_F(QueryCommand, ASalesFailureLeavesThePurchaseGridOnTheNewBatch)
{
    // Here the purchase query succeeds first, and only the sales query fails.
    std::filesystem::remove(drives.dateDir() + "/sb_tssb.dbf");
    query("K2");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(purchaseNames(), (Strings{"二"}));
    EXPECT_FALSE(form->ADOQuery2->active());
    EXPECT_EQ(form->ADOQuery2->sql(), (Strings{"select * from sb_tssb where ldlp_no='K2'"}));
}

TEST_F(QueryCommand, DropsAChangeTypedIntoTheGridButNotYetWritten)
{
    typeIntoThePurchaseGridWithoutWriting();
    // The helper's own assertions must have passed before the click means anything.
    ASSERT_FALSE(HasFatalFailure());

    // Clicking the button takes the focus from the grid (the row stays unwritten), then the
    // command closes the purchase query, which drops the row.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_TRUE(boxes.empty());
    // The query runs on the edit text K1 that start-up left in the list, so the purchase grid
    // shows the two K1 rows as they are stored.
    EXPECT_EQ(editText(), "K1");
    EXPECT_EQ(form->ADOQuery1->state(), db::QueryState::Browse);
    EXPECT_EQ(purchaseNames(), (Strings{"一", "五"})) << "nothing of the change reached the table";
}

} // namespace
