/*
 * Implements DesktopBackend by forwarding each call to its X11 function. The hotkey object is
 * built only when Qt has an X connection, so callers get nullptr instead of a hotkey that cannot
 * register.
 */
#include "X11Backend.h"

#include "FrontWindowX11.h"
#include "GlobalHotkeyX11.h"
#include "ToolWindowX11.h"
#include "WindowButtonsX11.h"
#include "X11Application.h"

std::unique_ptr<GlobalHotkey> X11Backend::createGlobalHotkey() {
    if (!x11Application())
        return nullptr;
    return std::make_unique<GlobalHotkeyX11>();
}

std::optional<BrowserWindowInfo> X11Backend::frontBrowserWindow() { return frontBrowserWindowX11(); }

void X11Backend::keepOutOfTaskbar(QWidget* window) { keepOutOfTaskbarX11(window); }

void X11Backend::offerCloseBoxOnly(QWidget* window) { offerCloseBoxOnlyX11(window); }

std::unique_ptr<DesktopBackend> createX11DesktopBackend() { return std::make_unique<X11Backend>(); }
