#include "StatementShape.h"

#include "base/AsciiCase.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace dbase {

namespace {

struct Token {
    enum Kind { Word, Quoted, String, Punct, Other } kind;
    std::string_view text;

    bool is(std::string_view keyword) const { return kind == Word && base::equalNoCase(text, keyword); }
    bool isPunct(char c) const { return kind == Punct && text.size() == 1 && text[0] == c; }
    bool isName() const { return kind == Word || kind == Quoted; }
};

bool wordByte(unsigned char c, bool first)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80 ||
           (!first && ((c >= '0' && c <= '9') || c == '$'));
}

// SQLite's tokens, as far as the shape needs them. Blanks and comments are dropped; a text with
// an open quote gives no tokens, so no shape.
std::vector<Token> tokenize(std::string_view s)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    const std::size_t n = s.size();
    bool broken = false;
    auto closing = [&](char close, Token::Kind kind) {
        const std::size_t start = i++;
        while (i < n) {
            if (s[i] == close) {
                if (close != ']' && i + 1 < n && s[i + 1] == close) { // a doubled quote stands for itself
                    i += 2;
                    continue;
                }
                ++i;
                tokens.push_back({kind, s.substr(start, i - start)});
                return;
            }
            ++i;
        }
        broken = true;
    };
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            ++i;
        } else if (s.compare(i, 2, "--") == 0) {
            const std::size_t eol = s.find('\n', i);
            i = eol == std::string_view::npos ? n : eol + 1;
        } else if (s.compare(i, 2, "/*") == 0) {
            const std::size_t close = s.find("*/", i + 2);
            i = close == std::string_view::npos ? n : close + 2;
        } else if (c == '\'') {
            closing('\'', Token::String);
        } else if (c == '"') {
            closing('"', Token::Quoted);
        } else if (c == '`') {
            closing('`', Token::Quoted);
        } else if (c == '[') {
            closing(']', Token::Quoted);
        } else if (wordByte(c, true)) {
            const std::size_t start = i;
            while (i < n && wordByte(static_cast<unsigned char>(s[i]), false))
                ++i;
            tokens.push_back({Token::Word, s.substr(start, i - start)});
        } else if (c == '(' || c == ')' || c == ',' || c == '.' || c == '*' || c == ';') {
            if (c == '.' && i + 1 < n && s[i + 1] >= '0' && s[i + 1] <= '9') { // a number such as .5
                tokens.push_back({Token::Other, s.substr(i, 1)});
                ++i;
                continue;
            }
            tokens.push_back({Token::Punct, s.substr(i, 1)});
            ++i;
        } else {
            // Numbers, operators, parameters: one byte at a time is enough to tell them apart
            // from the words and signs that matter here.
            tokens.push_back({Token::Other, s.substr(i, 1)});
            ++i;
        }
    }
    if (broken)
        tokens.clear();
    return tokens;
}

// Words after which a row is no longer one record of one table, or whose meaning here is not
// worth telling apart: their presence anywhere refuses the shape.
bool refusedWord(const Token& t)
{
    static const std::initializer_list<std::string_view> words = {
        "SELECT", "DISTINCT", "FROM",   "ORDER",  "GROUP",   "HAVING", "WINDOW", "OVER",   "FILTER",
        "UNION",  "INTERSECT", "EXCEPT", "VALUES", "JOIN",   "NATURAL", "USING", "INDEXED",
    };
    return t.kind == Token::Word && std::any_of(words.begin(), words.end(), [&](std::string_view w) { return t.is(w); });
}

