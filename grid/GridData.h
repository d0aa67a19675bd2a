#pragma once

#include <QString>

#include <string>

namespace db {
class DataSource;
class Field;
class Query;
} // namespace db

namespace grid {

// The grid's view of its query, through its data source: what is open, which rows there are,
// and the texts of the cells.
class GridData {
public:
    // Marks the grid's own calls into the query, so the query's echoes leave the editor alone.
    class Busy {
    public:
        explicit Busy(GridData& data) : data_(data) { ++data_.busy_; }
        ~Busy() { --data_.busy_; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        GridData& data_;
    };

    db::DataSource* source() const { return source_; }
    void setSource(db::DataSource* source) { source_ = source; }
    bool busy() const { return busy_ > 0; }

    db::Query* query() const;
    bool active() const;
    int rowCount() const;
    // A closed or empty query still shows one blank row.
    int shownRowCount() const;
    int currentRow() const; // 0 when closed or empty
    db::Field* field(const QString& name) const; // nullptr when closed or missing from the result
    // A cell's text; the current row is read through the field, as it may be being edited.
    QString text(int row, db::Field* field) const;
    // Rows can be added: the query is open and can be modified, and the source lets it edit.
    bool canAppend() const;

    // Where a cell's text sits: numbers to the right, everything else (or no field) to the left.
    static Qt::Alignment alignment(const db::Field* field);
    static QString fromUtf8(const std::string& text);

private:
    db::DataSource* source_ = nullptr;
    int busy_ = 0;
};

} // namespace grid
