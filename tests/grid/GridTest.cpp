// The grid's columns, drawing, focus, mouse and how it follows its query.
#include "GridFixture.h"

#include "grid/GridColumn.h"
#include "grid/GridGeometry.h"
#include "grid/GridKeys.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QtTest/QTest>

namespace gridtest {
namespace {

using GridTest = GridFixture;

// n rows named R0..R(n-1), with QNT equal to the index, for the scrolling tests.
std::vector<testsupport::Row> manyRows(int n)
{
    std::vector<testsupport::Row> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({std::string("R") + std::to_string(i), dbase::DbfDate{2003, 1, 1}, std::string("x"),
                        std::string("y"), double(i), 1.0});
    return rows;
}

QRgb pixel(grid::DbGrid* grid, QPoint at)
{
    // Grabs a fresh picture of the viewport on each call, so the pixel shows the grid as it paints
    // now.
    return grid->viewport()->grab().toImage().pixel(at);
}

QRgb role(grid::DbGrid* grid, QPalette::ColorRole r)
{
    // The palette colour as an RGB value comparable with a grabbed pixel.
    return grid->palette().color(r).rgb();
}

// A point inside a cell that its text does not cover.
QPoint cellCorner(grid::DbGrid* grid, int shownRow, int column)
{
    const QRect cell = grid->cellRect(shownRow, column);
    return {cell.right() - 1, cell.top() + 2};
}

TEST(GridColumn, ParsesFieldAndWidth)
{
    // Blanks around name and width are trimmed. A width that is not a number, or is 0, leaves the
    // column without one.
    const auto columns = grid::GridColumn::parseList({"LDLP_NO:76", "CMNAME", " QNT : 67 ", "AMT:x", "SB:0"});
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[0].fieldName, QStringLiteral("LDLP_NO"));
    EXPECT_EQ(columns[0].width, 76);
    EXPECT_EQ(columns[1].width, std::nullopt);
    EXPECT_EQ(columns[2].fieldName, QStringLiteral("QNT"));
    EXPECT_EQ(columns[2].width, 67);
    EXPECT_EQ(columns[3].width, std::nullopt);
    EXPECT_EQ(columns[4].width, std::nullopt);
}

struct KeyMapCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* text;
    grid::GridKeys::Kind inGrid;
    grid::GridKeys::Kind inEditor;
    // Checked only where a map returns Move; other cases leave the default.
    grid::CursorAction move = grid::CursorAction::MoveUp; // when a kind is Move
    friend void PrintTo(const KeyMapCase& c, std::ostream* os) { *os << c.name; }
};

class GridKeyMapTest : public ::testing::TestWithParam<KeyMapCase> {};

TEST_P(GridKeyMapTest, MapsTheKeyInTheGridAndInTheEditor)
{
    using Kind = grid::GridKeys::Kind;
    const KeyMapCase& c = GetParam();
    // A synthetic key press with its text, mapped both as the grid sees it and as the open editor
    // sees it. The same key may differ: Left moves the editor's caret but the grid's cell.
    const QKeyEvent event(QEvent::KeyPress, c.key, c.mods, QString::fromUtf8(c.text));
    const grid::GridKeys::Command inGrid = grid::GridKeys::inGrid(event);
    const grid::GridKeys::Command inEditor = grid::GridKeys::inEditor(event);
    EXPECT_EQ(inGrid.kind, c.inGrid);
    EXPECT_EQ(inEditor.kind, c.inEditor);
    if (inGrid.kind == Kind::Move) {
        EXPECT_EQ(inGrid.move, c.move);
    }
    if (inEditor.kind == Kind::Move) {
        EXPECT_EQ(inEditor.move, c.move);
    }
}

