// The short date format, date separator and decimal separator come from the user's locale.
#include "db/SystemFormatSettings.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(SystemFormatSettings, TakesTheLocalesShortDateFormatAndSeparators)
{
    // main() chose de_DE for LC_ALL before Qt read the system locale.
    const db::FormatSettings s = db::SystemFormatSettings::read();
    const QLocale system = QLocale::system();
    EXPECT_EQ(s.shortDateFormat, system.dateFormat(QLocale::ShortFormat).toStdString());
    EXPECT_EQ(s.decimalSeparator, ",");
    EXPECT_EQ(s.dateSeparator, '.');
    db::SystemFormatSettings::apply();
    EXPECT_EQ(db::FormatSettings::current().decimalSeparator, ",");
}

struct LocaleCase {
    QLocale locale;
    const char* shortDateFormat;
    char dateSeparator;
    const char* decimalSeparator;
};

// Field texts must read back, so every locale gives a numeric short date.
TEST(SystemFormatSettings, GivesANumericShortDateForEveryLocale)
{
    const LocaleCase cases[] = {
        {QLocale(QLocale::C), "yyyy-M-d", '-', "."},
        {QLocale(QLocale::German, QLocale::Germany), "dd.MM.yy", '.', ","},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/MM/yyyy", '/', "."},
        {QLocale(QLocale::Chinese, QLocale::China), "yyyy/M/d", '/', "."},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const db::FormatSettings s = db::SystemFormatSettings::fromLocale(c.locale);
        EXPECT_EQ(s.shortDateFormat, c.shortDateFormat);
        EXPECT_EQ(s.dateSeparator, c.dateSeparator);
        EXPECT_EQ(s.decimalSeparator, c.decimalSeparator);
    }
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
