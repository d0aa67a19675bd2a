#include "SystemFormatSettings.h"

#include <QLocale>
#include <QString>

namespace db {

FormatSettings SystemFormatSettings::read()
{
    const QLocale locale = QLocale::system();
    FormatSettings s;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    s.shortDateFormat = format.toStdString();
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
    return s;
}

void SystemFormatSettings::apply()
{
    FormatSettings::setCurrent(read());
}

} // namespace db
