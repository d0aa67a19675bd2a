#include "DbGrid.h"

#include "CellEditor.h"
#include "GridColumn.h"

#include "db/AnsiText.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "db/FormatSettings.h"
#include "db/Query.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>
#include <vector>

namespace grid {

namespace {

constexpr int kDefaultColumnWidth = 64; // a column whose field is missing
constexpr int kTextMargin = 2;          // between a cell's edge and its text
constexpr int kResizeGrip = 3;          // how near a title's right edge a drag resizes

DbGrid::Confirm& confirmSeam()
{
    static DbGrid::Confirm confirm;
    return confirm;
}

bool confirmWithDialog(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

struct DbGrid::Impl : db::DataSource::Listener, CellEditor::Host {
    // A column as shown: its stored setting, a width the user dragged, the width in use.
    struct Column {
        GridColumn stored;
        std::optional<int> userWidth;
        int width = kDefaultColumnWidth;
    };

    // Marks the grid's own calls into the query, so the query's echoes leave the editor alone.
    struct Busy {
        explicit Busy(Impl& impl) : impl_(impl) { ++impl_.busy; }
        ~Busy() { --impl_.busy; }
        Impl& impl_;
    };

    enum class Drag { None, Resize, MovePending, Move };

    DbGrid* self;
    db::DataSource* source = nullptr;
    QStringList storedColumns;
    std::vector<Column> columns;
    QColor fixedColor;
    int top = 0;      // the query row shown first
    int column = 0;   // the current column
    int xOffset = 0;  // pixels scrolled to the right
    CellEditor* editor = nullptr;
    bool editorOpen = false;
    int editorRow = -1;
    int busy = 0;
    bool syncingBars = false;

    Drag drag = Drag::None;
    int dragColumn = -1;
    int dragStartX = 0;
    int dragStartWidth = 0;
    int dropIndex = -1;

    explicit Impl(DbGrid* grid) : self(grid) {}

    // --- the query -------------------------------------------------------------------------

    db::Query* query() const { return source ? source->dataSet() : nullptr; }
    bool active() const
    {
        db::Query* q = query();
        return q && q->active();
    }
    int rowCount() const { return active() ? query()->recordCount() : 0; }
    // A closed or empty query still shows one blank row.
    int shownRowCount() const { return std::max(1, rowCount()); }
    int currentRow() const
    {
        if (!active())
            return 0;
        return std::max(0, query()->currentRow());
    }
    db::Field* field(int index) const
    {
        if (!active() || index < 0 || index >= int(columns.size()))
            return nullptr;
        return query()->findField(columns[size_t(index)].stored.fieldName.toStdString());
    }
    QString cellText(int row, int index) const
    {
        db::Field* f = field(index);
        if (!f || rowCount() == 0 || row >= rowCount())
            return {};
        // The current row may be being edited: read it through the field.
        if (row == query()->currentRow())
            return fromUtf8(f->asText());
        return fromUtf8(query()->textAt(row, *f));
    }

    // --- geometry --------------------------------------------------------------------------

    int rowPitch() const { return QFontMetrics(self->font()).height() + 3; } // text, margin, line
    int titlePitch() const { return rowPitch(); }
    int fullRows() const { return std::max(1, (self->viewport()->height() - titlePitch()) / rowPitch()); }
    int columnLeft(int index) const
    {
        int x = 0;
        for (int i = 0; i < index; ++i)
            x += columns[size_t(i)].width + 1;
        return x;
    }
    int totalWidth() const { return columnLeft(int(columns.size())); }
    int columnAt(int viewportX) const
    {
        const int x = viewportX + xOffset;
        int left = 0;
        for (int i = 0; i < int(columns.size()); ++i) {
            const int right = left + columns[size_t(i)].width + 1;
            if (x >= left && x < right)
                return i;
            left = right;
        }
        return -1;
    }
    // The column whose right edge lies under x, for a resize.
    int resizeEdgeAt(int viewportX) const
    {
        const int x = viewportX + xOffset;
        for (int i = 0; i < int(columns.size()); ++i) {
            const int edge = columnLeft(i) + columns[size_t(i)].width;
            if (std::abs(x - edge) <= kResizeGrip)
                return i;
        }
        return -1;
    }
    QRect cellRect(int shownRow, int index) const
    {
        const int x = columnLeft(index) - xOffset;
        const int y = shownRow < 0 ? 0 : titlePitch() + shownRow * rowPitch();
        const int h = (shownRow < 0 ? titlePitch() : rowPitch()) - 1;
        return QRect(x, y, columns[size_t(index)].width, h);
    }

    void layoutColumns()
    {
        const QFontMetrics metrics(self->font());
        const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
        for (Column& c : columns) {
            if (c.userWidth) {
                c.width = *c.userWidth;
                continue;
            }
            if (c.stored.width) {
                c.width = *c.stored.width;
                continue;
            }
            const int index = int(&c - columns.data());
            if (db::Field* f = field(index)) {
                const int title = metrics.horizontalAdvance(fromUtf8(f->fieldName())) + 2 * kTextMargin;
                c.width = std::max(f->displayWidth() * digit + 2 * kTextMargin, title);
            } else {
                c.width = kDefaultColumnWidth;
            }
        }
    }

    // Keeps the current row in view, moving the shown stretch no further than needed.
    void followCurrentRow()
    {
        const int current = currentRow();
        const int full = fullRows();
        if (current < top)
            top = current;
        else if (current >= top + full)
            top = current - full + 1;
        top = std::clamp(top, 0, std::max(0, shownRowCount() - full));
        updateScrollBars();
        if (editorOpen)
            placeEditor();
        self->viewport()->update();
    }

    void ensureColumnVisible()
    {
        if (columns.empty())
            return;
        const int left = columnLeft(column);
        const int right = left + columns[size_t(column)].width;
        const int width = self->viewport()->width();
        if (left < xOffset)
            xOffset = left;
        else if (right > xOffset + width)
            xOffset = std::min(left, right - width);
        updateScrollBars();
        if (editorOpen)
            placeEditor();
        self->viewport()->update();
    }

    void updateScrollBars()
    {
        syncingBars = true;
        QScrollBar* v = self->verticalScrollBar();
        v->setRange(0, std::max(0, rowCount() - 1));
        v->setPageStep(fullRows());
        v->setValue(active() ? std::max(0, query()->currentRow()) : 0);
        QScrollBar* h = self->horizontalScrollBar();
        const int overflow = std::max(0, totalWidth() - self->viewport()->width());
        xOffset = std::clamp(xOffset, 0, overflow);
        h->setRange(0, overflow);
        h->setPageStep(self->viewport()->width());
        h->setSingleStep(20);
        h->setValue(xOffset);
        syncingBars = false;
    }

    // --- the cell editor -------------------------------------------------------------------

    bool hasFocus() const { return self->hasFocus() || (editor && editor->hasFocus()); }

    void placeEditor()
    {
        const int shown = currentRow() - top;
        editor->setGeometry(cellRect(shown, column).adjusted(1, 1, 0, 0));
        editor->setAlignment(alignment(column) | Qt::AlignVCenter);
    }

    void openEditor()
    {
        if (editorOpen || columns.empty())
            return;
        if (!editor) {
            editor = new CellEditor(*this, self->viewport());
            editor->setFont(self->font());
        }
        editorOpen = true;
        editorRow = active() ? query()->currentRow() : -1;
        placeEditor();
        editor->load(cellText(currentRow(), column));
        editor->show();
        editor->setFocus(Qt::OtherFocusReason);
        self->viewport()->update();
    }

    void closeEditor()
    {
        if (!editorOpen)
            return;
        editorOpen = false;
        editor->setChanged(false);
        // Also while another window (the deletion's question) is active: the window's focus
        // must not stay on a hidden editor, or it goes nowhere when the window is back.
        if (editor->hasFocus() || self->window()->focusWidget() == editor)
            self->setFocus(Qt::OtherFocusReason);
        editor->hide();
        self->viewport()->update();
    }

    // Stores the editor's unstored text into the field. On a refused conversion the text stays
    // in the editor and the error travels on.
    void storeEditor()
    {
        if (!editorOpen || !editor->changed())
            return;
        db::Field* f = field(column);
        if (!f) {
            editor->setChanged(false);
            return;
        }
        Busy guard(*this);
        f->setAsText(editor->text().toStdString());
        editor->setChanged(false);
        self->viewport()->update();
    }

    Qt::Alignment alignment(int index) const
    {
        db::Field* f = field(index);
        return (f && f->rightAligned()) ? Qt::AlignRight : Qt::AlignLeft;
    }

    // CellEditor::Host
    bool editorKey(QKeyEvent* event) override
    {
        const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return gridKey(event);
        case Qt::Key_Insert:
            return mods == Qt::NoModifier && gridKey(event);
        case Qt::Key_Delete:
        case Qt::Key_Home:
        case Qt::Key_End:
            return (mods & Qt::ControlModifier) && gridKey(event);
        case Qt::Key_F2:
            return true;
        default:
            return false;
        }
    }

    bool acceptsCharacter(QChar c) override
    {
        if (!active())
            return false; // a closed query's editor refuses everything
        db::Field* f = field(column);
        if (f && f->kind() == db::FieldKind::Float) {
            const QString separator = QString::fromStdString(db::FormatSettings::current().decimalSeparator);
            return c == u'+' || c == u'-' || (c >= u'0' && c <= u'9') || c == u'E' || c == u'e'
                || (!separator.isEmpty() && c == separator.at(0));
        }
        return true;
    }

    bool beginChange(const QString& text) override
    {
        db::Query* q = query();
        if (!q || !q->active())
            return false;
        db::Field* f = field(column);
        if (!f || !f->canModify())
            return false;
        if (f->kind() == db::FieldKind::String && db::AnsiText::byteLength(text.toStdString()) > f->size())
            return false;
        if (q->state() == db::QueryState::Browse) {
            if (!source->autoEdit())
                return false;
            Busy guard(*this);
            q->edit(); // on a query with no rows this inserts a row
            editorRow = q->currentRow();
            followCurrentRow();
        }
        return true;
    }

    void editorFocusOut(QFocusEvent* event) override
    {
        focusLeaving(event);
        self->viewport()->update();
    }

    // --- moving ----------------------------------------------------------------------------

    bool canAppend() const
    {
        db::Query* q = query();
        return q && q->active() && q->canModify() && (!source || source->autoEdit());
    }

    // Moves the current row to `amount` (absolute) or by `amount`, finishing the row being edited
    // first, even when the current row does not move. appendPastEnd: a move past the last row
    // appends a new row.
    void go(int amount, bool absolute, bool appendPastEnd)
    {
        db::Query* q = query();
        if (!q || !q->active())
            return;
        storeEditor();
        closeEditor();
        Busy guard(*this);
        int count = q->recordCount();
        if (count == 0) {
            followCurrentRow();
            return;
        }
        int current = q->currentRow();
        int target = absolute ? amount : current + amount;

        if (q->state() == db::QueryState::Insert && !q->modified()) {
            // An unchanged new row goes away when the cursor leaves it; an appended one stays
            // put when asked to go further down.
            const bool appended = current == count - 1;
            if (target > current && appended) {
                followCurrentRow();
                return;
            }
            q->cancel();
            if (target > current)
                --target;
            count = q->recordCount();
            if (count > 0 && q->currentRow() != std::clamp(target, 0, count - 1))
                q->moveTo(std::clamp(target, 0, count - 1));
            followCurrentRow();
            return;
        }

        if (q->state() != db::QueryState::Browse) {
            if (q->modified())
                q->post();
            else
                q->cancel();
        }
        count = q->recordCount();
        current = q->currentRow();
        if (!absolute)
            target = current + amount;
        if (appendPastEnd && target > count - 1 && current == count - 1) {
            if (canAppend())
                q->append();
            followCurrentRow();
            return;
        }
        if (count > 0) {
            target = std::clamp(target, 0, count - 1);
            if (target != current)
                q->moveTo(target);
        }
        followCurrentRow();
    }

    void setColumn(int index)
    {
        if (columns.empty())
            return;
        storeEditor();
        closeEditor();
        column = std::clamp(index, 0, int(columns.size()) - 1);
        ensureColumnVisible();
    }

    void tab(bool forward)
    {
        if (!active() || columns.empty())
            return;
        const int last = int(columns.size()) - 1;
        if (forward) {
            if (column < last) {
                setColumn(column + 1);
                return;
            }
            go(1, false, true);
            column = 0;
            ensureColumnVisible();
        } else {
            if (column > 0) {
                setColumn(column - 1);
                return;
            }
            if (query()->currentRow() > 0)
                go(-1, false, false);
            else {
                storeEditor();
                closeEditor();
            }
            column = last;
            ensureColumnVisible();
        }
    }

    void escape()
    {
        if (editorOpen && editor->changed()) {
            // First stage: the cell's typing is undone; the row keeps its stored changes.
            editor->load(cellText(currentRow(), column));
            closeEditor();
            return;
        }
        closeEditor();
        db::Query* q = query();
        if (q && q->active() && q->state() != db::QueryState::Browse) {
            Busy guard(*this);
            q->cancel();
            followCurrentRow();
        }
    }

    void insertRow()
    {
        db::Query* q = query();
        if (!canAppend())
            return;
        storeEditor();
        closeEditor();
        Busy guard(*this);
        if (q->state() == db::QueryState::Insert && !q->modified())
            q->cancel();
        else if (q->state() != db::QueryState::Browse) {
            if (q->modified())
                q->post();
            else
                q->cancel();
        }
        q->insert();
        followCurrentRow();
    }

    void deleteRow()
    {
        db::Query* q = query();
        if (!q || !q->active() || q->recordCount() == 0 || !q->canModify())
            return;
        const QString title = QStringLiteral("Confirm");
        const QString text = QStringLiteral("Delete record?");
        const bool ok = confirmSeam() ? confirmSeam()(title, text) : confirmWithDialog(title, text);
        if (!ok)
            return;
        closeEditor();
        Busy guard(*this);
        // An unwritten new row only goes away; an edited row's unwritten changes go with it, or
        // stay with the row when the deletion is refused.
        q->remove();
        followCurrentRow();
    }

    // The grid's keys, from the grid itself or forwarded by the open editor. True when taken.
    bool gridKey(QKeyEvent* event)
    {
        const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const bool ctrl = mods & Qt::ControlModifier;
        if (mods & Qt::AltModifier)
            return false;
        const int full = fullRows();
        switch (event->key()) {
        case Qt::Key_Up:
            if (ctrl)
                go(top, true, false);
            else
                go(-1, false, false);
            return true;
        case Qt::Key_Down:
            if (ctrl)
                go(std::min(top + full - 1, std::max(0, rowCount() - 1)), true, false);
            else
                go(1, false, true);
            return true;
        case Qt::Key_PageUp:
            if (ctrl)
                go(top, true, false);
            else
                go(-full, false, false);
            return true;
        case Qt::Key_PageDown:
            if (ctrl)
                go(std::min(top + full - 1, std::max(0, rowCount() - 1)), true, false);
            else
                go(full, false, false);
            return true;
        case Qt::Key_Home:
            if (ctrl)
                go(0, true, false);
            else if (active())
                setColumn(0);
            return true;
        case Qt::Key_End:
            if (ctrl)
                go(std::max(0, rowCount() - 1), true, false);
            else if (active())
                setColumn(int(columns.size()) - 1);
            return true;
        case Qt::Key_Left:
            if (active() && column > 0)
                setColumn(column - 1);
            return true;
        case Qt::Key_Right:
            if (active() && column + 1 < int(columns.size()))
                setColumn(column + 1);
            return true;
        case Qt::Key_Tab:
            if (ctrl)
                return false;
            tab(!(mods & Qt::ShiftModifier));
            return true;
        case Qt::Key_Backtab:
            if (ctrl)
                return false;
            tab(false);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (editorOpen) {
                storeEditor();
                closeEditor();
            } else {
                openEditor();
            }
            return true;
        case Qt::Key_F2:
            if (active())
                openEditor();
            return true;
        case Qt::Key_Escape:
            escape();
            return true;
        case Qt::Key_Insert:
            if (mods != Qt::NoModifier)
                return false;
            insertRow();
            return true;
        case Qt::Key_Delete:
            if (!ctrl)
                return false;
            deleteRow();
            return true;
        default:
            break;
        }
        // A typed character opens the editor and goes into it.
        const QString typed = event->text();
        if (!ctrl && !typed.isEmpty() && typed.at(0).unicode() >= 0x20 && typed.at(0).unicode() != 0x7f) {
            openEditor();
            if (editorOpen)
                QCoreApplication::sendEvent(editor, event);
            return true;
        }
        return false;
    }

    // --- focus -----------------------------------------------------------------------------

    // The focus went from the grid (or its editor) to another control of the window.
    void focusLeaving(QFocusEvent* event)
    {
        if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
            return;
        QWidget* now = QApplication::focusWidget();
        if (!now || now == self || self->isAncestorOf(now) || now->window() != self->window())
            return;
        try {
            db::Query* q = query();
            const bool typing = editorOpen && editor->changed();
            if (q && q->active() && q->state() == db::QueryState::Insert && !q->modified() && !typing) {
                closeEditor();
                Busy guard(*this);
                q->cancel();
                followCurrentRow();
                return;
            }
            storeEditor();
            closeEditor();
        } catch (...) {
            // Qt is in the middle of moving the focus: report once it is done, from the grid,
            // with the focus back in the grid.
            std::exception_ptr error = std::current_exception();
            QMetaObject::invokeMethod(
                self,
                [this, error] {
                    if (editorOpen)
                        editor->setFocus(Qt::OtherFocusReason);
                    else
                        self->setFocus(Qt::OtherFocusReason);
                    std::rethrow_exception(error);
                },
                Qt::QueuedConnection);
        }
    }

    // --- the query's news ------------------------------------------------------------------

    void dataEvent(db::DataEvent event, db::Field*) override
    {
        switch (event) {
        case db::DataEvent::UpdateRecord:
            // About to post: the editor's typing belongs to the row.
            storeEditor();
            return;
        case db::DataEvent::DataSetChange:
            if (!active() || busy == 0)
                closeEditor();
            layoutColumns();
            break;
        case db::DataEvent::LayoutChange:
            layoutColumns();
            break;
        case db::DataEvent::Scroll:
            if (busy == 0 && editorOpen && (!active() || query()->currentRow() != editorRow))
                closeEditor();
            break;
        case db::DataEvent::StateChange:
            if (busy == 0 && editorOpen && active() && query()->state() == db::QueryState::Browse
                && editor->changed())
                editor->load(cellText(currentRow(), column)); // cancelled elsewhere
            break;
        case db::DataEvent::RecordChange:
            break;
        }
        if (column >= int(columns.size()))
            column = std::max(0, int(columns.size()) - 1);
        followCurrentRow();
    }

    // --- drawing ---------------------------------------------------------------------------

    void paint(QPainter& p)
    {
        const QPalette& pal = self->palette();
        const QRect area = self->viewport()->rect();
        p.fillRect(area, pal.color(QPalette::Base));
        if (columns.empty())
            return;
        const QColor lines = pal.color(QPalette::Mid);
        const QColor title = fixedColor.isValid() ? fixedColor : pal.color(QPalette::Button);
        const int pitch = rowPitch();
        const int titleBottom = titlePitch();

        // Title row: titles left-aligned on the title colour, each with a raised edge.
        for (int i = 0; i < int(columns.size()); ++i) {
            const QRect cell = cellRect(-1, i);
            if (cell.right() < 0 || cell.left() > area.right())
                continue;
            p.fillRect(cell, title);
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(cell.topLeft(), cell.topRight());
            p.drawLine(cell.topLeft(), cell.bottomLeft());
            p.setPen(pal.color(QPalette::Dark));
            p.drawLine(cell.bottomLeft(), cell.bottomRight());
            p.drawLine(cell.topRight(), cell.bottomRight());
            p.setPen(lines);
            p.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
            p.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
            db::Field* f = field(i);
            const QString text = f ? fromUtf8(f->fieldName()) : columns[size_t(i)].stored.fieldName;
            p.save();
            p.setClipRect(cell);
            p.setPen(pal.color(QPalette::ButtonText));
            p.drawText(cell.adjusted(kTextMargin, 0, -kTextMargin, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            p.restore();
        }

        // Data rows: only those shown.
        const bool focused = hasFocus();
        const int current = currentRow();
        const int shown = std::min(shownRowCount() - top, (area.height() - titleBottom + pitch - 1) / pitch);
        std::vector<Qt::Alignment> aligns(columns.size());
        std::vector<db::Field*> fields(columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            fields[i] = field(int(i));
            aligns[i] = (fields[i] && fields[i]->rightAligned()) ? Qt::AlignRight : Qt::AlignLeft;
        }
        const int rows = rowCount();
        for (int s = 0; s < shown; ++s) {
            const int row = top + s;
            for (int i = 0; i < int(columns.size()); ++i) {
                const QRect cell = cellRect(s, i);
                if (cell.right() < 0 || cell.left() > area.right())
                    continue;
                p.setPen(lines);
                p.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
                p.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
                const bool isCurrent = focused && row == current && i == column;
                if (editorOpen && row == current && i == column)
                    continue;
                QString text;
                if (fields[size_t(i)] && row < rows)
                    text = row == query()->currentRow() ? fromUtf8(fields[size_t(i)]->asText())
                                                        : fromUtf8(query()->textAt(row, *fields[size_t(i)]));
                if (isCurrent)
                    p.fillRect(cell, pal.color(QPalette::Highlight));
                p.save();
                p.setClipRect(cell);
                p.setPen(pal.color(isCurrent ? QPalette::HighlightedText : QPalette::Text));
                p.drawText(cell.adjusted(kTextMargin, 0, -kTextMargin, 0), aligns[size_t(i)] | Qt::AlignVCenter | Qt::TextSingleLine, text);
                if (isCurrent) {
                    QPen dotted(pal.color(QPalette::HighlightedText));
                    dotted.setStyle(Qt::DotLine);
                    p.setPen(dotted);
                    p.drawRect(cell.adjusted(0, 0, -1, -1));
                }
                p.restore();
            }
        }

        if (drag == Drag::Move && dropIndex >= 0) {
            const int x = columnLeft(dropIndex) - xOffset;
            p.fillRect(QRect(x - 1, 0, 3, area.height()), pal.color(QPalette::Highlight));
        }
    }

    // --- mouse -----------------------------------------------------------------------------

    void press(QMouseEvent* event)
    {
        if (event->button() != Qt::LeftButton || columns.empty())
            return;
        const QPoint pos = event->position().toPoint();
        if (pos.y() < titlePitch()) {
            const int edge = resizeEdgeAt(pos.x());
            if (edge >= 0) {
                drag = Drag::Resize;
                dragColumn = edge;
                dragStartX = pos.x();
                dragStartWidth = columns[size_t(edge)].width;
                return;
            }
            const int index = columnAt(pos.x());
            if (index >= 0) {
                drag = Drag::MovePending;
                dragColumn = index;
                dragStartX = pos.x();
            }
            return;
        }
        const int index = columnAt(pos.x());
        if (index < 0 || !active())
            return;
        const int row = top + (pos.y() - titlePitch()) / rowPitch();
        if (row >= shownRowCount())
            return;
        if (row == currentRow() && index == column) {
            openEditor();
            return;
        }
        storeEditor();
        closeEditor();
        if (row != currentRow() && rowCount() > 0)
            go(row, true, false);
        column = index;
        ensureColumnVisible();
    }

    void move(QMouseEvent* event)
    {
        const QPoint pos = event->position().toPoint();
        switch (drag) {
        case Drag::None:
            self->viewport()->setCursor(pos.y() < titlePitch() && resizeEdgeAt(pos.x()) >= 0 ? Qt::SplitHCursor
                                                                                           : Qt::ArrowCursor);
            return;
        case Drag::Resize: {
            Column& c = columns[size_t(dragColumn)];
            c.userWidth = std::max(1, dragStartWidth + pos.x() - dragStartX);
            c.width = *c.userWidth;
            updateScrollBars();
            if (editorOpen)
                placeEditor();
            self->viewport()->update();
            return;
        }
        case Drag::MovePending:
            if (std::abs(pos.x() - dragStartX) < QApplication::startDragDistance())
                return;
            drag = Drag::Move;
            [[fallthrough]];
        case Drag::Move: {
            // The gap nearest the pointer.
            const int x = pos.x() + xOffset;
            int best = 0;
            for (int i = 0; i <= int(columns.size()); ++i)
                if (std::abs(columnLeft(i) - x) < std::abs(columnLeft(best) - x))
                    best = i;
            dropIndex = best;
            self->viewport()->update();
            return;
        }
        }
    }

    void release(QMouseEvent*)
    {
        if (drag == Drag::Move && dropIndex >= 0) {
            int to = dropIndex > dragColumn ? dropIndex - 1 : dropIndex;
            if (to != dragColumn) {
                const int currentField = column;
                Column moved = columns[size_t(dragColumn)];
                columns.erase(columns.begin() + dragColumn);
                columns.insert(columns.begin() + to, moved);
                // The current cell stays on the same field.
                if (currentField == dragColumn)
                    column = to;
                else if (dragColumn < currentField && to >= currentField)
                    --column;
                else if (dragColumn > currentField && to <= currentField)
                    ++column;
                updateScrollBars();
                if (editorOpen)
                    placeEditor();
            }
        }
        drag = Drag::None;
        dragColumn = -1;
        dropIndex = -1;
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
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_InputMethodEnabled);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (d->syncingBars || !d->active() || value == d->query()->currentRow())
            return;
        try {
            d->go(value, true, false);
        } catch (...) {
            d->updateScrollBars();
            throw;
        }
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (d->syncingBars)
            return;
        d->xOffset = value;
        if (d->editorOpen)
            d->placeEditor();
        viewport()->update();
    });
}

DbGrid::~DbGrid()
{
    if (d->source)
        d->source->removeListener(d.get());
}

db::DataSource* DbGrid::dataSource() const
{
    return d->source;
}

void DbGrid::setDataSource(db::DataSource* source)
{
    if (source == d->source)
        return;
    d->closeEditor();
    if (d->source)
        d->source->removeListener(d.get());
    d->source = source;
    if (source)
        source->addListener(d.get());
    d->top = 0;
    d->layoutColumns();
    d->followCurrentRow();
}

QStringList DbGrid::columns() const
{
    return d->storedColumns;
}

void DbGrid::setColumns(const QStringList& columns)
{
    d->closeEditor();
    d->storedColumns = columns;
    d->columns.clear();
    for (const GridColumn& c : GridColumn::parseList(columns))
        d->columns.push_back({c, std::nullopt, kDefaultColumnWidth});
    d->column = 0;
    d->xOffset = 0;
    d->layoutColumns();
    d->updateScrollBars();
    viewport()->update();
}

QColor DbGrid::fixedColor() const
{
    return d->fixedColor.isValid() ? d->fixedColor : palette().color(QPalette::Button);
}

void DbGrid::setFixedColor(const QColor& color)
{
    d->fixedColor = color;
    viewport()->update();
}

void DbGrid::setConfirm(Confirm confirm)
{
    confirmSeam() = std::move(confirm);
}

int DbGrid::columnCount() const
{
    return int(d->columns.size());
}

QString DbGrid::columnField(int column) const
{
    return d->columns.at(size_t(column)).stored.fieldName;
}

int DbGrid::columnWidth(int column) const
{
    return d->columns.at(size_t(column)).width;
}

int DbGrid::currentColumn() const
{
    return d->column;
}

int DbGrid::topRow() const
{
    return d->top;
}

int DbGrid::visibleRowCount() const
{
    return d->fullRows();
}

QRect DbGrid::cellRect(int shownRow, int column) const
{
    return d->cellRect(shownRow, column);
}

QLineEdit* DbGrid::cellEditor() const
{
    return d->editorOpen ? d->editor : nullptr;
}

QSize DbGrid::sizeHint() const
{
    return QSize(d->totalWidth() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width(),
                 d->titlePitch() + 5 * d->rowPitch() + 2 * frameWidth());
}

void DbGrid::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    d->paint(p);
}

void DbGrid::keyPressEvent(QKeyEvent* event)
{
    if (!d->gridKey(event))
        event->ignore();
}

void DbGrid::inputMethodEvent(QInputMethodEvent* event)
{
    // Text composed by an input method is typing like any other: it opens the editor.
    if (event->commitString().isEmpty()) {
        event->ignore();
        return;
    }
    d->openEditor();
    if (d->editorOpen)
        QCoreApplication::sendEvent(d->editor, event);
}

void DbGrid::mousePressEvent(QMouseEvent* event)
{
    d->press(event);
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    d->press(event);
}

void DbGrid::mouseMoveEvent(QMouseEvent* event)
{
    d->move(event);
}

void DbGrid::mouseReleaseEvent(QMouseEvent* event)
{
    d->release(event);
}

void DbGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    d->followCurrentRow();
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
        if (d->editor)
            d->editor->setFont(font());
        d->layoutColumns();
        d->followCurrentRow();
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
