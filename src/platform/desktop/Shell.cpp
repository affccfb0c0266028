/*
 * Opens links and starts programs for the desktop, and works out the command of the user's default
 * browser. DefaultBrowserCommand tries $BROWSER first. Next it tries the http or https handler
 * named in the mimeapps.list files, read through its .desktop entry's Exec line. Last it tries
 * x-www-browser. DesktopShell::open uses that command for web links only when $BROWSER is set, and
 * otherwise hands the link to QDesktopServices; openInNewWindow adds --new-window. Shell::instance
 * returns a test override when one is set.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {
Shell* g_override = nullptr;

QStringList splitCommand(const QString& command) { return QProcess::splitCommand(command); }

// The Exec line of a .desktop entry as a command, without its field codes.
QStringList execOfDesktopEntry(const QString& desktopId) {
    // Folders are searched in QStandardPaths order, and the first file with an Exec line in its
    // [Desktop Entry] group wins; a file without one passes the search on to the next folder.
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& dir : dirs) {
        QFile f(dir + u'/' + desktopId);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        bool inEntry = false;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (line.startsWith(u'['))
                inEntry = line == QLatin1String("[Desktop Entry]");
            else if (inEntry && line.startsWith(QLatin1String("Exec="))) {
                QStringList parts = splitCommand(line.mid(5));
                // Field codes such as %u or %F are dropped as whole arguments of two characters
                // that start with '%'.
                parts.erase(std::remove_if(parts.begin(), parts.end(),
                                           [](const QString& p) { return p.size() == 2 && p.startsWith(u'%'); }),
                            parts.end());
                return parts;
            }
        }
    }
    return {};
}

QString defaultBrowserDesktopId() {
    QStringList files;
    // The user's writable config folder comes first, then the system config folders, then the
    // applications folders; the first usable entry found decides.
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    files << configHome + QStringLiteral("/mimeapps.list");
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files << d + QStringLiteral("/mimeapps.list");
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        files << d + QStringLiteral("/mimeapps.list");
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        bool inDefaults = false;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (line.startsWith(u'['))
                inDefaults = line == QLatin1String("[Default Applications]");
            else if (inDefaults && (line.startsWith(QLatin1String("x-scheme-handler/http=")) ||
                                    line.startsWith(QLatin1String("x-scheme-handler/https=")))) {
                // The value lists desktop ids in order of preference, separated by ';'. For
                // "a.desktop;b.desktop", b.desktop is taken when a.desktop has no Exec command.
                for (const QString& id : line.section(u'=', 1).split(u';', Qt::SkipEmptyParts))
                    if (!execOfDesktopEntry(id.trimmed()).isEmpty())
                        return id.trimmed();
            }
        }
    }
    return {};
}
} // namespace

Shell& Shell::instance() {
    static DesktopShell real;
    return g_override ? *g_override : real;
}

void Shell::setInstance(Shell* shell) { g_override = shell; }

QStringList DefaultBrowserCommand() {
    const QString browser = qEnvironmentVariable("BROWSER");
    if (!browser.trimmed().isEmpty()) {
        // $BROWSER may list several commands separated by ':'. Only the first is used, and its
        // "%s" placeholder is removed because the caller appends the link.
        QStringList cmd = splitCommand(browser.section(u':', 0, 0));
        cmd.removeAll(QStringLiteral("%s"));
        if (!cmd.isEmpty())
            return cmd;
    }
    const QString id = defaultBrowserDesktopId();
    if (!id.isEmpty())
        return execOfDesktopEntry(id);
    const QString fallback = QStandardPaths::findExecutable(QStringLiteral("x-www-browser"));
    if (!fallback.isEmpty())
        return {fallback};
    return {};
}

void DesktopShell::open(const QString& link) {
    if (link.trimmed().isEmpty())
        return;
    // $BROWSER is the user's choice of browser: honour it for web links.
    if (IsWebLink(link) && !qEnvironmentVariable("BROWSER").trimmed().isEmpty()) {
        QStringList cmd = DefaultBrowserCommand();
        if (!cmd.isEmpty()) {
            const QString program = cmd.takeFirst();
            QProcess::startDetached(program, cmd << LinkToUrl(link).toString());
            return;
        }
    }
    QDesktopServices::openUrl(LinkToUrl(link));
}

void DesktopShell::openInNewWindow(const QString& link) {
    if (!IsWebLink(link)) {
        open(link);
        return;
    }
    QStringList cmd = DefaultBrowserCommand();
    if (cmd.isEmpty()) {
        open(link);
        return;
    }
    const QString program = cmd.takeFirst();
    // The flag goes to whatever program the command names. If that program cannot be started, the
    // link is opened the ordinary way instead.
    cmd << QStringLiteral("--new-window") << LinkToUrl(link).toString();
    if (!QProcess::startDetached(program, cmd))
        open(link);
}

void DesktopShell::startProgram(const QString& program, const QStringList& arguments) {
    QProcess::startDetached(program, arguments);
}
