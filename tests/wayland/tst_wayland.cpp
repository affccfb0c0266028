#include "BrowserProbe.h"
#include "GlobalHotkey.h"
#include "ProcessGroup.h"
#include "ProgramRun.h"
#include "RecordBytes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

// Pinlet in a Wayland session of weston, with the real xdg-desktop-portal frontend on a private
// session bus, a GlobalShortcuts backend of the test's own, the accessibility bus, and Firefox
// ESR drawing natively on Wayland.
namespace {

const QString kSource = QStringLiteral(PINLET_WAYLAND_TEST_DIR);
const QString kTestPortal = QStringLiteral("org.pinlet.TestPortal");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Serves a small page whose title names the path asked for, on 127.0.0.1 only.
class PageServer : public QTcpServer {
public:
    PageServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    const QByteArray path = s->readAll().split(' ').value(1);
                    const QByteArray body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                                            title(path.mid(1)) + "</title></head><body><h1>Cats</h1></body></html>";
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
    static QByteArray title(const QByteArray& page) { return "Cat video " + page; }
    QString url(const QString& page) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(page);
    }
};


// A session bus that starts nothing by itself; its address, once it listens.
QString startBus(ProcessGroup& bus) {
    bus.process().setProgram(QStringLiteral("dbus-daemon"));
    bus.process().setArguments({QStringLiteral("--config-file=") + kSource + QStringLiteral("/session-bus.conf"),
                                QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    bus.process().setChildProcessModifier([] { ::setsid(); });
    bus.process().start();
    if (!bus.process().waitForStarted(10000))
        return {};
    for (QDeadlineTimer until(10000); !bus.process().canReadLine() && !until.hasExpired();)
        bus.process().waitForReadyRead(500);
    return QString::fromUtf8(bus.process().readLine()).trimmed();
}

QStringList xWindows(const QString& titleRegex) {
    return visibleWindows(titleRegex);
}

// The virtual X display weston draws into: its root window shows the Wayland desktop, and its
// pointer and keyboard are weston's seat.
QProcessEnvironment westonScreenEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("PINLET_WESTON_SCREEN"));
    return env;
}

QImage westonScreen() {
    QProcess import;
    import.setProcessEnvironment(westonScreenEnvironment());
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!import.waitForFinished(20000))
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// xdotool on weston's seat.
bool westonInput(const QStringList& args) {
    QProcess xdotool;
    xdotool.setProcessEnvironment(westonScreenEnvironment());
    xdotool.start(QStringLiteral("xdotool"), args);
    return xdotool.waitForFinished(20000) && xdotool.exitCode() == 0;
}

// The pointer to a place, the first step of every gesture. It leaves weston's window (onto the
// strip of the virtual screen below it) and enters it again there: weston moves its pointer by the
// X pointer's steps and takes the X pointer's place only when it enters.
QStringList pointerTo(QPoint at) {
    return QStringLiteral("mousemove 640 816 sleep 0.2 mousemove %1 %2 sleep 0.3").arg(at.x()).arg(at.y()).split(u' ');
}

// Drags as a hand does: press, move a little (a drag or a window move starts only then), move on
// in small steps, release.
bool dragWithPointer(QPoint from, QPoint to) {
    QStringList args = pointerTo(from);
    args += QStringLiteral("mousedown 1 sleep 0.3").split(u' ');
    const QPoint nudge(to.x() > from.x() ? 12 : -12, 0);
    args += QStringLiteral("mousemove %1 %2 sleep 0.3").arg(from.x() + nudge.x()).arg(from.y()).split(u' ');
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        args += QStringLiteral("mousemove %1 %2 sleep 0.08").arg(at.x()).arg(at.y()).split(u' ');
    }
    args += QStringLiteral("sleep 0.3 mouseup 1").split(u' ');
    return westonInput(args);
}

// The DropZone's picture on the screen: a 48-pixel square framed in its dark blue, with blended
// corners. The window's top-left.
std::optional<QPoint> findDropZone(const QImage& shot) {
    const QRgb frame = qRgb(0x12, 0x33, 0x5e);
    auto is = [&](int x, int y) { return shot.valid(x, y) && shot.pixel(x, y) == frame; };
    for (int y = 0; y + 47 < shot.height(); ++y)
        for (int x = 0; x + 47 < shot.width(); ++x)
            if (is(x + 1, y) && !is(x, y) && is(x + 46, y) && is(x + 24, y) && is(x, y + 1) && is(x + 47, y + 1) &&
                is(x, y + 46) && is(x + 47, y + 46) && is(x + 1, y + 47) && is(x + 46, y + 47) && !is(x + 24, y + 24))
                return QPoint(x, y);
    return std::nullopt;
}

