#pragma once

#include <string>

namespace db { class Field; }

namespace grid {

class GridData;

// The states of the grid's current row as the grid drives its query: browsing, editing, new.
// Every move, insertion, deletion and cancellation first finishes the cell editor through the
// host, and afterwards has the host follow the query's current row.
class RowEditing {
public:
    class Host {
    public:
        virtual ~Host() = default;
        virtual void commitData() = 0;  // stores the open editor's typing
        virtual void closeEditor() = 0;
        virtual void followCurrentRow() = 0;
    };

    enum class RowMove {
        To,          // to a row
        By,          // by a number of rows
        ByAppending, // by a number of rows, appending a new row when asked past the last
    };

    RowEditing(GridData& data, Host& host) : data_(data), host_(host) {}

    // Finishes the row being edited (posted when changed, else cancelled; an unchanged new row
    // goes away), then moves; also when the current row does not move.
    void moveRow(RowMove how, int amount);
    void insertRow();
    bool canDelete() const;
    void deleteRow();   // an unwritten new row only goes away
    void cancelRow();   // drops the row's stored changes, or the new row
    // Before the first change of a cell: the row enters editing (on an empty result a new row).
    // False when the cell cannot be changed to `text`.
    bool beginChange(db::Field* field, const std::string& text);
    // A new row with no change goes away (the focus left the grid); false when there is none.
    bool dropUnchangedNewRow();

private:
    GridData& data_;
    Host& host_;
};

} // namespace grid
