/*
 * Checks for the updater: a list's section name must be a relative path that stays below its
 * folder, a file's date is compared with the list's, and only an executable resolved inside the
 * program folder may be stopped.
 */
#include "UpdateLogic.h"

#include "LocaleDate.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

std::optional<QString> safeUpdateName(const QString& section) {
    QString name = section.trimmed();
    // Backslashes become slashes first, so "a\..\b" is split and refused like "a/../b".
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/') || name.endsWith(u'/'))
        return std::nullopt;
    // "C:..." is a drive on the systems the lists come from.
    if (name.size() >= 2 && name.at(1) == u':')
        return std::nullopt;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    // "bin/app.dll" passes; "bin//x", "./x" and "x/.." are refused by an empty, "." or ".." part.
    const QStringList parts = name.split(u'/');
    for (const QString& part : parts)
        if (part.isEmpty() || part == u"." || part == u"..")
            return std::nullopt;
    return name;
}

std::optional<QDateTime> GetFileDate(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return info.lastModified();
}

bool listDateIsLater(const QString& listDate, const QDateTime& installed) {
    return parseLocaleDateTime(listDate) > installed;
}

std::optional<QString> programToStop(const QString& programFolder, const QString& exe) {
    const QString text = exe.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QString folder = QDir(programFolder).canonicalPath();
    const QFileInfo info(QDir::isAbsolutePath(text) ? text : QDir(programFolder).filePath(text));
    const QString file = info.canonicalFilePath();
    // Canonical paths are empty for a missing file; the added slash keeps "/app2/x" from matching
    // folder "/app".
    if (folder.isEmpty() || file.isEmpty() || !info.isFile() || !file.startsWith(folder + u'/'))
        return std::nullopt;
    // A link is followed to the file it names: that file is what runs.
    return file;
}
