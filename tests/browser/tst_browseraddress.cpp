#include "BrowserAddress.h"
#include "BrowserProbe.h"
#include "BrowserProfile.h"
#include "BrowserWindowFinder.h"
#include "FrontPage.h"
#include "LinkSources.h"
#include "ProcessGroup.h"
#include "TitleDash.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// Serves a small page whose title names the path asked for, on 127.0.0.1 only.
class PageServer : public QTcpServer {
public:
    PageServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    const QByteArray request = s->readAll();
                    const QByteArray path = request.split(' ').value(1);
                    QByteArray content = "<h1>Cats</h1>";
                    // A page whose accessible tree takes the browser a while to build.
                    if (path.contains("heavy"))
                        for (int i = 0; i < 2000; ++i)
                            content += "<p>Cat <a href=\"/c" + QByteArray::number(i) + "\">number " +
                                       QByteArray::number(i) + "</a></p>";
                    const QByteArray body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                                            pageTitle(path) + "</title></head><body>" + content + "</body></html>";
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                             "Content-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    static QByteArray pageTitle(const QByteArray& path) { return "Cat video " + path.mid(1); }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path);
    }
};

QDBusMessage statusCall(const QString& method, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                    QStringLiteral("org.freedesktop.DBus.Properties"), method);
    m.setArguments(args);
    return m;
}

} // namespace

class TestBrowserAddress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lastTitleDash_data();
    void lastTitleDash();
    void emptyWithoutBus();
    void emptyWithoutBrowser();
    void addressOfVisiblePage_data();
    void addressOfVisiblePage();
    void chromiumWindows_data();
    void chromiumWindows();
    void chromiumStartedBeforeTheSwitch();

private:
    QProcessEnvironment browserEnvironment(const QTemporaryDir& home) const;
    QStringList chromiumArguments(const QTemporaryDir& home) const;
    bool startChromium(ProcessGroup& program, const QTemporaryDir& home, const QStringList& args);
    // The front-most browser window once its title starts with titleStart.
    std::optional<BrowserWindowInfo> waitForFront(const QString& titleStart);
    QDBusConnection testBus() const { return QDBusConnection::connectToBus(m_busAddress, QStringLiteral("test")); }
    std::optional<bool> accessibilityEnabled();
    void setAccessibilityEnabled(bool on);
    bool waitForAccessibilityEnabled();

    ProcessGroup m_bus;
    QString m_busAddress;
    PageServer m_server;
};

void TestBrowserAddress::initTestCase() {
    QVERIFY2(m_server.isListening(), qPrintable(m_server.errorString()));
    // A session bus of the test's own; the accessibility bus is started by it on demand.
    m_bus.process().setProgram(QStringLiteral("dbus-daemon"));
    m_bus.process().setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                                  QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    m_bus.process().setChildProcessModifier([] { ::setsid(); });
    m_bus.process().start();
    QVERIFY2(m_bus.process().waitForStarted(10000), "dbus-daemon does not start");
    QElapsedTimer started;
    started.start();
    while (!m_bus.process().canReadLine() && started.elapsed() < 10000)
        m_bus.process().waitForReadyRead(500);
    m_busAddress = QString::fromUtf8(m_bus.process().readLine()).trimmed();
    QVERIFY2(!m_busAddress.isEmpty(), "dbus-daemon gives no address");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toUtf8());
    qunsetenv("AT_SPI_BUS_ADDRESS");
    QVERIFY(testBus().isConnected());
}

void TestBrowserAddress::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(QStringLiteral("test"));
    m_bus.stop();
}

