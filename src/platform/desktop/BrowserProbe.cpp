/*
 * Recognises browser windows by their class name and finds the front-most browser window by asking
 * each desktop backend in turn, stopping at the first backend that reports one.
 */
#include "BrowserProbe.h"

#include "DesktopBackend.h"

#include <QSet>

bool isKnownBrowserClass(const QString& wmClass) {
    static const QSet<QString> classes = {
        QStringLiteral("firefox"),          QStringLiteral("firefox-esr"),    QStringLiteral("chromium"),
        QStringLiteral("chromium-browser"), QStringLiteral("google-chrome"),  QStringLiteral("google-chrome-stable"),
        QStringLiteral("brave-browser"),    QStringLiteral("microsoft-edge"), QStringLiteral("microsoft-edge-stable"),
        QStringLiteral("vivaldi"),          QStringLiteral("vivaldi-stable"), QStringLiteral("opera"),
    };
    // Lower-casing first lets "Chromium" match "chromium". An empty class is never a browser.
    return !wmClass.isEmpty() && classes.contains(wmClass.toLower());
}

std::optional<BrowserWindowInfo> FrontBrowserWindow() {
    for (const auto& backend : DesktopBackend::all())
        if (std::optional<BrowserWindowInfo> found = backend->frontBrowserWindow())
            return found;
    return std::nullopt;
}
