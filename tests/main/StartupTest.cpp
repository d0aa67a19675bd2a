// Start-up over the temporary database: what the window holds when it is first shown, and the
// error boxes when the database is not fully there.
#include "MainWindowFixture.h"

#include "app/ApplicationTitle.h"
#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/DateField.h"
#include "db/FloatField.h"
#include "db/Query.h"
#include "db/StringField.h"
#include "grid/DbGrid.h"
#include "main/ComboBox.h"
#include "main/FontMapping.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <filesystem>

using Startup = MainWindowFixture;
using Strings = std::vector<std::string>;

// The sales table holds K1 twice and K2 once, yet the list gets each key once in table order, the
// edit part shows the first key, and the sales query is left on row 2, the last of its three rows.
TEST_F(Startup, OpensBothQueriesFillsTheListAndLeavesTheSalesGridOnItsLastRow)
{
    writeTables({purchaseRow("P1"), purchaseRow("P2")},
                {salesRow("K1"), salesRow("K1"), salesRow("K2")});
    TForm1& f = start();

    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(f.ADOConnection1->connected());
    ASSERT_TRUE(f.ADOQuery1->active());
    EXPECT_EQ(column(*f.ADOQuery1, "LDLP_NO"), (Strings{"P1", "P2"}));
    EXPECT_EQ(f.ADOQuery1->currentRow(), 0);
    ASSERT_TRUE(f.ADOQuery2->active());
    EXPECT_EQ(f.ADOQuery2->recordCount(), 3);
    EXPECT_EQ(f.ADOQuery2->currentRow(), 2);
    EXPECT_EQ(entries(), (QStringList{"K1", "K2"}));
    EXPECT_EQ(editText(), "K1");
    EXPECT_EQ(f.ADOQuery1->sql(), (Strings{"select * from sb_tsjh"}));
    EXPECT_EQ(f.ADOQuery2->sql(), (Strings{"select * from sb_tssb"}));
    EXPECT_EQ(f.Edit1->text(), "Edit1");
}

// Empty tables are enough for these checks, since only the bindings between components are
// compared, not any data.
TEST_F(Startup, BindsEveryComponentToItsMemberAndTheGridsToTheirSources)
{
    writeTables({}, {});
    TForm1& f = start();

    EXPECT_EQ(f.ADOConnection1->connectionString(),
              "Provider=MSDASQL.1;Persist Security Info=False;Data Source=dBASE Files;Initial Catalog=D:\\date");
    EXPECT_EQ(f.ADOQuery1->connection(), f.ADOConnection1);
    EXPECT_EQ(f.ADOQuery2->connection(), f.ADOConnection1);
    EXPECT_EQ(f.DataSource1->dataSet(), f.ADOQuery1);
    EXPECT_EQ(f.DataSource2->dataSet(), f.ADOQuery2);
    EXPECT_EQ(f.DBGrid1->dataSource(), f.DataSource1);
    EXPECT_EQ(f.DBGrid2->dataSource(), f.DataSource2);

    // Each persistent field member must exist and carry its column's name; a null member stops the
    // test before it is dereferenced.
    const std::vector<std::pair<db::Field*, std::string>> fields{
        {f.ADOQuery1LDLP_NO, "LDLP_NO"}, {f.ADOQuery1KPDATE, "KPDATE"}, {f.ADOQuery1CMNAME, "CMNAME"},
        {f.ADOQuery1CMUNIT, "CMUNIT"},   {f.ADOQuery1QNT, "QNT"},       {f.ADOQuery1AMT, "AMT"},
        {f.ADOQuery2LDLP_NO, "LDLP_NO"}, {f.ADOQuery2LJ_DATE, "LJ_DATE"}, {f.ADOQuery2USD_AMT, "USD_AMT"},
        {f.ADOQuery2CMNAME, "CMNAME"},   {f.ADOQuery2CMUNIT, "CMUNIT"},   {f.ADOQuery2QNT, "QNT"},
        {f.ADOQuery2SB_NO, "SB_NO"}};
    for (const auto& [field, name] : fields) {
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(field->fieldName(), name);
    }
    EXPECT_EQ(&f.ADOQuery1LDLP_NO->query(), f.ADOQuery1);
    EXPECT_EQ(&f.ADOQuery2SB_NO->query(), f.ADOQuery2);
    // The string fields' sizes are checked on one sample per size: 10, 20, 8 and 4.
    EXPECT_EQ(f.ADOQuery1LDLP_NO->size(), 10);
    EXPECT_EQ(f.ADOQuery1CMNAME->size(), 20);
    EXPECT_EQ(f.ADOQuery2CMUNIT->size(), 8);
    EXPECT_EQ(f.ADOQuery2SB_NO->size(), 4);
}