// Where the screen shows exactly that colour: the drag source's window, when nothing covers it.
QRect findColour(const QImage& shot, QRgb colour) {
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Whether the program has printed that line; seen gathers what it printed.
bool printed(ProcessGroup& program, const QByteArray& line, QByteArray& seen) {
    seen += program.process().readAllStandardOutput();
    return seen.split('\n').contains(line);
}

} // namespace

class TestWayland : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void portalKeyBindsFiltersAndUnbinds();
    void frontPageBecomesFavorite_data();
    void frontPageBecomesFavorite();
    void withoutPortalUserIsTold_data();
    void withoutPortalUserIsTold();
    void trayIconThroughStatusNotifierHost();
    void nativeDropZoneMovesAndKeepsSavedPlace();
    void nativeDropZoneTakesFileFromWaylandApp();

private:
    // Why Pinlet's windows cannot run natively here (QT_QPA_PLATFORM=wayland) and be watched.
    static QString nativeWindowsMissing();
    QDBusConnection bus() const { return QDBusConnection::connectToBus(m_busAddress, QStringLiteral("test")); }
    QJsonObject portalState();
    bool waitForBinds(int count);
    QProcessEnvironment pinletEnvironment(const ProgramFolderRun& run, const QString& busAddress) const;
    // Firefox on Wayland showing page, in front once the accessibility bus says so.
    bool startFirefox(ProcessGroup& firefox, const QString& page, QTemporaryDir& home);
    // Pinlet natively on Wayland in run's folder, started once no earlier DropZone is left on
    // weston's screen, so that the one found there is this run's. Empty when its DropZone shows;
    // env is what it runs with.
    QString startNativePinlet(ProcessGroup& pinlet, const ProgramFolderRun& run, QProcessEnvironment& env);

    ProcessGroup m_bus;
    ProcessGroup m_a11y;
    ProcessGroup m_backend;
    ProcessGroup m_portal;
    QString m_busAddress;
    PageServer m_server;
};

void TestWayland::initTestCase() {
    if (!qEnvironmentVariableIsSet("PINLET_WESTON"))
        QSKIP("weston with XWayland is not installed");
    const QString frontend = QStringLiteral("/usr/libexec/xdg-desktop-portal");
    if (!QFile::exists(frontend))
        QSKIP("xdg-desktop-portal is not installed");
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"), QStringLiteral("import dbus, gi")}) != 0)
        QSKIP("python3-dbus and python3-gi are not installed");
    QVERIFY(m_server.isListening());

    m_busAddress = startBus(m_bus);
    QVERIFY2(!m_busAddress.isEmpty(), "dbus-daemon gives no address");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toUtf8());
    qunsetenv("AT_SPI_BUS_ADDRESS");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("pinlettest"));
    env.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), kSource + QStringLiteral("/portals"));
    QVERIFY(m_a11y.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")},
                         env));
    QVERIFY(
        m_backend.start(QStringLiteral("/usr/bin/python3"), {kSource + QStringLiteral("/shortcuts_backend.py")}, env));
    QVERIFY(waitFor([&] { return bus().interface()->isServiceRegistered(kTestPortal).value(); }));
    QVERIFY(m_portal.start(frontend, {}, env));
    QVERIFY2(
        waitFor([&] {
            return bus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value();
        }),
        "the portal frontend does not start");
    QVERIFY(waitFor([&] { return bus().interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value(); }));
}

void TestWayland::cleanupTestCase() {
    m_portal.stop();
    m_backend.stop();
    m_a11y.stop();
    QDBusConnection::disconnectFromBus(QStringLiteral("test"));
    m_bus.stop();
}

QJsonObject TestWayland::portalState() {
    const QDBusReply<QString> reply =
        bus().call(QDBusMessage::createMethodCall(kTestPortal, kPortalPath, kTestPortal, QStringLiteral("State")));
    return QJsonDocument::fromJson(reply.value().toUtf8()).object();
}

bool TestWayland::waitForBinds(int count) {
    return waitFor([&] { return portalState().value("binds").toArray().size() >= count; }, 20000);
}

