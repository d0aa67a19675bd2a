/*
 * Parses layout expressions into a shared tree and evaluates it against an EvalContext. A
 * tokenizer feeds a recursive-descent Parser whose levels bind from loosest to tightest: or, and,
 * not, one comparison, + and -, * and /, unary signs, then literals, names, calls and parentheses.
 * Both recursion and tree height count against limits::kMaxExpressionDepth, so neither step can
 * exhaust the stack. Evaluation converts values as each operator needs: text is parsed as a number
 * for arithmetic, + joins texts, and a TOTALPAGES value is refused by every operator except +.
 */
#include "Expression.h"

#include "ReportError.h"
#include "ReportLimits.h"
#include "ValueText.h"

#include "base/AsciiCase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

namespace report {

namespace {

// Number and String are literals; Ident is a bare word; Quoted is a double-quoted name; Symbol
// covers operators and punctuation.
enum class Tok { End, Number, String, Ident, Quoted, Symbol };

struct Token {
    Tok kind = Tok::End;
    std::string text;
    std::size_t pos = 0;
};

bool identStart(unsigned char c)
{
    // Bytes from 0x80 up count as letters, so multi-byte UTF-8 names read as one identifier.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool identChar(unsigned char c)
{
    // '#' may follow the first character, so PAGE# and LINE# lex as single identifiers.
    return identStart(c) || (c >= '0' && c <= '9') || c == '#';
}

class Parser {
public:
    // Reads the first token at once, so tok_ always holds the token not yet consumed.
    explicit Parser(std::string_view text) : s_(text) { advance(); }

    std::shared_ptr<const Expression> parseAll()
    {
        // Empty or blank text is refused rather than yielding an empty tree.
        if (tok_.kind == Tok::End)
            fail("Expression expected");
        auto e = parseOr();
        // Leftover tokens fail: "1 2" stops at "2".
        if (tok_.kind != Tok::End)
            fail("Unexpected \"" + tok_.text + "\"");
        return e;
    }

private:
    using Node = std::shared_ptr<Expression>;

    [[noreturn]] void fail(const std::string& what) const
    {
        // A generated expression may be huge; its start is enough to find it.
        constexpr std::size_t kShown = 80;
        const std::string shown = s_.size() <= kShown ? std::string(s_) : std::string(s_.substr(0, kShown)) + "...";
        // The position is 1-based, taken from where the current token starts.
        throw ReportError(what + " at position " + std::to_string(tok_.pos + 1) + " in \"" + shown + "\"");
    }

    // Every level of recursion, and every level of the tree, counts against one limit, so that
    // neither parsing nor evaluating a generated expression can run out of stack.
    struct Deeper {
        // Counts one level of recursion on construction and releases it on destruction; together
        // with the height check in make() it bounds both recursion and tree height.
        explicit Deeper(Parser& p) : p_(p)
        {
            if (++p_.depth_ > limits::kMaxExpressionDepth)
                p_.fail("Expression nested too deeply");
        }
        ~Deeper() { --p_.depth_; }
        Parser& p_;
    };

    void advance()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
            ++i_;
        tok_ = Token{};
        tok_.pos = i_;
        if (i_ >= s_.size())
            return;
        const unsigned char c = s_[i_];
        // A number starts with a digit, or with a '.' followed by one, so ".5" is a number while a
        // lone "." is a symbol.
        if ((c >= '0' && c <= '9') || (c == '.' && i_ + 1 < s_.size() && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9')) {
            std::size_t j = i_;
            // Digits and dots are taken loosely: "1.2.3" becomes one token, which parsePrimary
            // then rejects because from_chars stops before its end.
            while (j < s_.size() && ((s_[j] >= '0' && s_[j] <= '9') || s_[j] == '.'))
                ++j;
            // An exponent is taken only when a digit follows; in "2e" the number is "2" and "e"
            // starts the next token.
            if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < s_.size() && (s_[k] == '+' || s_[k] == '-'))
                    ++k;
                if (k < s_.size() && s_[k] >= '0' && s_[k] <= '9') {
                    j = k;
                    while (j < s_.size() && s_[j] >= '0' && s_[j] <= '9')
                        ++j;
                }
            }
            tok_.kind = Tok::Number;
            tok_.text = std::string(s_.substr(i_, j - i_));
            i_ = j;
            return;
        }
        if (c == '\'' || c == '"') {
            // 'text' with '' for a quote; "Name" likewise with ""
            std::string out;
            std::size_t j = i_ + 1;
            for (;;) {
                if (j >= s_.size()) {
                    // The token text is set to the quote so the error names it.
                    tok_.text = std::string(1, char(c));
                    fail("Unterminated quote");
                }
                // A doubled quote inside stands for one quote: 'it''s' reads as it's.
                if (s_[j] == char(c)) {
                    if (j + 1 < s_.size() && s_[j + 1] == char(c)) {
                        out += char(c);
                        j += 2;
                        continue;
                    }
                    break;
                }
                out += s_[j++];
            }
            // Single quotes make a text literal; double quotes make a name, which may hold spaces
            // or dots.
            tok_.kind = c == '\'' ? Tok::String : Tok::Quoted;
            tok_.text = std::move(out);
            i_ = j + 1;
            return;
        }
        if (identStart(c)) {
            std::size_t j = i_;
            while (j < s_.size() && identChar(static_cast<unsigned char>(s_[j])))
                ++j;
            tok_.kind = Tok::Ident;
            tok_.text = std::string(s_.substr(i_, j - i_));
            i_ = j;
            return;
        }
        // Two-character operators are tried first, so "<=" is not read as "<" then "=".
        static const char* const two[] = {"<>", "<=", ">="};
        for (const char* t : two)
            if (s_.substr(i_, 2) == t) {
                tok_.kind = Tok::Symbol;
                tok_.text = t;
                i_ += 2;
                return;
            }
        if (std::string_view("+-*/=<>(),.").find(char(c)) != std::string_view::npos) {
            tok_.kind = Tok::Symbol;
            tok_.text = std::string(1, char(c));
            ++i_;
            return;
        }
        // Any other character ends parsing with an error naming it.
        tok_.text = std::string(1, char(c));
        fail("Unexpected \"" + tok_.text + "\"");
    }

