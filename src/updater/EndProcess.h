#pragma once

#include <QList>
#include <QString>
#include <sys/types.h>

// True when the executable text names the program: its file-name part, or else the whole
// text, equals name after upper-casing the ASCII letters.
bool processNameMatches(const QString& executable, const QString& name);

// Ends the copies of the program at programFile that this user runs: every process (but this
// one) whose executable matches name and runs that very file. Another user's copy, or a copy
// in another folder, keeps running. Asks each to end, waits up to waitMs for them all, then
// kills those still running and waits once more as long. Blocks while it waits. Returns the
// processes still alive at the end (none, normally).
QList<pid_t> EndProcess(const QString& name, const QString& programFile, int waitMs = 5000);
