#include "StartUp.h"

#include "BrowserAddress.h"
#include "ErrorReport.h"
#include "InstanceGuard.h"
#include "PinletApp.h"
#include "ProductInfo.h"
#include "QuitSignals.h"
#include "TFrmFav.h"

#include <QApplication>
#include <QFileInfo>
#include <QSessionManager>

bool StartHiddenRequested(const QStringList& arguments) {
    return arguments.size() > 1 && arguments.at(1).contains(QLatin1String("min"), Qt::CaseInsensitive);
}

QString RequestFromArguments(const QStringList& arguments) {
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        const QString option = arguments.at(i);
        if (option != QLatin1String("--import") && option != QLatin1String("--export"))
            continue;
        QString value = arguments.at(i + 1);
        const bool browser =
            option == QLatin1String("--import") && (value.compare(QLatin1String("firefox"), Qt::CaseInsensitive) == 0 ||
                                                    value.compare(QLatin1String("chromium"), Qt::CaseInsensitive) == 0);
        // The running copy has a current folder of its own.
        if (!browser)
            value = QFileInfo(value).absoluteFilePath();
        return option.mid(2) + u'\t' + value;
    }
    return {};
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
    QObject::connect(&guard, &InstanceGuard::requestReceived, &pinlet, &PinletApp::handleRequest);
    if (const QString request = RequestFromArguments(QApplication::arguments()); !request.isEmpty())
        pinlet.handleRequest(request);
    // The end of the desktop session, SIGTERM and SIGINT end the loop and save nothing.
    TFrmFav* main = pinlet.mainWindow();
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, main, [main] { main->EndSession(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, main, [main](QSessionManager&) { main->EndSession(); });
    // Browsers build their accessible trees only once asked; ask now, not at the first Ctrl+D.
    PrepareBrowserAddress();
    return app.exec();
}
