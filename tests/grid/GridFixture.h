#pragma once

#include "tests/support/TempDrives.h"

#include "app/ErrorBox.h"
#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "db/FormatSettings.h"
#include "db/Query.h"
#include "grid/DbGrid.h"

#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace gridtest {

// The purchase table the grid tests start from.
std::vector<testsupport::Row> purchaseRows();

// The records of a .dbf file as "LDLP_NO|CMNAME|CMUNIT|QNT|AMT", deleted records left out,
// values as the file's bytes hold them (blanks trimmed).
std::vector<std::string> fileRows(const std::string& path);

// A window holding the purchase grid over ADOQuery1 on a real sb_tsjh.dbf, and a line edit that
// can take the focus away. Error boxes and deletion questions are recorded.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the table and opens the query on it.
    void openOn(const std::vector<testsupport::Row>& rows);
    // Keys in a small script: plain characters are typed; <Name> presses a key, with C- and S-
    // for Ctrl and Shift (<Down>, <S-Tab>, <C-Del>, <C-End>, <Esc>, <Enter>, <F2>, <Ins>, ...).
    // Each goes to the widget that has the focus.
    void keys(const QString& script);
    void click(int shownRow, int column);
    void focusElsewhere();
    void settle();
    QString editorText() const;
    bool editorOpen() const { return grid->cellEditor() != nullptr; }
    std::string cell(const char* field) const; // the query's current row
    // The current row's LDLP_NO read from the query, for checking where the grid is.
    std::vector<std::string> file() const { return fileRows(path); }

    testsupport::TempDrives drives;
    std::string path;
    db::Connection connection{"ADOConnection1"};
    db::Query query{"ADOQuery1", &connection};
    db::DataSource source{"DataSource1", &query};
    std::unique_ptr<QWidget> window;
    grid::DbGrid* grid = nullptr;
    QLineEdit* other = nullptr;

    std::vector<QString> boxes;
    std::vector<QString> questions;
    bool answer = true;
};

} // namespace gridtest
