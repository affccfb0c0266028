#pragma once

#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <optional>

// Blocking look-ups on the accessibility bus. Call them from one worker thread only: every D-Bus
// call waits at most until the deadline, so a look-up ends soon after it.
namespace atspi {

// Asks the session's accessibility bus to tell applications that an assistive client is present
// (org.a11y.Status.IsEnabled). Firefox builds its accessible tree only then.
void EnableAccessibility(QDeadlineTimer deadline);

// The address of the page that the browser process pid shows in its window titled windowTitle:
// the address of the visible tab's document, else the text of the address-bar entry; empty when
// the bus, the application or the page is not there, or the deadline passed. Wakes a Chromium-
// family browser's tree and looks again until the deadline while the page is not there yet.
QString PageAddress(qint64 pid, const QString& windowTitle, QDeadlineTimer deadline);

// Whether a window's accessible name is that of the window titled title: the same text, or the
// text followed by a browser's private-window marker such as " (Incognito)".
bool NamesWindow(const QString& accessibleName, const QString& title);

// The application's top-level frame that has the active state (the window with the keyboard
// focus, whatever the window system), among the applications that isBrowser accepts by their
// accessible name and process id.
struct ActiveFrame {
    qint64 pid = 0;
    QString application;
    QString title;
};
std::optional<ActiveFrame> ActiveBrowserFrame(const std::function<bool(const QString&, qint64)>& isBrowser,
                                              QDeadlineTimer deadline);

} // namespace atspi
