// The grid over a large purchase query, offscreen: the time to open the query and show it, to
// jump to its end (Ctrl+End), to page and to type into a cell. The grid draws only its shown rows,
// so everything after the open should stay flat in the number of rows.

#include "Benchmark.h"
#include "FolderDrive.h"
#include "ProgramQueries.h"
#include "OffscreenApplication.h"

#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "grid/DbGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest/QTest>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

// Runs the step, then paints the grid as the screen would, and returns the seconds it took.
template <class Step>
double timed(grid::DbGrid& grid, Step step)
{
    const double start = bench::now();
    step();
    QCoreApplication::processEvents();
    grid.viewport()->repaint();
    return bench::now() - start;
}

} // namespace

QUILLMERE_BENCHMARK(grid_large_query)
{
    bench::tablePath(context, "sb_tsjh");
    bench::ensureApplication();
    bench::FolderDrive drives(context.folder);

    db::Connection connection("ADOConnection1");
    connection.setConnectionString(testsupport::kConnectionString);
    connection.setLoginPrompt(false);
    db::Query query("ADOQuery1", &connection);
    testsupport::addPurchaseFields(query);
    db::DataSource source("DataSource1", &query);
    connection.open();
    query.setSql("select * from sb_tsjh");

    {
        grid::DbGrid grid;
        grid.setColumns({"LDLP_NO:76", "KPDATE:79", "CMNAME", "CMUNIT", "QNT", "AMT:68"});
        grid.setDataSource(&source);
        grid.resize(520, 240);
        grid.show();
        QCoreApplication::processEvents();

        const double open = timed(grid, [&] { query.open(); });
        grid.setFocus();
        const double end = timed(grid, [&] { QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier); });
        const double home = timed(grid, [&] { QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier); });
        double page = 0;
        for (int i = 0; i < 100; ++i)
            page += timed(grid, [&] { QTest::keyClick(&grid, Qt::Key_PageDown); });
        const double bar = timed(grid, [&] { grid.verticalScrollBar()->setValue(query.recordCount() / 2); });
        const double key = timed(grid, [&] { QTest::keyClick(&grid, Qt::Key_F2); });
        const double escape = timed(grid, [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });

        bench::report("grid_rows", query.recordCount(), "rows");
        bench::report("grid_open_and_show_time", open, "s");
        bench::report("grid_ctrl_end_time", end * 1e3, "ms");
        bench::report("grid_ctrl_home_time", home * 1e3, "ms");
        bench::report("grid_page_down_time", page / 100 * 1e3, "ms");
        bench::report("grid_scroll_bar_to_middle_time", bar * 1e3, "ms");
        bench::report("grid_key_in_cell_time", key * 1e3, "ms");
        bench::report("grid_escape_time", escape * 1e3, "ms");
    }
    query.close();
}
