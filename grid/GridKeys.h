#pragma once

#include "CursorAction.h"

class QKeyEvent;

namespace grid {

// What a key asks of the grid, whether it reaches the grid itself or its open cell editor.
class GridKeys {
public:
    enum class Kind {
        None,       // not the grid's: the key goes on (or stays with the editor)
        Move,       // see `move`
        OpenEditor, // F2
        Enter,      // stores and closes the open editor, or opens it
        Escape,
        InsertRow,
        DeleteRow,  // Ctrl+Delete
        Type,       // a typed character: opens the editor and goes into it
        Ignore,     // taken, with nothing to do
    };
    struct Command {
        Kind kind = Kind::None;
        CursorAction move = CursorAction::MoveUp;
    };

    static Command inGrid(const QKeyEvent& event);
    // The keys the open editor hands to the grid; the rest are the editor's own.
    static Command inEditor(const QKeyEvent& event);

    // A key that types a character into a text control: printable text without Control, Alt or
    // Meta.
    static bool isTypedCharacter(const QKeyEvent& event);
};

} // namespace grid
