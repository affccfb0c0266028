#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The bytes of a regular file of at most maxBytes. A FIFO, a device, a socket (also behind a
// symbolic link) or a larger file gives nothing: the read neither blocks nor grows without end.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);