using K = grid::GridKeys::Kind;
using A = grid::CursorAction;
// Both maps leave alone Alt+Down, Ctrl or Meta on letters, Shift+Insert and Ctrl+Tab. F2 opens the
// editor from the grid but is ignored inside it. Ctrl+End moves out of the editor, while Home
// alone stays with the caret.
INSTANTIATE_TEST_SUITE_P(Keys, GridKeyMapTest, ::testing::Values(
    KeyMapCase{"Up", Qt::Key_Up, {}, "", K::Move, K::Move, A::MoveUp},
    KeyMapCase{"CtrlPgDn", Qt::Key_PageDown, Qt::ControlModifier, "", K::Move, K::Move, A::MovePageDown},
    KeyMapCase{"AltDownIsNotTheGrids", Qt::Key_Down, Qt::AltModifier, "", K::None, K::None},
    KeyMapCase{"LeftMovesTheCaretInTheEditor", Qt::Key_Left, {}, "", K::Move, K::None, A::MoveLeft},
    KeyMapCase{"HomeMovesTheCaretInTheEditor", Qt::Key_Home, {}, "", K::Move, K::None, A::MoveHome},
    KeyMapCase{"CtrlEndLeavesTheEditor", Qt::Key_End, Qt::ControlModifier, "", K::Move, K::Move, A::MoveEnd},
    KeyMapCase{"Tab", Qt::Key_Tab, {}, "\t", K::Move, K::Move, A::MoveNext},
    KeyMapCase{"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier, "", K::Move, K::Move, A::MovePrevious},
    KeyMapCase{"CtrlTabIsNotTheGrids", Qt::Key_Tab, Qt::ControlModifier, "", K::None, K::None},
    KeyMapCase{"Enter", Qt::Key_Return, {}, "\r", K::Enter, K::Enter},
    KeyMapCase{"F2IsTakenByTheEditor", Qt::Key_F2, {}, "", K::OpenEditor, K::Ignore},
    KeyMapCase{"Esc", Qt::Key_Escape, {}, "", K::Escape, K::Escape},
    KeyMapCase{"Insert", Qt::Key_Insert, {}, "", K::InsertRow, K::InsertRow},
    KeyMapCase{"ShiftInsertIsNotTheGrids", Qt::Key_Insert, Qt::ShiftModifier, "", K::None, K::None},
    KeyMapCase{"CtrlDelete", Qt::Key_Delete, Qt::ControlModifier, "", K::DeleteRow, K::DeleteRow},
    KeyMapCase{"DeleteEditsTheText", Qt::Key_Delete, {}, "\x7f", K::None, K::None},
    KeyMapCase{"LetterIsTyped", Qt::Key_A, {}, "a", K::Type, K::None},
    KeyMapCase{"ChineseIsTyped", Qt::Key_unknown, {}, "钢", K::Type, K::None},
    KeyMapCase{"BlankIsTyped", Qt::Key_Space, {}, " ", K::Type, K::None},
    KeyMapCase{"CtrlLetterIsNotTyped", Qt::Key_A, Qt::ControlModifier, "\x01", K::None, K::None},
    KeyMapCase{"MetaLetterIsNotTyped", Qt::Key_A, Qt::MetaModifier, "a", K::None, K::None},
    KeyMapCase{"BackspaceIsNotTyped", Qt::Key_Backspace, {}, "\b", K::None, K::None}),
    [](const ::testing::TestParamInfo<KeyMapCase>& info) { return std::string(info.param.name); });

// A column dragged from one place to another, with the current column before and after the move.
struct ColumnMoveCase {
    int from;
    int to;
    int current;
    int currentAfter;
};

// The current cell stays on its field when a column moves past it.
TEST(GridGeometry, TheCurrentColumnFollowsItsField)
{
    // In {0, 2, 1, 0}, A moves behind C, so B and C shift left and current column 1 becomes 0. In
    // {3, 1, 1, 2}, D moves in at 1 and pushes the current column from 1 to 2.
    const ColumnMoveCase cases[] = {
        {0, 2, 0, 2}, // the current column itself
        {0, 2, 1, 0}, // from before it to after it
        {0, 2, 2, 1}, // onto its place from before
        {3, 1, 1, 2}, // onto its place from after
        {3, 0, 2, 3}, // from after it to before it
        {4, 5, 2, 2}, // elsewhere
    };
    QAbstractScrollArea view;
    grid::GridGeometry geometry(view);
    geometry.setColumns(grid::GridColumn::parseList({"A", "B", "C", "D", "E", "F"}));
    for (const ColumnMoveCase& c : cases) {
        // Each case moves a copy, so every move starts from A..F in order.
        grid::GridGeometry moved = geometry;
        EXPECT_EQ(moved.moveColumn(c.from, c.to, c.current), c.currentAfter) << c.from << ">" << c.to << " @" << c.current;
    }
}

// The table is written but the query is never opened. The grid still shows the set columns, 64
// wide where no width is given, and one blank row.
TEST_F(GridTest, ClosedQueryShowsTheTitlesAndOneBlankRowAndRefusesTyping)
{
    path = drives.writePurchase(purchaseRows());
    window->show();
    QApplication::setActiveWindow(window.get());
    grid->setFocus();
    settle();

    EXPECT_EQ(grid->columnCount(), 6);
    const int widths[] = {76, 79, 64, 64, 64, 68};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(grid->columnWidth(i), widths[i]) << i;
    // One blank row, then the empty area below it.
    EXPECT_EQ(pixel(grid, cellCorner(grid, 1, 1)), role(grid, QPalette::Base));
    EXPECT_EQ(pixel(grid, QPoint(grid->cellRect(1, 1).left() + 1, grid->cellRect(0, 1).bottom() + 1)),
              role(grid, QPalette::Mid)); // the blank row's line

    // On a closed query none of these keys moves, inserts, asks, opens an editor or tabs anywhere.
    keys("<Down><Ins><C-Del><F2><Tab>");
    EXPECT_FALSE(editorOpen());
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(grid->currentColumn(), 0);
    // Enter opens an editor, as its empty text rather than "<closed>" shows. Typed keys, and Esc
    // then 7, put nothing in it and never open the query.
    keys("<Enter>");
    EXPECT_EQ(editorText(), QString());
    keys("x5");
    EXPECT_EQ(editorText(), QString());
    keys("<Esc>7");
    EXPECT_EQ(editorText(), QString());
    EXPECT_FALSE(query.active());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GridTest, TypingIntoAnEmptyQueryInsertsARow)
{
    // On an empty table the first typed character inserts a row, and Up writes it with only
    // LDLP_NO set.
    openOn({});
    EXPECT_EQ(query.recordCount(), 0);
    keys("L9");
    EXPECT_EQ(query.state(), db::QueryState::Insert);
    EXPECT_EQ(query.recordCount(), 1);
    keys("<Up>");
    EXPECT_EQ(query.state(), db::QueryState::Browse);
    EXPECT_EQ(file(), std::vector<std::string>{"L9|||-|-"});
}

TEST_F(GridTest, InputMethodTextGoesIntoTheCell)
{
    openOn(purchaseRows());
    keys("<Right><Right>");
    // A committed input method string sent to the grid itself opens the editor with that text and
    // puts the query in Edit, as typing would.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("铁丝"));
    QCoreApplication::sendEvent(grid, &composed);
    EXPECT_EQ(editorText(), QStringLiteral("铁丝"));
    EXPECT_EQ(query.state(), db::QueryState::Edit);
    keys("<Down>");
    EXPECT_EQ(file()[0], "LD001|铁丝|吨|1.500|300.75");
}

TEST_F(GridTest, DownOnAnEmptyQueryAddsNothing)
{
    // Unlike typing, Down and Tab on an empty result append nothing.
    openOn({});
    keys("<Down><Tab><Tab><Tab><Tab><Tab><Tab>");
    EXPECT_EQ(query.recordCount(), 0);
    EXPECT_EQ(query.state(), db::QueryState::Browse);
}

// Leaving the grid with an untouched appended row drops it and goes back to the last real row.
TEST_F(GridTest, FocusLeavingDropsAnUnchangedNewRow)
{
    openOn(purchaseRows());
    keys("<C-End><Down>");
    ASSERT_EQ(query.state(), db::QueryState::Insert);
    focusElsewhere();
    EXPECT_EQ(query.state(), db::QueryState::Browse);
    EXPECT_EQ(query.recordCount(), 3);
    EXPECT_EQ(query.currentRow(), 2);
}

// Once typed into, the new row survives losing the focus, unwritten and with the editor closed.
TEST_F(GridTest, FocusLeavingKeepsANewRowWithTyping)
{
    openOn(purchaseRows());
    keys("<C-End><Down>LD9");
    focusElsewhere();
    EXPECT_EQ(query.state(), db::QueryState::Insert);
    EXPECT_EQ(cell("LDLP_NO"), "LD9");
    EXPECT_FALSE(editorOpen());
}

TEST_F(GridTest, FocusLeavingStoresTheTypingWithoutWriting)
{
    openOn(purchaseRows());
    keys("<Right><Right>X");
    focusElsewhere();
    EXPECT_EQ(query.state(), db::QueryState::Edit);
    EXPECT_EQ(cell("CMNAME"), "X");
    EXPECT_FALSE(editorOpen());
    EXPECT_EQ(file(), fileRows(path)); // read twice: nothing pending on disk
    EXPECT_EQ(file()[0], "LD001|钢管|吨|1.500|300.75");

    // A command closing the query drops it; nothing is written.
    query.close();
    EXPECT_EQ(file()[0], "LD001|钢管|吨|1.500|300.75");
}

// The edit left pending by the focus loss is written by the next row move.
TEST_F(GridTest, ARowLeftByTheFocusIsWrittenByALaterMove)
{
    openOn(purchaseRows());
    keys("<Right><Right>X");
    focusElsewhere();
    grid->setFocus(Qt::MouseFocusReason);
    keys("<Down>");
    EXPECT_EQ(file()[0], "LD001|X|吨|1.500|300.75");
}

// The refused date keeps the editor and its text and pulls the focus back into the grid or its
// editor.
TEST_F(GridTest, RefusedConversionOnFocusLossBringsTheFocusBack)
{
    openOn(purchaseRows());
    keys("<Right>abc");
    focusElsewhere();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QStringLiteral("'abc' is not a valid date."));
    EXPECT_EQ(editorText(), QStringLiteral("abc"));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == grid || grid->isAncestorOf(focus));
    EXPECT_EQ(query.state(), db::QueryState::Edit);
}

