/*
 * Copies source over target through SafeWrite, reading 64 KiB at a time. It commits only once
 * every byte read has been written and the count matches the source's size. Any failure returns
 * false through fail, which also fills error when it is given.
 */
#include "FileCopy.h"

#include "SafeWrite.h"

#include <QFile>
#include <QFileInfo>

bool copyFileAtomic(const QString& source, const QString& target, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    const QFileInfo old(target);
    const QFile::Permissions mode = old.exists() ? QFile::permissions(target) : in.permissions();
    SafeWrite out(target);
    if (!out.open())
        return fail(out.errorString());
    char buffer[65536];
    qint64 copied = 0;
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancel();
            return fail(in.errorString());
        }
        if (n == 0)
            break;
        if (!out.write(buffer, n))
            return fail(out.errorString());
        copied += n;
    }
    // A source that changed while it was read is no whole copy either.
    if (copied != in.size()) {
        out.cancel();
        return fail(QStringLiteral("%1 changed while it was copied").arg(source));
    }
    // The mode is set before commit, so the renamed file has the chosen mode from the moment it
    // appears under target's name.
    if (!out.setPermissions(mode) || !out.commit())
        return fail(out.errorString());
    return true;
}