QProcessEnvironment TestWayland::pinletEnvironment(const ProgramFolderRun& run, const QString& busAddress) const {
    // The session as a desktop sets it up: no platform chosen, the Wayland socket by full path
    // (the runtime folder is the run's own, to keep the one-copy guard apart).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run.runtime.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    return env;
}

bool TestWayland::startFirefox(ProcessGroup& firefox, const QString& page, QTemporaryDir& home) {
    const QString profile = home.filePath(QStringLiteral("profile"));
    QDir().mkpath(profile);
    QFile prefs(profile + QStringLiteral("/user.js"));
    if (!prefs.open(QIODevice::WriteOnly))
        return false;
    // Nothing but the test's page, and no traffic beyond 127.0.0.1.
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
                "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                "user_pref(\"network.proxy.type\", 0);\n");
    prefs.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("MOZ_ENABLE_WAYLAND"), QStringLiteral("1"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    if (::geteuid() == 0)
        env.insert(QStringLiteral("MOZ_DISABLE_CONTENT_SANDBOX"), QStringLiteral("1"));
    if (!firefox.start(QStringLiteral("firefox-esr"),
                       {QStringLiteral("-no-remote"), QStringLiteral("-profile"), profile, m_server.url(page)}, env))
        return false;
    const QString title = QString::fromUtf8(PageServer::title(page.toUtf8()));
    // In front with its title, and its address readable: a page still loading has none yet.
    return waitFor(
        [&] {
            const auto front = ActiveBrowserWindow(3000);
            return front && front->title.startsWith(title) && BrowserAddress(*front, 3000) == m_server.url(page);
        },
        120000);
}

// The key through the portal: one bind of add-favorite with Ctrl+D offered, the desktop's key
// reported, Activated of this session only, and the session closed when the key is given back.
void TestWayland::portalKeyBindsFiltersAndUnbinds() {
    const int before = portalState().value("binds").toArray().size();
    std::unique_ptr<GlobalHotkey> key = createGlobalHotkey();
    QSignalSpy activated(key.get(), &GlobalHotkey::activated);
    QSignalSpy unavailable(key.get(), &GlobalHotkey::unavailable);
    QVERIFY(key->registerKey());
    QVERIFY(waitForBinds(before + 1));
    const QJsonObject bind = portalState().value("binds").toArray().last().toObject();
    QCOMPARE(bind.value("id").toString(), QStringLiteral("add-favorite"));
    QCOMPARE(bind.value("preferred_trigger").toString(), QStringLiteral("CTRL+d"));
    QVERIFY(!bind.value("description").toString().isEmpty());
    QVERIFY(waitFor([&] { return key->isRegistered(); }));
    QCOMPARE(key->assignedTrigger(), QStringLiteral("Ctrl+Alt+D"));
    const QString session = bind.value("session").toString();

    // Another client's session: its Activated is not this program's key press.
    std::unique_ptr<GlobalHotkey> other = createGlobalHotkey();
    other->registerKey();
    QVERIFY(waitForBinds(before + 2));
    const QString otherSession = portalState().value("binds").toArray().last().toObject().value("session").toString();
    QVERIFY(otherSession != session);
    auto activate = [&](const QString& path, const QString& id) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(kTestPortal, kPortalPath, kTestPortal, QStringLiteral("ActivateSession"));
        m.setArguments({QVariant::fromValue(QDBusObjectPath(path)), id});
        QVERIFY(bus().call(m).type() == QDBusMessage::ReplyMessage);
    };
    activate(otherSession, QStringLiteral("add-favorite"));
    activate(session, QStringLiteral("another-key"));
    QTest::qWait(500);
    QCOMPARE(activated.count(), 0);
    activate(session, QStringLiteral("add-favorite"));
    QVERIFY(activated.wait(5000));
    QCOMPARE(activated.count(), 1);

    key->unregisterKey();
    QVERIFY(waitFor([&] { return portalState().value("closed").toArray().contains(session); }));
    activate(session, QStringLiteral("add-favorite"));
    QTest::qWait(500);
    QCOMPARE(activated.count(), 1);
    // Switched on again: a new session is bound.
    QVERIFY(key->registerKey());
    QVERIFY(waitForBinds(before + 3));
    QCOMPARE(unavailable.count(), 0);
}

