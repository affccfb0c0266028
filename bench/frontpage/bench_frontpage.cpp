// Ctrl+D to an editor that holds the page's address: Firefox ESR and a stock Chromium (no
// accessibility switch, started after Pinlet switched accessibility on), with 0 and 100,000
// favorites. For each, a fresh browser and a fresh favorites index: the first Ctrl+D alone (it
// wakes Chromium's tree and reads the index), then the median of the next 5.
// Timed from the hotkey's handler (the front window read, the editor made and shown) to the
// moment the editor's URL field holds the page's address; the time the editor took to show is
// printed beside it. Usage: bench/frontpage/run.sh [build-folder] (on a virtual display).
#include "FavoriteStore.h"
#include "BrowserAddress.h"
#include "FavoriteCatalog.h"
#include "FavoriteRecord.h"
#include "FrontPage.h"
#include "ProgramFolder.h"
#include "TFrmEdtFav.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Serves test pages on the loopback address. Every request gets an HTML page titled "Bench page "
// followed by the request path without its leading slash. For example, GET /chromium-100000 yields
// the title "Bench page chromium-100000", which main waits for in the front browser window's
// title.
class PageServer : public QTcpServer {
public:
    PageServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several sockets, so the loop takes every
            // pending one.
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    // The request line "GET /x HTTP/1.1" splits on blanks into method, path and
                    // version; value(1) gives an empty path when there are fewer pieces.
                    const QByteArray path = s->readAll().split(' ').value(1);
                    QByteArray body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Bench page " +
                                      path.mid(1) + "</title></head><body>";
                    // The body holds 300 paragraphs, each with a link, so the page has content
                    // beyond its title.
                    for (int i = 0; i < 300; ++i)
                        body +=
                            "<p>Line <a href=\"/l" + QByteArray::number(i) + "\">" + QByteArray::number(i) + "</a></p>";
                    body += "</body></html>";
                    // Content-Length counts the bytes of body; "Connection: close" and the
                    // disconnect below end the exchange after this one reply.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                             "Content-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                // Each socket frees itself once the browser side has closed.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // With no port given, listen takes any free port; url() reads it back through
        // serverPort().
        listen(QHostAddress::LocalHost);
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path);
    }
};

QStringList makeFavorites(const QString& folder, int count) {
    QByteArray ini = "[Categories]\n";
    QStringList categories;
    for (int c = 0; c < 100; ++c) {
        // Width 3, base 10 and fill '0' pad the number: 7 becomes "Cat007".
        categories << QStringLiteral("Cat%1").arg(c, 3, 10, QLatin1Char('0'));
        ini += categories.last().toUtf8() + "=1\n";
    }
    QFile config(folder + "/Config.INI");
    // A short write counts as a failure, just as a failed open does, and stops the run.
    if (!config.open(QIODevice::WriteOnly) || config.write(ini) != ini.size())
        qFatal("cannot write %s: %s", qPrintable(config.fileName()), qPrintable(config.errorString()));
    QFile fav(folder + "/Fav.Dat");
    if (!fav.open(QIODevice::WriteOnly))
        qFatal("cannot write %s: %s", qPrintable(fav.fileName()), qPrintable(fav.errorString()));
    FavoriteRecord rec;
    for (int i = 0; i < count; ++i) {
        // Clearing first keeps fields of the previous record out of this one.
        rec.clear();
        rec.setId(i);
        rec.setCategory(categories[i % 100]);
        rec.setName(QStringLiteral("Favorite %1").arg(i));
        rec.setUrl(QStringLiteral("https://www.site%1.example/page/%2").arg(i % 977).arg(i));
        // Each record takes exactly FavoriteRecord::Size bytes, so the file holds count × Size
        // bytes.
        fav.write(rec.data(), FavoriteRecord::Size);
    }
    return categories;
}

