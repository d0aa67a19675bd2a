// A report over real tables under the locale of the run, which ctest sets with LC_ALL: C,
// en_US.UTF-8 and de_DE.UTF-8. The application object sets the C library's locale from the
// environment and the program's format settings come from the user's locale, as at start-up.
// The layout is the same file in every locale; what it prints follows the locale.
#include "KeptReport.h"
#include "ReportTestSupport.h"


#include "db/FormatSettings.h"
#include "db/SystemFormatSettings.h"
#include "tests/support/ReportComponents.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using dbase::DbfDate;

namespace {

enum class Column { C, EnUs, DeDe };

// The locale the run asked for, by the variables the C library reads first.
std::string askedLocale()
{
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (const char* v = std::getenv(name); v && *v)
            return v;
    return "C";
}

bool columnOf(const std::string& locale, Column& out)
{
    if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
        out = Column::C;
    else if (locale.rfind("en_US", 0) == 0)
        out = Column::EnUs;
    else if (locale.rfind("de_DE", 0) == 0)
        out = Column::DeDe;
    else
        return false;
    return true;
}

class InTheRunsLocale : public testing::Test {
protected:
    void SetUp() override
    {
        if (!columnOf(askedLocale(), column))
            GTEST_SKIP() << "no expectations for the locale " << askedLocale();
        db::SystemFormatSettings::apply();
    }
    void TearDown() override { db::FormatSettings::setCurrent(db::FormatSettings{}); }

    Column column = Column::C;
};

// The run truly is in the locale: the C library's number conversions and the user's settings.
TEST_F(InTheRunsLocale, TheCLibraryAndTheFormatSettingsFollowIt)
{
    const std::string asked = askedLocale();
    const char* running = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(running, nullptr);
    if (column != Column::C) {
        ASSERT_EQ(std::string(running), asked) << "the locale " << asked
                                               << " is not installed; scripts/deps.sh generates it";
    }
    const bool comma = column == Column::DeDe;
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 0.5);
    EXPECT_EQ(std::string(printed), comma ? "0,5" : "0.5");
    EXPECT_EQ(std::string(std::localeconv()->decimal_point), comma ? "," : ".");
    const db::FormatSettings& settings = db::FormatSettings::current();
    EXPECT_EQ(settings.decimalSeparator, comma ? "," : ".");
    EXPECT_EQ(settings.groupSeparator, comma ? "." : ",");
}

struct Case {
    const char* batch; // the sales rows of this key are the band's rows
    const char* text;  // the text object, shown after the rows
    const char* format;
    const char* c;
    const char* enUs;
    const char* deDe;
};

class ReportInTheRunsLocale : public InTheRunsLocale, public testing::WithParamInterface<Case> {};

