/*
 * Maps the listed missing families to one face as font substitutions.
 */
#include "FontMapping.h"

#include <QFont>
#include <QStringList>

namespace window {

QString FontMapping::face()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

void FontMapping::install()
{
    // The static's initializer runs once per process, so later calls do nothing.
    static const bool installed = [] {
        const QStringList missing{QStringLiteral("隶书"), QStringLiteral("新宋体"), QStringLiteral("MS Sans Serif")};
        for (const QString& family : missing)
            QFont::insertSubstitution(family, face());
        return true;
    }();
    (void)installed;
}

} // namespace window
