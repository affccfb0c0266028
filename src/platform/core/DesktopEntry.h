#pragma once

#include <QString>
#include <QStringList>

// The program's identity on the desktop: one reverse-DNS application id names the menu entry,
// the icon, the AppStream file, the autostart entry and the id the desktop's portal knows the
// program by.
namespace desktopentry {

// The application id of the build, such as "example.pinlet.Pinlet".
QString appId();
// appId() + ".desktop".
QString entryFileName();

// Quotes a path for the Exec key: desktop entries split Exec at blanks, so a path with blanks
// or quoting characters goes in double quotes with the characters that stay special escaped.
QString quotedForExec(const QString& path);

// The value of key in the [Desktop Entry] group of the file at path; empty when absent.
QString entryValue(const QString& path, const QString& key);

// The application folders the desktop looks in, most important first:
// $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS.
QStringList applicationFolders();

// The menu entry the desktop finds for this application id, or empty when none is installed.
QString installedEntry();

// A portable copy has no menu entry, and without one the desktop's portal will not accept the
// application id. This writes a hidden one (NoDisplay, so menus do not change) for program
// under $XDG_DATA_HOME/applications when none is installed, or when the one this function wrote
// earlier names a program that is gone. Returns the entry's path, or empty when it could not be
// written. An entry installed by a package or by the user is never touched.
QString ensureEntryFor(const QString& program);

} // namespace desktopentry
