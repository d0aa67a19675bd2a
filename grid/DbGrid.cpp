/*
 * Implements a scroll area that shows a query's rows and edits them in place. All of its state
 * sits in Impl, which listens to the data source, hosts the cell editor and serves as host for row
 * editing. Keys, clicks and scroll bar moves go through Impl, which turns them into cursor
 * targets, row moves, and the opening, storing and closing of the editor. The key and press
 * handlers run inside ErrorDisplay::guard and then call follower.showMoves, so a failed step is
 * reported and whatever did move is still shown.
 */
#include "DbGrid.h"

#include "CellEditor.h"
#include "ColumnDrag.h"
#include "CursorTarget.h"
#include "DeleteQuestion.h"
#include "GridColumn.h"
#include "GridData.h"
#include "GridEditor.h"
#include "GridGeometry.h"
#include "GridKeys.h"
#include "GridPainter.h"
#include "RowEditing.h"
#include "RowFollower.h"
#include "base/ErrorDisplay.h"

#include "db/DataSource.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <exception>

namespace grid {

// Ties the parts together: it hears the query through its data source, hosts the cell editor,
// and turns keys, clicks and the scroll bars into cursor moves and row operations.
struct DbGrid::Impl : db::DataSource::Listener, CellEditor::Host, RowEditing::Host {
    DbGrid* self;
    // Declaration order is construction order: data and geometry come before the editor, rows,
    // drag, painter and follower, which are given them in the constructor.
    GridData data;
    GridGeometry geometry;
    GridEditor editor;
    RowEditing rows;
    ColumnDrag drag;
    GridPainter painter;
    QStringList storedColumns;
    QColor fixedColor;
    RowFollower follower;
    // Kept within the laid-out columns by dataEvent, setColumn and moveCursor; 0 when there are
    // none.
    int column = 0; // the current column

    explicit Impl(DbGrid* grid)
        : self(grid)
        , geometry(*grid)
        , editor(*this, *grid, *grid->viewport())
        , rows(data, *this)
        , drag(geometry)
        , painter(geometry, data)
        , follower(*grid, geometry, data, [this] {
            // Run when the follower calls back, so that an open editor is placed over the current
            // cell's new rectangle.
            if (editor.isOpen())
                placeEditor();
        })
    {
    }

    // Looks a shown column's field up by its stored field name. An index out of range gives
    // nullptr, and acceptsCharacter then lets every character through.
    db::Field* field(int index) const
    {
        if (index < 0 || index >= geometry.columnCount())
            return nullptr;
        return data.field(geometry.columns()[size_t(index)].stored.fieldName);
    }

    Qt::Alignment alignment(int index) const { return GridData::alignment(field(index)); }

    // The current row in shown rows: current row 12 with top 10 gives shown row 2.
    QRect currentCellRect() const { return geometry.cellRect(data.currentRow() - geometry.top(), column); }

    // --- following the query ---------------------------------------------------------------

    void layoutColumns()
    {
        geometry.layoutColumns([this](int index) { return field(index); });
    }

    void followCurrentRow() override { follower.follow(); }

    void ensureColumnVisible()
    {
        if (geometry.columnCount() == 0)
            return;
        // showColumn may change the x offset, so the scroll bars and an open editor follow it
        // before the repaint.
        geometry.showColumn(column);
        follower.updateScrollBars();
        if (editor.isOpen())
            placeEditor();
        self->viewport()->update();
    }

