/*
 * Tests the expression parser and evaluator against a fixed context, and the ValueText display of
 * results. FixedContext answers names by joining a node's qualified parts with dots and returns 42
 * for any aggregate; it also gives fixed page, line, date and time values. shown parses, evaluates
 * and turns the value into display text. Separate suites check values, syntax errors with their
 * positions, very long or deeply nested input, errors raised only while evaluating, and display
 * formats.
 */
#include "report/core/Expression.h"
#include "report/core/ReportError.h"
#include "report/core/ValueText.h"

#include <gtest/gtest.h>

using report::Expression;
using report::Value;

namespace {

// Names: QNT 2.5, CMNAME "钢管", EMPTY "", ADOQuery1.Thj 300.75, LJ_DATE 2003-5-7; page 3, line 7.
class FixedContext : public report::EvalContext {
public:
    // Joins the name parts with dots, so ADOQuery1."Thj" arrives as ADOQuery1.Thj. Any name not
    // listed throws "Unknown name" with the joined text.
    Value name(const Expression& node) override
    {
        std::string joined;
        for (const auto& n : node.names)
            joined += (joined.empty() ? "" : ".") + n;
        if (joined == "QNT")
            return Value::ofNumber(2.5);
        if (joined == "CMNAME")
            return Value::ofText("钢管");
        if (joined == "EMPTY")
            return Value::ofText("");
        if (joined == "ADOQuery1.Thj" || joined == "Form1.ADOQuery1.Thj")
            return Value::ofNumber(300.75);
        if (joined == "LJ_DATE")
            return Value::ofDate({2003, 5, 7});
        throw report::ReportError("Unknown name '" + joined + "'");
    }
    // Any aggregate, whatever its function or band, is 42, so SUM(QNT) + COUNT() shows 84.
    Value aggregate(const Expression&) override { return Value::ofNumber(42); }
    int pageNumber() const override { return 3; }
    int lineNumber() const override { return 7; }
    Value date() const override { return Value::ofDate({2026, 12, 14}); }
    Value time() const override { return Value::ofText("21:30:00"); }
};

std::string shown(const std::string& text)
{
    FixedContext context;
    return report::ValueText::show(Expression::parse(text)->evaluate(context));
}

struct Case {
    const char* name;
    const char* expression;
    const char* shown;
};

class ExpressionValue : public testing::TestWithParam<Case> {};

TEST_P(ExpressionValue, Evaluates)
{
    EXPECT_EQ(shown(GetParam().expression), GetParam().shown) << GetParam().expression;
}

// -QNT + 1 = -1.5 shows negation binding tighter than +, and 10 - 2 - 3 = 5 shows left-to-right
// grouping. Comparisons give 1 or 0, so (QNT > 2 and CMNAME = 'x') or 1 is 1. not EMPTY is 1
// because empty text counts as false, and 0.1 + 0.2 shows 0.3.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ExpressionValue,
    testing::Values(
        Case{"Number", "12.5", "12.5"}, Case{"Text", "'it''s'", "it's"}, Case{"Field", "QNT", "2.5"},
        Case{"QualifiedField", "ADOQuery1.\"Thj\"", "300.75"}, Case{"OwnerPrefix", "Form1.ADOQuery1.\"Thj\"", "300.75"},
        Case{"QuotedAlone", "\"QNT\"", "2.5"}, Case{"Precedence", "1 + 2 * 3", "7"}, Case{"Parentheses", "(1 + 2) * 3", "9"},
        Case{"Negation", "-QNT + 1", "-1.5"}, Case{"Division", "QNT / 2", "1.25"}, Case{"Subtraction", "10 - 2 - 3", "5"},
        Case{"JoinsTexts", "CMNAME + ' x ' + QNT", "钢管 x 2.5"}, Case{"NumericTextAdds", "'2' * 3", "6"},
        Case{"Comparison", "QNT > 2", "1"}, Case{"ComparisonFalse", "QNT <= 2", "0"}, Case{"TextEquality", "CMNAME = '钢管'", "1"},
        Case{"NotEqual", "CMNAME <> '钢管'", "0"}, Case{"AndOr", "QNT > 2 and CMNAME = 'x' or 1", "1"},
        Case{"Not", "not EMPTY", "1"}, Case{"IfTrue", "IF(QNT > 2, 'big', 'small')", "big"},
        Case{"IfFalse", "if(EMPTY, 'set', 'unset')", "unset"}, Case{"Page", "PAGE#", "3"}, Case{"Line", "line#", "7"},
        Case{"Date", "DATE", "2026-12-14"}, Case{"Time", "TIME", "21:30:00"}, Case{"DateField", "LJ_DATE", "2003-5-7"},
        Case{"DatesCompare", "LJ_DATE < DATE", "1"}, Case{"PageCountJoins", "'of ' + TOTALPAGES", "of \x01"},
        Case{"Aggregate", "SUM(QNT) + COUNT()", "84"}, Case{"AggregateWithBand", "MAX(QNT, MasterData1)", "42"},
        Case{"FifteenDigits", "0.1 + 0.2", "0.3"}),
    [](const auto& info) { return std::string(info.param.name); });

// 300 open parentheses, more than the parser accepts before reporting too deep a nesting.
const std::string deepParentheses(300, '(');

class ExpressionSyntax : public testing::TestWithParam<Case> {};

TEST_P(ExpressionSyntax, IsRefusedWithItsPosition)
{
    try {
        Expression::parse(GetParam().expression);
        FAIL() << "parsed: " << GetParam().expression;
    } catch (const report::ReportError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().shown), std::string::npos) << e.what();
    }
}

