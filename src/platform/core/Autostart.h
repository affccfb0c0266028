#pragma once

#include <QString>

// Starting the program with the desktop session: the XDG autostart entry named by the
// application id in $XDG_CONFIG_HOME/autostart (default ~/.config/autostart). Earlier versions
// wrote "Pinlet.desktop" there; it counts as Pinlet's entry until the next write replaces it.
// Every operation fails silently, as the settings dialog wants.
namespace autostart {
QString entryPath();
// The entry's name in earlier versions.
QString legacyEntryPath();
// True when an entry exists, is not hidden, and its Exec contains program, ignoring case.
bool isEnabledFor(const QString& program);
// Writes the entry so that the session starts program with the given argument, and removes
// the entry of earlier versions.
bool enable(const QString& program, const QString& argument);
// Deletes the entries; a missing one is fine.
void disable();
} // namespace autostart
