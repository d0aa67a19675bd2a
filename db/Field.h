#pragma once

#include "Value.h"

#include <string>
#include <string_view>

namespace db {

class Query;

enum class FieldKind { String, Date, Float };

// A field of a query's list. It reads and writes the value of the query's current row (or of the
// row being edited or inserted).
class Field {
public:
    virtual ~Field();
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    // "ADOQuery1LDLP_NO"; empty for a result's own field
    const std::string& componentName() const { return componentName_; }
    const std::string& fieldName() const { return fieldName_; } // "LDLP_NO"
    FieldKind kind() const { return kind_; }
    static const char* kindName(FieldKind kind); // "String", "Date", "Float"
    int size() const { return size_; } // bytes of the ANSI code page for a text field, else 0
    int displayWidth() const;  // characters: a text field's size, 10 for a date or float field
    bool rightAligned() const; // float fields
    Query& query() const { return query_; }

    bool isNull() const;       // in the current row; true too when the query is closed or empty
    std::string asText() const; // the field text of the current row (UTF-8); NULL reads as ""
    // The current row's value as the field's own kind holds it: text (as asText), a number or a
    // date; NULL when the cell is NULL or holds nothing of that kind. No regional settings apply.
    Value value() const;
    // Writes typed text into the row being edited or inserted; throws DbError (conversion).
    void setAsText(std::string_view text);
    bool canModify() const;    // the query can modify and the field is bound to a table column

    // Rules for any editor of the field's text: whether a typed character belongs in it at all,
    // and whether a whole text fits the field without being cut.
    virtual bool acceptsCharacter(char32_t character) const;
    virtual bool fits(std::string_view utf8) const;

protected:
    Field(Query& query, std::string componentName, std::string fieldName, FieldKind kind, int size);

private:
    friend class Query;
    Query& query_;
    std::string componentName_;
    std::string fieldName_;
    FieldKind kind_;
    int size_;
    int column_ = -1; // the bound result column, -1 while unbound
};

} // namespace db
