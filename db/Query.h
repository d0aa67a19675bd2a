#pragma once

#include "Value.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class Connection;
class DataSource;
class DateField;
class Field;
class FloatField;
class StringField;

enum class QueryState { Inactive, Browse, Edit, Insert };

// A query with a fixed field list over a client-side static cursor: open() fetches the whole
// result, rows are held compactly on the client, changes are written one row at a time.
class Query {
public:
    Query(std::string name, Connection* connection = nullptr);
    ~Query(); // closes: a pending change is dropped
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const std::string& name() const;
    Connection* connection() const;
    void setConnection(Connection* connection);

    // The fixed field list, in list order.
    StringField& addStringField(std::string componentName, std::string fieldName, int size = 20);
    DateField& addDateField(std::string componentName, std::string fieldName);
    FloatField& addFloatField(std::string componentName, std::string fieldName);

    // Form loading: while loading, a text change closes nothing and makes no connect attempt;
    // endLoading() runs the stored Active setting (opens; throws on failure).
    void beginLoading();
    void setStoredActive(bool active);
    void endLoading();

    // SQL text
    const std::vector<std::string>& sql() const;
    void clearSql();                       // closes first when open
    void setSql(std::string_view text);    // closes first when open; lines split at line breaks
    std::string commandText() const;       // every line followed by CR LF

    void open();   // no-op when open; connects first when needed; throws DbError
    void close();  // no-op when closed; drops a pending change
    bool active() const;
    QueryState state() const;

    // The fields offered now: the fixed list, or an aggregate result's own fields.
    const std::vector<Field*>& fields() const;
    Field& fieldByName(std::string_view name); // letter case ignored; throws "<name>: Field 'x' not found"
    Field* findField(std::string_view name);

    // Navigation over the client-side rows. Moving first finishes a pending change (post when
    // modified, else cancel).
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount() const;   // rows held, a pending new row included
    int currentRow() const;    // 0-based index of the current row; -1 when closed or empty
    void first();
    void last();
    void next();               // on the last row sets eof and stays
    void prior();
    int moveBy(int distance);  // returns how far it moved
    void moveTo(int row);

    // Reading any held row without moving (the grid draws neighbours of the current row).
    std::string textAt(int row, const Field& field) const;
    Value valueAt(int row, const Field& field) const; // see Field::value()

    // Editing
    bool canModify() const;    // the provider reports the open result as updatable
    bool modified() const;     // the row being edited or inserted has stored changes
    void edit();               // on an empty result inserts instead
    void insert();             // a new row before the current row
    void append();             // a new row after the last row
    void post();
    void cancel();
    // Finishes a pending change as a move does: posts a changed row, cancels an unchanged one
    // (an unchanged new row goes away). Nothing happens while browsing.
    void finishChange();
    void remove();             // deletes the current row from the table at once

    // Listeners (the data sources) hear of every change of state, row and field value.
    void attach(DataSource* source);
    void detach(DataSource* source);

    std::size_t memoryHeld() const; // bytes the held rows take

private:
    friend class Field;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
