#include "EndProcess.h"

#include "ProcessTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace {
QString asciiUpper(QString text) {
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return text;
}

QList<pid_t> waitForEnd(QList<pid_t> pids, int waitMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        pids.removeIf([](pid_t p) { return !processAlive(p); });
        if (pids.isEmpty() || clock.elapsed() >= waitMs)
            return pids;
        QThread::msleep(20);
    }
}

// True when the process runs programFile (whose identity is file, when it exists): the same
// file, or, when the file it runs was replaced or removed since it started, or cannot be
// looked at, the same path.
bool processRunsFile(const ProcessEntry& process, const QString& programFile, const std::optional<FileIdentity>& file) {
    if (process.executableFile && file) {
        if (*process.executableFile == *file)
            return true;
        if (!process.executableDeleted)
            return false;
    }
    // The file it runs is no longer at its path (or cannot be looked at): only the path tells.
    return process.executable == programFile;
}
} // namespace

bool processNameMatches(const QString& executable, const QString& name) {
    const QString wanted = asciiUpper(name);
    const QString fileName = executable.mid(executable.lastIndexOf(u'/') + 1);
    return asciiUpper(fileName) == wanted || asciiUpper(executable) == wanted;
}

QList<pid_t> EndProcess(const QString& name, const QString& programFile, int waitMs) {
    // The kernel shows a process's executable with every link resolved; so must the path it
    // is compared with, also when the file itself is gone.
    const QFileInfo info(programFile);
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    const QString path = folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName();
    const std::optional<FileIdentity> file = fileIdentity(path);
    const uid_t user = currentUser();
    QList<pid_t> asked;
    const pid_t self = currentProcessId();
    for (const ProcessEntry& p : runningProcesses())
        if (p.pid != self && processNameMatches(p.executable, name) && p.user == user &&
            processRunsFile(p, path, file) && terminateProcess(p.pid))
            asked.append(p.pid);
    QList<pid_t> left = waitForEnd(asked, waitMs);
    if (left.isEmpty())
        return left;
    for (const pid_t p : left)
        killProcess(p);
    return waitForEnd(left, waitMs);
}
