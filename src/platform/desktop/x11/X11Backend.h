#pragma once

#include "DesktopBackend.h"

// The desktop services through Xlib, on Qt's own X connection.
class X11Backend : public DesktopBackend {
public:
    std::unique_ptr<GlobalHotkey> createGlobalHotkey() override;
    std::optional<BrowserWindowInfo> frontBrowserWindow() override;
    void keepOutOfTaskbar(QWidget* window) override;
    void offerCloseBoxOnly(QWidget* window) override;
};

std::unique_ptr<DesktopBackend> createX11DesktopBackend();
