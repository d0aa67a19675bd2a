// The batch list that FormCreate fills from the sales rows, and the list control's typing
// completion.
#include "MainWindowFixture.h"

#include "db/Query.h"
#include "main/ComboBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <ostream>

namespace {

// A default DbfValue, used in the key lists as a sales row whose key is NULL; the expectations
// below show it joining a run with an adjacent empty key, as one entry.
const dbase::DbfValue Null{};

// Entries and edit are the list and the edit part's text expected after start-up; in every case
// the edit text is the first entry.
struct ListCase {
    const char* name;
    std::vector<dbase::DbfValue> keys; // sales keys in delivery order
    QStringList entries;
    QString edit;
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const ListCase& c, std::ostream* out)
{
    *out << c.name;
}

class BatchList : public MainWindowFixture, public ::testing::WithParamInterface<ListCase> {};

// Writes one sales row per key and a single purchase row, then starts the window; for example,
// four keys leave the sales query on row 3.
TEST_P(BatchList, ListsEachRunOfEqualAdjacentKeysOnce)
{
    const ListCase& c = GetParam();
    std::vector<testsupport::Row> sales;
    for (const dbase::DbfValue& key : c.keys)
        sales.push_back(salesRow(key));
    writeTables({purchaseRow("P1")}, sales);
    start();

    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(entries(), c.entries);
    EXPECT_EQ(editText(), c.edit);
    EXPECT_EQ(form->ADOQuery2->currentRow(), static_cast<int>(c.keys.size()) - 1) << "the last sales row";
}

// The generator names each instance after its case, so the names must stay valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    KeySequences, BatchList,
    ::testing::Values(
        ListCase{"RepeatsOnlyCollapseWhenAdjacent", {"K1", "K1", "K2", "K1"}, {"K1", "K2", "K1"}, "K1"},
        ListCase{"OneKeyForEveryRow", {"K1", "K1", "K1"}, {"K1"}, "K1"},
        ListCase{"EmptyAndNullKeysFirstAreSkipped", {"", Null, "", "K7", "K8"}, {"K7", "K8"}, "K7"},
        ListCase{"EmptyAfterAKeyIsOneEmptyEntry", {"A", "", Null, "B"}, {"A", "", "B"}, "A"},
        ListCase{"LetterCaseCounts", {"ab", "AB"}, {"ab", "AB"}, "ab"},
        ListCase{"ChineseKeys", {"批一", "批一", "批二"}, {"批一", "批二"}, "批一"}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// With no sales rows the index stays -1 and no box appears, yet the sales query is still open.
TEST_F(MainWindowFixture, AnEmptySalesTableLeavesTheListEmptyWithoutABox)
{
    writeTables({purchaseRow("P1")}, {});
    start();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
    EXPECT_TRUE(form->ADOQuery2->active());
}

// Typing into the edit part, over the entries K1, K2, K1, kb, 批一.
class Completion : public ::testing::Test {
protected:
    // K1 is appended twice so a match has to take the first of equal entries; clearing the edit
    // text makes typing start from nothing.
    void SetUp() override
    {
        for (const char* entry : {"K1", "K2", "K1", "kb", "批一"})
            box.appendEntry(entry);
        box.setEditText("");
    }
    void type(const QString& keys) { QTest::keyClicks(&box, keys); }
    QLineEdit& edit() { return *box.lineEdit(); }

    window::ComboBox box;
};

// "k" matches "K1" regardless of case; the edit keeps the typed "k" and selects only the completed
// "1", so the next key overwrites it.
TEST_F(Completion, CompletesFromTheFirstEntryKeepingTheTypedCase)
{
    type("k");
    EXPECT_EQ(edit().text(), "k1");
    EXPECT_EQ(edit().selectedText(), "1");
    EXPECT_EQ(box.currentIndex(), 0);
}

// Typing "2" replaces the selected "1", giving "k2", which is entry 1 exactly, so nothing is left
// to select; "KB" then matches "kb" at index 3 while keeping the typed capitals.
TEST_F(Completion, TheNextCharacterReplacesTheHighlightedRest)
{
    type("k2");
    EXPECT_EQ(edit().text(), "k2");
    EXPECT_EQ(edit().selectedText(), "");
    EXPECT_EQ(box.currentIndex(), 1);

    box.setEditText("");
    type("KB");
    EXPECT_EQ(edit().text(), "KB");
    EXPECT_EQ(box.currentIndex(), 3);
}

TEST_F(Completion, AChineseCharacterMatchesAsAWhole)
{
    // A character no key of the test keyboard has, as an input method would send it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("批"));
    // Sent straight to the box with Qt::Key_unknown, so matching relies on the event's text alone.
    QApplication::sendEvent(&box, &press);
    EXPECT_EQ(edit().text(), "批一");
    EXPECT_EQ(edit().selectedText(), "一");
    EXPECT_EQ(box.currentIndex(), 4);
}

// No entry starts with "kx", so the text stays as typed with no selection.
TEST_F(Completion, NoMatchEntersTheCharacterAsTyped)
{
    type("kx");
    EXPECT_EQ(edit().text(), "kx");
    EXPECT_EQ(edit().selectedText(), "");
}

// The first backspace deletes only the selected "1"; completion does not refill it, so "k" remains
// until the second backspace.
TEST_F(Completion, BackspaceRemovesTheHighlightAndCompletesNothing)
{
    type("k");
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(edit().text(), "k");
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(edit().text(), "");
}

// Appending keeps the text set before it, and selecting index 0 replaces it; NoInsert keeps typed
// text out of the entries.
TEST_F(Completion, AppendingKeepsTheEditTextAndTheStoredTextSurvivesAnEmptySelect)
{
    window::ComboBox fresh;
    fresh.setEditText("ComboBox1");
    fresh.appendEntry("K1");
    EXPECT_EQ(fresh.currentText(), "ComboBox1");
    fresh.setItemIndex(0);
    EXPECT_EQ(fresh.currentText(), "K1");
    EXPECT_EQ(fresh.insertPolicy(), QComboBox::NoInsert);
}

// Appending a list at once leaves the box as appending its entries one by one does.
struct AppendCase {
    const char* name;
    QStringList before;  // entries already there
    int selected;        // selected before, -1 for none
    QString edit;        // the edit part's text before
    QStringList appended;
};

void PrintTo(const AppendCase& c, std::ostream* out)
{
    *out << c.name;
}

class AppendingEntries : public ::testing::TestWithParam<AppendCase> {};

// Both boxes start from the same entries, selection and edit text, so any difference comes from
// appendEntries alone; the edit text must also survive unchanged.
TEST_P(AppendingEntries, AtOnceAsOneByOne)
{
    const AppendCase& c = GetParam();
    window::ComboBox atOnce, oneByOne;
    for (window::ComboBox* box : {&atOnce, &oneByOne}) {
        for (const QString& entry : c.before)
            box->appendEntry(entry);
        box->setItemIndex(c.selected);
        box->setEditText(c.edit);
    }
    atOnce.appendEntries(c.appended);
    for (const QString& entry : c.appended)
        oneByOne.appendEntry(entry);

    QStringList held;
    for (int i = 0; i < atOnce.count(); ++i)
        held.append(atOnce.itemText(i));
    EXPECT_EQ(held, c.before + c.appended);
    EXPECT_EQ(atOnce.count(), oneByOne.count());
    EXPECT_EQ(atOnce.currentIndex(), oneByOne.currentIndex());
    EXPECT_EQ(atOnce.currentText(), oneByOne.currentText());
    EXPECT_EQ(atOnce.currentText(), c.edit);
}

// Covers an empty box with no selection, appending an empty and a Chinese entry after a selection,
// and appending nothing.
INSTANTIATE_TEST_SUITE_P(
    Boxes, AppendingEntries,
    ::testing::Values(AppendCase{"IntoAnEmptyBoxKeepingItsText", {}, -1, "ComboBox1", {"K1", "K2", "K1"}},
                      AppendCase{"AfterASelectedEntry", {"A", "B"}, 1, "typed", {"", "批一"}},
                      AppendCase{"NothingChangesNothing", {"A"}, 0, "A", {}}),
    [](const ::testing::TestParamInfo<AppendCase>& info) { return std::string(info.param.name); });

// The list's own item calls still work over the list's entries, as over a stock list.
TEST(BatchListItems, AddInsertRenameAndRemoveAsAStockList)
{
    window::ComboBox box;
    QComboBox stock;
    stock.setEditable(true);
    QStringList seen;
    // The box is handled through QComboBox pointers, and it goes first so seen holds its texts
    // before the stock box is compared.
    for (QComboBox* b : {static_cast<QComboBox*>(&box), &stock}) {
        b->addItem("K1");
        b->addItems({"K2", "K3"});
        b->insertItem(1, "批一");
        b->setItemText(2, "K2b");
        b->removeItem(0);
        QStringList texts;
        for (int i = 0; i < b->count(); ++i)
            texts.append(b->itemText(i));
        texts.append(QString::number(b->currentIndex()));
        texts.append(b->currentText());
        if (b == &box)
            seen = texts;
        else
            EXPECT_EQ(seen, texts);
        b->clear();
        EXPECT_EQ(b->count(), 0);
    }
    // Trace: K1; K1 K2 K3; inserting at 1 gives K1 批一 K2 K3; renaming index 2 gives K2b; removing
    // index 0 leaves 批一 K2b K3.
    EXPECT_EQ(seen.mid(0, 3), (QStringList{"批一", "K2b", "K3"}));
}

} // namespace
