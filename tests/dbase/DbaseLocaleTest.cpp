/*
 * Runs engine statements with LC_ALL set to a German locale, whose decimal separator is a comma,
 * to show that numbers are still written, parsed from text and read back with a point. The fixture
 * switches the locale before EngineFixture::SetUp runs and sets C again in TearDown. The tests
 * check stored values, real() and integer() on text cells, and the column kinds, sizes and
 * decimals of the sb_tsjh table.
 */
#include "EngineFixture.h"

#include <clocale>

namespace {

using enginetest::EngineFixture;
using dbase::DbfValue;
using testsupport::field;

// Qt hands the program the user's LC_NUMERIC; German writes 1,5. The engine's numbers must read
// and write the same under it as under C.
class EngineUnderGermanLocale : public EngineFixture {
protected:
    void SetUp() override
    {
        // ASSERT stops SetUp when the locale cannot be set, so the tests never run under C and
        // pass for the wrong reason; the decimal_point check proves the switch took effect.
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "the locale de_DE.UTF-8 is missing: scripts/deps.sh generates it";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        EngineFixture::SetUp();
    }
    // C is set again so that later tests in the same process do not run under the comma locale.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(EngineUnderGermanLocale, NumbersWithDecimalsAreWrittenAndReadBack)
{
    const std::string path = drives.writeTable("nums", {field("N", 'N', 12, 3), field("T", 'C', 10)}, {{1.0, "x"}});
    run("update nums set n = 1234.567");
    EXPECT_EQ(records(path)[0].second[0], DbfValue{1234.567});
    // A quoted text with blanks around it is converted to the number 12.5 before it is stored.
    run("update nums set n = '  12.5 '");
    EXPECT_EQ(records(path)[0].second[0], DbfValue{12.5});
    run("insert into nums (n) values (-0.125)");
    EXPECT_EQ(records(path)[1].second[0], DbfValue{-0.125});
    auto st = engine->prepare("select n from nums");
    std::vector<double> read;
    while (st->step())
        read.push_back(st->real(0));
    // Two values only: the update replaced 1234.567 with 12.5 in the first record, and the insert
    // added -0.125 as the second.
    EXPECT_EQ(read, (std::vector<double>{12.5, -0.125}));
    // Too many decimals is still refused, and named with a point.
    EXPECT_NE(errorOf([&] { run("update nums set n = 1.2345"); }).find("The number 1.2345 does not fit"), std::string::npos);
}

TEST_F(EngineUnderGermanLocale, TextReadAsANumberKeepsItsFraction)
{
    // " 42.75x" shows that the leading number is read up to the first character that cannot belong
    // to it, and "abc" gives zero rather than an error; integer() drops the fraction, so 42.75
    // gives 42.
    drives.writeTable("texts", {field("T", 'C', 10)}, {{"12.5"}, {" 42.75x"}, {"abc"}});
    auto st = engine->prepare("select t from texts");
    std::vector<double> reals;
    std::vector<std::int64_t> integers;
    while (st->step()) {
        reals.push_back(st->real(0));
        integers.push_back(st->integer(0));
    }
    EXPECT_EQ(reals, (std::vector<double>{12.5, 42.75, 0.0}));
    EXPECT_EQ(integers, (std::vector<std::int64_t>{12, 42, 0}));
}

TEST_F(EngineUnderGermanLocale, DeclaredWidthsAndDecimalsAreRead)
{
    // amt is declared with two decimals, so its size must exceed 2 to leave room for any digit
    // before the point.
    auto st = engine->prepare("select amt, cmname from sb_tsjh");
    ASSERT_EQ(st->columns().size(), 2u);
    EXPECT_EQ(st->columns()[0].kind, dbase::Engine::ColumnKind::Number);
    EXPECT_EQ(st->columns()[0].decimals, 2);
    EXPECT_GT(st->columns()[0].size, 2);
    EXPECT_EQ(st->columns()[1].kind, dbase::Engine::ColumnKind::Text);
    EXPECT_GT(st->columns()[1].size, 0);
}

} // namespace