    bool isSymbol(const char* sym) const { return tok_.kind == Tok::Symbol && tok_.text == sym; }
    bool isWord(const char* word) const
    {
        return tok_.kind == Tok::Ident && base::equalNoCase(tok_.text, word);
    }
    void expect(const char* sym)
    {
        if (!isSymbol(sym))
            fail(std::string("\"") + sym + "\" expected");
        advance();
    }

    // A node's depth is one more than its deepest argument's, checked here because left-grouping
    // loops build tall trees without recursing.
    Node make(ExprOp op, std::vector<std::shared_ptr<const Expression>> args = {}) const
    {
        auto n = std::make_shared<Expression>();
        n->op = op;
        for (const auto& a : args)
            n->depth = std::max(n->depth, a->depth + 1);
        // A long chain such as 1+1+...+1 grows the tree without recursing here.
        if (n->depth > limits::kMaxExpressionDepth)
            fail("Expression nested too deeply");
        n->args = std::move(args);
        return n;
    }

    // Loosest level: "a or b and c" is a or (b and c).
    std::shared_ptr<const Expression> parseOr()
    {
        auto left = parseAnd();
        // Keywords ignore letter case, so OR and Or work too.
        while (isWord("or")) {
            advance();
            left = make(ExprOp::Or, {left, parseAnd()});
        }
        return left;
    }

    std::shared_ptr<const Expression> parseAnd()
    {
        auto left = parseNot();
        while (isWord("and")) {
            advance();
            left = make(ExprOp::And, {left, parseNot()});
        }
        return left;
    }

    std::shared_ptr<const Expression> parseNot()
    {
        // Each "not" recurses once and holds a depth level while it does.
        if (isWord("not")) {
            const Deeper deeper(*this);
            advance();
            return make(ExprOp::Not, {parseNot()});
        }
        return parseComparison();
    }

    std::shared_ptr<const Expression> parseComparison()
    {
        auto left = parseAdditive();
        static const std::pair<const char*, ExprOp> ops[] = {{"=", ExprOp::Equal},  {"<>", ExprOp::NotEqual},
                                                             {"<", ExprOp::Less},   {"<=", ExprOp::LessEqual},
                                                             {">", ExprOp::Greater}, {">=", ExprOp::GreaterEqual}};
        // Only one comparison is taken, so "a < b < c" leaves the second "<" unread and parseAll
        // fails on it. The lexer has already made "<=" one token, so listing "<" first does not
        // catch it.
        for (const auto& [sym, op] : ops)
            if (isSymbol(sym)) {
                advance();
                return make(op, {left, parseAdditive()});
            }
        return left;
    }

