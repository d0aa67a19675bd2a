// The print-preview command's first half: the batch total worked out by the database and shown in
// the total box, and what the command leaves in the two queries and the batch list.
#include "MainWindowFixture.h"

#include "db/Field.h"
#include "db/FormatSettings.h"
#include "db/Query.h"
#include "grid/DbGrid.h"
#include "main/ComboBox.h"

#include <QTest>

#include <filesystem>
#include <optional>
#include <variant>

namespace {

using Strings = std::vector<std::string>;

// One purchase amount; std::nullopt writes a row whose amount is NULL.
using Amount = std::optional<double>;

struct TotalCase {
    const char* name;
    std::vector<Amount> amounts; // the rows of batch "K1"
    const char* decimalSeparator;
    const char* key;             // the batch key typed into the list
    const char* total;           // the total box afterwards
};

class BatchTotal : public MainWindowFixture, public ::testing::WithParamInterface<TotalCase> {
protected:
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        db::FormatSettings::setCurrent(db::FormatSettings{});
    }
};

TEST_P(BatchTotal, ShowsTheSumAndTheSuffix)
{
    const TotalCase& c = GetParam();
    db::FormatSettings settings;
    settings.decimalSeparator = c.decimalSeparator;
    db::FormatSettings::setCurrent(settings);

    // Rows of another batch around the batch's own, so the sum has to be narrowed by key.
    std::vector<testsupport::Row> purchase{purchaseRow("K2", "外", 999)};
    for (const Amount& amount : c.amounts) {
        testsupport::Row row = purchaseRow("K1");
        row[5] = amount ? dbase::DbfValue{*amount} : dbase::DbfValue{std::monostate{}};
        purchase.push_back(row);
    }
    purchase.push_back(purchaseRow("K3", "外", 7));
    writeTables(purchase, {salesRow("K1"), salesRow("K2"), salesRow("S9")});
    start();
    form->ComboBox1->setEditText(QString::fromUtf8(c.key));
    form->BitBtn21->click();

    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->Edit1->text(), QString::fromUtf8(c.total));
}

INSTANTIATE_TEST_SUITE_P(
    Totals, BatchTotal,
    ::testing::Values(
        TotalCase{"Decimals", {100.5, 200.25}, ".", "K1", "300.75 元"},
        TotalCase{"WholeSumWithoutSeparator", {100, 200}, ".", "K1", "300 元"},
        TotalCase{"NoThousandsSeparator", {1000, 234.5}, ".", "K1", "1234.5 元"},
        TotalCase{"FifteenDigitsAbsorbTheInexactSum", {0.1, 0.2}, ".", "K1", "0.3 元"},
        TotalCase{"CommaLocale", {100.5, 200.25}, ",", "K1", "300,75 元"},
        TotalCase{"NegativeSum", {-50, 20}, ".", "K1", "-30 元"},
        TotalCase{"NullAmountsAreLeftOut", {std::nullopt, 40.5, std::nullopt}, ".", "K1", "40.5 元"},
        TotalCase{"OnlyNullAmountsGiveTheSuffixAlone", {std::nullopt}, ".", "K1", " 元"},
        TotalCase{"KeyOnlyInTheSalesTable", {100}, ".", "S9", " 元"},
        TotalCase{"EmptyKey", {100}, ".", "", " 元"}),
    [](const ::testing::TestParamInfo<TotalCase>& info) { return std::string(info.param.name); });

class TotalCommand : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        writeTables({purchaseRow("K1", "一", 10), purchaseRow("K2", "二", 20), purchaseRow("A'B", "三", 30),
                     purchaseRow("K1", "四", 5)},
                    {salesRow("K1", "甲"), salesRow("K2", "乙"), salesRow("A'B", "丙")});
        start();
        ASSERT_TRUE(boxes.empty());
    }
    void press(const QString& key)
    {
        form->ComboBox1->setEditText(key);
        form->BitBtn21->click();
    }
};