TEST_F(GridTest, ClickOnAnotherRowWritesTheRow)
{
    openOn(purchaseRows());
    keys("<Right><Right>X");
    // Shown row 2 is LD003; the click moves there and writes the changed first row on the way.
    click(2, 0);
    EXPECT_EQ(query.currentRow(), 2);
    EXPECT_EQ(grid->currentColumn(), 0);
    EXPECT_EQ(query.state(), db::QueryState::Browse);
    EXPECT_EQ(file()[0], "LD001|X|吨|1.500|300.75");
}

TEST_F(GridTest, ClickOnTheCurrentCellOpensTheEditor)
{
    openOn(purchaseRows());
    // The first click only makes the cell current; a second click on the same cell opens the
    // editor without editing the row.
    click(1, 0);
    EXPECT_FALSE(editorOpen());
    click(1, 0);
    EXPECT_EQ(editorText(), QStringLiteral("LD002"));
    EXPECT_EQ(query.state(), db::QueryState::Browse);
}

TEST_F(GridTest, ClickBelowAnUnchangedInsertedRowLandsOnTheRowClicked)
{
    openOn(purchaseRows());
    // Down then Insert puts a new row at shown row 1, pushing LD002 and LD003 to rows 2 and 3.
    // Clicking row 3 drops the unchanged new row yet still lands on LD003, not on the row that
    // moves up into that place.
    keys("<Down><Ins>");
    ASSERT_EQ(query.recordCount(), 4);
    click(3, 0); // LD003, below the new row
    EXPECT_EQ(query.recordCount(), 3);
    EXPECT_EQ(query.state(), db::QueryState::Browse);
    EXPECT_EQ(cell("LDLP_NO"), "LD003");
}

