/*
 * Builds the purchase-grid test window and drives it the way a user would. SetUp resets the format
 * settings and routes error boxes and delete questions into the boxes and questions vectors; each
 * question returns answer. It then lays a DbGrid with six set columns and a spare line edit into a
 * window. openOn writes the table, opens the query, shows the window and focuses the grid. keys,
 * click and focusElsewhere each end with settle, so posted events are handled before a test checks
 * anything. fileRows reads the .dbf back directly, so tests compare what reached the disk rather
 * than what the query holds.
 */
#include "GridFixture.h"

#include "dbase/codec/DbfTable.h"
#include "tests/support/ProgramQueries.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest/QTest>

namespace gridtest {

// The three rows LD001..LD003 that the key tests' kBaseline holds as the file reads them back. The
// date sits second, between LDLP_NO and CMNAME, and is left out when the file is read.
std::vector<testsupport::Row> purchaseRows()
{
    using dbase::DbfDate;
    return {
        {std::string("LD001"), DbfDate{2003, 5, 7}, std::string("钢管"), std::string("吨"), 1.5, 300.75},
        {std::string("LD002"), DbfDate{2003, 5, 8}, std::string("铝板"), std::string("张"), 2.0, 100.0},
        {std::string("LD003"), DbfDate{2003, 5, 9}, std::string("铜线"), std::string("米"), 10.0, 55.5},
    };
}

// Reads records 1..recordCount straight from the file and skips deleted ones. A field whose text
// cannot be decoded shows as "-", which is how a new row with only LD004 typed reads as
// LD004|||-|-.
std::vector<std::string> fileRows(const std::string& path)
{
    auto table = dbase::DbfTable::open(path);
    auto snapshot = table->snapshot();
    std::vector<std::string> rows;
    const char* names[] = {"LDLP_NO", "CMNAME", "CMUNIT", "QNT", "AMT"};
    for (std::uint32_t recno = 1; recno <= snapshot->recordCount(); ++recno) {
        const std::uint8_t* record = snapshot->record(recno);
        if (dbase::DbfTable::isDeleted(record))
            continue;
        std::string row;
        for (const char* name : names) {
            std::string text;
            if (!table->decodeText(std::size_t(table->fieldIndex(name)), record, text))
                text = "-";
            row += (row.empty() ? "" : "|") + text;
        }
        rows.push_back(row);
    }
    return rows;
}

void GridFixture::SetUp()
{
    // Every test starts from the default format settings, whatever an earlier test set.
    db::FormatSettings::setCurrent(db::FormatSettings{});
    app::ErrorBox::setPresenter([this](const QString&, const QString& text, QMessageBox::Icon) { boxes.push_back(text); });
    // Each question is recorded as title/text and answered with answer as it stands when asked, so
    // a test may set answer before pressing keys.
    grid::DbGrid::setConfirm([this](const QString& title, const QString& text) {
        questions.push_back(title + QLatin1Char('/') + text);
        return answer;
    });
    connection.setConnectionString(testsupport::kConnectionString);
    connection.setLoginPrompt(false);
    testsupport::addPurchaseFields(query);

    // The window owns the grid and the line edit through Qt parenting, so grid and other stay raw
    // pointers that go when the window does.
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    grid = new grid::DbGrid(window.get());
    grid->setColumns({"LDLP_NO:76", "KPDATE:79", "CMNAME", "CMUNIT", "QNT", "AMT:68"});
    grid->setDataSource(&source);
    other = new QLineEdit(window.get());
    layout->addWidget(grid);
    layout->addWidget(other);
    window->resize(600, 300);
}

void GridFixture::openOn(const std::vector<testsupport::Row>& rows)
{
    path = drives.writePurchase(rows);
    query.setSql("select * from sb_tsjh");
    query.open();
    window->show();
    // The window is activated and the grid focused so that keys sent to the focus widget land in
    // the grid.
    QApplication::setActiveWindow(window.get());
    grid->setFocus(Qt::OtherFocusReason);
    settle();
}

void GridFixture::TearDown()
{
    // The grid goes before its data source.
    window.reset();
    // The hooks are cleared because their lambdas capture this fixture.
    app::ErrorBox::setPresenter({});
    grid::DbGrid::setConfirm({});
}

void GridFixture::settle()
{
    // Delivers posted events first, then whatever they set off, so the state is settled before a
    // check.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

namespace {

struct KeyName {
    const char* name;
    Qt::Key key;
};

const KeyName keyNames[] = {
    {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},     {"Left", Qt::Key_Left},
    {"Right", Qt::Key_Right},   {"PgUp", Qt::Key_PageUp},   {"PgDn", Qt::Key_PageDown},
    {"Home", Qt::Key_Home},     {"End", Qt::Key_End},       {"Tab", Qt::Key_Tab},
    {"Esc", Qt::Key_Escape},    {"Enter", Qt::Key_Return},  {"F2", Qt::Key_F2},
    {"Ins", Qt::Key_Insert},    {"Del", Qt::Key_Delete},    {"BS", Qt::Key_Backspace},
};

QWidget* target(QWidget* fallback)
{
    // Keys go to the focus widget, such as an open cell editor, and to the fallback only when
    // nothing has the focus.
    QWidget* w = QApplication::focusWidget();
    return w ? w : fallback;
}

} // namespace

void GridFixture::keys(const QString& script)
{
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (c != u'<') {
            // An ASCII character uses its upper-case code, which is Qt's key code for letters and
            // digits. Other characters, such as 钢, carry only their text, with Key_unknown.
            const Qt::Key key = c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
            QWidget* w = target(grid);
            QTest::sendKeyEvent(QTest::Press, w, key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, key, QString(c), Qt::NoModifier);
            continue;
        }
        const qsizetype end = script.indexOf(u'>', i);
        QString name = script.mid(i + 1, end - i - 1);
        i = end;
        Qt::KeyboardModifiers mods;
        // Strips modifier prefixes, so "C-Del" becomes Ctrl with Del. Any letter other than C
        // before '-' counts as Shift.
        while (name.size() > 2 && name.at(1) == u'-') {
            mods |= name.at(0) == u'C' ? Qt::ControlModifier : Qt::ShiftModifier;
            name = name.mid(2);
        }
        Qt::Key key = Qt::Key_unknown;
        for (const KeyName& k : keyNames)
            if (name == QLatin1String(k.name))
                key = k.key;
        // Qt reports Shift+Tab as Backtab, so the script's <S-Tab> is sent that way.
        if (key == Qt::Key_Tab && (mods & Qt::ShiftModifier))
            key = Qt::Key_Backtab;
        // An unknown name fails the test but is still sent.
        EXPECT_NE(key, Qt::Key_unknown) << name.toStdString();
        QTest::keyClick(target(grid), key, mods);
    }
    settle();
}

void GridFixture::click(int shownRow, int column)
{
    // shownRow counts shown rows; GridTest passes -1 for the title row.
    const QRect cell = grid->cellRect(shownRow, column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
}

void GridFixture::focusElsewhere()
{
    other->setFocus(Qt::MouseFocusReason);
    settle();
}

QString GridFixture::editorText() const
{
    // The "<closed>" text matches the key tests' default editor expectation.
    return grid->cellEditor() ? grid->cellEditor()->text() : QStringLiteral("<closed>");
}

std::string GridFixture::cell(const char* field) const
{
    // fieldByName needs a non-const query, hence the cast; the text is that of the query's current
    // row.
    return const_cast<db::Query&>(query).fieldByName(field).asText();
}

} // namespace gridtest