// Words that may not stand as a table's alias without AS.
bool clauseWord(const Token& t)
{
    static const std::initializer_list<std::string_view> words = {
        "WHERE", "LIMIT", "LEFT", "RIGHT", "FULL", "INNER", "CROSS", "OUTER", "NOT", "ON", "AS",
    };
    return refusedWord(t) || std::any_of(words.begin(), words.end(), [&](std::string_view w) { return t.is(w); });
}

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens))
    {
        while (!t_.empty() && t_.back().isPunct(';'))
            t_.pop_back();
    }

    StatementShape parse()
    {
        StatementShape shape;
        if (!take("SELECT"))
            return shape;
        take("ALL");
        bool plainColumns = true;
        // The result columns, up to FROM.
        while (true) {
            const std::size_t start = i_;
            int depth = 0;
            while (i_ < t_.size() && !(depth == 0 && (t_[i_].isPunct(',') || t_[i_].is("FROM")))) {
                if (refusedWord(t_[i_]))
                    return shape;
                depth += t_[i_].isPunct('(') - t_[i_].isPunct(')');
                ++i_;
            }
            if (i_ == start || i_ == t_.size())
                return shape;
            plainColumns = plainColumns && plainColumn(start, i_);
            if (t_[i_++].is("FROM"))
                break;
        }
        // One table, perhaps named with its schema, perhaps with an alias.
        std::string table;
        if (!name(table))
            return shape;
        std::string schema;
        if (at().isPunct('.')) {
            ++i_;
            schema = std::move(table);
            if (!name(table))
                return shape;
        }
        if (take("AS")) {
            if (!(at().isName() || at().kind == Token::String) || clauseWord(at()))
                return shape;
            ++i_;
        } else if ((at().isName() || at().kind == Token::String) && !clauseWord(at())) {
            ++i_;
        }
        bool filtered = false;
        if (take("WHERE")) {
            if (!clause([](const Token& t) { return t.is("LIMIT"); }))
                return shape;
            filtered = true;
        }
        if (take("LIMIT")) {
            if (!clause([](const Token&) { return false; }))
                return shape;
            filtered = true;
        }
        if (i_ != t_.size())
            return shape;
        shape.rowsAreRecords = true;
        shape.wholeTable = !filtered && plainColumns;
        shape.schema = std::move(schema);
        shape.table = std::move(table);
        return shape;
    }

private:
    const Token& at() const
    {
        static const Token end{Token::Other, {}};
        return i_ < t_.size() ? t_[i_] : end;
    }
    bool take(std::string_view keyword)
    {
        if (!at().is(keyword))
            return false;
        ++i_;
        return true;
    }
    bool name(std::string& out)
    {
        if (!at().isName() || clauseWord(at()))
            return false;
        out = unquoted(at());
        ++i_;
        return true;
    }

    // A name as SQLite reads it: "a""b" is a"b, [a] is a.
    static std::string unquoted(const Token& t)
    {
        if (t.kind != Token::Quoted)
            return std::string(t.text);
        const std::string_view inner = t.text.substr(1, t.text.size() - 2);
        const char quote = t.text.front();
        if (quote == '[')
            return std::string(inner);
        std::string out;
        for (std::size_t k = 0; k < inner.size(); ++k) {
            out += inner[k];
            if (inner[k] == quote)
                ++k; // the second of a doubled quote
        }
        return out;
    }

    // A condition or a limit, up to the word that ends it (at the outer level): something, with
    // balanced brackets and no refused word.
    template <class Ends>
    bool clause(Ends ends)
    {
        const std::size_t start = i_;
        int depth = 0;
        while (i_ < t_.size() && !(depth == 0 && ends(t_[i_]))) {
            if (refusedWord(t_[i_]) || t_[i_].isPunct(';'))
                return false;
            depth += t_[i_].isPunct('(') - t_[i_].isPunct(')');
            if (depth < 0)
                return false;
            ++i_;
        }
        return i_ > start && depth == 0;
    }

    // *, name, name.*, name.name or schema.name.name, then perhaps [AS] alias.
    bool plainColumn(std::size_t from, std::size_t to) const
    {
        std::size_t k = from;
        if (t_[k].isPunct('*'))
            return k + 1 == to;
        int parts = 0;
        while (k < to && t_[k].isName() && !clauseWord(t_[k])) {
            ++parts;
            ++k;
            if (k < to && t_[k].isPunct('.')) {
                ++k;
                if (k < to && t_[k].isPunct('*'))
                    return k + 1 == to && parts <= 2;
                continue;
            }
            break;
        }
        if (parts == 0 || parts > 3 || (k > from && t_[k - 1].isPunct('.')))
            return false;
        if (k < to && t_[k].is("AS"))
            ++k;
        if (k < to && t_[k].isName() && !clauseWord(t_[k]))
            ++k;
        return k == to;
    }

    std::vector<Token> t_;
    std::size_t i_ = 0;
};

} // namespace

StatementShape StatementShape::of(std::string_view sql)
{
    return Parser(tokenize(sql)).parse();
}

} // namespace dbase
