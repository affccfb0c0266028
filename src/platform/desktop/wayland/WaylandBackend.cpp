#include "WaylandBackend.h"

#include "PortalHotkey.h"

#include <QGuiApplication>

bool WaylandBackend::isWaylandSession() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<GlobalHotkey> WaylandBackend::createGlobalHotkey() {
    if (!isWaylandSession())
        return nullptr;
    return std::make_unique<PortalHotkey>();
}

// The X stacking list there holds XWayland windows only: a native browser in front is not in
// it. The focused frame on the accessibility bus is, whichever way it draws.
std::optional<BrowserWindowInfo> WaylandBackend::frontBrowserWindow() {
    if (!isWaylandSession())
        return std::nullopt;
    return ActiveBrowserWindow();
}

std::unique_ptr<DesktopBackend> createWaylandDesktopBackend() {
    return std::make_unique<WaylandBackend>();
}
