#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <sys/types.h>

// A file as the system knows it, whichever path leads to it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The file at path, links followed; nothing when there is none.
std::optional<FileIdentity> fileIdentity(const QString& path);

// The running processes, read from /proc.
struct ProcessEntry {
    pid_t pid = 0;
    // The executable: the full path of /proc/<pid>/exe when it can be read, else the short
    // command name of /proc/<pid>/comm.
    QString executable;
    // The path no longer leads to the file the process runs: that file was replaced or removed.
    bool executableDeleted = false;
    // The file the process runs, also when it was replaced or removed since; nothing when it
    // may not be looked at.
    std::optional<FileIdentity> executableFile;
    // The real user the process runs as; -1 when unknown.
    uid_t user = uid_t(-1);
};

QList<ProcessEntry> runningProcesses();

// The real user of this process.
uid_t currentUser();
// This process.
pid_t currentProcessId();

// Asks a process to end (SIGTERM). False when it is gone or may not be signalled.
bool terminateProcess(pid_t pid);
// Ends a process at once (SIGKILL).
bool killProcess(pid_t pid);
// True while the process exists (a zombie counts as ended).
bool processAlive(pid_t pid);
