/*
 * Finds the newest session file of a running Chromium-family browser without asking the browser:
 * it reads the process's command line, environment and working folder under /proc, then the
 * profile's Local State file. ChromiumSessionFile picks the family's config folder from the window
 * class or program name. It takes --user-data-dir and --profile-directory from the arguments,
 * whether they are separate or rejoined into one text. It falls back to the process's own config
 * home and to the last-used or "Default" profile, then returns the most recently modified
 * Sessions/Session_* file.
 */
#include "BrowserProfile.h"

#include "BoundedRead.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

// Upper bounds in bytes handed to readRegularFile: 1 MiB for a /proc file, 4 MiB for Local State.
constexpr qint64 kMaxProcFile = 1 << 20;
constexpr qint64 kMaxLocalState = 4 << 20;

// Splits a NUL-separated /proc file such as cmdline or environ into its strings; an unreadable
// file gives an empty list. A trailing NUL leaves one last empty entry, so "a\0b\0" gives three
// entries.
QList<QByteArray> procStrings(qint64 pid, const char* file) {
    const auto bytes = readRegularFile(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)), kMaxProcFile);
    return bytes ? bytes->split('\0') : QList<QByteArray>();
}

// The value of an option given as "--name=value" or as "--name value".
QString option(const QList<QByteArray>& args, const QByteArray& name) {
    // Starts at 1 to skip the program itself. For {"chrome", "--user-data-dir", "/x"} the second
    // test returns "/x"; a bare name with nothing after it is passed over.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i].startsWith(name + '='))
            return QFile::decodeName(args[i].mid(name.size() + 1));
        if (args[i] == name && i + 1 < args.size())
            return QFile::decodeName(args[i + 1]);
    }
    return {};
}

// The browser process rewrites its command line into one text, arguments joined by blanks, and
// its environment with it. A value then runs to the next option; where a path holds blanks, or
// pages follow the last option, it is the longest part of that which names existing.
QString joinedOption(const QByteArray& joined, const QByteArray& name,
                     const std::function<bool(const QString&)>& exists) {
    // The leading blank makes the match start at a whole option, not in the middle of another
    // word.
    const qsizetype at = joined.indexOf(' ' + name + '=');
    if (at < 0)
        return {};
    // Skips the blank, the name and '='. For " --user-data-dir=/a b --x" the value is "/a b"; if
    // "/a b" does not exist, the loop tries "/a" next.
    const qsizetype from = at + name.size() + 2;
    const qsizetype next = joined.indexOf(" --", from);
    QByteArray value = joined.mid(from, next < 0 ? -1 : next - from);
    for (;;) {
        if (exists(QFile::decodeName(value)))
            return QFile::decodeName(value);
        const qsizetype blank = value.lastIndexOf(' ');
        // With no blank, or only one at the start, there is nothing shorter left to try.
        if (blank <= 0)
            return {};
        value.truncate(blank);
    }
}

// The user's configuration folder as the browser process sees it.
QString configHome(qint64 pid) {
    // Reads the browser process's own environment, so a browser started with another
    // XDG_CONFIG_HOME or HOME is followed. Only absolute values count, and this program's
    // environment is the last resort.
    QHash<QByteArray, QByteArray> env;
    for (const QByteArray& entry : procStrings(pid, "environ")) {
        const qsizetype eq = entry.indexOf('=');
        // eq > 0 skips entries without a name; the value keeps any later '='.
        if (eq > 0)
            env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    QString config = QFile::decodeName(env.value("XDG_CONFIG_HOME"));
    if (QDir::isAbsolutePath(config))
        return config;
    const QString home = QFile::decodeName(env.value("HOME"));
    if (QDir::isAbsolutePath(home))
        return home + QStringLiteral("/.config");
    config = qEnvironmentVariable("XDG_CONFIG_HOME");
    return QDir::isAbsolutePath(config) ? config : QDir::homePath() + QStringLiteral("/.config");
}

QString lastUsedProfile(const QString& userDataDir) {
    // A missing file, JSON that does not parse, or no profile.last_used string all end as an empty
    // name.
    const auto bytes = readRegularFile(userDataDir + QStringLiteral("/Local State"), kMaxLocalState);
    if (!bytes)
        return {};
    const QString name = QJsonDocument::fromJson(*bytes)
                             .object()
                             .value(QStringLiteral("profile"))
                             .toObject()
                             .value(QStringLiteral("last_used"))
                             .toString();
    // A folder name inside the user data folder, nothing that leads out of it.
    return name.contains(u'/') || name == QLatin1String("..") || name == QLatin1String(".") ? QString() : name;
}

} // namespace

