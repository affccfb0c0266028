#pragma once

#include "BrowserProbe.h"

#include <memory>
#include <optional>
#include <vector>

class GlobalHotkey;
class QWidget;

// What one window system (X11, a Wayland session) does for the desktop services.
// The build chooses its backends (PINLET_DESKTOP_BACKENDS); the services ask them in that
// order. A backend answers "not here" (nothing, or no effect) when the program does not run
// on its window system, so that the next one can answer instead.
class DesktopBackend {
public:
    virtual ~DesktopBackend() = default;

    // Nothing when this window system offers the program no global key.
    virtual std::unique_ptr<GlobalHotkey> createGlobalHotkey() = 0;
    virtual std::optional<BrowserWindowInfo> frontBrowserWindow() = 0;
    virtual void keepOutOfTaskbar(QWidget* window) = 0;
    virtual void offerCloseBoxOnly(QWidget* window) = 0;

    // The backends of this build, in the order of PINLET_DESKTOP_BACKENDS.
    static const std::vector<std::unique_ptr<DesktopBackend>>& all();
};
