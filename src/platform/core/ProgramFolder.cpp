/*
 * Finds the program and data folders. A non-empty folder set by setProgramFolderForTesting takes
 * the place of the executable's folder for both. dataFolder falls back to a per-user XDG folder
 * when the program folder cannot be written.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {
QString g_testFolder;

QString withSlash(QString path) {
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}
} // namespace

QString programFolder() {
    if (!g_testFolder.isEmpty())
        return g_testFolder;
    return withSlash(QCoreApplication::applicationDirPath());
}

bool programFolderWritable() { return ::access(QFile::encodeName(programFolder()).constData(), W_OK) == 0; }

QString dataFolder() {
    const QString folder = programFolder();
    if (!g_testFolder.isEmpty() || programFolderWritable())
        return folder;
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and ~/.local/share is used
    // instead.
    if (xdg.isEmpty() || !QDir::isAbsolutePath(xdg))
        xdg = QDir::homePath() + QStringLiteral("/.local/share");
    const QString data = withSlash(xdg) + QStringLiteral("Pinlet/");
    QDir().mkpath(data);
    return data;
}

void setProgramFolderForTesting(const QString& folder) { g_testFolder = folder.isEmpty() ? folder : withSlash(folder); }
