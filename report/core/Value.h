#pragma once

#include "db/Value.h"

#include <string>

namespace report {

// A value as a layout sees it: text, number or date. The total page count is a value of its own
// kind, known only when a page is painted; it can only be shown, not computed with.
struct Value {
    enum class Kind { Text, Number, Date, PageCount };
    Kind kind = Kind::Text;
    double number = 0;
    db::Date date;
    std::string text;

    static Value ofText(std::string t) { Value v; v.text = std::move(t); return v; }
    static Value ofNumber(double n) { Value v; v.kind = Kind::Number; v.number = n; return v; }
    static Value ofDate(db::Date d) { Value v; v.kind = Kind::Date; v.date = d; return v; }
    static Value pageCount() { Value v; v.kind = Kind::PageCount; return v; }
};

} // namespace report