TEST_F(GridTest, ClickBelowTheLastRowChangesNothing)
{
    openOn(purchaseRows());
    // Shown row 5 lies below the three rows, so the cursor stays on row 0, column 0.
    click(5, 3);
    EXPECT_EQ(query.currentRow(), 0);
    EXPECT_EQ(grid->currentColumn(), 0);
}

TEST_F(GridTest, AWalkOfTheQueryMovesTheGridAndFinishesItsRow)
{
    openOn(purchaseRows());
    keys("<Right><Right>X");
    ASSERT_TRUE(editorOpen());
    query.next(); // the batch list's fill, a report's preparation
    EXPECT_EQ(query.currentRow(), 1);
    EXPECT_FALSE(editorOpen());
    EXPECT_EQ(file()[0], "LD001|X|吨|1.500|300.75");
    keys("<Up>");
    EXPECT_EQ(query.currentRow(), 0);
}

TEST_F(GridTest, ShownRowsMoveOnlyAsFarAsNeeded)
{
    // full is the number of wholly shown rows; the asserts keep the trace below meaningful.
    openOn(manyRows(100));
    const int full = grid->visibleRowCount();
    ASSERT_GT(full, 3);
    ASSERT_LT(full, 100);

    // Ctrl+End puts row 99 at the bottom, so the top row is 100 - full. Then full - 1 Ups stay
    // within the shown rows, and only the next one scrolls, by one row.
    keys("<C-End>");
    EXPECT_EQ(query.currentRow(), 99);
    EXPECT_EQ(grid->topRow(), 100 - full);
    for (int i = 0; i < full - 1; ++i)
        keys("<Up>");
    EXPECT_EQ(grid->topRow(), 100 - full);
    keys("<Up>");
    EXPECT_EQ(grid->topRow(), 99 - full);

    keys("<C-Home>");
    EXPECT_EQ(grid->topRow(), 0);
    for (int i = 0; i < full - 1; ++i)
        keys("<Down>");
    EXPECT_EQ(grid->topRow(), 0);
    keys("<Down>");
    EXPECT_EQ(grid->topRow(), 1);
    // After full Downs the current row is full and the top row is 1. Page Down adds full rows, to
    // 2 * full, and scrolls just enough to show that row last: top = 2 * full - full + 1 = full +
    // 1.
    keys("<PgDn>");
    EXPECT_EQ(query.currentRow(), 2 * full);
    EXPECT_EQ(grid->topRow(), full + 1);
}

