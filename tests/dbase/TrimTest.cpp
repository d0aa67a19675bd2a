/*
 * Checks base::trim, which cuts the characters of a given set from the left, right or both ends of
 * a string view, over a table of texts, sets and expected results. Besides the value, each test
 * checks that a non-empty result lies inside the input, so the result is a view onto the caller's
 * bytes.
 */
#include "base/Trim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_view_literals;
using base::TrimEnd;

struct TrimCase {
    std::string_view text;
    std::string_view chars;
    TrimEnd ends;
    std::string_view expected;
};

// Renders a view in quotes with each NUL written as \0, so that failure messages show embedded
// NULs; a view holding a NUL then a space becomes "\0 ".
std::string shown(std::string_view s)
{
    std::string out;
    for (char c : s)
        out += c == '\0' ? std::string("\\0") : std::string(1, c);
    return '"' + out + '"';
}

class Trim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(Trim, CutsOnlyTheGivenCharactersAtTheGivenEnds)
{
    const TrimCase& c = GetParam();
    const std::string_view got = base::trim(c.text, c.chars, c.ends);
    EXPECT_EQ(got, c.expected) << shown(c.text) << " gave " << shown(got);
    // Callers keep the result as a view into their record bytes.
    if (!got.empty()) {
        // Only a non-empty result is checked against the input's bounds, because an empty view
        // carries no bytes to locate.
        EXPECT_GE(got.data(), c.text.data());
        EXPECT_LE(got.data() + got.size(), c.text.data() + c.text.size());
    }
}

// The sv literals keep embedded NULs and their full length, which a plain char pointer would cut
// at the first NUL; an empty set cuts nothing, and characters outside the set stop the cut even if
// they look blank, as the tab case shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, Trim,
    ::testing::Values(
        TrimCase{""sv, " "sv, TrimEnd::Both, ""sv},
        TrimCase{""sv, " "sv, TrimEnd::Left, ""sv},
        TrimCase{""sv, " "sv, TrimEnd::Right, ""sv},
        TrimCase{"    "sv, " "sv, TrimEnd::Both, ""sv},
        TrimCase{"    "sv, " "sv, TrimEnd::Left, ""sv},
        TrimCase{"    "sv, " "sv, TrimEnd::Right, ""sv},
        TrimCase{"abc"sv, " "sv, TrimEnd::Both, "abc"sv},
        TrimCase{"  a b  c  "sv, " "sv, TrimEnd::Both, "a b  c"sv},
        TrimCase{"  a b  "sv, " "sv, TrimEnd::Left, "a b  "sv},
        TrimCase{"  a b  "sv, " "sv, TrimEnd::Right, "  a b"sv},
        TrimCase{"\t\r\n x\ty \n\r\t"sv, " \t\r\n"sv, TrimEnd::Both, "x\ty"sv},
        TrimCase{"\t x \t"sv, " "sv, TrimEnd::Both, "\t x \t"sv},
        TrimCase{"x"sv, " "sv, TrimEnd::Both, "x"sv},
        TrimCase{" x "sv, ""sv, TrimEnd::Both, " x "sv},
        TrimCase{"\0 12.5 \0\0"sv, " \0"sv, TrimEnd::Both, "12.5"sv},
        TrimCase{"\0\0 \0"sv, " \0"sv, TrimEnd::Both, ""sv},
        TrimCase{" 1\0 2 "sv, " \0"sv, TrimEnd::Both, "1\0 2"sv},
        TrimCase{"\0 12 \0"sv, " "sv, TrimEnd::Both, "\0 12 \0"sv},
        TrimCase{"\0 12 \0"sv, " \0"sv, TrimEnd::Left, "12 \0"sv},
        TrimCase{"\0 12 \0"sv, " \0"sv, TrimEnd::Right, "\0 12"sv},
        // Padding longer than a word, ending inside one, and other set characters behind it.
        TrimCase{"                 x                 "sv, " "sv, TrimEnd::Both, "x"sv},
        TrimCase{"                "sv, " "sv, TrimEnd::Both, ""sv},
        TrimCase{"        \0      1.5\0\0\0\0\0\0\0\0\0"sv, " \0"sv, TrimEnd::Both, "1.5"sv},
        TrimCase{"x       \0       "sv, " \0"sv, TrimEnd::Right, "x"sv},
        TrimCase{"x       \0       "sv, " "sv, TrimEnd::Right, "x       \0"sv},
        TrimCase{"abcdefgh        ijklmnop"sv, " "sv, TrimEnd::Both, "abcdefgh        ijklmnop"sv}));

} // namespace
