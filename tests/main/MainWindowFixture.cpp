/*
 * Each main-window test runs in its own temporary working directory, which SetUp makes current and
 * TearDown replaces with the directory saved before. Error boxes are routed into titles and boxes
 * through a presenter installed at SetUp and removed at TearDown. Tests fill the drive map's two
 * tables with rows built here before calling start(), which builds the window. The other helpers
 * read the batch combo box and query columns, or type into the purchase grid through simulated
 * keys.
 */
#include "MainWindowFixture.h"

#include "app/ErrorBox.h"
#include "db/Field.h"
#include "db/Query.h"
#include "main/ComboBox.h"

#include <QLineEdit>
#include <QTest>

#include <QDir>

void MainWindowFixture::SetUp()
{
    ASSERT_TRUE(workDir.isValid());
    savedDir = QDir::currentPath();
    QDir::setCurrent(workDir.path());
    app::ErrorBox::setPresenter([this](const QString& title, const QString& text, QMessageBox::Icon) {
        titles.push_back(title);
        boxes.push_back(text);
    });
}

void MainWindowFixture::TearDown()
{
    // The window is destroyed first, while the recording presenter and the temporary directory are
    // still in place.
    form.reset();
    app::ErrorBox::setPresenter({});
    QDir::setCurrent(savedDir);
}

testsupport::Row MainWindowFixture::purchaseRow(const std::string& key, const std::string& name, double amount)
{
    return {key, dbase::DbfDate{2003, 5, 7}, name, "吨", 1.5, amount};
}

testsupport::Row MainWindowFixture::salesRow(const dbase::DbfValue& key, const std::string& name)
{
    return {key, dbase::DbfDate{2003, 6, 1}, 12.5, name, "吨", 2.0, "S1"};
}

void MainWindowFixture::writeTables(const std::vector<testsupport::Row>& purchase,
                                    const std::vector<testsupport::Row>& sales)
{
    drives.writePurchase(purchase);
    drives.writeSales(sales);
}

window::TForm1& MainWindowFixture::start()
{
    form = std::make_unique<TForm1>();
    return *form;
}

QStringList MainWindowFixture::entries() const
{
    QStringList list;
    for (int i = 0; i < form->ComboBox1->count(); ++i)
        list << form->ComboBox1->itemText(i);
    return list;
}

QString MainWindowFixture::editText() const
{
    return form->ComboBox1->currentText();
}

std::vector<std::string> MainWindowFixture::column(db::Query& query, const char* field)
{
    std::vector<std::string> values;
    // An inactive query reads as no rows, not as an error.
    if (!query.active())
        return values;
    db::Field& f = query.fieldByName(field);
    for (int row = 0; row < query.recordCount(); ++row)
        values.push_back(query.textAt(row, f));
    return values;
}

void MainWindowFixture::typeIntoThePurchaseGridWithoutWriting()
{
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->DBGrid1->setFocus();
    // Two Right keys move the focus from the first column to the third. The first typed character
    // opens the cell editor, and the rest go into that editor.
    QTest::keyClick(form->DBGrid1, Qt::Key_Right);
    QTest::keyClick(form->DBGrid1, Qt::Key_Right);
    QTest::keyClicks(form->DBGrid1, "X");
    QLineEdit* editor = form->DBGrid1->cellEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "YZ");
    // The query being in Edit state shows the typed text is held in the row but not yet written.
    ASSERT_EQ(form->ADOQuery1->state(), db::QueryState::Edit);
}
