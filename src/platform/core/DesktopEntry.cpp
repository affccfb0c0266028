/*
 * Computes the program's desktop identity and reads and writes freedesktop desktop entries.
 * entryValue reads one key of the [Desktop Entry] group; installedEntry searches
 * applicationFolders in priority order; ensureEntryFor combines them to decide whether the entry
 * found is one it wrote earlier (marked by kPortableKey) whose program is gone, and then rewrites
 * it with an Exec line from quotedForExec.
 */
#include "DesktopEntry.h"

#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace desktopentry {
namespace {

// Marks the entries ensureEntryFor() writes, so that only those are ever rewritten.
const QString kPortableKey = QStringLiteral("X-Pinlet-Portable");

// An empty or relative XDG_DATA_HOME is ignored, falling back to ~/.local/share.
QString dataHome() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// The program an Exec line starts: its first word, unquoted.
QString execProgram(const QString& exec) {
    QString program;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        // Example: "/opt/my app/pinlet" /min gives /opt/my app/pinlet: quotes toggle and are
        // dropped, the blank inside them is kept, and the first unquoted blank after some text
        // ends the word; leading blanks are skipped, and a backslash inside quotes takes the next
        // character literally.
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && quoted && i + 1 < exec.size()) {
            program += exec.at(++i);
        } else if ((c == u' ' || c == u'\t') && !quoted) {
            if (!program.isEmpty())
                break;
        } else {
            program += c;
        }
    }
    return program;
}

} // namespace

QString appId() { return QStringLiteral(PINLET_APP_ID); }

QString entryFileName() { return appId() + QStringLiteral(".desktop"); }

QString quotedForExec(const QString& path) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // A path with none of these characters is returned as it is.
    if (std::none_of(path.begin(), path.end(), [](QChar c) { return reserved.contains(c); }))
        return path;
    QString q;
    for (QChar c : path) {
        // Inside double quotes only these four stay special, so each gets a backslash; /home/a b
        // becomes "/home/a b".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            q += u'\\';
        q += c;
    }
    return u'"' + q + u'"';
}

// An unreadable file gives empty; keys are compared exactly, keys in other groups are ignored, and
// when a key repeats the last value wins.
QString entryValue(const QString& path, const QString& key) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    bool inEntry = false;
    QString value;
    // A desktop entry is a few hundred bytes; a huge file is nobody's entry.
    for (int lines = 0; !f.atEnd() && lines < 4096; ++lines) {
        const QString line = QString::fromUtf8(f.readLine(64 * 1024)).trimmed();
        if (line.startsWith(u'[')) {
            // Every group header switches the state, so only lines under [Desktop Entry] are read
            // for keys.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq > 0 skips lines that start with '=' and lines without one.
        if (inEntry && eq > 0 && line.left(eq).trimmed() == key)
            value = line.mid(eq + 1).trimmed();
    }
    return value;
}

QStringList applicationFolders() {
    QStringList folders{dataHome() + QStringLiteral("/applications")};
    // An unset or empty XDG_DATA_DIRS takes the standard default; relative entries are skipped,
    // and cleanPath lets /usr/share/ and /usr/share merge as duplicates.
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            folders << QDir::cleanPath(dir) + QStringLiteral("/applications");
    }
    folders.removeDuplicates();
    return folders;
}

// The first folder holding a regular file of this name wins, in the order the desktop searches.
QString installedEntry() {
    for (const QString& folder : applicationFolders()) {
        const QString path = folder + u'/' + entryFileName();
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString ensureEntryFor(const QString& program) {
    const QString installed = installedEntry();
    if (!installed.isEmpty()) {
        const bool ours = entryValue(installed, kPortableKey) == QLatin1String("true");
        const QFileInfo target(execProgram(entryValue(installed, QStringLiteral("Exec"))));
        // An entry not marked as written here, or one whose program still exists and is
        // executable, is returned untouched; a marked entry with a missing program is rewritten
        // only when it lies under the user's data home.
        if (!ours || (target.isFile() && target.isExecutable()))
            return installed;
        // Ours, for a copy that was moved or deleted: it now names this copy.
        if (!installed.startsWith(dataHome() + u'/'))
            return installed;
    }
    // A line break would end the Exec key and start another.
    if (program.isEmpty() || program.contains(u'\n') || program.contains(u'\r'))
        return {};
    // Always the user's data home, creating the applications folder when it is missing.
    const QString path = dataHome() + QStringLiteral("/applications/") + entryFileName();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return {};
    // The marker key is written with the entry so that a later call recognizes it as rewritable;
    // NoDisplay keeps it out of menus.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Pinlet\n"
                                        "Comment=Favorites manager\n"
                                        "Exec=%1\n"
                                        "Icon=%2\n"
                                        "Terminal=false\n"
                                        "NoDisplay=true\n"
                                        "%3=true\n")
                             .arg(quotedForExec(program), appId(), kPortableKey);
    return saveFileAtomic(path, text.toUtf8()) ? path : QString();
}

} // namespace desktopentry
