/*
 * Applies taskbar hiding through each backend that DesktopBackend::all() returns, and tells
 * whether the platform lets windows be placed.
 */
#include "ToolWindow.h"

#include "DesktopBackend.h"

#include <QGuiApplication>

void KeepOutOfTaskbar(QWidget* window) {
    if (!window)
        return;
    for (const auto& backend : DesktopBackend::all())
        backend->keepOutOfTaskbar(window);
}

bool canPlaceOwnWindows() {
    // "wayland", "wayland-egl", "wayland-xcomposite-glx", ...
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