std::optional<bool> TestBrowserAddress::accessibilityEnabled() {
    const QDBusMessage reply = testBus().call(
        statusCall(QStringLiteral("Get"), {QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled")}),
        QDBus::Block, 20000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

void TestBrowserAddress::setAccessibilityEnabled(bool on) {
    testBus().call(statusCall(QStringLiteral("Set"), {QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                                                      QVariant::fromValue(QDBusVariant(on))}),
                   QDBus::Block, 20000);
}

bool TestBrowserAddress::waitForAccessibilityEnabled() {
    for (QDeadlineTimer until(20000); !until.hasExpired(); QTest::qWait(200)) {
        if (accessibilityEnabled() == true)
            return true;
    }
    return false;
}

void TestBrowserAddress::lastTitleDash_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("before");
    QTest::newRow("Firefox, em dash") << QStringLiteral("Cat video \u2014 Mozilla Firefox") << "Cat video";
    QTest::newRow("Firefox, en dash") << QStringLiteral("Cat video \u2013 Mozilla Firefox") << "Cat video";
    QTest::newRow("Chromium, hyphen") << "Cat video - Chromium"
                                      << "Cat video";
    QTest::newRow("last of several") << QStringLiteral("News - World \u2014 Mozilla Firefox") << "News - World";
    QTest::newRow("dashes inside words") << "Jean-Luc \u2013 x-ray - Chromium"
                                         << QStringLiteral("Jean-Luc \u2013 x-ray");
    QTest::newRow("no dash") << "Cat video" << QString();
    QTest::newRow("unspaced dash only") << "Cat-video" << QString();
    QTest::newRow("dash at the start") << "- Chromium" << QString();
    QTest::newRow("empty") << "" << QString();
}

void TestBrowserAddress::lastTitleDash() {
    QFETCH(QString, title);
    QFETCH(QString, before);
    const int i = LastTitleDash(title);
    if (before.isNull()) {
        QCOMPARE(i, -1);
        return;
    }
    QVERIFY(i > 0);
    QCOMPARE(title.left(i - 1), before);
    QCOMPARE(title.at(i - 1), u' ');
    QCOMPARE(title.at(i + 1), u' ');
}

void TestBrowserAddress::emptyWithoutBus() {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pinlet-no-bus");
    QElapsedTimer t;
    t.start();
    const QString address =
        BrowserAddress({0, qint64(::getpid()), QStringLiteral("Chromium"), QStringLiteral("Cat video - Chromium")});
    const qint64 took = t.elapsed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toUtf8());
    QVERIFY(address.isEmpty());
    QVERIFY2(took < 3000, "hangs without a bus"); // a hang guard, far above the look-up's own bound
}

void TestBrowserAddress::emptyWithoutBrowser() {
    setAccessibilityEnabled(false);
    // The accessibility bus is started on demand by the first call; a look-up for a process that
    // is no browser stays empty and bounded all the same.
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        QVERIFY(BrowserAddress(
                    {0, qint64(::getpid()), QStringLiteral("Chromium"), QStringLiteral("Cat video - Chromium")}, 300)
                    .isEmpty());
        QVERIFY2(t.elapsed() < 3000, "look-up not bounded");
        QTest::qWait(500);
    }
    // Asking switches the desktop's accessibility on: that is what makes Firefox build its tree.
    QVERIFY(waitForAccessibilityEnabled());
}

void TestBrowserAddress::addressOfVisiblePage_data() {
    QTest::addColumn<QString>("browser");
    QTest::addColumn<bool>("preparedBeforeStart");
    // Firefox follows the bus's switch while it runs; Chromium reads it only when it starts.
    QTest::newRow("Firefox ESR, switched on while running") << "firefox-esr" << false;
    QTest::newRow("Firefox ESR, prepared at start-up") << "firefox-esr" << true;
    // A stock Chromium started after Pinlet switched accessibility on: woken by the look-up.
    QTest::newRow("Chromium, prepared at start-up") << "chromium" << true;
}

void TestBrowserAddress::addressOfVisiblePage() {
    QFETCH(QString, browser);
    QFETCH(bool, preparedBeforeStart);
    const QString binary = QStandardPaths::findExecutable(browser);
    if (binary.isEmpty())
        QSKIP(qPrintable(browser + QStringLiteral(" is not installed")));

    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Two tabs: the address must be the one of the tab on show, whichever the browser selects.
    const QStringList pages{browser + QStringLiteral("-1"), browser + QStringLiteral("-2")};
    const QString titlePrefix = QString::fromUtf8(PageServer::pageTitle('/' + browser.toUtf8() + '-'));
    QProcessEnvironment env = browserEnvironment(home);
    const bool root = ::geteuid() == 0;

    QStringList args;
    if (browser == QLatin1String("chromium")) {
        args << chromiumArguments(home);
    } else {
        const QString profile = home.filePath(QStringLiteral("profile"));
        QDir().mkpath(profile);
        QFile prefs(profile + QStringLiteral("/user.js"));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        // Nothing but the test's page, and no traffic beyond 127.0.0.1.
        prefs.write("user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                    "user_pref(\"startup.homepage_welcome_url\", \"\");\n"
                    "user_pref(\"startup.homepage_welcome_url.additional\", \"\");\n"
                    "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                    "user_pref(\"datareporting.policy.firstRunURL\", \"\");\n"
                    "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
                    "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                    "user_pref(\"app.update.enabled\", false);\n"
                    "user_pref(\"browser.safebrowsing.update.enabled\", false);\n"
                    "user_pref(\"network.captive-portal-service.enabled\", false);\n"
                    "user_pref(\"network.connectivity-service.enabled\", false);\n"
                    "user_pref(\"extensions.update.enabled\", false);\n"
                    "user_pref(\"browser.newtabpage.enabled\", false);\n"
                    "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                    "user_pref(\"network.proxy.type\", 0);\n");
        prefs.close();
        args << QStringLiteral("-no-remote") << QStringLiteral("-profile") << profile;
        if (root)
            env.insert(QStringLiteral("MOZ_DISABLE_CONTENT_SANDBOX"), QStringLiteral("1"));
    }
    for (const QString& page : pages)
        args << m_server.url(page);

    setAccessibilityEnabled(false);
    if (preparedBeforeStart) {
        PrepareBrowserAddress(); // what Pinlet does when it starts
        QVERIFY(waitForAccessibilityEnabled());
    }
    ProcessGroup program;
    QVERIFY2(program.start(binary, args, env), qPrintable(browser + QStringLiteral(" does not start")));

    std::optional<BrowserWindowInfo> window;
    for (QDeadlineTimer until(120000); !window && !until.hasExpired(); QTest::qWait(500))
        window = FindBrowserWindow(program.pid(), titlePrefix);
    QVERIFY2(window, qPrintable(browser + QStringLiteral(" shows no window with the pages")));

    // Both browsers show the first tab; the second is brought to the front as a user would, so
    // that a hidden tab's page comes first in the tree.
    QString address, expected;
    for (QDeadlineTimer until(90000); !until.hasExpired(); QTest::qWait(500)) {
        if (!window->title.startsWith(titlePrefix + QStringLiteral("2 "))) {
            const QString id = QString::number(window->window);
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), id});
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+Tab")});
        }
        if (const auto now = FindBrowserWindow(program.pid(), titlePrefix))
            window = now;
        // The browser's own name after the last dash, whatever dash it uses.
        const int dash = LastTitleDash(window->title);
        QVERIFY2(dash > 0, qPrintable(window->title));
        const QString shown = window->title.left(dash - 1).mid(QStringLiteral("Cat video ").size());
        QVERIFY2(pages.contains(shown), qPrintable(window->title));
        expected = m_server.url(shown);
        address = BrowserAddress(*window, 3000);
        if (address == expected && shown == pages.last())
            break;
    }
    QCOMPARE(address, expected);
    QCOMPARE(address, m_server.url(pages.last()));
    // Back to back, as when Ctrl+D is pressed again at once: each look-up answers.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(BrowserAddress(*window, 3000), m_server.url(pages.last()));
    // What the editor opened by Ctrl+D fills in: the front-most browser window's title without
    // the browser's name, and the page's address. The look-up has its own short limit; a loaded
    // machine may need another try.
    EditorFields fields;
    for (int i = 0; i < 10 && fields.url.isEmpty(); ++i)
        fields = FieldsFromFrontBrowser();
    // The name ends at the title's first hyphen ("Cat video firefox"), the comment at its last
    // separator, which is the browser's own.
    QCOMPARE(fields.name, (QStringLiteral("Cat video ") + pages.last()).section(u'-', 0, 0));
    QCOMPARE(fields.comment, QStringLiteral("Cat video ") + pages.last());
    QCOMPARE(fields.url, m_server.url(pages.last()));
    QCOMPARE(accessibilityEnabled(), std::optional<bool>(true));

    program.stop();
}

QProcessEnvironment TestBrowserAddress::browserEnvironment(const QTemporaryDir& home) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    return env;
}

// Chromium as its user starts it (no accessibility switch), kept quiet on the network.
QStringList TestBrowserAddress::chromiumArguments(const QTemporaryDir& home) const {
    QStringList args{QStringLiteral("--no-first-run"),
                     QStringLiteral("--no-default-browser-check"),
                     QStringLiteral("--disable-background-networking"),
                     QStringLiteral("--disable-component-update"),
                     QStringLiteral("--disable-sync"),
                     QStringLiteral("--disable-gpu"),
                     QStringLiteral("--disable-quic"),
                     QStringLiteral("--password-store=basic"),
                     QStringLiteral("--user-data-dir=") + home.filePath("profile")};
    if (::geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
    return args;
}

bool TestBrowserAddress::startChromium(ProcessGroup& program, const QTemporaryDir& home, const QStringList& args) {
    const QString binary = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    return !binary.isEmpty() && program.start(binary, chromiumArguments(home) + args, browserEnvironment(home));
}

std::optional<BrowserWindowInfo> TestBrowserAddress::waitForFront(const QString& titleStart) {
    for (QDeadlineTimer until(120000); !until.hasExpired(); QTest::qWait(300))
        if (auto front = FrontBrowserWindow(); front && front->title.startsWith(titleStart))
            return front;
    return std::nullopt;
}

// What one Ctrl+D gives: the address that the front page's reader settles on.
static QString readFrontPage(const BrowserWindowInfo& window, int timeoutMs, qint64* tookMs = nullptr) {
    QElapsedTimer t;
    t.start();
    FrontPage page(window, timeoutMs);
    QSignalSpy finished(&page, &FrontPage::finished);
    qint64 arrived = -1;
    QObject::connect(&page, &FrontPage::addressChanged, &page, [&] {
        if (arrived < 0)
            arrived = t.elapsed();
    });
    finished.wait(timeoutMs + 6000);
    if (tookMs)
        *tookMs = arrived;
    return page.fields().url;
}

void TestBrowserAddress::chromiumWindows_data() {
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("secondWindow"); // how the second window in front is opened
    QTest::addColumn<bool>("heavy");
    QTest::newRow("stock, one window, heavy page") << QStringList{} << QString() << true;
    QTest::newRow("stock, a second window in front") << QStringList{} << "--new-window" << false;
    QTest::newRow("stock, a private window in front") << QStringList{} << "--incognito" << false;
    QTest::newRow("accessibility switch, a private window in front")
        << QStringList{QStringLiteral("--force-renderer-accessibility")} << "--incognito" << false;
}

// A Chromium started after Pinlet switched accessibility on, as installed: every window gives
// its own page's address, a private one too, and never another window's.
void TestBrowserAddress::chromiumWindows() {
    QFETCH(QStringList, flags);
    QFETCH(QString, secondWindow);
    QFETCH(bool, heavy);
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
        QSKIP("chromium is not installed");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString first = heavy ? QStringLiteral("heavy-cats") : QStringLiteral("first-window");
    const QString second = QStringLiteral("second-window");
    auto title = [](const QString& page) { return QString::fromUtf8(PageServer::pageTitle('/' + page.toUtf8())); };

    setAccessibilityEnabled(false);
    PrepareBrowserAddress();
    QVERIFY(waitForAccessibilityEnabled());
    ProcessGroup program;
    QVERIFY2(startChromium(program, home, flags + QStringList{m_server.url(first)}), "chromium does not start");
    std::optional<BrowserWindowInfo> front = waitForFront(title(first) + u' ');
    QVERIFY2(front, "no Chromium window with the page");

    QString expected = m_server.url(first);
    QString sessionFile;
    if (secondWindow == QLatin1String("--incognito")) {
        // Once the browser has written its session, that file knows the normal window's page.
        for (QDeadlineTimer until(30000); !until.hasExpired(); QTest::qWait(500)) {
            sessionFile = ChromiumSessionFile(front->pid, front->wmClass);
            if (SessionFileAddress(*front, sessionFile) == expected)
                break;
        }
        QCOMPARE(SessionFileAddress(*front, sessionFile), expected);
    }
    if (!secondWindow.isEmpty()) {
        // Sent to the running browser, which opens the window and ends this command.
        QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("chromium")),
                          chromiumArguments(home) + flags + QStringList{secondWindow, m_server.url(second)});
        front = waitForFront(title(second) + u' ');
        QVERIFY2(front, "no second Chromium window in front");
        QCOMPARE(front->processWindows, 2);
        expected = m_server.url(second);
    }
    // The first Ctrl+D wakes the browser's tree; on a busy machine the page may need another.
    qint64 took = -1;
    QString address = readFrontPage(*front, 2000, &took);
    qInfo("first look-up: address after %lld ms", took);
    // Late on a busy machine, but never another text, such as the address bar's without its scheme.
    QVERIFY2(address.isEmpty() || address == expected, qPrintable(address));
    for (int i = 0; i < 5 && address != expected; ++i)
        address = readFrontPage(*front, 2000);
    QCOMPARE(address, expected);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(FrontPageAddress(*front, 3000), expected);
    if (secondWindow == QLatin1String("--incognito")) {
        // The session file knows only the normal window: it gives nothing for the private one.
        QCOMPARE(SessionFileAddress(*front, sessionFile), QString());
    }
    if (!secondWindow.isEmpty()) {
        // The first window brought back to the front gives its own page.
        const std::optional<BrowserWindowInfo> firstWindow = FindBrowserWindow(program.pid(), title(first) + u' ');
        QVERIFY(firstWindow);
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowraise"), QString::number(firstWindow->window)});
        front = waitForFront(title(first) + u' ');
        QVERIFY(front);
        QCOMPARE(FrontPageAddress(*front, 3000), m_server.url(first));
    }
    program.stop();
}

