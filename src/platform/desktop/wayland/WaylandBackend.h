#pragma once

#include "DesktopBackend.h"

// The desktop services of a Wayland session, whether the program's own windows are native or
// go through XWayland: the global key through the desktop's shortcut portal, the front-most
// browser through the accessibility bus. Outside a Wayland session it answers "not here".
class WaylandBackend : public DesktopBackend {
public:
    std::unique_ptr<GlobalHotkey> createGlobalHotkey() override;
    std::optional<BrowserWindowInfo> frontBrowserWindow() override;
    // A Wayland client can neither leave the taskbar nor choose its window buttons.
    void keepOutOfTaskbar(QWidget*) override {}
    void offerCloseBoxOnly(QWidget*) override {}

    // WAYLAND_DISPLAY names the compositor, or the session says it is one (XDG_SESSION_TYPE).
    static bool isWaylandSession();
};

std::unique_ptr<DesktopBackend> createWaylandDesktopBackend();
