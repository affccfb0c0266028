#include "ProcessTable.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray readSmall(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

QByteArray readLink(const QByteArray& path) {
    char buffer[PATH_MAX + 32];
    const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
    // A link that fills the buffer may have been cut: no path rather than a wrong one.
    return n > 0 && size_t(n) < sizeof buffer ? QByteArray(buffer, n) : QByteArray();
}

// The real user from the "Uid:" line of /proc/<pid>/status.
uid_t realUser(const QString& base) {
    const QByteArray status = readSmall(base + QStringLiteral("/status"));
    const qsizetype at = status.indexOf("\nUid:");
    if (at < 0)
        return uid_t(-1);
    const QList<QByteArray> fields = status.mid(at + 5, status.indexOf('\n', at + 5) - at - 5).simplified().split(' ');
    bool ok = false;
    const uint uid = fields.value(0).toUInt(&ok);
    return ok ? uid_t(uid) : uid_t(-1);
}
} // namespace

std::optional<FileIdentity> fileIdentity(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

uid_t currentUser() {
    return ::getuid();
}

pid_t currentProcessId() {
    return ::getpid();
}

QList<ProcessEntry> runningProcesses() {
    QList<ProcessEntry> list;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        const pid_t pid = pid_t(name.toLongLong(&ok));
        if (!ok || pid <= 0)
            continue;
        ProcessEntry e;
        e.pid = pid;
        const QString base = QStringLiteral("/proc/") + name;
        e.executable = QFile::decodeName(readLink(QFile::encodeName(base + QStringLiteral("/exe"))));
        // A replaced executable reads as "<path> (deleted)": the process still runs that program.
        if (e.executable.endsWith(QLatin1String(" (deleted)"))) {
            e.executable.chop(10);
            e.executableDeleted = true;
        }
        // The link leads to the running file itself, also after it was replaced.
        e.executableFile = fileIdentity(base + QStringLiteral("/exe"));
        if (e.executable.isEmpty())
            e.executable = QString::fromLocal8Bit(readSmall(base + QStringLiteral("/comm"))).trimmed();
        e.user = realUser(base);
        if (!e.executable.isEmpty())
            list.append(e);
    }
    return list;
}

bool terminateProcess(pid_t pid) {
    return pid > 0 && ::kill(pid, SIGTERM) == 0;
}

bool killProcess(pid_t pid) {
    return pid > 0 && ::kill(pid, SIGKILL) == 0;
}

bool processAlive(pid_t pid) {
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH))
        return false;
    // A zombie has ended; only its parent has not collected it yet.
    const QByteArray stat = readSmall(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    return !(stat.size() > close + 2 && stat.at(close + 2) == 'Z');
}