    std::shared_ptr<const Expression> parseAdditive()
    {
        return parseLeftToRight(&Parser::parseMultiplicative, {{"+", ExprOp::Add}, {"-", ExprOp::Subtract}});
    }

    std::shared_ptr<const Expression> parseMultiplicative()
    {
        return parseLeftToRight(&Parser::parseUnary, {{"*", ExprOp::Multiply}, {"/", ExprOp::Divide}});
    }

    // One level of operators that group from the left: a - b - c is (a - b) - c.
    std::shared_ptr<const Expression> parseLeftToRight(std::shared_ptr<const Expression> (Parser::*operand)(),
                                                       std::initializer_list<std::pair<const char*, ExprOp>> ops)
    {
        auto left = (this->*operand)();
        for (;;) {
            // Finds which of this level's operators, if any, the current token is.
            const auto op = std::find_if(ops.begin(), ops.end(), [this](const auto& o) { return isSymbol(o.first); });
            if (op == ops.end())
                return left;
            advance();
            left = make(op->second, {left, (this->*operand)()});
        }
    }

    std::shared_ptr<const Expression> parseUnary()
    {
        // "--3" becomes Negate(Negate(3)).
        if (isSymbol("-")) {
            const Deeper deeper(*this);
            advance();
            return make(ExprOp::Negate, {parseUnary()});
        }
        // A unary plus leaves no node; only the depth level is counted.
        if (isSymbol("+")) {
            const Deeper deeper(*this);
            advance();
            return parseUnary();
        }
        return parsePrimary();
    }

    std::shared_ptr<const Expression> parsePrimary()
    {
        // Counted here because parentheses re-enter parseOr, recursing through every level.
        const Deeper deeper(*this);
        if (tok_.kind == Tok::Number) {
            // A layout reads the same in every locale: its numbers always take a '.'.
            const char* end = tok_.text.data() + tok_.text.size();
            double n = 0;
            // from_chars ignores the locale, and the whole token must be read; "1.2.3" and
            // out-of-range values are refused.
            const auto read = std::from_chars(tok_.text.data(), end, n);
            if (read.ec != std::errc() || read.ptr != end || !std::isfinite(n))
                fail("Bad number \"" + tok_.text + "\"");
            auto node = make(ExprOp::Literal);
            node->value = Value::ofNumber(n);
            advance();
            return node;
        }
        if (tok_.kind == Tok::String) {
            auto node = make(ExprOp::Literal);
            node->value = Value::ofText(tok_.text);
            advance();
            return node;
        }
        if (isSymbol("(")) {
            advance();
            auto inner = parseOr();
            expect(")");
            return inner;
        }
        if (tok_.kind == Tok::Ident || tok_.kind == Tok::Quoted) {
            const bool quoted = tok_.kind == Tok::Quoted;
            std::string first = tok_.text;
            advance();
            // A bare word before "(" is a call; a quoted name never is.
            if (!quoted && isSymbol("("))
                return parseCall(first);
            auto node = make(ExprOp::Name);
            node->names.push_back(std::move(first));
            // Dotted parts collect into names: Set.Field gives two entries, Form1.Set.Field three.
            while (isSymbol(".")) {
                advance();
                if (tok_.kind != Tok::Ident && tok_.kind != Tok::Quoted)
                    fail("Name expected");
                node->names.push_back(tok_.text);
                advance();
            }
            // Only a single unquoted word can be a builtin, so a quoted "PAGE#" remains a name
            // looked up as usual.
            if (!quoted && node->names.size() == 1) {
                static const std::pair<const char*, ExprOp> builtins[] = {{"PAGE#", ExprOp::Page},
                                                                          {"TOTALPAGES", ExprOp::TotalPages},
                                                                          {"DATE", ExprOp::Date},
                                                                          {"TIME", ExprOp::Time},
                                                                          {"LINE#", ExprOp::Line}};
                for (const auto& [word, op] : builtins)
                    if (base::equalNoCase(node->names[0], word)) {
                        node->op = op;
                        // Builtin nodes keep no names; the op alone says what to evaluate.
                        node->names.clear();
                    }
            }
            return node;
        }
        if (tok_.kind == Tok::End)
            fail("Unexpected end");
        fail("Unexpected \"" + tok_.text + "\"");
    }