void TestWayland::frontPageBecomesFavorite_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("portal key") << "portal";
    QTest::newRow("command, copy running") << "command";
    QTest::newRow("command, no copy running") << "first start";
}

// A page open in native Firefox in front becomes a favorite with its clean title and address.
void TestWayland::frontPageBecomesFavorite() {
    QFETCH(QString, way);
    if (QStandardPaths::findExecutable(QStringLiteral("firefox-esr")).isEmpty())
        QSKIP("firefox-esr is not installed");
    static int serial = 0;
    const QString page = QStringLiteral("page%1").arg(++serial);

    ProgramFolderRun run;
    run.write("Config.INI", "[Categories]\nNews=1\n");
    const QProcessEnvironment env = pinletEnvironment(run, m_busAddress);
    ProcessGroup pinlet;
    if (way != QLatin1String("first start")) {
        const int before = portalState().value("binds").toArray().size();
        QVERIFY(pinlet.start(run.path("Pinlet"), {QStringLiteral("/min")}, env));
        QVERIFY2(waitForBinds(before + 1), "Pinlet binds no key through the portal");
    }
    QTemporaryDir home;
    ProcessGroup firefox;
    QVERIFY2(startFirefox(firefox, page, home), "Firefox's page is not in front");
    // Native on Wayland: XWayland knows no window of it.
    QVERIFY(xWindows(QStringLiteral("Cat video")).isEmpty());

    ProcessGroup command;
    if (way == QLatin1String("portal")) {
        const QDBusReply<uint> sessions =
            bus().call(QDBusMessage::createMethodCall(kTestPortal, kPortalPath, kTestPortal, QStringLiteral("Activate"))
                       << QStringLiteral("add-favorite"));
        QVERIFY(sessions.isValid());
    } else {
        ProcessGroup& started = way == QLatin1String("command") ? command : pinlet;
        QVERIFY(started.start(run.path("Pinlet"), {QStringLiteral("--add-front-page")}, env));
        if (way == QLatin1String("command")) {
            QVERIFY(command.process().waitForFinished(20000));
            QCOMPARE(command.process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(command.process().exitCode(), 0);
        }
    }
    QStringList editor;
    QVERIFY2(waitFor([&] { return (editor = xWindows(QStringLiteral("^Add a Favorite$"))).size() == 1; }, 30000),
             "no editor opens");
    // Enter adds with what the editor was filled with.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), editor[0]});
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY(waitFor([&] { return !run.read("Fav.Dat").isEmpty(); }));
    // Name and comment are the title without the browser's name; the address is the page's.
    const QByteArray record = run.read("Fav.Dat");
    const QByteArray shown = QByteArray(record).replace('\0', '.');
    auto field = [](const QByteArray& text) { return char(text.size()) + text; };
    const QByteArray title = PageServer::title(page.toUtf8());
    QVERIFY2(record.contains(field(title) + '\0'), shown.constData());
    QCOMPARE(record.count(field(title)), 2);
    QVERIFY2(record.contains(field(m_server.url(page).toUtf8()) + '\0'), shown.constData());
    QVERIFY2(!record.contains("Firefox"), shown.constData());
    QCOMPARE(pinlet.process().state(), QProcess::Running);
}

void TestWayland::withoutPortalUserIsTold_data() {
    QTest::addColumn<bool>("refuses");
    QTest::newRow("no portal on the bus") << false;
    QTest::newRow("the portal refuses") << true;
}

// The user is told once, in words, and the program goes on: the command still opens the editor.
void TestWayland::withoutPortalUserIsTold() {
    QFETCH(bool, refuses);
    ProcessGroup emptyBus;
    QString address = m_busAddress;
    if (refuses) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(kTestPortal, kPortalPath, kTestPortal, QStringLiteral("SetRefuse"));
        m << true;
        QVERIFY(bus().call(m).type() == QDBusMessage::ReplyMessage);
    } else {
        address = startBus(emptyBus);
        QVERIFY(!address.isEmpty());
    }
    ProgramFolderRun run;
    run.write("Config.INI", "[Categories]\nNews=1\n");
    const QProcessEnvironment env = pinletEnvironment(run, address);
    ProcessGroup pinlet;
    QVERIFY(pinlet.start(run.path("Pinlet"), {QStringLiteral("/min")}, env));
    // Started hidden: the one window captioned "Pinlet" is the notice.
    QVERIFY2(waitFor([] { return visibleWindows(QStringLiteral("^Pinlet$")).size() == 1; }, 30000),
             "the user is not told");
    ProcessGroup command;
    QVERIFY(command.start(run.path("Pinlet"), {QStringLiteral("--add-front-page")}, env));
    QVERIFY(command.process().waitForFinished(20000));
    QCOMPARE(command.process().exitCode(), 0);
    QVERIFY(waitFor([] { return visibleWindows(QStringLiteral("^Add a Favorite$")).size() == 1; }));
    // The editor brings the main window up beside the notice; there is no second notice.
    QCOMPARE(visibleWindows(QStringLiteral("^Pinlet$")).size(), 2);
    QCOMPARE(pinlet.process().state(), QProcess::Running);
    if (refuses) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(kTestPortal, kPortalPath, kTestPortal, QStringLiteral("SetRefuse"));
        m << false;
        bus().call(m);
    }
}

