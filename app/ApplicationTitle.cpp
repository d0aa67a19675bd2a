/*
 * Works out the application's title from the path of the running executable, read through the
 * /proc/self/exe link. current() derives the title once, on its first call, and keeps that string
 * for the rest of the process.
 */
#include "ApplicationTitle.h"

#include <QFile>
#include <QFileInfo>

namespace app {

QString ApplicationTitle::fromPath(const QString& path)
{
    // With no slash, lastIndexOf gives -1, so the +1 keeps the whole path as the name.
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // The first dot cuts the name, not the last: "a.b.exe" gives "a".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    // The first character keeps its case; a surrogate pair counts as one character.
    const qsizetype first = (name.size() > 1 && name.at(0).isHighSurrogate()) ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

QString ApplicationTitle::executableFileName()
{
    const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

const QString& ApplicationTitle::current()
{
    static const QString title = fromPath(executableFileName());
    return title;
}

} // namespace app