// Positions count from 1: in "1 2" the 2 is the third character, and "1 +" ends at 4, one past its
// last character.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ExpressionSyntax,
    testing::Values(Case{"Empty", "", "Expression expected"}, Case{"OpenParenthesis", "(1 + 2", "\")\" expected"},
                    Case{"Dangling", "1 +", "Unexpected end"}, Case{"OpenQuote", "'abc", "Unterminated quote"},
                    Case{"UnknownFunction", "FOO(1)", "Unknown function \"FOO\""},
                    Case{"TwoValues", "1 2", "Unexpected \"2\" at position 3"}, Case{"StrayCharacter", "QNT ? 1", "Unexpected \"?\""},
                    Case{"IfNeedsThree", "IF(1, 2)", "\",\" expected"}, Case{"DotWithoutName", "ADOQuery1.", "Name expected"},
                    Case{"TooDeep", deepParentheses.c_str(), "nested too deeply"}),
    [](const auto& info) { return std::string(info.param.name); });

// Repeats piece the given number of times, then appends last; for example, repeated("1+", 2, "1")
// is "1+1+1".
std::string repeated(const std::string& piece, int times, const std::string& last = "")
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out + last;
}

// Generated expressions: long chains either evaluate or are refused with a short message,
// never overflowing the stack while parsed, evaluated or freed.
struct LongCase {
    const char* name;
    std::string expression;
    const char* shown; // the value, or "" when the expression is refused
};

class ExpressionLength : public testing::TestWithParam<LongCase> {};

TEST_P(ExpressionLength, EvaluatesOrIsRefusedBriefly)
{
    const LongCase& c = GetParam();
    // A non-empty expected value means the expression must evaluate to it; otherwise parsing must
    // be refused.
    if (*c.shown) {
        EXPECT_EQ(shown(c.expression), c.shown);
        return;
    }
    try {
        Expression::parse(c.expression);
        FAIL() << "parsed";
    } catch (const report::ReportError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("nested too deeply"), std::string::npos) << what;
        // The inputs run to about 100,000 characters, so the message must not quote them whole.
        EXPECT_LT(what.size(), 200u) << "the message quotes the whole expression";
    }
}

// Flat chains, such as 49999 additions, are refused like deep nesting. By contrast, 100 nots give
// 1 (an even count) and 101 minuses give -1 (an odd count). Two hundred ones sum to 200, and sixty
// nested IFs each take the else branch down to 7.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ExpressionLength,
    testing::Values(LongCase{"ManyNots", repeated("not ", 50000, "1"), ""},
                    LongCase{"ManyMinuses", repeated("-", 50000, "1"), ""},
                    LongCase{"ManyPluses", repeated("+", 50000, "1"), ""},
                    LongCase{"LongSum", repeated("1+", 49999, "1"), ""},
                    LongCase{"LongProduct", repeated("QNT*", 49999, "1"), ""},
                    LongCase{"LongConjunction", repeated("1 and ", 49999, "1"), ""},
                    LongCase{"DeepParenthesesAndMinuses", repeated("-(", 50000, "1"), ""},
                    LongCase{"SomeNots", repeated("not ", 100, "1"), "1"},
                    LongCase{"SomeMinuses", repeated("-", 101, "1"), "-1"},
                    LongCase{"SumOfTwoHundred", repeated("1+", 199, "1"), "200"},
                    LongCase{"NestedIfs", repeated("IF(0, 1, ", 60, "7") + std::string(60, ')'), "7"}),
    [](const auto& info) { return std::string(info.param.name); });

class ExpressionFault : public testing::TestWithParam<Case> {};

TEST_P(ExpressionFault, FailsWhileEvaluating)
{
    FixedContext context;
    // Parsing succeeds; the error must come from evaluate, and its message is compared whole.
    const auto e = Expression::parse(GetParam().expression);
    try {
        e->evaluate(context);
        FAIL() << "evaluated: " << GetParam().expression;
    } catch (const report::ReportError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().shown);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, ExpressionFault,
    testing::Values(Case{"DivisionByZero", "QNT / (1 - 1)", "Division by zero"},
                    Case{"TextIsNoNumber", "CMNAME * 2", "'钢管' is not a valid number"},
                    Case{"PageCountInArithmetic", "TOTALPAGES - 1", "TOTALPAGES can only be shown, not computed with"},
                    Case{"UnknownName", "AMT", "Unknown name 'AMT'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValueText, FormatsNumbersAndDatesByDisplayFormat)
{
    using report::ValueText;
    // "#,##0.00" groups thousands and keeps two decimals, and -0.001 rounds to "0.00" with no
    // minus sign. -1234.5 rounds away from zero to -1,235. An empty format falls back to the plain
    // display, and text ignores the format. 1e20 shows in exponent form despite the pattern.
    EXPECT_EQ(ValueText::format(Value::ofNumber(1234567.891), "#,##0.00"), "1,234,567.89");
    EXPECT_EQ(ValueText::format(Value::ofNumber(-0.001), "0.00"), "0.00");
    EXPECT_EQ(ValueText::format(Value::ofNumber(-1234.5), "#,##0"), "-1,235");
    EXPECT_EQ(ValueText::format(Value::ofNumber(2.5), ""), "2.5");
    EXPECT_EQ(ValueText::format(Value::ofDate({2003, 5, 7}), "yyyy-MM-dd"), "2003-05-07");
    EXPECT_EQ(ValueText::format(Value::ofDate({2003, 5, 7}), "dd/MM/yy"), "07/05/03");
    EXPECT_EQ(ValueText::format(Value::ofText("abc"), "0.00"), "abc");
    EXPECT_EQ(ValueText::format(Value::ofNumber(1e20), "0.00"), "1E20");
}

} // namespace
