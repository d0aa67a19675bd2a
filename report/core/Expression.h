#pragma once

#include "Value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace report {

class EvalContext;

enum class ExprOp {
    Literal,   // value
    Name,      // a field or variable: qualifiers (data set, maybe "Form1") and the last name
    Page,      // PAGE#
    TotalPages, // TOTALPAGES
    Date,      // DATE
    Time,      // TIME
    Line,      // LINE#: the row number within the data band
    Negate, Not,
    Add, Subtract, Multiply, Divide,
    Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
    And, Or,
    If,        // IF(condition, then, else)
    Sum, Count, Min, Max, Avg // running totals over a data band
};

// A parsed expression. Parsed once, when the layout is read; evaluated against a context while
// pages are built.
//
//   'text'  12.5  field  Query."Field"  Form1.frDBDataSet2."QNT"  PAGE#  TOTALPAGES  DATE  TIME
//   LINE#  - not  * /  + -  = <> < <= > >=  and  or  IF(c, a, b)
//   SUM(x [, band])  COUNT([band])  MIN(x [, band])  MAX(x [, band])  AVG(x [, band])
//
// "+" joins when either side is text. Names and keywords ignore letter case.
class Expression {
public:
    ExprOp op = ExprOp::Literal;
    Value value;                         // Literal
    std::vector<std::string> names;      // Name: qualifiers then the field; aggregate: the band
    std::vector<std::shared_ptr<const Expression>> args;
    int depth = 1;                       // levels of the tree from this node down; bounded when parsed

    // Throws ReportError with the position of the fault.
    static std::shared_ptr<const Expression> parse(std::string_view text);

    // Recurses as deep as the tree, which parsing bounds (limits::kMaxExpressionDepth).
    Value evaluate(EvalContext& context) const;
    // A value as a number: texts that read as one; throws ReportError otherwise.
    static double numberOf(const Value& value);
    bool isAggregate() const { return op >= ExprOp::Sum; }
    // Calls f for this node and every node below it.
    template <class F>
    void visit(F&& f) const
    {
        f(*this);
        for (const auto& a : args)
            a->visit(f);
    }
};

// What an expression reads while it is evaluated.
class EvalContext {
public:
    virtual Value name(const Expression& node) = 0;      // a field or variable; throws
    virtual Value aggregate(const Expression& node) = 0; // the running total's value now
    virtual int pageNumber() const = 0;
    virtual int lineNumber() const = 0;
    virtual Value date() const = 0;
    virtual Value time() const = 0;

protected:
    ~EvalContext() = default;
};

} // namespace report