QString ChromiumConfigFolder(const QString& wmClassOrProgram) {
    static const QHash<QString, QString> folders = {
        {QStringLiteral("chromium"), QStringLiteral("chromium")},
        {QStringLiteral("chromium-browser"), QStringLiteral("chromium")},
        {QStringLiteral("google-chrome"), QStringLiteral("google-chrome")},
        {QStringLiteral("google-chrome-stable"), QStringLiteral("google-chrome")},
        {QStringLiteral("chrome"), QStringLiteral("google-chrome")},
        {QStringLiteral("brave-browser"), QStringLiteral("BraveSoftware/Brave-Browser")},
        {QStringLiteral("brave"), QStringLiteral("BraveSoftware/Brave-Browser")},
        {QStringLiteral("microsoft-edge"), QStringLiteral("microsoft-edge")},
        {QStringLiteral("microsoft-edge-stable"), QStringLiteral("microsoft-edge")},
        {QStringLiteral("msedge"), QStringLiteral("microsoft-edge")},
        {QStringLiteral("vivaldi"), QStringLiteral("vivaldi")},
        {QStringLiteral("vivaldi-stable"), QStringLiteral("vivaldi")},
        {QStringLiteral("vivaldi-bin"), QStringLiteral("vivaldi")},
    };
    // Case is ignored, so "Chromium" and "chromium" both give "chromium"; an unknown name gives an
    // empty string.
    return folders.value(wmClassOrProgram.toLower());
}

QString ChromiumSessionFile(qint64 pid, const QString& wmClass) {
    if (pid <= 0)
        return {};
    const QList<QByteArray> args = procStrings(pid, "cmdline");
    if (args.isEmpty())
        return {};
    QString folder = ChromiumConfigFolder(wmClass);
    // Without a known class the program's file name is tried. The first argument is cut at its
    // first blank because a rewritten command line holds all the arguments in that one string.
    if (folder.isEmpty())
        folder = ChromiumConfigFolder(QFileInfo(QFile::decodeName(args.first().split(' ').first())).fileName());
    if (folder.isEmpty())
        return {};

    // Relative option values are resolved against the browser's working folder, not this
    // program's.
    const QString cwd = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget();
    auto absolute = [&cwd](const QString& path) { return QDir::isRelativePath(path) ? cwd + u'/' + path : path; };
    // A rewritten command line reads as one string with blanks, plus at most the empty entry after
    // its trailing NUL, e.g. ["chrome --a=b", ""]. Only then is the joined search with existence
    // checks used.
    const bool joined = args.size() <= 2 && args.first().contains(' ');
    QString userData = joined ? joinedOption(args.first(), "--user-data-dir",
                                             [&](const QString& p) { return QFileInfo(absolute(p)).isDir(); })
                              : option(args, "--user-data-dir");
    // Without --user-data-dir the default is the config home plus the family folder, e.g.
    // ~/.config/google-chrome.
    userData = userData.isEmpty() ? configHome(pid) + u'/' + folder : absolute(userData);
    QString profile = joined ? joinedOption(args.first(), "--profile-directory",
                                            [&](const QString& p) { return QFileInfo(userData + u'/' + p).isDir(); })
                             : option(args, "--profile-directory");
    // A profile value holding '/' could lead out of the user data folder, so it is treated like a
    // missing one.
    if (profile.isEmpty() || profile.contains(u'/'))
        profile = lastUsedProfile(userData);
    if (profile.isEmpty())
        profile = QStringLiteral("Default");

    // "Session_" and the time it was begun; the browser starts a new one at each start.
    const QFileInfoList files = QDir(userData + u'/' + profile + QStringLiteral("/Sessions"))
                                    .entryInfoList({QStringLiteral("Session_*")}, QDir::Files, QDir::Time);
    // QDir::Time sorts the most recently modified file first, so the first entry is the newest
    // session file.
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}