TEST_F(GridTest, AReopenedQueryShowsItsFirstRows)
{
    openOn(manyRows(100));
    // last brings the grid to the bottom; reopening must not keep that top row.
    query.last();
    EXPECT_EQ(grid->topRow(), 100 - grid->visibleRowCount());
    query.close();
    query.open();
    EXPECT_EQ(query.currentRow(), 0);
    EXPECT_EQ(grid->topRow(), 0);
}

TEST_F(GridTest, AWalkToTheEndShowsTheLastRowsOnceTheGridIsSized)
{
    // The start-up walk runs before the window has its size.
    path = drives.writePurchase(manyRows(50));
    query.setSql("select * from sb_tsjh");
    query.open();
    // The walk ends on row 49 while the grid has no size yet; once shown, the grid scrolls so the
    // last row is visible.
    while (!query.eof())
        query.next();
    window->show();
    settle();
    EXPECT_EQ(query.currentRow(), 49);
    EXPECT_EQ(grid->topRow(), 50 - grid->visibleRowCount());
}

TEST_F(GridTest, TheScrollBarRangeIsTheRowCount)
{
    openOn(manyRows(100));
    QScrollBar* bar = grid->verticalScrollBar();
    // One bar step per row: setting the bar moves the query, and moving the query moves the bar.
    EXPECT_EQ(bar->maximum() - bar->minimum() + 1, 100);
    bar->setValue(60);
    EXPECT_EQ(query.currentRow(), 60);
    keys("<C-Home>");
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(GridTest, AWalkOfTheQueryBringsTheScrollBarAndPictureAlongByTheNextPaint)
{
    openOn(manyRows(100));
    while (!query.eof())
        query.next(); // outside any event, as a report's preparation walks
    EXPECT_EQ(grid->topRow(), 100 - grid->visibleRowCount()) << "the shown rows move with every row";
    // Painting brings the rest up to date, even when no time has passed since the walk.
    const QImage picture = grid->viewport()->grab().toImage();
    EXPECT_EQ(grid->verticalScrollBar()->value(), 99);
    const QRect last = grid->cellRect(grid->visibleRowCount() - 1, 0);
    EXPECT_NE(picture.pixelColor(last.center()), grid->palette().color(QPalette::Base))
        << "the last row is drawn";

    // After going back with first, the wait alone must bring the bar and the top row to 0.
    query.first();
    QTest::qWait(100); // the paced repaint needs no paint request from outside
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    EXPECT_EQ(grid->topRow(), 0);
}

TEST_F(GridTest, ARefusedWriteFromTheScrollBarIsShownAndTheBarStaysOnTheRow)
{
    openOn(manyRows(20));
    // Four Rights reach QNT, whose 1E20 is refused when the row is written.
    keys("<Right><Right><Right><Right>1E20");
    // Straight from the bar, outside any event: the grid's own edge catches the error.
    grid->verticalScrollBar()->setValue(10);
    // The bar's move is refused with one box, and the row, its editing and the bar all stay at row
    // 0.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(query.currentRow(), 0);
    EXPECT_EQ(query.state(), db::QueryState::Edit);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
}

TEST_F(GridTest, StoredColumnsStayForAnAggregateResult)
{
    openOn(purchaseRows());
    // The same query reopened on one summed column, Thj, which matches none of the grid's fields.
    query.setSql("select sum(AMT) as Thj from sb_tsjh");
    query.open();
    ASSERT_TRUE(query.active());
    EXPECT_EQ(grid->columnCount(), 6);
    const int widths[] = {76, 79, 64, 64, 64, 68};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(grid->columnWidth(i), widths[i]) << i;
    // Nothing of it can be changed, added or deleted.
    keys("5<Ins><C-Del><Down><F2>x");
    EXPECT_EQ(query.state(), db::QueryState::Browse);
    EXPECT_EQ(query.recordCount(), 1);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GridTest, DefaultWidthsComeFromTheFontsDigitWidth)
{
    openOn(purchaseRows());
    const QFontMetrics metrics(grid->font());
    // The width of '0' in the grid's font, the unit the default widths are counted in.
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    // CMNAME (20), CMUNIT (8), QNT (10) digit widths plus a small margin, at least their titles.
    EXPECT_GE(grid->columnWidth(2), 20 * digit);
    EXPECT_LE(grid->columnWidth(2), 20 * digit + 8);
    EXPECT_GE(grid->columnWidth(3), std::max(8 * digit, metrics.horizontalAdvance(QStringLiteral("CMUNIT"))));
    EXPECT_LE(grid->columnWidth(3), std::max(8 * digit, metrics.horizontalAdvance(QStringLiteral("CMUNIT"))) + 8);
    EXPECT_GE(grid->columnWidth(4), 10 * digit);
    EXPECT_EQ(grid->columnWidth(0), 76);
}

TEST_F(GridTest, TheColumnListIsNeverTakenFromTheQuery)
{
    // NOSUCH has no field in the query but keeps its place and its width.
    grid->setColumns({"LDLP_NO", "NOSUCH:90", "QNT"});
    openOn(purchaseRows());
    EXPECT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->columnWidth(1), 90);
    // Without a width, a column with no field takes 64.
    grid->setColumns({"LDLP_NO", "NOSUCH", "QNT"});
    EXPECT_EQ(grid->columnWidth(1), 64);
    // Typing in the NOSUCH column does not start an edit.
    keys("<Right>5");
    EXPECT_EQ(query.state(), db::QueryState::Browse);
}

