#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path with bytes, or leaves it as it was: the bytes go to a temporary
// file beside it, which is renamed over it only when every byte was written. False when any
// write failed (a full disk, a read-only folder).
bool writeFileAtomically(const QString& path, const QByteArray& bytes);
