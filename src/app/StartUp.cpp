#include "StartUp.h"

#include "BrowserAddress.h"
#include "DesktopEntry.h"
#include "ErrorReport.h"
#include "InstanceGuard.h"
#include "LinkSources.h"
#include "PinletApp.h"
#include "ProductInfo.h"
#include "QuitSignals.h"
#include "TFrmFav.h"

#include <QApplication>
#include <QFileInfo>
#include <QSessionManager>
#include <QTimer>

bool StartHiddenRequested(const QStringList& arguments) {
    return arguments.size() > 1 && arguments.at(1).contains(QLatin1String("min"), Qt::CaseInsensitive);
}

InstanceRequest RequestFromArguments(const QStringList& arguments) {
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option == QLatin1String("--add-front-page"))
            return {InstanceRequest::Kind::AddFrontPage, {}};
        const bool import = option == QLatin1String("--import");
        if ((!import && option != QLatin1String("--export")) || i + 1 >= arguments.size())
            continue;
        QString value = arguments.at(++i);
        if (value.isEmpty())
            continue;
        const bool browser = import && (value.compare(QLatin1String("firefox"), Qt::CaseInsensitive) == 0 ||
                                        value.compare(QLatin1String("chromium"), Qt::CaseInsensitive) == 0);
        // The running copy has a current folder of its own.
        if (!browser)
            value = QFileInfo(value).absoluteFilePath();
        return {import ? InstanceRequest::Kind::Import : InstanceRequest::Kind::Export, value};
    }
    return {};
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
    QApplication::setDesktopFileName(desktopentry::appId());
    QApplication::setQuitOnLastWindowClosed(false);
    setErrorReportCaption(product::Name);

    // Started by the command with no copy running: the page is the one in front before this
    // copy's windows come up; the editor opens once they are there.
    const InstanceRequest request = RequestFromArguments(QApplication::arguments());
    if (request.kind == InstanceRequest::Kind::AddFrontPage)
        HoldFrontBrowser(2000);
    PinletApp pinlet;
    pinlet.start(StartHiddenRequested(QApplication::arguments()));
    QObject::connect(&guard, &InstanceGuard::requested, &pinlet,
                     [&pinlet](const InstanceRequest& received) { pinlet.handleRequest(received); });
    // Once the windows are there; the start has already shown or hidden the main window.
    if (request.kind != InstanceRequest::Kind::Restore)
        QTimer::singleShot(0, &pinlet, [&pinlet, request] { pinlet.handleRequest(request, true); });
    // The end of the desktop session, SIGTERM and SIGINT end the loop and save nothing.
    TFrmFav* main = pinlet.mainWindow();
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, main, [main] { main->EndSession(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, main, [main](QSessionManager&) { main->EndSession(); });
    // Browsers build their accessible trees only once asked; ask now, not at the first Ctrl+D.
    PrepareBrowserAddress();
    return app.exec();
}