// Removing the whole date directory makes every database step fail.
TEST_F(Startup, DataSourceMissingShowsThreeBoxesThenAnEmptyWindow)
{
    std::filesystem::remove_all(drives.dateDir());
    TForm1& f = start();

    // The connection at load, the purchase query connecting again, the sales query in FormCreate.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_FALSE(boxes[0].isEmpty());
    // All three boxes carry the same non-empty text, and each is titled with the application
    // title.
    EXPECT_EQ(boxes[1], boxes[0]);
    EXPECT_EQ(boxes[2], boxes[0]);
    for (const QString& title : titles)
        EXPECT_EQ(title, app::ApplicationTitle::current());
    EXPECT_FALSE(f.ADOConnection1->connected());
    EXPECT_FALSE(f.ADOQuery1->active());
    EXPECT_FALSE(f.ADOQuery2->active());
    EXPECT_TRUE(entries().isEmpty());
    // With no entries, the list keeps its stored text "ComboBox1".
    EXPECT_EQ(editText(), "ComboBox1");
}

// Only the purchase table is written, so only the sales query fails and no key reaches the list.
TEST_F(Startup, SalesTableMissingShowsOneBoxAndAnEmptySalesGrid)
{
    drives.writePurchase({purchaseRow("P1")});
    TForm1& f = start();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains("sb_tssb", Qt::CaseInsensitive)) << boxes[0].toStdString();
    EXPECT_TRUE(f.ADOQuery1->active());
    EXPECT_EQ(f.ADOQuery1->recordCount(), 1);
    EXPECT_FALSE(f.ADOQuery2->active());
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(editText(), "ComboBox1");
}

// Only the sales table is written: the list is still filled from it, and the sales query ends on
// row 1, the last of its two rows.
TEST_F(Startup, PurchaseTableMissingShowsOneBoxAndStillFillsTheList)
{
    drives.writeSales({salesRow("K1"), salesRow("K2")});
    TForm1& f = start();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains("sb_tsjh", Qt::CaseInsensitive)) << boxes[0].toStdString();
    EXPECT_FALSE(f.ADOQuery1->active());
    EXPECT_TRUE(f.ADOQuery2->active());
    EXPECT_EQ(f.ADOQuery2->currentRow(), 1);
    EXPECT_EQ(entries(), (QStringList{"K1", "K2"}));
    EXPECT_EQ(editText(), "K1");
}

// The name is changed in edit mode and never posted, then the window is destroyed.
TEST_F(Startup, FreesTheComponentsWithoutWritingAPendingChange)
{
    writeTables({purchaseRow("P1", "钢管")}, {salesRow("K1")});
    start();
    form->ADOQuery1->edit();
    form->ADOQuery1CMNAME->setAsText("改过");
    form.reset();

    // A fresh window reads the table again and finds the stored name, so freeing the components
    // wrote nothing.
    TForm1& again = start();
    EXPECT_EQ(column(*again.ADOQuery1, "CMNAME"), (Strings{"钢管"}));
    EXPECT_TRUE(boxes.empty());
}

// The window's stored look.
class WindowLayout : public MainWindowFixture {
protected:
    // The window is started in SetUp, so each layout test sees it just after start-up, not yet
    // shown.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        writeTables({purchaseRow("P1")}, {salesRow("K1")});
        start();
    }
};

TEST_F(WindowLayout, PlaceSizeTitleAndColour)
{
    EXPECT_EQ(form->windowTitle(), "Form1");
    EXPECT_EQ(form->pos(), QPoint(222, 153));
    // Offscreen there is no frame: the client area takes the whole outer size.
    EXPECT_EQ(form->size(), QSize(671, 467));
    // The background colour is set on the Client widget, and autoFillBackground makes it actually
    // paint.
    EXPECT_EQ(form->Client->palette().color(QPalette::Window), QColor(149, 187, 255));
    EXPECT_TRUE(form->Client->autoFillBackground());
    EXPECT_EQ(form->font().pixelSize(), 11);
}

TEST_F(WindowLayout, ControlsStandWhereStored)
{
    const std::vector<std::pair<QWidget*, QRect>> placed{
        {form->BitBtn21, {488, 63, 100, 28}}, {form->Button1, {359, 64, 75, 25}},
        {form->DBGrid1, {67, 104, 561, 129}}, {form->DBGrid2, {66, 255, 563, 129}},
        {form->ComboBox1, {163, 66, 145, 21}}, {form->Edit1, {328, 400, 161, 21}}};
    for (const auto& [widget, rect] : placed)
        EXPECT_EQ(widget->geometry(), rect) << widget->objectName().toStdString();
    EXPECT_EQ(form->Button1->text(), "查　　询");
    EXPECT_EQ(form->BitBtn21->text(), "&打印阅览");
    EXPECT_FALSE(form->BitBtn21->autoDefault() || form->BitBtn21->isDefault());
    EXPECT_FALSE(form->Button1->autoDefault() || form->Button1->isDefault());
    EXPECT_EQ(form->ComboBox1->maxVisibleItems(), 8);
    EXPECT_TRUE(form->ComboBox1->isEditable());
    for (QWidget* widget : form->findChildren<QWidget*>())
        EXPECT_TRUE(widget->toolTip().isEmpty()) << widget->objectName().toStdString();
}

