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

bool StartHiddenRequested(const QStringList& arguments) {
    return arguments.size() > 1 && arguments.at(1).contains(QLatin1String("min"), Qt::CaseInsensitive);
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
    // The end of the desktop session, SIGTERM and SIGINT end the loop and save nothing.
    TFrmFav* main = pinlet.mainWindow();
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, main, [main] { main->EndSession(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, main, [main](QSessionManager&) { main->EndSession(); });
    // Browsers build their accessible trees only once asked; ask now, not at the first Ctrl+D.
    PrepareBrowserAddress();
    return app.exec();
}