// With a panel that hosts StatusNotifierItems (KDE, waybar), the tray icon is one of them.
void TestWayland::trayIconThroughStatusNotifierHost() {
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    ProcessGroup host;
    QVERIFY(host.start(QStringLiteral("/usr/bin/python3"), {kSource + QStringLiteral("/tray_host.py")}, env));
    QVERIFY(waitFor([&] { return bus().interface()->isServiceRegistered(watcher).value(); }));
    ProgramFolderRun run;
    run.write("Config.INI", "[Categories]\nNews=1\n");
    ProcessGroup pinlet;
    QVERIFY(pinlet.start(run.path("Pinlet"), {QStringLiteral("/min")}, pinletEnvironment(run, m_busAddress)));
    QJsonArray items;
    QVERIFY2(waitFor([&] {
                 const QDBusReply<QString> reply = bus().call(
                     QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                    QStringLiteral("org.pinlet.TestTray"), QStringLiteral("Items")));
                 items = QJsonDocument::fromJson(reply.value().toUtf8()).array();
                 return !items.isEmpty();
             }),
             "no tray item registers");
    const QJsonObject item = items.first().toObject();
    QDBusMessage get =
        QDBusMessage::createMethodCall(item.value("service").toString(), item.value("path").toString(),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Status");
    const QDBusMessage status = bus().call(get);
    QCOMPARE(status.type(), QDBusMessage::ReplyMessage);
    QVERIFY(!status.arguments().value(0).value<QDBusVariant>().variant().toString().isEmpty());
    host.stop();
}

