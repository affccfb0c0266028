#include "StartUp.h"

#include "BrowserAddress.h"
#include "ErrorReport.h"
#include "InstanceGuard.h"
#include "LinkSources.h"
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
    // Natively on Wayland when XWayland does not answer after all.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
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

    // Started by the command with no copy running: the page is the one in front before this
    // copy's windows come up; the editor opens once they are there.
    const bool addFrontPage = AddFrontPageRequested(QApplication::arguments());
    if (addFrontPage)
        HoldFrontBrowser(2000);
    PinletApp pinlet;
    pinlet.start(StartHiddenRequested(QApplication::arguments()));
    QObject::connect(&guard, &InstanceGuard::restoreRequested, &pinlet, &PinletApp::restore);
    QObject::connect(&guard, &InstanceGuard::addFrontPageRequested, &pinlet, [&pinlet] { pinlet.addFrontPage(); });
    if (addFrontPage)
        QTimer::singleShot(0, &pinlet, [&pinlet] { pinlet.addFrontPage(true); });
    // The end of the desktop session, SIGTERM and SIGINT end the loop and save nothing.
    TFrmFav* main = pinlet.mainWindow();
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, main, [main] { main->EndSession(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, main, [main](QSessionManager&) { main->EndSession(); });
    // Browsers build their accessible trees only once asked; ask now, not at the first Ctrl+D.
    PrepareBrowserAddress();
    return app.exec();
}
