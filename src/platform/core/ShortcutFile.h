#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The target of a Windows shortcut (.lnk) file: its local path, else its network path, else
// its relative path. Nothing when the file cannot be read, is no valid shortcut or holds no path.
std::optional<QString> ShortcutTarget(const QString& path);
// Whether every size that the shortcut's layout declares fits in these bytes.
bool ShortcutSizesAgree(const QByteArray& bytes);