// Each label must be sized exactly to its text in its own font: advance width by line height,
// placed at its stored top-left corner.
TEST_F(WindowLayout, LabelsFitTheirCaptionsInTheirOwnFonts)
{
    struct Case {
        QLabel* label;
        QPoint place;
        int pixels;
        bool bold;
    };
    for (const Case& c : {Case{form->Label4, {204, 16}, 24, false}, Case{form->Label2, {15, 102}, 15, true},
                          Case{form->Label3, {10, 257}, 15, true}}) {
        const QFont font = c.label->font();
        EXPECT_EQ(font.pixelSize(), c.pixels);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(QFontInfo(font).family(), window::FontMapping::face()) << "a Chinese face";
        const QFontMetrics metrics(font);
        EXPECT_EQ(c.label->geometry(), QRect(c.place, QSize(metrics.horizontalAdvance(c.label->text()), metrics.height())));
    }
    // The heading's trailing ideographic spaces widen it.
    EXPECT_EQ(form->Label4->text(), "云岫商贸集团　　　");
    // The three trailing ideographic spaces are counted in the label's width, so it is wider than
    // the name alone.
    EXPECT_GT(form->Label4->width(), QFontMetrics(form->Label4->font()).horizontalAdvance("云岫商贸集团"));
    EXPECT_EQ(form->Label2->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(form->Label2->text(), "进货：");
    EXPECT_EQ(form->Label3->text(), "销售：");
}

// The walk follows the focus chain once round from BitBtn21 and keeps only tab-focusable direct
// children of Client, so the order seen by the keyboard is compared, not every widget.
TEST_F(WindowLayout, TabOrderAndFirstFocus)
{
    std::vector<QWidget*> order;
    QWidget* w = form->BitBtn21;
    do {
        if (w->parentWidget() == form->Client && (w->focusPolicy() & Qt::TabFocus))
            order.push_back(w);
        w = w->nextInFocusChain();
    } while (w != form->BitBtn21);
    EXPECT_EQ(order, (std::vector<QWidget*>{form->BitBtn21, form->Button1, form->DBGrid1, form->DBGrid2,
                                            form->ComboBox1, form->Edit1}));

    form->show();
    EXPECT_EQ(form->focusWidget(), form->BitBtn21);

    // With the keyboard: Tab reaches Button1, then the purchase grid; Shift+Tab from BitBtn21
    // reaches Edit1.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_EQ(QApplication::focusWidget(), form->BitBtn21);
    QTest::keyClick(form->BitBtn21, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->Button1);
    QTest::keyClick(form->Button1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid1);
    form->BitBtn21->setFocus();
    // Backtab from the first control wraps round to the last one, Edit1.
    QTest::keyClick(form->BitBtn21, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
}

// At the stored 671 by 467 size everything fits, so neither bar has a range; at 400 by 300,
// smaller than DBGrid2's right edge of 629 and bottom edge of 384, both get a range.
TEST_F(WindowLayout, ScrollBarsOnlyWhenSmallerThanTheControls)
{
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->ScrollBox->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(form->ScrollBox->verticalScrollBar()->maximum(), 0);

    form->resize(400, 300);
    QApplication::processEvents();
    EXPECT_GT(form->ScrollBox->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(form->ScrollBox->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(form->DBGrid2->geometry(), QRect(66, 255, 563, 129)) << "controls do not move";
}

TEST_F(WindowLayout, PrintButtonGlyphHasATransparentKeyAndADisabledCell)
{
    const QIcon icon = form->BitBtn21->icon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(form->BitBtn21->iconSize(), QSize(16, 16));
    const QImage normal = icon.pixmap(16, 16, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(16, 16, QIcon::Disabled).toImage();
    ASSERT_EQ(normal.size(), QSize(16, 16));
    // The bottom-left pixel's colour is the glyph's transparent colour, so that pixel is fully
    // transparent, while the top-row pixel at x 2 stays visible.
    EXPECT_EQ(qAlpha(normal.pixel(0, 15)), 0) << "the bottom-left colour is transparent";
    EXPECT_GT(qAlpha(normal.pixel(2, 0)), 0);
    EXPECT_NE(normal, disabled);
}