TEST_F(GridTest, DraggingTitlesResizesAndMovesColumns)
{
    openOn(purchaseRows());
    // Row -1 is the title row; edge is the first pixel right of LDLP_NO's title.
    const int y = grid->cellRect(-1, 0).center().y();
    const int edge = grid->cellRect(-1, 0).right() + 1;
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(grid->viewport(), QPoint(edge + 30, y));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, QPoint(edge + 30, y));
    // Dragging that edge 30 pixels widens 76 to 106.
    EXPECT_EQ(grid->columnWidth(0), 106);

    // LDLP_NO's title dropped between CMNAME and CMUNIT.
    const QPoint from = grid->cellRect(-1, 0).center();
    const QPoint to(grid->cellRect(-1, 3).left() + 1, y);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(grid->viewport(), QPoint(from.x() + 20, y));
    QTest::mouseMove(grid->viewport(), to);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, to);
    QStringList order;
    for (int i = 0; i < grid->columnCount(); ++i)
        order << grid->columnField(i);
    // LDLP_NO lands between CMNAME and CMUNIT, so KPDATE and CMNAME move left. The current column
    // goes from 0 to 2 with its field, and the 106 width goes along too.
    EXPECT_EQ(order, QStringList({"KPDATE", "CMNAME", "LDLP_NO", "CMUNIT", "QNT", "AMT"}));
    EXPECT_EQ(grid->currentColumn(), 2); // the current cell went with its field
    EXPECT_EQ(grid->columnWidth(2), 106);

    // Both last until the window closes, whatever the query does.
    query.close();
    query.open();
    EXPECT_EQ(grid->columnField(2), QStringLiteral("LDLP_NO"));
    EXPECT_EQ(grid->columnWidth(2), 106);
    // columns() still gives the list set in SetUp, untouched by the drag or the reopen.
    EXPECT_EQ(grid->columns(), QStringList({"LDLP_NO:76", "KPDATE:79", "CMNAME", "CMUNIT", "QNT", "AMT:68"}));
}