TEST_P(ReportInTheRunsLocale, PrintsValuesOfTheirKindInTheUsersLocale)
{
    if (IsSkipped())
        return;
    const Case& c = GetParam();
    testsupport::TempDrives drives;
    drives.writePurchase({{"P1", DbfDate{2003, 5, 7}, "钢管", "吨", 1.5, 52000.0},
                          {"P1", DbfDate{2003, 5, 8}, "角钢", "根", 2.0, 366.25}});
    drives.writeSales({{"OLD", DbfDate{1930, 5, 5}, 1234567.5, "钢管", "吨", 1500.0, "S1"},
                       {"NEW", DbfDate{2099, 12, 31}, std::monostate{}, std::monostate{}, "根", 2.0, "S2"},
                       {"TWO", DbfDate{2003, 5, 9}, 2000.5, "角钢", "根", 1.0, "S3"},
                       {"TWO", DbfDate{2003, 5, 10}, 468.25, "角钢", "根", 1.0, "S4"}});
    testsupport::ReportComponents components;
    components.holdTotal("P1");
    components.run(components.ADOQuery2, std::string("select * from sb_tssb where LDLP_NO='") + c.batch + "'");

    const std::string format = *c.format ? std::string(" format=\"") + c.format + "\"" : std::string();
    const std::string path = drives.root() + "/look.frf";
    std::ofstream(path) << "<report version=\"25\"><dictionary><variable name=\"Net\">USD_AMT * 0.9</variable>"
                           "</dictionary><page><band kind=\"masterData\" dataset=\"frDBDataSet2\" height=\"5\"/>"
                           "<band kind=\"summary\" height=\"8\"><text width=\"180\" height=\"8\""
                        << format << ">" << c.text << "</text></band></page></report>";

    KeptReport kept;
    kept.run(components.lookup, path);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(kept.errors, std::vector<std::string>{});
    ASSERT_EQ(kept.pages.pageCount(), 1);

    const char* expected = column == Column::C ? c.c : column == Column::EnUs ? c.enUs : c.deDe;
    EXPECT_EQ(textsOn(kept.pages, 0), std::vector<std::string>{expected}) << c.text << " with \"" << c.format << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    FieldsFormatsAndLiterals, ReportInTheRunsLocale,
    testing::Values(
        // Dates keep their century whatever the short date format of the locale.
        Case{"OLD", "[LJ_DATE]", "yyyy-MM-dd", "1930-05-05", "1930-05-05", "1930-05-05"},
        Case{"NEW", "[LJ_DATE]", "yyyy-MM-dd", "2099-12-31", "2099-12-31", "2099-12-31"},
        Case{"NEW", "[LJ_DATE]", "dd.MM.yyyy", "31.12.2099", "31.12.2099", "31.12.2099"},
        Case{"OLD", "[LJ_DATE]", "", "1930-5-5", "5/5/30", "05.05.30"},
        // Numbers: the locale's group and decimal separators; without a format, the float text.
        Case{"OLD", "[USD_AMT]", "#,##0.00", "1,234,567.50", "1,234,567.50", "1.234.567,50"},
        Case{"OLD", "[0 - USD_AMT]", "#,##0.0", "-1,234,567.5", "-1,234,567.5", "-1.234.567,5"},
        Case{"OLD", "[USD_AMT]", "", "1234567.5", "1234567.5", "1234567,5"},
        Case{"OLD", "[USD_AMT]", "0.000", "1234567.500", "1234567.500", "1234567,500"},
        Case{"NEW", "[USD_AMT]", "#,##0.00", "0.00", "0.00", "0,00"},
        Case{"OLD", "[CMNAME] [QNT]", "#,##0.00", "钢管 1,500.00", "钢管 1,500.00", "钢管 1.500,00"},
        Case{"NEW", "([CMNAME])", "#,##0.00", "()", "()", "()"},
        // The batch total, as the sample layout's title shows it.
        Case{"OLD", "Total: [ADOQuery1.\"Thj\"] 元", "#,##0.00", "Total: 52,366.25 元", "Total: 52,366.25 元",
             "Total: 52.366,25 元"},
        Case{"OLD", "[ADOQuery1.\"Thj\"]", "", "52366.25", "52366.25", "52366,25"},
        // Literals and variables of the layout are written with a '.' in every locale.
        Case{"TWO", "[SUM(USD_AMT) * 0.5]", "#,##0.00", "1,234.38", "1,234.38", "1.234,38"},
        Case{"TWO", "[SUM(USD_AMT) * 0.5]", "", "1234.375", "1234.375", "1234,375"},
        Case{"OLD", "[Net]", "0.000", "1111110.750", "1111110.750", "1111110,750"},
        Case{"OLD", "[-0.001]", "#,##0.00", "0.00", "0.00", "0,00"},
        Case{"OLD", "[1.5E-5 + 0]", "", "1.5E-5", "1.5E-5", "1,5E-5"},
        Case{"OLD", "[.5 * 3]", "", "1.5", "1.5", "1,5"}));

} // namespace
