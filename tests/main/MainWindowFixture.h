#pragma once

#include "main/TForm1.h"
#include "tests/support/TempDrives.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace db { class Query; }

// A temporary drive map with the two tables, the error box recorded instead of shown, and the
// main window built over them on request. Each test runs in an empty working directory of its
// own, so no stray "look.frf" reaches the print-preview command.
class MainWindowFixture : public ::testing::Test {
protected:
    using TForm1 = window::TForm1;

    void SetUp() override;
    void TearDown() override;

    // Sales rows with only a key (NULL where the key is std::nullopt-like: use NullKey).
    static testsupport::Row purchaseRow(const std::string& key, const std::string& name = "钢管", double amount = 100);
    static testsupport::Row salesRow(const dbase::DbfValue& key, const std::string& name = "钢管");
    void writeTables(const std::vector<testsupport::Row>& purchase, const std::vector<testsupport::Row>& sales);

    TForm1& start();
    QStringList entries() const;          // the batch list's entries
    QString editText() const;             // the batch list's edit part
    static std::vector<std::string> column(db::Query& query, const char* field); // every row, from the first
    // Shows the window and types into the purchase grid's third column, leaving the row being
    // edited and not written.
    void typeIntoThePurchaseGridWithoutWriting();

    testsupport::TempDrives drives;
    QTemporaryDir workDir;                // the working directory during the test
    QString savedDir;
    std::vector<QString> boxes;           // texts of the error boxes shown, in order
    std::vector<QString> titles;
    std::unique_ptr<TForm1> form;
};
