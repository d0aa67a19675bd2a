/*
 * Tests ConnectionString parsing in two parametrized suites. The first builds a string, asks
 * value() for a key, and compares the optional result with an expected text or with absence. The
 * second feeds strings that must make the constructor throw DbaseError with one fixed message. The
 * cases cover case-insensitive keys, blanks around keys and values, single and double quotes with
 * doubled-quote escapes, empty segments, repeated keys and the empty string.
 */
#include "dbase/codec/DbaseError.h"
#include "dbase/engine/ConnectionString.h"

#include <gtest/gtest.h>

namespace {

using dbase::ConnectionString;

// One lookup: the whole connection string, the key asked for, and the text value() must return.
struct ValueCase {
    const char* text;
    const char* key;
    const char* expected; // nullptr: the key is absent
};

class ConnectionStringValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ConnectionStringValue, FindsTheValue)
{
    const ValueCase& c = GetParam();
    const ConnectionString cs(c.text);
    // value() yields an optional, and its presence is checked with ASSERT so that *value is never
    // read from an empty optional.
    const auto value = cs.value(c.key);
    if (c.expected) {
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(*value, c.expected) << c.text;
    } else {
        EXPECT_FALSE(value.has_value()) << c.text;
    }
}

// A full string of four pairs, shared by the lookup, letter-case and absent-key cases below.
const char* const kProgram =
    "Provider=MSDASQL.1;Persist Security Info=False;Data Source=dBASE Files;Initial Catalog=D:\\date";

// Quoted values keep inner semicolons and blanks, and a doubled quote stands for one: "D:\a ""b"""
// reads back as D:\a "b". Only the first '=' splits a pair, so a=b stays whole. When a key repeats
// in any letter case, the later pair wins, giving second.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionStringValue,
    ::testing::Values(ValueCase{kProgram, "Provider", "MSDASQL.1"},
                      ValueCase{kProgram, "Persist Security Info", "False"},
                      ValueCase{kProgram, "Data Source", "dBASE Files"},
                      ValueCase{kProgram, "Initial Catalog", "D:\\date"},
                      ValueCase{kProgram, "initial catalog", "D:\\date"},
                      ValueCase{kProgram, "DATA SOURCE", "dBASE Files"},
                      ValueCase{kProgram, "User ID", nullptr},
                      ValueCase{kProgram, "Password", nullptr},
                      ValueCase{"Data Source = dBASE Files ; Initial Catalog = D:\\date ", "Data Source", "dBASE Files"},
                      ValueCase{"Data Source = dBASE Files ; Initial Catalog = D:\\date ", "Initial Catalog", "D:\\date"},
                      ValueCase{"Initial Catalog='D:\\my;folder'", "Initial Catalog", "D:\\my;folder"},
                      ValueCase{"Initial Catalog=\"D:\\a \"\"b\"\"\"", "Initial Catalog", "D:\\a \"b\""},
                      ValueCase{"Password='it''s'", "Password", "it's"},
                      ValueCase{"Password=' padded '", "Password", " padded "},
                      ValueCase{"Password=\"\";User ID=", "Password", ""},
                      ValueCase{"Password=\"\";User ID=", "User ID", ""},
                      ValueCase{"Password=a=b", "Password", "a=b"},
                      ValueCase{";;Data Source=x;;", "Data Source", "x"},
                      ValueCase{"Data Source=first;data source=second", "Data Source", "second"},
                      ValueCase{"", "Data Source", nullptr}));

class ConnectionStringMalformed : public ::testing::TestWithParam<const char*> {};

TEST_P(ConnectionStringMalformed, IsRefused)
{
    // If the constructor returns, FAIL() ends the test; an exception of any other type escapes the
    // catch and fails the test too.
    try {
        ConnectionString cs(GetParam());
        FAIL() << "accepted: " << GetParam();
    } catch (const dbase::DbaseError& e) {
        EXPECT_STREQ(e.what(), "The connection string is malformed: a key has no value or a quote is not closed");
    }
}

// Each input breaks one rule: a key with no '=', a last pair with no value, an empty key (also
// when it is only blank), an unclosed quote, and text after a closing quote.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectionStringMalformed,
                         ::testing::Values("Data Source", "Data Source=x;Initial Catalog", "=value",
                                           "Password='unterminated", "Password='a'b", " = x"));

} // namespace