TEST_F(GridTest, RefusedDeleteKeepsTheRow)
{
    openOn(purchaseRows());
    // On the second row, CMNAME is changed to X and stored with Enter but not written.
    keys("<Down><Right><Right>X<Enter>");
    // Someone else changes the row behind the grid's back.
    auto changed = purchaseRows();
    // The fifth value of LD002, its QNT, is changed in the file.
    changed[1][4] = 3.0;
    drives.writePurchase(changed);
    keys("<C-Del>");
    // The question is still asked; the delete is then refused with a box. The row stays in Edit
    // with its typing, and the file keeps three records.
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(query.recordCount(), 3);
    EXPECT_EQ(query.currentRow(), 1);
    EXPECT_EQ(query.state(), db::QueryState::Edit);
    EXPECT_EQ(cell("CMNAME"), "X");
    EXPECT_EQ(file().size(), 3u);
}

struct QuestionCase {
    const char* name;
    const char* script; // before Ctrl+Delete, from the first cell
    bool answer;
    int count;          // rows afterwards
    friend void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }
};

// The question is a window of its own: while it is open the grid's window is inactive and the
// focus is in the question; once answered the window manager gives the grid's window back.
class GridQuestionWindowTest : public GridFixture, public ::testing::WithParamInterface<QuestionCase> {
protected:
    // Replaces the fixture's confirm with one that shows a real window, activates it and focuses
    // its line edit, then hides it before answering, as a question window would.
    void SetUp() override
    {
        GridFixture::SetUp();
        grid::DbGrid::setConfirm([this](const QString&, const QString&) {
            QWidget question;
            auto* ok = new QLineEdit(&question);
            question.show();
            QApplication::setActiveWindow(&question);
            ok->setFocus(Qt::OtherFocusReason);
            settle();
            question.hide();
            settle();
            return answer;
        });
    }
};

