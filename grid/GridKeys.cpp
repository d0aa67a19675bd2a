/*
 * Maps key events to grid commands. inGrid handles keys that reach the grid itself. inEditor hands
 * navigation and commit keys on to inGrid and leaves editing keys to the line editor. Any key with
 * Alt is never the grid's.
 */
#include "GridKeys.h"

#include <QKeyEvent>

namespace grid {

namespace {

GridKeys::Command move(CursorAction action)
{
    return {GridKeys::Kind::Move, action};
}

// Commands other than Move ignore their move field, which stays at MoveUp.
GridKeys::Command command(GridKeys::Kind kind)
{
    return {kind, CursorAction::MoveUp};
}

} // namespace

GridKeys::Command GridKeys::inGrid(const QKeyEvent& event)
{
    // Only Shift, Control and Alt count here. Meta and keypad flags are masked off, so keypad
    // Enter still matches Key_Enter.
    const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrl = mods & Qt::ControlModifier;
    if (mods & Qt::AltModifier)
        return {};
    switch (event.key()) {
    case Qt::Key_Up: return move(CursorAction::MoveUp);
    case Qt::Key_Down: return move(CursorAction::MoveDown);
    case Qt::Key_PageUp: return move(CursorAction::MovePageUp);
    case Qt::Key_PageDown: return move(CursorAction::MovePageDown);
    case Qt::Key_Home: return move(CursorAction::MoveHome);
    case Qt::Key_End: return move(CursorAction::MoveEnd);
    case Qt::Key_Left: return move(CursorAction::MoveLeft);
    case Qt::Key_Right: return move(CursorAction::MoveRight);
    case Qt::Key_Tab:
        if (ctrl)
            return {};
        return move(mods & Qt::ShiftModifier ? CursorAction::MovePrevious : CursorAction::MoveNext);
    case Qt::Key_Backtab:
        if (ctrl)
            return {};
        return move(CursorAction::MovePrevious);
    case Qt::Key_Return:
    case Qt::Key_Enter: return command(Kind::Enter);
    case Qt::Key_F2: return command(Kind::OpenEditor);
    case Qt::Key_Escape: return command(Kind::Escape);
    // Insert works only with no modifier, and Delete only with Control, so a plain Delete never
    // removes a row.
    case Qt::Key_Insert: return mods == Qt::NoModifier ? command(Kind::InsertRow) : Command{};
    case Qt::Key_Delete: return ctrl ? command(Kind::DeleteRow) : Command{};
    default: break;
    }
    return isTypedCharacter(event) ? command(Kind::Type) : Command{};
}

GridKeys::Command GridKeys::inEditor(const QKeyEvent& event)
{
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Insert:
        // These keys act as they do in the grid, so Up or Tab leaves the cell and Escape reaches
        // the grid's escape handling.
        return inGrid(event);
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Without Control they edit the text.
        return ctrl ? inGrid(event) : Command{};
    case Qt::Key_F2:
        return command(Kind::Ignore);
    default:
        return {};
    }
}

bool GridKeys::isTypedCharacter(const QKeyEvent& event)
{
    const QString typed = event.text();
    // Characters below 0x20 and 0x7f are excluded, as are chords with Control, Alt or Meta. Shift
    // alone still types.
    return !typed.isEmpty() && typed.at(0).unicode() >= 0x20 && typed.at(0).unicode() != 0x7f
        && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace grid