// Reads the IsEnabled property of org.a11y.Status from the accessibility bus over the session bus.
// An error reply, or no reply within 5 s, counts as false.
bool accessibilityEnabled() {
    QDBusMessage m =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    m.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled")});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage &&
           reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

// For "chromium", returns switches with the profile folder under home. For any other name, writes
// a Firefox user.js into home/profile and returns the Firefox profile switches. May add a variable
// to env, which the caller then passes to the process.
QStringList browserArguments(const QString& browser, const QString& home, QProcessEnvironment& env) {
    if (browser == QLatin1String("chromium")) {
        QStringList args{"--no-first-run",
                         "--no-default-browser-check",
                         "--disable-background-networking",
                         "--disable-component-update",
                         "--disable-sync",
                         "--disable-gpu",
                         "--password-store=basic",
                         "--user-data-dir=" + home + "/profile"};
        // Run as root (effective uid 0), Chromium does not start unless --no-sandbox is given.
        if (::geteuid() == 0)
            args << QStringLiteral("--no-sandbox");
        return args;
    }
    const QString profile = home + QStringLiteral("/profile");
    QDir().mkpath(profile);
    QFile prefs(profile + QStringLiteral("/user.js"));
    if (!prefs.open(QIODevice::WriteOnly))
        qFatal("cannot write %s: %s", qPrintable(prefs.fileName()), qPrintable(prefs.errorString()));
    // These preferences turn off first-run pages, telemetry and update checks, so the window that
    // comes up shows the bench page.
    prefs.write("user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                "user_pref(\"startup.homepage_welcome_url\", \"\");\n"
                "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
                "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                "user_pref(\"app.update.enabled\", false);\n"
                "user_pref(\"browser.safebrowsing.update.enabled\", false);\n"
                "user_pref(\"network.captive-portal-service.enabled\", false);\n"
                "user_pref(\"network.connectivity-service.enabled\", false);\n"
                "user_pref(\"extensions.update.enabled\", false);\n"
                "user_pref(\"browser.aboutwelcome.enabled\", false);\n");
    if (::geteuid() == 0)
        env.insert(QStringLiteral("MOZ_DISABLE_CONTENT_SANDBOX"), QStringLiteral("1"));
    // -no-remote keeps the new Firefox from handing the address to a Firefox that is already
    // running.
    return {QStringLiteral("-no-remote"), QStringLiteral("-profile"), profile};
}

// Takes the vector by value, so sorting leaves the caller's data alone. For an even count it picks
// the upper middle element: 5 values give index 2, and 4 values also give index 2. An empty vector
// gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One Ctrl+D: what the hotkey's handler does, then the editor shown until its URL field holds
// expected. The time to the shown editor goes to shownMs. -1 when the address does not come.
double ctrlD(FavoriteStore& store, FavoriteCatalog& favorites, const QString& expected, double& shownMs) {
    // The clock starts before HoldFrontBrowser, so reading the front window counts toward both
    // times.
    QElapsedTimer clock;
    clock.start();
    // This is the same call, with the same 2000, that PinletApp::addFrontPage makes before the
    // editor opens.
    HoldFrontBrowser(2000);
    TFrmEdtFav editor(nullptr, store, favorites, nullptr);
    editor.show();
    // This stamp is taken once show() has returned, before the URL field is filled.
    shownMs = double(clock.nsecsElapsed()) / 1e6;
    auto* url = editor.findChild<QLineEdit*>(QStringLiteral("EdtUrl"));
    // Polls for up to 6 s. Each pass handles events for up to 5 ms, compares the field with
    // expected and sleeps 0.5 ms. Events must be processed, because the field is filled through
    // the event loop.
    for (QDeadlineTimer until(6000); !until.hasExpired(); QApplication::processEvents(QEventLoop::AllEvents, 5)) {
        if (url->text() == expected)
            return double(clock.nsecsElapsed()) / 1e6;
        QThread::usleep(500);
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    // A session bus of its own, on which the accessibility bus starts on demand.
    QProcess bus;
    // --print-address=1 makes the daemon write its address on standard output, read here as the
    // first line.
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    bus.waitForStarted();
    bus.waitForReadyRead(10000);
    const QByteArray busAddress = bus.readLine().trimmed();
    // The variable is set before QApplication exists, so Qt and every browser started later, which
    // inherits this environment, use this bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress);
    // With AT_SPI_BUS_ADDRESS unset, the accessibility bus is found through the session bus set
    // just above.
    qunsetenv("AT_SPI_BUS_ADDRESS");
    QApplication app(argc, argv);
    PageServer server;
    PrepareBrowserAddress();
    // Polls every 200 ms for up to 20 s; the measurement goes on even if accessibility never
    // reports enabled.
    for (QDeadlineTimer until(20000); !accessibilityEnabled() && !until.hasExpired();)
        QTest::qWait(200);

    std::printf("%-12s %10s %14s %14s %18s\n", "browser", "favorites", "first ms", "next 5 ms", "editor shown ms");
    for (const QString& browser : {QStringLiteral("firefox-esr"), QStringLiteral("chromium")}) {
        const QString binary = QStandardPaths::findExecutable(browser);
        if (binary.isEmpty()) {
            std::printf("%-12s not installed\n", qPrintable(browser));
            continue;
        }
        for (int count : {0, 100000}) {
            // Every browser and size gets new temporary folders, so no favorites index or profile
            // carries over from an earlier run.
            QTemporaryDir folder, home;
            setProgramFolderForTesting(folder.path());
            makeFavorites(folder.path(), count);
            // As at a start: the store reads the categories and begins reading the IDs.
            FavoriteStore store;
            store.load();
            FavoriteCatalog favorites(store);

            // For example, "chromium-100000". A different page per run keeps the title wait from
            // matching a window from an earlier run.
            const QString page = QStringLiteral("%1-%2").arg(browser).arg(count);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), home.path());
            // Without WAYLAND_DISPLAY, the browser starts on the X display.
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            const QStringList args = browserArguments(browser, home.path(), env) << server.url(page);
            QProcess program;
            program.setProcessEnvironment(env);
            program.setStandardOutputFile(QProcess::nullDevice());
            program.setStandardErrorFile(QProcess::nullDevice());
            // setsid makes the browser lead a process group whose id is its pid, so kill(-pid)
            // below reaches its helper processes too.
            program.setChildProcessModifier([] { ::setsid(); });
            program.start(binary, args);
            bool ready = false;
            // Waits up to 120 s, checking every 300 ms, for the front window to show the page; it
            // goes on after the timeout all the same.
            for (QDeadlineTimer until(120000); !ready && !until.hasExpired(); QTest::qWait(300)) {
                const auto front = FrontBrowserWindow();
                ready = front && front->title.startsWith(QStringLiteral("Bench page ") + page);
            }
            // Let the browser settle, as a user reads the page before pressing the key.
            QTest::qWait(3000);
            std::vector<double> times, shown;
            // Six presses: times[0] is reported alone, and the median of the other five beside it,
            // with 500 ms between presses.
            for (int i = 0; i < 6; ++i) {
                double shownMs = 0;
                times.push_back(ctrlD(store, favorites, server.url(page), shownMs));
                shown.push_back(shownMs);
                QTest::qWait(500);
            }
            std::printf("%-12s %10d %14.1f %14.1f %10.1f / %.1f\n", qPrintable(browser), count, times[0],
                        median({times.begin() + 1, times.end()}), shown[0], median({shown.begin() + 1, shown.end()}));
            std::fflush(stdout);
            ::kill(-pid_t(program.processId()), SIGTERM);
            // SIGTERM goes to the whole group first; if the group has not ended within 10 s,
            // SIGKILL follows.
            if (!program.waitForFinished(10000)) {
                ::kill(-pid_t(program.processId()), SIGKILL);
                program.waitForFinished(5000);
            }
        }
    }
    bus.kill();
    bus.waitForFinished();
    return 0;
}
