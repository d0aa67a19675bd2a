// How field values read as text and are written from typed text, through a query's fields.
#include "MemoryFixture.h"

#include "db/DbError.h"

#include <optional>

namespace {

using namespace dbtest;
using db::Date;
using db::FormatSettings;
using db::Value;

// Differs from the default settings only in the short date format, the date separator and the
// decimal separator; the four settings below are built this way.
FormatSettings settings(const std::string& dateFormat, char dateSep, const std::string& decimal)
{
    FormatSettings s;
    s.shortDateFormat = dateFormat;
    s.dateSeparator = dateSep;
    s.decimalSeparator = decimal;
    return s;
}
const FormatSettings ymd = settings("yyyy-M-d", '-', ".");
const FormatSettings dmy = settings("dd/MM/yyyy", '/', ".");
// A two-digit year format. The 1935 cases check that the stored century survives reading and
// writing.
const FormatSettings dmyShort = settings("dd/MM/yy", '/', ".");
// Uses the ymd date format with a comma as decimal separator, so float reading, parsing and
// character filtering can each be checked under a comma.
const FormatSettings comma = settings("yyyy-M-d", '-', ",");

// One run of ReadsAndWrites: the chosen field holds stored, is written from typed if that is set,
// and is then checked for its text, raised error and nullness.
struct Case {
    const char* what;
    FormatSettings settings;
    // Names both the column and the field lookup; the test maps TEXT, DATE and QNT to row
    // positions 0, 1 and 2.
    const char* field;              // TEXT (10 bytes), DATE or QNT (float)
    // Value{} delivers a NULL, as the NULL cases use it.
    Value stored;                   // the value the result delivers
    std::optional<std::string> typed = {}; // written from text, when set
    std::string reads = {};         // the field's text afterwards
    // Empty means the write must succeed; otherwise it is the exact DbError message, and reads
    // holds the unchanged stored value, e.g. "7" after "abc".
    std::string error = {};         // the error the write raises, if any
    bool null = false;              // the field is NULL afterwards
};

// Floats read at 15 significant digits: 0.1 + 0.2 is 0.30000000000000004, which rounds to 0.3, and
// 999999999999999.6 rounds up to 1E15. The text field is 10 bytes: "AB" plus four double-byte
// characters is 2 + 8 = 10 bytes, so the fifth is cut, while "A" plus four leaves one byte that no
// character fits.
const Case cases[] = {
    // Reading a float: 15 significant digits, general format.
    {"300.75", ymd, "QNT", 300.75, {}, "300.75"},
    {"whole number", ymd, "QNT", 300.0, {}, "300"},
    {"no thousands separator", ymd, "QNT", 1234.5, {}, "1234.5"},
    {"sum of 0.1 and 0.2", ymd, "QNT", 0.1 + 0.2, {}, "0.3"},
    {"negative", ymd, "QNT", -30.0, {}, "-30"},
    {"negative fraction", ymd, "QNT", -0.5, {}, "-0.5"},
    {"smallest plain", ymd, "QNT", 0.0001, {}, "0.0001"},
    {"below 0.0001", ymd, "QNT", 0.00001, {}, "1E-5"},
    {"exponent with digits", ymd, "QNT", 0.000015, {}, "1.5E-5"},
    {"1E15", ymd, "QNT", 1e15, {}, "1E15"},
    {"fifteen-digit whole number", ymd, "QNT", 999999999999999.0, {}, "999999999999999"},
    {"rounds up to 1E15", ymd, "QNT", 999999999999999.6, {}, "1E15"},
    {"beyond 15 digits", ymd, "QNT", 123456789012345678.0, {}, "1.23456789012346E17"},
    {"a third", ymd, "QNT", 1.0 / 3, {}, "0.333333333333333"},
    {"zero", ymd, "QNT", 0.0, {}, "0"},
    {"comma as decimal separator", comma, "QNT", 300.75, {}, "300,75"},
    {"comma in exponent form", comma, "QNT", 0.000015, {}, "1,5E-5"},
    {"NULL float", ymd, "QNT", Value{}, {}, "", "", true},
    // Reading a date in the short date format.
    {"date yyyy-M-d", ymd, "DATE", Date{2003, 5, 7}, {}, "2003-5-7"},
    {"date dd/MM/yyyy", dmy, "DATE", Date{2003, 5, 7}, {}, "07/05/2003"},
    {"date dd/MM/yy", dmyShort, "DATE", Date{1935, 5, 7}, {}, "07/05/35"},
    {"NULL date", ymd, "DATE", Value{}, {}, "", "", true},
    // Reading text: as delivered.
    {"trailing blanks stay", ymd, "TEXT", std::string("AB  "), {}, "AB  "},
    {"letter case untouched", ymd, "TEXT", std::string("aBc"), {}, "aBc"},
    {"NULL text", ymd, "TEXT", Value{}, {}, "", "", true},
    {"longer than the size: cut before a double-byte character", ymd, "TEXT",
     std::string("AB钢管钢管钢"), {}, "AB钢管钢管"},
    {"odd byte left over is dropped", ymd, "TEXT", std::string("A钢管钢管钢"), {}, "A钢管钢管"},
    {"a character GBK lacks", ymd, "TEXT", std::string("A\xF0\x9F\x98\x80" "B"), {}, "A?B"},
    {"ends before a NUL", ymd, "TEXT", std::string("AB\0CD", 5), {}, "AB"},
    // Writing a float from text.
    {"float from text", ymd, "QNT", 1.0, std::string("300.75"), "300.75"},
    {"blanks around, plus sign, exponent", ymd, "QNT", 1.0, std::string("  +1.5e3 "), "1500"},
    {"fraction without integer digits", ymd, "QNT", 1.0, std::string(".5"), "0.5"},
    {"negative exponent", ymd, "QNT", 1.0, std::string("-2E-2"), "-0.02"},
    {"comma typed under a comma locale", comma, "QNT", 1.0, std::string("1,5"), "1,5"},
    {"empty text writes NULL to a float", ymd, "QNT", 1.0, std::string(""), "", "", true},
    {"no number", ymd, "QNT", 7.0, std::string("abc"), "7",
     "'abc' is not a valid floating point value for field 'QNT'"},
    {"thousands separator", ymd, "QNT", 7.0, std::string("1,000"), "7",
     "'1,000' is not a valid floating point value for field 'QNT'"},
    {"point under a comma locale", comma, "QNT", 7.0, std::string("1.5"), "7",
     "'1.5' is not a valid floating point value for field 'QNT'"},
    {"exponent without digits", ymd, "QNT", 7.0, std::string("1E"), "7",
     "'1E' is not a valid floating point value for field 'QNT'"},
    {"blanks only", ymd, "QNT", 7.0, std::string("  "), "7",
     "'  ' is not a valid floating point value for field 'QNT'"},
    // Writing a date from text.
    {"date from text", ymd, "DATE", Date{2000, 1, 1}, std::string("2003-5-7"), "2003-5-7"},
    {"date in day-month-year order", dmy, "DATE", Date{2000, 1, 1}, std::string("7/5/2003"), "07/05/2003"},
    {"empty text writes NULL to a date", ymd, "DATE", Date{2000, 1, 1}, std::string(""), "", "", true},
    {"no such day", ymd, "DATE", Date{2000, 1, 1}, std::string("2003-2-30"), "2000-1-1",
     "'2003-2-30' is not a valid date"},
    {"no date at all", ymd, "DATE", Date{2000, 1, 1}, std::string("abc"), "2000-1-1", "'abc' is not a valid date"},
    {"two-digit year keeps its century", dmyShort, "DATE", Date{1935, 5, 7}, std::string("07/05/35"), "07/05/35"},
    // Writing text.
    {"text as typed", ymd, "TEXT", std::string("old"), std::string(" K1 "), " K1 "},
    {"empty text is empty, not NULL", ymd, "TEXT", std::string("old"), std::string(""), "", "", false},
    {"typed text cut to the size", ymd, "TEXT", std::string("old"), std::string("钢管钢管钢管"), "钢管钢管钢"},
};

// A case's words as its test name.
template <class Info>
std::string caseName(const Info& info)
{
    std::string name;
    // gtest names allow only letters, digits and underscores, so every other byte becomes '_',
    // e.g. "300.75" gives "300_75"; each byte of a multibyte character becomes its own '_'.
    for (char ch : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

class FieldText : public MemoryFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(FieldText, ReadsAndWrites)
{
    const Case& c = GetParam();
    // Must be current before open and before any asText or setAsText, which format and parse with
    // it; TearDown restores the defaults.
    db::FormatSettings::setCurrent(c.settings);
    db::Query q("Q", &connection);
    q.addStringField("QTEXT", "TEXT", 10);
    q.addDateField("QDATE", "DATE");
    q.addFloatField("QQNT", "QNT");
    // Only the column under test gets the case's value; the other two stay NULL.
    std::vector<Value> row{Value{}, Value{}, Value{}};
    const int at = std::string(c.field) == "TEXT" ? 0 : std::string(c.field) == "DATE" ? 1 : 2;
    row[at] = c.stored;
    // Registered before open, because the fixture's factory copies results into the provider when
    // the connection first connects.
    results["select * from t"] = {{textColumn("TEXT", 10, "t"), dateColumn("DATE", "t"), floatColumn("QNT", "t")},
                                  {row}, "t", {}};
    q.setSql("select * from t");
    q.open();
    db::Field& f = q.fieldByName(c.field);
    // Cases without typed text only read the delivered value.
    if (c.typed) {
        q.edit();
        if (c.error.empty()) {
            f.setAsText(*c.typed);
        } else {
            try {
                f.setAsText(*c.typed);
                // Reached only when setAsText returned without throwing.
                FAIL() << "no error";
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.what(), c.error);
            }
        }
    }
    // Checked before any post, so a failed write shows the field still holding the stored value.
    EXPECT_EQ(f.asText(), c.reads);
    EXPECT_EQ(f.isNull(), c.null);
    if (c.typed && c.error.empty()) {
        // What was written is what reads back after the post.
        q.post();
        EXPECT_EQ(f.asText(), c.reads);
        EXPECT_EQ(f.isNull(), c.null);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldText, ::testing::ValuesIn(cases), caseName<::testing::TestParamInfo<Case>>);

struct EditorRuleCase {
    const char* what;
    FormatSettings settings;
    const char* field;   // a field of the purchase list
    char32_t character;  // offered to acceptsCharacter
    bool accepted;
    friend void PrintTo(const EditorRuleCase& c, std::ostream* os) { *os << c.what; }
};

// Only the float cases filter characters: the decimal separator from the current settings is the
// only separator accepted, so '.' passes under ymd but not under comma. Text and date fields take
// a letter.
const EditorRuleCase editorRuleCases[] = {
    {"float takes a digit", ymd, "QNT", U'7', true},
    {"float takes a sign", ymd, "QNT", U'-', true},
    {"float takes a plus", ymd, "QNT", U'+', true},
    {"float takes an exponent", ymd, "QNT", U'E', true},
    {"float takes a small exponent", ymd, "QNT", U'e', true},
    {"float takes the decimal point", ymd, "QNT", U'.', true},
    {"float refuses a letter", ymd, "QNT", U'x', false},
    {"float refuses a blank", ymd, "QNT", U' ', false},
    {"float refuses a Chinese character", ymd, "AMT", U'一', false},
    {"float refuses a point under a comma locale", comma, "QNT", U'.', false},
    {"float takes a comma under a comma locale", comma, "QNT", U',', true},
    {"text takes a letter", ymd, "CMNAME", U'x', true},
    {"date takes a letter", ymd, "KPDATE", U'x', true},
};

class EditorRules : public MemoryFixture, public ::testing::WithParamInterface<EditorRuleCase> {};

TEST_P(EditorRules, TypedCharacters)
{
    const EditorRuleCase& c = GetParam();
    db::FormatSettings::setCurrent(c.settings);
    // The fixture's query is never opened here; acceptsCharacter is asked on its fields as set up.
    EXPECT_EQ(query.fieldByName(c.field).acceptsCharacter(c.character), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorRules, ::testing::ValuesIn(editorRuleCases),
                         caseName<::testing::TestParamInfo<EditorRuleCase>>);

// A text fits a text field by its bytes in the ANSI code page, two for a Chinese character.
TEST_F(MemoryFixture, TextFitsByCodePageBytes)
{
    // Eight one-byte letters fill it exactly, and so do four two-byte characters.
    const db::Field& unit = query.fieldByName("CMUNIT"); // 8 bytes
    EXPECT_TRUE(unit.fits(""));
    EXPECT_TRUE(unit.fits("ABCDEFGH"));
    EXPECT_FALSE(unit.fits("ABCDEFGHI"));
    EXPECT_TRUE(unit.fits("一二三四"));
    EXPECT_FALSE(unit.fits("一二三四五"));
    // Seven letters plus one two-byte character make 9 bytes, one more than the 8 that fit.
    EXPECT_FALSE(unit.fits("ABCDEFG一"));
    // Other kinds leave the text to their conversion.
    EXPECT_TRUE(query.fieldByName("QNT").fits("123456789012345678901234567890"));
    EXPECT_TRUE(query.fieldByName("KPDATE").fits("2003-05-07 and more"));
}

// The century of a two-digit year survives a round trip: the stored year, not a window's guess.
TEST_F(MemoryFixture, TwoDigitYearRoundTripKeepsTheCentury)
{
    // Dates read as "07/05/35" and "02/01/90", so the only century information in the text is
    // lost; the write must keep the stored one.
    db::FormatSettings::setCurrent(dmyShort);
    results["select * from t"] = {{dateColumn("KPDATE", "t")}, {{Date{1935, 5, 7}}, {Date{2090, 1, 2}}}, "t", {}};
    db::Query q("Q", &connection);
    db::Field& f = q.addDateField("QKPDATE", "KPDATE");
    q.setSql("select * from t");
    q.open();
    // Each pass reads the row's text, writes it back, posts it and moves on, so each of the two
    // rows yields one update.
    for (int row = 0; row < 2; ++row) {
        q.edit();
        f.setAsText(f.asText());
        q.post();
        q.next();
    }
    ASSERT_EQ(provider->writes.size(), 2u);
    // The first written value of each update keeps its century: 1935 and 2090.
    EXPECT_EQ(std::get<Date>(provider->writes[0].values[0].second), (Date{1935, 5, 7}));
    EXPECT_EQ(std::get<Date>(provider->writes[1].values[0].second), (Date{2090, 1, 2}));
}

} // namespace