    std::shared_ptr<const Expression> parseCall(const std::string& function)
    {
        expect("(");
        std::vector<std::shared_ptr<const Expression>> args;
        std::string band;
        static const std::pair<const char*, ExprOp> aggregates[] = {
            {"SUM", ExprOp::Sum}, {"COUNT", ExprOp::Count}, {"MIN", ExprOp::Min}, {"MAX", ExprOp::Max}, {"AVG", ExprOp::Avg}};
        // SUM(x) gives args [x]; SUM(x, Band1) adds names [Band1]; COUNT() has no args, and
        // COUNT(Band1) only the band name.
        for (const auto& [word, op] : aggregates) {
            if (!base::equalNoCase(function, word))
                continue;
            // COUNT([band]); the others (x [, band])
            if (op != ExprOp::Count) {
                args.push_back(parseOr());
                if (isSymbol(","))
                    advance();
                else {
                    // A one-argument aggregate ends here with no band name.
                    expect(")");
                    return make(op, std::move(args));
                }
            }
            if (!isSymbol(")")) {
                if (tok_.kind != Tok::Ident && tok_.kind != Tok::Quoted)
                    fail("Band name expected");
                band = tok_.text;
                advance();
            }
            expect(")");
            auto node = make(op, std::move(args));
            if (!band.empty())
                node->names.push_back(band);
            return node;
        }
        // IF takes exactly three arguments: the condition, the value when true, the value when
        // false.
        if (base::equalNoCase(function, "IF")) {
            args.push_back(parseOr());
            expect(",");
            args.push_back(parseOr());
            expect(",");
            args.push_back(parseOr());
            expect(")");
            return make(ExprOp::If, std::move(args));
        }
        fail("Unknown function \"" + function + "\"");
    }