    // The query's news.
    void dataEvent(db::DataEvent event, db::Field*) override
    {
        switch (event) {
        case db::DataEvent::UpdateRecord:
            // About to post: the editor's typing belongs to the row.
            commitData();
            return;
        case db::DataEvent::DataSetChange:
            // While the editor's text is being stored the data is busy, and a dataset change
            // raised by that store keeps the editor open; with a closed query it is always closed.
            if (!data.active() || !data.busy())
                closeEditor();
            layoutColumns();
            break;
        case db::DataEvent::LayoutChange:
            layoutColumns();
            break;
        case db::DataEvent::Scroll:
            // Scrolling closes the editor only when the query has closed or its current row is no
            // longer the row the editor was opened on.
            if (!data.busy() && editor.isOpen() && (!data.active() || data.query()->currentRow() != editor.row()))
                closeEditor();
            break;
        case db::DataEvent::StateChange:
            if (!data.busy() && editor.hasUnstoredText() && data.active()
                && data.query()->state() == db::QueryState::Browse)
                editor.reload(data.text(data.currentRow(), field(column))); // cancelled elsewhere
            break;
        case db::DataEvent::RecordChange:
            break;
        }
        // A relayout may have dropped columns, so the current column is clamped before the current
        // row is followed.
        if (column >= geometry.columnCount())
            column = std::max(0, geometry.columnCount() - 1);
        followCurrentRow();
    }

    // --- the cell editor's life ------------------------------------------------------------

    bool hasFocus() const { return self->hasFocus() || editor.hasFocus(); }

    void placeEditor() { editor.place(currentCellRect(), alignment(column)); }

    void openEditor()
    {
        // Nothing happens when the editor is already open or there are no columns. The query row
        // is recorded for the Scroll check, or -1 when the query is closed.
        if (editor.isOpen() || geometry.columnCount() == 0)
            return;
        editor.open(currentCellRect(), alignment(column), data.text(data.currentRow(), field(column)),
                    data.active() ? data.query()->currentRow() : -1);
        self->viewport()->update();
    }

    // Stores the editor's typing into the field. On a refused conversion the text stays in the
    // editor and the error travels on.
    void commitData() override
    {
        if (!editor.hasUnstoredText())
            return;
        // The data stays busy while Busy is in scope, so that events raised by storing do not
        // close the editor under it.
        GridData::Busy busy(data);
        editor.commitData(field(column));
        self->viewport()->update();
    }

    void closeEditor() override
    {
        if (!editor.isOpen())
            return;
        editor.closeEditor();
        self->viewport()->update();
    }

    // CellEditor::Host
    bool editorKey(QKeyEvent* event) override
    {
        // Keys in the editor are read with GridKeys::inEditor rather than inGrid, and showMoves
        // runs even when the key was not taken.
        const bool taken = handle(GridKeys::inEditor(*event), event);
        follower.showMoves();
        return taken;
    }

    bool acceptsCharacter(QChar c) override
    {
        if (!data.active())
            return false; // a closed query's editor refuses everything
        db::Field* f = field(column);
        // A column with no field accepts any character.
        return !f || f->acceptsCharacter(c.unicode());
    }

    bool beginChange(const QString& text) override
    {
        // The state is read before rows.beginChange runs; a change that starts from Browse ties
        // the editor to the query's current row once it is allowed.
        const bool browsing = data.active() && data.query()->state() == db::QueryState::Browse;
        if (!rows.beginChange(field(column), text.toStdString()))
            return false;
        if (browsing)
            editor.setRow(data.query()->currentRow());
        return true;
    }

    void editorFocusOut(QFocusEvent* event) override
    {
        focusLeaving(event);
        self->viewport()->update();
    }

    // --- keys ------------------------------------------------------------------------------

    // A key's command, from the grid itself or handed on by the open editor. True when taken.
    bool handle(GridKeys::Command command, QKeyEvent* event)
    {
        switch (command.kind) {
        case GridKeys::Kind::None:
            return false;
        case GridKeys::Kind::Move:
            moveCursor(command.move, event->modifiers());
            return true;
        case GridKeys::Kind::OpenEditor:
            if (data.active())
                openEditor();
            return true;
        // Enter toggles: an open editor is stored and closed, a closed one is opened.
        case GridKeys::Kind::Enter:
            if (editor.isOpen()) {
                commitData();
                closeEditor();
            } else {
                openEditor();
            }
            return true;
        case GridKeys::Kind::Escape:
            escape();
            return true;
        case GridKeys::Kind::InsertRow:
            rows.insertRow();
            return true;
        case GridKeys::Kind::DeleteRow:
            deleteRow();
            return true;
        case GridKeys::Kind::Type:
            // The character opens the editor and goes into it.
            openEditor();
            // The same key event is sent on to the new editor, so the typed character becomes its
            // first text. openEditor may leave it closed, for instance with no columns.
            if (editor.isOpen())
                QCoreApplication::sendEvent(editor.widget(), event);
            return true;
        // Ignore claims the key, so that no one else acts on it.
        case GridKeys::Kind::Ignore:
            return true;
        }
        return false;
    }

