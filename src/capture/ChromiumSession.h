#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a Chromium-family browser's session file ("SNSS", version 3) says its active window shows.
// Pure reading of bytes: the caller finds and reads the file.

// A session file is read only up to this size; a larger one is not a session file of a browser.
inline constexpr qint64 kMaxSessionFileBytes = 32 * 1024 * 1024;

struct SessionPage {
    QString url;
    QString title;   // often empty: the browser writes the navigation before the page's title
    int windows = 0; // the windows the file knows as open (private ones are never in it)
};

// The current page of the selected tab of the active window (of the only window when the file
// names no active one). Nothing for a file that is not a whole, undamaged version 3 session
// file, or when the file does not say which page that is.
std::optional<SessionPage> ActiveSessionPage(const QByteArray& file);

// Whether the session's page is the one of a browser window titled windowTitle, of which the
// window system knows processWindows top-level windows of the browser's process (0: unknown).
// A page with a title matches the window's title (the browser's name after a dash allowed); a
// page without one only when every window the process shows is one the file knows, so that a
// private window in front never takes another window's address.
bool SessionPageFits(const SessionPage& page, const QString& windowTitle, int processWindows);
