#include "StartUp.h"

#include "BrowserAddress.h"
#include "ErrorReport.h"
#include "InstanceGuard.h"
#include "PinletApp.h"
#include "ProductInfo.h"
#include "QuitSignals.h"
#include "TFrmFav.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

bool StartHiddenRequested(const QStringList& arguments) {
    return arguments.size() > 1 && arguments.at(1).contains(QLatin1String("min"), Qt::CaseInsensitive);
}

bool AddFrontPageRequested(const QStringList& arguments) {
    return arguments.mid(1).contains(QLatin1String("--add-front-page"));
}

namespace {
bool g_platformChosen = false;
}

void chooseWindowSystem(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
        !qEnvironmentVariableIsSet("DISPLAY"))
        return;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            return;
    qputenv("QT_QPA_PLATFORM", "xcb");
    g_platformChosen = true;
}

void restoreWindowSystemChoice() {
    if (g_platformChosen)
        qunsetenv("QT_QPA_PLATFORM");
    g_platformChosen = false;
}

int runPinlet(QApplication& app, InstanceGuard& guard) {
    // No display name: Qt would append it to every window's title, and the captions are exact.
    QApplication::setApplicationName(product::Name);
    QApplication::setDesktopFileName(QStringLiteral("pinlet"));
    QApplication::setQuitOnLastWindowClosed(false);
    setErrorReportCaption(product::Name);

    PinletApp pinlet;
    pinlet.start(StartHiddenRequested(QApplication::arguments()));
    QObject::connect(&guard, &InstanceGuard::restoreRequested, &pinlet, &PinletApp::restore);
    QObject::connect(&guard, &InstanceGuard::addFrontPageRequested, &pinlet, &PinletApp::addFrontPage);
    // Started by the command with no copy running: the copy starts, then does what it was asked.
    if (AddFrontPageRequested(QApplication::arguments()))
        QTimer::singleShot(0, &pinlet, &PinletApp::addFrontPage);
    // The end of the desktop session, SIGTERM and SIGINT end the loop and save nothing.
    TFrmFav* main = pinlet.mainWindow();
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, main, [main] { main->EndSession(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, main, [main](QSessionManager&) { main->EndSession(); });
    // Browsers build their accessible trees only once asked; ask now, not at the first Ctrl+D.
    PrepareBrowserAddress();
    return app.exec();
}