TEST_P(GridQuestionWindowTest, TheGridKeepsTheFocusAfterTheQuestion)
{
    const QuestionCase& c = GetParam();
    answer = c.answer;
    openOn(purchaseRows());
    keys(QString::fromUtf8(c.script));
    // As in the program's window, where other controls follow the editor in the tab order.
    if (grid->cellEditor())
        QWidget::setTabOrder(grid->cellEditor(), other);
    keys("<C-Del>");
    // The grid's window is activated again here, as the window manager does once the question
    // closes.
    QApplication::setActiveWindow(window.get());
    settle();

    EXPECT_EQ(query.recordCount(), c.count);
    QWidget* focus = QApplication::focusWidget();
    // The focus must be back in the grid or its editor, not on the line edit that follows the
    // editor in the tab order.
    EXPECT_TRUE(focus == grid || grid->isAncestorOf(focus));
    if (!editorOpen()) {
        // With the editor closed, the current cell on shown row 1, column 2, is drawn highlighted.
        EXPECT_EQ(pixel(grid, cellCorner(grid, 1, 2)), role(grid, QPalette::Highlight));
    }
    // Typing goes into the current cell, and Tab moves to the next one.
    keys("<Esc><Esc>7");
    EXPECT_EQ(editorText(), QStringLiteral("7"));
    keys("<Enter><Tab>");
    // Enter stores the 7 in CMNAME, and Tab goes from column 2 to column 3.
    EXPECT_EQ(grid->currentColumn(), 3);
}

// In the editor-open cases, 55 has been typed into CMNAME of LD002. OK deletes the row and leaves
// two; Cancel keeps three.
INSTANTIATE_TEST_SUITE_P(Grid, GridQuestionWindowTest, ::testing::Values(
    QuestionCase{"OkWithTheEditorOpen", "<Down><Right><Right>55", true, 2},
    QuestionCase{"CancelWithTheEditorOpen", "<Down><Right><Right>55", false, 3},
    QuestionCase{"OkWithTheEditorClosed", "<Down><Right><Right>", true, 2}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.name); });

TEST_F(GridTest, TitleRowTakesTheFixedColour)
{
    // The colour is set before the query opens and still reaches the title row, shown row -1.
    grid->setFixedColor(QColor(212, 208, 200));
    openOn(purchaseRows());
    EXPECT_EQ(pixel(grid, cellCorner(grid, -1, 2)), qRgb(212, 208, 200));
}

TEST_F(GridTest, TheCurrentCellIsHighlightedOnlyWithTheFocus)
{
    openOn(purchaseRows());
    keys("<Down><Right>");
    const QPoint at = cellCorner(grid, 1, 1);
    // The current cell on shown row 1, column 1, is highlighted while the grid has the focus and
    // drawn in the base colour once the focus leaves.
    EXPECT_EQ(pixel(grid, at), role(grid, QPalette::Highlight));
    focusElsewhere();
    EXPECT_EQ(pixel(grid, at), role(grid, QPalette::Base));
}

} // namespace
} // namespace gridtest
