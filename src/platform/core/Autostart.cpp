/*
 * Finds, reads, writes and removes the XDG autostart entry that starts the program with the
 * session. isEnabledFor accepts either the current entry or the legacy one; enable writes the
 * current one atomically and only after that removes the legacy one; disable removes both.
 */
#include "Autostart.h"

#include "DesktopEntry.h"
#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace autostart {
namespace {

// An empty or relative XDG_CONFIG_HOME is ignored, falling back to ~/.config.
QString configHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

bool entryStarts(const QString& path, const QString& program) {
    // An empty program would be contained in every Exec, so it counts as not started.
    if (program.isEmpty() || !QFileInfo::exists(path))
        return false;
    const bool hidden =
        desktopentry::entryValue(path, QStringLiteral("Hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    // Hidden=true in any case means the session skips the entry; the substring test also matches a
    // program path inside quotes.
    return !hidden && desktopentry::entryValue(path, QStringLiteral("Exec")).contains(program, Qt::CaseInsensitive);
}

} // namespace

QString entryPath() { return configHome() + QStringLiteral("/autostart/") + desktopentry::entryFileName(); }

QString legacyEntryPath() { return configHome() + QStringLiteral("/autostart/Pinlet.desktop"); }

bool isEnabledFor(const QString& program) {
    return entryStarts(entryPath(), program) || entryStarts(legacyEntryPath(), program);
}

bool enable(const QString& program, const QString& argument) {
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Example: program /opt/my app/pinlet with argument /min gives Exec="/opt/my app/pinlet" /min.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Pinlet\nExec=") +
                         desktopentry::quotedForExec(program) + u' ' + argument +
                         QStringLiteral("\nIcon=") + desktopentry::appId() +
                         QStringLiteral("\nX-GNOME-Autostart-enabled=true\n");
    // On a failed write the legacy entry is kept, so an earlier working autostart is not lost.
    if (!saveFileAtomic(path, text.toUtf8()))
        return false;
    // The entry of earlier versions would start Pinlet a second time.
    QFile::remove(legacyEntryPath());
    return true;
}

// Removal results are ignored; a missing file is not an error.
void disable() {
    QFile::remove(entryPath());
    QFile::remove(legacyEntryPath());
}

} // namespace autostart