    // Where the current cell is, as a cursor action finds it.
    CursorTarget::From here() const
    {
        // The values must follow the field order of CursorTarget::From.
        return {data.active(), data.currentRow(), column, geometry.top(), geometry.fullRows(), data.rowCount(),
                geometry.columnCount()};
    }

    // Makes a cursor action's move. A row move finishes the row being edited first, even when
    // the current row stays.
    void moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
    {
        const CursorTarget target = CursorTarget::of(action, modifiers & Qt::ControlModifier, here());
        // With no row step only the column changes, through setColumn, which stores the typing and
        // closes the editor first.
        if (!target.row) {
            if (target.column)
                setColumn(*target.column);
            return;
        }
        rows.moveRow(target.row->how, target.row->amount);
        if (target.column) {
            // After the row move the column is set directly and clamped, without setColumn's store
            // and close; a target of 5 with three columns gives 2.
            column = std::clamp(*target.column, 0, std::max(0, geometry.columnCount() - 1));
            ensureColumnVisible();
        }
    }

    void setColumn(int index)
    {
        if (geometry.columnCount() == 0)
            return;
        commitData();
        closeEditor();
        // With four columns, an index of 7 gives column 3 and -1 gives column 0.
        column = std::clamp(index, 0, geometry.columnCount() - 1);
        ensureColumnVisible();
    }

    // Esc in two stages: unstored typing goes back to the field's text; otherwise the row's
    // editing is cancelled.
    void escape()
    {
        if (editor.hasUnstoredText()) {
            // The field's text replaces the typing before the close, so that the editor no longer
            // holds unstored text.
            editor.reload(data.text(data.currentRow(), field(column)));
            closeEditor();
            return;
        }
        rows.cancelRow();
    }

    void deleteRow()
    {
        // The question is asked only when the rows allow a delete; a no answer leaves the row
        // alone.
        if (!rows.canDelete() || !DeleteQuestion::ask())
            return;
        rows.deleteRow();
    }

    // --- focus -----------------------------------------------------------------------------

    // The focus went from the grid (or its editor) to another control of the window.
    void focusLeaving(QFocusEvent* event)
    {
        // Losing focus to another window or to a popup does not count as leaving the grid, so
        // editing goes on.
        if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
            return;
        QWidget* now = QApplication::focusWidget();
        // Only a move to a widget outside the grid, in the same window, finishes the cell; focus
        // going to the grid or its editor keeps editing.
        if (!now || now == self || self->isAncestorOf(now) || now->window() != self->window())
            return;
        try {
            // With no typing, an untouched new row is dropped and nothing else happens; otherwise
            // the typing is stored and the editor closed.
            if (!editor.hasUnstoredText() && rows.dropUnchangedNewRow())
                return;
            commitData();
            closeEditor();
        } catch (...) {
            // Qt is in the middle of moving the focus: report once it is done, from the grid,
            // with the focus back in the grid.
            std::exception_ptr error = std::current_exception();
            // Queued, so the report runs after Qt has finished moving the focus; the error is
            // rethrown inside guard so that it is displayed there.
            QMetaObject::invokeMethod(
                self,
                [this, error] {
                    if (editor.isOpen())
                        editor.widget()->setFocus(Qt::OtherFocusReason);
                    else
                        self->setFocus(Qt::OtherFocusReason);
                    base::ErrorDisplay::guard([&] { std::rethrow_exception(error); });
                },
                Qt::QueuedConnection);
        }
    }

    // --- mouse -----------------------------------------------------------------------------

