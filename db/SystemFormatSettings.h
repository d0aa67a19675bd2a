#pragma once

#include "FormatSettings.h"

class QLocale;

namespace db {

// The regional settings of the user's locale (QLocale::system(): LC_TIME, LC_NUMERIC).
class SystemFormatSettings {
public:
    static FormatSettings read();
    static FormatSettings fromLocale(const QLocale& locale);
    static void apply(); // makes them FormatSettings::current()
};

} // namespace db
