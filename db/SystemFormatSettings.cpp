#include "SystemFormatSettings.h"

#include <QLocale>
#include <QRegularExpression>
#include <QString>

namespace db {

FormatSettings SystemFormatSettings::read()
{
    return fromLocale(QLocale::system());
}

FormatSettings SystemFormatSettings::fromLocale(const QLocale& locale)
{
    FormatSettings s;
    // The C locale has no numeric short date ("d MMM yyyy"); field texts need one that reads
    // back, so it gets the year-first form.
    QString format = locale.language() == QLocale::C ? QStringLiteral("yyyy-M-d")
                                                     : locale.dateFormat(QLocale::ShortFormat);
    // Field texts are numeric: month names become month numbers, day names go.
    format.replace(QRegularExpression(QStringLiteral("M{3,}")), QStringLiteral("MM"));
    format.remove(QRegularExpression(QStringLiteral("d{3,}[,.]?\\s*")));
    s.shortDateFormat = format.trimmed().toStdString();
    // The separator is the first character between the date's parts outside quotes.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter() && !c.isSpace()) {
            s.dateSeparator = c.toLatin1() ? c.toLatin1() : '/';
            break;
        }
    }
    s.decimalSeparator = locale.decimalPoint().toStdString();
    s.groupSeparator = locale.groupSeparator().toStdString();
    return s;
}

void SystemFormatSettings::apply()
{
    FormatSettings::setCurrent(read());
}

} // namespace db