    void press(QMouseEvent* event)
    {
        // Only the left button acts, and a grid without columns ignores presses.
        if (event->button() != Qt::LeftButton || geometry.columnCount() == 0)
            return;
        const QPoint pos = event->position().toPoint();
        // drag.press claims every press on the title row, so below this point y is at least
        // titlePitch.
        if (drag.press(pos))
            return;
        const int index = geometry.columnAt(pos.x());
        if (index < 0 || !data.active())
            return;
        // With title pitch 20, row pitch 18 and top 10, a press at y 60 gives 10 + 40/18 = 12.
        const int row = geometry.top() + (pos.y() - geometry.titlePitch()) / geometry.rowPitch();
        if (row >= data.shownRowCount())
            return;
        // A click on the current cell opens the editor instead of moving.
        if (row == data.currentRow() && index == column) {
            openEditor();
            return;
        }
        commitData();
        closeEditor();
        // The row moves only when it differs and the query has rows; the column is set in either
        // case.
        if (row != data.currentRow() && data.rowCount() > 0)
            rows.moveRow(RowEditing::RowMove::To, row);
        column = index;
        ensureColumnVisible();
    }

    void move(QMouseEvent* event)
    {
        const QPoint pos = event->position().toPoint();
        // With no drag under way, hovering shows the split cursor over a resize edge; mouse
        // tracking on the viewport sends these moves without a button held.
        if (!drag.isActive()) {
            self->viewport()->setCursor(drag.resizeEdgeAt(pos) ? Qt::SplitHCursor : Qt::ArrowCursor);
            return;
        }
        // Only a width change needs the bars and the editor updated; the repaint also shows the
        // drop marker of a move.
        if (drag.move(pos)) {
            follower.updateScrollBars();
            if (editor.isOpen())
                placeEditor();
        }
        self->viewport()->update();
    }

    void release()
    {
        if (const auto moved = drag.release()) {
            // moveColumn returns where the current column ends up after the reorder.
            column = geometry.moveColumn(moved->first, moved->second, column);
            follower.updateScrollBars();
            if (editor.isOpen())
                placeEditor();
        }
        self->viewport()->update();
    }
};

DbGrid::DbGrid(QWidget* parent)
    : QAbstractScrollArea(parent)
    , d(std::make_unique<Impl>(this))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Needed for the hover cursor over resize edges.
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_InputMethodEnabled);

    // The vertical bar's value is a query row, so moving it moves the current row. syncingBars
    // skips the values the follower sets itself, and a value equal to the current row does
    // nothing.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (d->follower.syncingBars() || !d->data.active() || value == d->data.query()->currentRow())
            return;
        // When the guarded move fails, the bars are set back from the grid's state.
        if (!base::ErrorDisplay::guard([&] { d->rows.moveRow(RowEditing::RowMove::To, value); }))
            d->follower.updateScrollBars();
        d->follower.showMoves();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (d->follower.syncingBars())
            return;
        // The horizontal bar holds the x offset and moves no row.
        d->geometry.setXOffset(value);
        if (d->editor.isOpen())
            d->placeEditor();
        viewport()->update();
    });
}

DbGrid::~DbGrid()
{
    // The listener is removed before Impl goes, so the source cannot call into a destroyed object.
    if (d->data.source())
        d->data.source()->removeListener(d.get());
}

db::DataSource* DbGrid::dataSource() const
{
    return d->data.source();
}

void DbGrid::setDataSource(db::DataSource* source)
{
    // Setting the same source again keeps the editor, layout and scroll position.
    if (source == d->data.source())
        return;
    // The editor is closed before the switch, while the old source is still attached.
    d->closeEditor();
    if (d->data.source())
        d->data.source()->removeListener(d.get());
    d->data.setSource(source);
    if (source)
        source->addListener(d.get());
    // A new source starts from its first shown row.
    d->geometry.setTop(0);
    d->layoutColumns();
    d->follower.followNow();
}

QStringList DbGrid::columns() const
{
    return d->storedColumns;
}

void DbGrid::setColumns(const QStringList& columns)
{
    d->closeEditor();
    d->storedColumns = columns;
    d->geometry.setColumns(GridColumn::parseList(columns));
    // A new column list starts again at the first column.
    d->column = 0;
    d->layoutColumns();
    d->follower.updateScrollBars();
    viewport()->update();
}

