#pragma once

#include <QString>
#include <optional>

// The front-most web browser window of the desktop and what it shows.
struct BrowserWindowInfo {
    unsigned long window = 0; // the window system's id of the window (on X11 the X window)
    qint64 pid = 0;           // 0 when the window does not say
    QString wmClass;          // the window's class, such as "firefox-esr" or "Chromium"
    QString title;
    int processWindows = 0;   // the top-level windows of its class and process; 0 when unknown
};

// True for the window classes of the known browsers (Firefox, Firefox ESR, Chromium, Google
// Chrome, Brave, Microsoft Edge, Vivaldi, Opera), ignoring case.
bool isKnownBrowserClass(const QString& wmClass);

// The front-most window whose class is a known browser, as the first window-system backend
// that finds one sees it (X11: the top-most in the stacking order, by WM_CLASS); nothing
// without such a window or without a backend that serves the session.
std::optional<BrowserWindowInfo> FrontBrowserWindow();

// The address of the page that window shows, read through the accessibility bus; empty when
// the bus, the browser's accessibility or the page is not there. Gives up after timeoutMs.
QString BrowserAddress(const BrowserWindowInfo& window, int timeoutMs = 300);

// The known browser's frame that the accessibility bus reports active (the focused window,
// native Wayland ones included), with its process and title; its window id is 0. Nothing when
// no browser window has the focus or the bus does not answer within timeoutMs.
std::optional<BrowserWindowInfo> ActiveBrowserWindow(int timeoutMs = 500);