TEST_F(TotalCommand, LeavesTheAggregateRowInThePurchaseQueryAndTouchesNothingElse)
{
    form->ADOQuery2->moveTo(1);
    const QStringList listBefore = entries();

    press("K1");
    ASSERT_TRUE(boxes.empty());
    EXPECT_EQ(form->ADOQuery1->sql(), (Strings{"select sum(AMT) as Thj from sb_tsjh where LDLP_NO='K1'"}));
    ASSERT_TRUE(form->ADOQuery1->active());
    EXPECT_EQ(form->ADOQuery1->recordCount(), 1);
    ASSERT_EQ(form->ADOQuery1->fields().size(), 1u);
    EXPECT_EQ(form->ADOQuery1->fields()[0]->fieldName(), "Thj");
    EXPECT_EQ(form->ADOQuery1->findField("AMT"), nullptr) << "the purchase-row fields are not offered";
    EXPECT_EQ(form->Edit1->text(), "15 元");

    EXPECT_EQ(form->ADOQuery2->sql(), (Strings{"select * from sb_tssb"}));
    EXPECT_EQ(form->ADOQuery2->recordCount(), 3);
    EXPECT_EQ(form->ADOQuery2->currentRow(), 1) << "the sales grid keeps its current row";
    EXPECT_EQ(entries(), listBefore);
    EXPECT_EQ(editText(), "K1");
}

TEST_F(TotalCommand, QuotesTheKeyAndReplacesWhateverTheBoxHeld)
{
    form->Edit1->setText("typed by the user");
    press("A'B");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->ADOQuery1->sql(), (Strings{"select sum(AMT) as Thj from sb_tsjh where LDLP_NO='A''B'"}));
    EXPECT_EQ(form->Edit1->text(), "30 元");

    // A second press for the same key shows the same total.
    press("A'B");
    EXPECT_EQ(form->Edit1->text(), "30 元");

    // The key is used as typed: no trimming, no change of case.
    press(" k1 ");
    EXPECT_EQ(form->ADOQuery1->sql(), (Strings{"select sum(AMT) as Thj from sb_tsjh where LDLP_NO=' k1 '"}));
}

TEST_F(TotalCommand, TheQueryButtonBringsThePurchaseRowsBack)
{
    press("K1");
    form->Button1->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(column(*form->ADOQuery1, "CMNAME"), (Strings{"一", "四"}));
    EXPECT_EQ(form->Edit1->text(), "15 元") << "the total stays until the next print-preview command";
}

TEST_F(TotalCommand, DropsAChangeTypedIntoThePurchaseGridButNotYetWritten)
{
    typeIntoThePurchaseGridWithoutWriting();
    ASSERT_FALSE(HasFatalFailure());

    // The click takes the focus from the grid, leaving the row unwritten; the command's first
    // step closes the purchase query, which drops it.
    form->ComboBox1->setEditText("K1");
    QTest::mouseClick(form->BitBtn21, Qt::LeftButton);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->Edit1->text(), "15 元") << "the total is the table's, without the change";
    form->Button1->click();
    EXPECT_EQ(column(*form->ADOQuery1, "CMNAME"), (Strings{"一", "四"})) << "nothing of the change reached the table";
}

TEST_F(TotalCommand, AFailingAggregateShowsOneBoxAndKeepsTheEarlierTotal)
{
    press("K2");
    ASSERT_EQ(form->Edit1->text(), "20 元");

    std::filesystem::remove(drives.dateDir() + "/sb_tsjh.dbf");
    press("K1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(form->ADOQuery1->active()) << "the purchase grid shows no rows";
    EXPECT_EQ(form->ADOQuery1->sql(), (Strings{"select sum(AMT) as Thj from sb_tsjh where LDLP_NO='K1'"}));
    EXPECT_EQ(form->Edit1->text(), "20 元");
    EXPECT_EQ(form->ADOQuery2->recordCount(), 3);
}

} // namespace