// A Chromium that was running before Pinlet first switched accessibility on never joins the
// bus: its session file gives the address, and a tab switch just before Ctrl+D is caught up
// with when the browser writes the file.
void TestBrowserAddress::chromiumStartedBeforeTheSwitch() {
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
        QSKIP("chromium is not installed");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    auto title = [](const QString& page) { return QString::fromUtf8(PageServer::pageTitle('/' + page.toUtf8())); };
    const QString tab1 = QStringLiteral("before-1"), tab2 = QStringLiteral("before-2");

    setAccessibilityEnabled(false);
    ProcessGroup program;
    QVERIFY2(startChromium(program, home, {m_server.url(tab1), m_server.url(tab2)}), "chromium does not start");
    std::optional<BrowserWindowInfo> front = waitForFront(title(tab1) + u' ');
    QVERIFY2(front, "no Chromium window with the first tab");
    PrepareBrowserAddress();
    QVERIFY(waitForAccessibilityEnabled());
    QCOMPARE(BrowserAddress(*front, 1000), QString()); // not on the bus: the file is the only way

    // The browser writes its session a few seconds after the pages opened.
    QString address;
    for (QDeadlineTimer until(30000); address != m_server.url(tab1) && !until.hasExpired(); QTest::qWait(500))
        address = readFrontPage(*front, 2000);
    QCOMPARE(address, m_server.url(tab1));

    // Ctrl+D at once after switching to the other tab: the file still names the first one, and
    // the address follows when the browser writes the switch.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QString::number(front->window)});
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+Tab")});
    front = waitForFront(title(tab2) + u' ');
    QVERIFY2(front, "the second tab does not come to the front");
    FrontPage page(*front, 2000);
    QSignalSpy finished(&page, &FrontPage::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(page.fields().url, m_server.url(tab2));
    QCOMPARE(page.fields().comment, title(tab2));
    program.stop();
}

QTEST_GUILESS_MAIN(TestBrowserAddress)
#include "tst_browseraddress.moc"