QColor DbGrid::fixedColor() const
{
    // With no colour set, the palette's button colour is used.
    return d->fixedColor.isValid() ? d->fixedColor : palette().color(QPalette::Button);
}

void DbGrid::setFixedColor(const QColor& color)
{
    d->fixedColor = color;
    viewport()->update();
}

void DbGrid::setConfirm(Confirm confirm)
{
    DeleteQuestion::install(std::move(confirm));
}

int DbGrid::columnCount() const
{
    return d->geometry.columnCount();
}

QString DbGrid::columnField(int column) const
{
    // at() throws for a column out of range rather than reading past the end.
    return d->geometry.columns().at(size_t(column)).stored.fieldName;
}

int DbGrid::columnWidth(int column) const
{
    return d->geometry.columns().at(size_t(column)).width;
}

int DbGrid::currentColumn() const
{
    return d->column;
}

int DbGrid::topRow() const
{
    return d->geometry.top();
}

int DbGrid::visibleRowCount() const
{
    return d->geometry.fullRows();
}

QRect DbGrid::cellRect(int shownRow, int column) const
{
    return d->geometry.cellRect(shownRow, column);
}

QLineEdit* DbGrid::cellEditor() const
{
    return d->editor.widget();
}

QSize DbGrid::sizeHint() const
{
    // Wide enough for every column plus frame and vertical bar, and tall enough for the title and
    // five rows.
    return QSize(d->geometry.totalWidth() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width(),
                 d->geometry.titlePitch() + 5 * d->geometry.rowPitch() + 2 * frameWidth());
}

void DbGrid::paintEvent(QPaintEvent*)
{
    // The follower is brought up to date before the rows and state are read for painting.
    d->follower.bringUpToDate();
    QPainter p(viewport());
    GridPainter::State state;
    state.titleColor = d->fixedColor;
    state.focused = d->hasFocus();
    state.currentColumn = d->column;
    state.editorOpen = d->editor.isOpen();
    state.dropIndex = d->drag.dropIndex();
    d->painter.paint(p, viewport()->rect(), palette(), state);
}

void DbGrid::keyPressEvent(QKeyEvent* event)
{
    bool taken = true; // a key whose handling ended in an error goes no further either
    base::ErrorDisplay::guard([&] { taken = d->handle(GridKeys::inGrid(*event), event); });
    d->follower.showMoves();
    // Only an untaken key is ignored, so it goes on to the parent widget.
    if (!taken)
        event->ignore();
}

void DbGrid::inputMethodEvent(QInputMethodEvent* event)
{
    // Text composed by an input method is typing like any other: it opens the editor.
    if (event->commitString().isEmpty()) {
        // A composition still in progress is left to the default handling.
        event->ignore();
        return;
    }
    // Committed text is handled like a typed key: it opens the editor and is sent into it.
    d->openEditor();
    if (d->editor.isOpen())
        QCoreApplication::sendEvent(d->editor.widget(), event);
}

void DbGrid::mousePressEvent(QMouseEvent* event)
{
    base::ErrorDisplay::guard([&] { d->press(event); });
    d->follower.showMoves();
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click acts as one more press.
    base::ErrorDisplay::guard([&] { d->press(event); });
    d->follower.showMoves();
}

void DbGrid::mouseMoveEvent(QMouseEvent* event)
{
    d->move(event);
}

void DbGrid::mouseReleaseEvent(QMouseEvent*)
{
    d->release();
}

void DbGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new size changes how many rows fit, so the follower recomputes at once.
    d->follower.followNow();
}

void DbGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void DbGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    d->focusLeaving(event);
    viewport()->update();
}

void DbGrid::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The editor, row heights and column layout all depend on the font.
        d->editor.setFont(font());
        d->geometry.fontChanged();
        d->layoutColumns();
        d->follower.followNow();
    }
}

bool DbGrid::focusNextPrevChild(bool)
{
    return false; // Tab and Shift+Tab move between cells
}

void DbGrid::scrollContentsBy(int, int)
{
    // The scroll bars move the current row and the offset; nothing is scrolled here.
}

} // namespace grid