QString TestWayland::nativeWindowsMissing() {
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/");
    if (!QFile::exists(plugins + QStringLiteral("libqwayland-generic.so")))
        return QStringLiteral("Qt's Wayland platform (qt6-wayland) is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return QStringLiteral("ImageMagick's import and xdotool are needed to see and drive weston's screen");
    return {};
}

QString TestWayland::startNativePinlet(ProcessGroup& pinlet, const ProgramFolderRun& run, QProcessEnvironment& env) {
    if (!waitFor([] { return !findDropZone(westonScreen()); }))
        return QStringLiteral("an earlier DropZone is still on the screen");
    env = pinletEnvironment(run, m_busAddress);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    if (!pinlet.start(run.path("Pinlet"), {QStringLiteral("/min")}, env))
        return QStringLiteral("Pinlet does not start");
    if (!waitFor([] { return findDropZone(westonScreen()).has_value(); }, 30000))
        return QStringLiteral("the DropZone does not show");
    return {};
}

// Natively on Wayland the compositor places the DropZone and keeps nothing on top; it still
// shows, follows its picture (the compositor moves it), and an Exit keeps the saved place,
// since where the compositor put it could not be asked for again.
void TestWayland::nativeDropZoneMovesAndKeepsSavedPlace() {
    if (const QString missing = nativeWindowsMissing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    ProgramFolderRun run;
    run.write("Config.INI", "[Categories]\nNews=1\n[Size]\nTop=120\nRight=300\n");
    ProcessGroup pinlet;
    QProcessEnvironment env;
    const QString started = startNativePinlet(pinlet, run, env);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    std::optional<QPoint> zone = findDropZone(westonScreen());
    QVERIFY(zone);
    // No X11 window: the DropZone is a Wayland surface.
    QVERIFY(xWindows(QStringLiteral("^DropZone$")).isEmpty());

    // Away from where it stands, inside the screen and below weston's panel.
    const QPoint middle = *zone + QPoint(24, 24);
    const QPoint target(middle.x() < 640 ? middle.x() + 300 : middle.x() - 300,
                        middle.y() < 420 ? middle.y() + 200 : middle.y() - 200);
    QVERIFY(dragWithPointer(middle, target));
    std::optional<QPoint> moved;
    QVERIFY2(waitFor([&] {
                 moved = findDropZone(westonScreen());
                 return moved && *moved != *zone;
             }),
             "the DropZone does not follow its picture");
    // The window follows the pointer from where it was when the move began, a few pixels on.
    QVERIFY2((*moved + QPoint(24, 24) - target).manhattanLength() <= 40,
             qPrintable(QStringLiteral("from %1,%2 towards %3,%4: at %5,%6")
                            .arg(zone->x())
                            .arg(zone->y())
                            .arg(target.x() - 24)
                            .arg(target.y() - 24)
                            .arg(moved->x())
                            .arg(moved->y())));

    // "&Exit" of its menu ends the program in order and leaves the saved place as it was.
    QVERIFY(westonInput(pointerTo(target) + QStringLiteral("click 3 sleep 1 key e").split(u' ')));
    QVERIFY(pinlet.process().waitForFinished(20000));
    QCOMPARE(pinlet.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(pinlet.process().exitCode(), 0);
    const QByteArray ini = run.read("Config.INI");
    QVERIFY2(ini.contains("Top=120\n") && ini.contains("Right=300\n"), ini.constData());
}

// A file dragged out of a native Wayland program (as out of a file manager) onto the DropZone
// opens the editor with the file's name and path, and Add makes it a favorite of the active page.
void TestWayland::nativeDropZoneTakesFileFromWaylandApp() {
    if (const QString missing = nativeWindowsMissing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("Cat notes.txt"));
    writeTestFile(file, "meow\n");
    ProgramFolderRun run;
    run.write("Config.INI", "[Categories]\nNews=1\nVideos=1\n[Size]\nCateID=1\n[FavID]\nNewID=3\n");
    ProcessGroup pinlet;
    QProcessEnvironment env;
    const QString started = startNativePinlet(pinlet, run, env);
    QVERIFY2(started.isEmpty(), qPrintable(started));

    // weston puts a new window anywhere on the screen: a source that hides the DropZone is
    // started again until both stand apart.
    ProcessGroup source;
    QByteArray said;
    std::optional<QPoint> zone;
    QRect from;
    for (int attempt = 0; attempt < 8 && !zone; ++attempt) {
        source.stop();
        said.clear();
        QVERIFY(source.start(QStringLiteral(PINLET_DRAG_SOURCE), {file}, env, true));
        QVERIFY2(waitFor([&] { return printed(source, "shown", said); }), "the drag source does not show");
        QTest::qWait(500);
        const QImage shot = westonScreen();
        from = findColour(shot, qRgb(0xff, 0x00, 0xff));
        zone = findDropZone(shot);
        if (from.size() != QSize(160, 160) ||
            (zone && QRect(*zone, QSize(48, 48)).intersects(from.adjusted(-40, -40, 40, 40))))
            zone.reset();
    }
    QVERIFY2(zone, "the drag source and the DropZone do not stand apart");

    QVERIFY(dragWithPointer(from.center(), *zone + QPoint(24, 24)));
    QVERIFY2(waitFor([&] { return printed(source, "copy", said) || printed(source, "ignored", said); }),
             "the drag does not end");
    QVERIFY2(printed(source, "copy", said), said.constData());

    // The editor takes the keyboard once it shows; Enter adds what it was filled with.
    QVERIFY2(waitFor(
                 [&] {
                     if (!run.read("Fav.Dat").isEmpty())
                         return true;
                     westonInput({QStringLiteral("key"), QStringLiteral("Return")});
                     QTest::qWait(1000);
                     return false;
                 },
                 30000),
             "no favorite is added");
    QVERIFY(waitFor([&] { return run.read("Fav.Dat").size() == 628; }));
    QTest::qWait(1000);
    QCOMPARE(run.read("Fav.Dat"), recordBytes(3, "Videos", "Cat notes.txt", file.toUtf8(), "Cat notes.txt"));
    QCOMPARE(pinlet.process().state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestWayland)
#include "tst_wayland.moc"
