#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

// Qt's own X connection, when the program is a GUI application running on X11. A plain
// QCoreApplication (the updater's tests, tools) has none: qGuiApp would cast it wrongly.
inline QNativeInterface::QX11Application* x11Application() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}