    std::string_view s_;
    std::size_t i_ = 0;
    Token tok_;
    int depth_ = 0;
};

// TOTALPAGES is unknown while pages are still being built, so any use other than showing or
// joining it with + ends here.
[[noreturn]] void pageCountMisuse()
{
    throw ReportError("TOTALPAGES can only be shown, not computed with");
}

// Text is parsed by ValueText::parseNumber, so '12' counts as 12 while 'abc' throws; dates always
// throw.
double numberOf(const Value& v)
{
    switch (v.kind) {
    case Value::Kind::Number: return v.number;
    case Value::Kind::Text: {
        double n = 0;
        if (!ValueText::parseNumber(v.text, n))
            throw ReportError("'" + v.text + "' is not a valid number");
        return n;
    }
    case Value::Kind::Date: throw ReportError("Cannot compute with the date " + ValueText::show(v));
    case Value::Kind::PageCount: pageCountMisuse();
    }
    return 0;
}

// Empty text is false, any other text true; any date is true.
bool truthOf(const Value& v)
{
    switch (v.kind) {
    case Value::Kind::Number: return v.number != 0;
    case Value::Kind::Text: return !v.text.empty();
    case Value::Kind::Date: return true;
    case Value::Kind::PageCount: pageCountMisuse();
    }
    return false;
}

// The rules run in order: TOTALPAGES throws, two dates compare by calendar, a number against a
// number or a date compares as numbers (a date then throws), a number against text as numbers when
// the text parses, and all else as shown text.
int compare(const Value& a, const Value& b)
{
    if (a.kind == Value::Kind::PageCount || b.kind == Value::Kind::PageCount)
        pageCountMisuse();
    if (a.kind == Value::Kind::Date && b.kind == Value::Kind::Date) {
        // Months stay below 13 and days below 32, so the key keeps calendar order: year 1, month
        // 12, day 31 gives 831, and year 2, month 1, day 1 gives 865.
        auto key = [](const db::Date& d) { return (d.year * 13 + d.month) * 32 + d.day; };
        return key(a.date) < key(b.date) ? -1 : key(a.date) > key(b.date) ? 1 : 0;
    }
    if (a.kind == Value::Kind::Number || b.kind == Value::Kind::Number) {
        if (a.kind != Value::Kind::Text && b.kind != Value::Kind::Text) {
            const double x = numberOf(a), y = numberOf(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        // a number against a text: as numbers when the text is one, else as texts
        double x = 0, y = 0;
        // 10 against '9' compares as 10 > 9; 5 against 'abc' falls through to text.
        const bool ok = (a.kind == Value::Kind::Number ? (x = a.number, true) : ValueText::parseNumber(a.text, x))
                        && (b.kind == Value::Kind::Number ? (y = b.number, true) : ValueText::parseNumber(b.text, y));
        if (ok)
            return x < y ? -1 : x > y ? 1 : 0;
    }
    // Texts compare byte by byte, so '10' sorts before '9' when both are texts.
    const std::string x = ValueText::show(a), y = ValueText::show(b);
    return x.compare(y) < 0 ? -1 : x.compare(y) > 0 ? 1 : 0;
}

// Comparisons and logic yield 1 or 0, which truthOf reads back as true or false.
Value boolean(bool b)
{
    return Value::ofNumber(b ? 1 : 0);
}

} // namespace

// Throws ReportError with the position and the start of the text on any syntax error.
std::shared_ptr<const Expression> Expression::parse(std::string_view text)
{
    return Parser(text).parseAll();
}

Value Expression::evaluate(EvalContext& context) const
{
    switch (op) {
    case ExprOp::Literal: return value;
    case ExprOp::Name: return context.name(*this);
    case ExprOp::Page: return Value::ofNumber(context.pageNumber());
    // Yields a PageCount value, which only + and display accept; numberOf, truthOf and compare
    // throw on it.
    case ExprOp::TotalPages: return Value::pageCount();
    case ExprOp::Date: return context.date();
    case ExprOp::Time: return context.time();
    case ExprOp::Line: return Value::ofNumber(context.lineNumber());
    case ExprOp::Negate: return Value::ofNumber(-numberOf(args[0]->evaluate(context)));
    case ExprOp::Not: return boolean(!truthOf(args[0]->evaluate(context)));
    case ExprOp::Add: {
        Value a = args[0]->evaluate(context);
        Value b = args[1]->evaluate(context);
        // If either side is text or TOTALPAGES, + joins the shown forms, so 'Page ' + PAGE# gives
        // text; only otherwise are both sides added as numbers.
        if (a.kind == Value::Kind::Text || b.kind == Value::Kind::Text || a.kind == Value::Kind::PageCount
            || b.kind == Value::Kind::PageCount)
            return Value::ofText(ValueText::show(a) + ValueText::show(b));
        return Value::ofNumber(numberOf(a) + numberOf(b));
    }
    case ExprOp::Subtract:
        // Both sides go through numberOf, so '5' - 2 is 3, while a date on either side throws.
        return Value::ofNumber(numberOf(args[0]->evaluate(context)) - numberOf(args[1]->evaluate(context)));
    case ExprOp::Multiply:
        return Value::ofNumber(numberOf(args[0]->evaluate(context)) * numberOf(args[1]->evaluate(context)));
    case ExprOp::Divide: {
        const double a = numberOf(args[0]->evaluate(context));
        const double b = numberOf(args[1]->evaluate(context));
        // A zero divisor, including text that parses to zero, is an error rather than infinity.
        if (b == 0)
            throw ReportError("Division by zero");
        return Value::ofNumber(a / b);
    }
    case ExprOp::Equal: return boolean(compare(args[0]->evaluate(context), args[1]->evaluate(context)) == 0);
    case ExprOp::NotEqual: return boolean(compare(args[0]->evaluate(context), args[1]->evaluate(context)) != 0);
    case ExprOp::Less: return boolean(compare(args[0]->evaluate(context), args[1]->evaluate(context)) < 0);
    case ExprOp::LessEqual: return boolean(compare(args[0]->evaluate(context), args[1]->evaluate(context)) <= 0);
    case ExprOp::Greater: return boolean(compare(args[0]->evaluate(context), args[1]->evaluate(context)) > 0);
    case ExprOp::GreaterEqual: return boolean(compare(args[0]->evaluate(context), args[1]->evaluate(context)) >= 0);
    // The right side is evaluated only when needed: "0 and x" never evaluates x.
    case ExprOp::And: return boolean(truthOf(args[0]->evaluate(context)) && truthOf(args[1]->evaluate(context)));
    case ExprOp::Or: return boolean(truthOf(args[0]->evaluate(context)) || truthOf(args[1]->evaluate(context)));
    // Only the chosen branch is evaluated, so the other may fail without harm, for example with a
    // division by zero.
    case ExprOp::If: return truthOf(args[0]->evaluate(context)) ? args[1]->evaluate(context) : args[2]->evaluate(context);
    case ExprOp::Sum:
    case ExprOp::Count:
    case ExprOp::Min:
    case ExprOp::Max:
    // Aggregates are not computed here; the context answers from its running totals, keyed by this
    // node.
    case ExprOp::Avg: return context.aggregate(*this);
    }
    return {};
}

// Gives callers outside this file the same conversion, with the same errors, that the operators
// use.
double Expression::numberOf(const Value& v)
{
    return report::numberOf(v);
}

} // namespace report
