/*
 * Holds one process-wide FormatSettings, built with its member defaults on first use; setCurrent
 * overwrites it and current returns a reference to it.
 */
#include "FormatSettings.h"

namespace db {

namespace {
FormatSettings& settings()
{
    static FormatSettings s;
    return s;
}
} // namespace

const FormatSettings& FormatSettings::current()
{
    return settings();
}

void FormatSettings::setCurrent(const FormatSettings& s)
{
    settings() = s;
}

} // namespace db
