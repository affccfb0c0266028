#include "ProgramRun.h"

#include <QtTest>

// Xlib last: its macros (None, Status, ...) clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The real program under a real window manager (Openbox from Debian): what the window manager
// shows of its windows, read from the properties it reads and the ones it sets.
class TestWindowManager : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowsAsTheWindowManagerShowsThem_data();
    void windowsAsTheWindowManagerShowsThem();

private:
    QProcess m_openbox;
    QTemporaryDir m_config;
    Display* m_display = nullptr;
};

namespace {

bool xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

// One property of a window; empty when it is not set.
QByteArray windowProperty(Display* d, Window w, const char* name, Atom type = AnyPropertyType, int* format = nullptr) {
    Atom actual = 0;
    int f = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QByteArray bytes;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, type, &actual, &f, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib hands 32-bit items as longs.
        const int itemSize = f == 32 ? int(sizeof(long)) : f / 8;
        bytes = QByteArray(reinterpret_cast<const char*>(data), int(count) * itemSize);
        XFree(data);
    }
    if (format)
        *format = f;
    return bytes;
}

QList<long> longs(Display* d, Window w, const char* name) {
    const QByteArray bytes = windowProperty(d, w, name);
    QList<long> values(bytes.size() / int(sizeof(long)));
    if (!values.isEmpty())
        memcpy(values.data(), bytes.constData(), values.size() * sizeof(long));
    return values;
}

QStringList atomNames(Display* d, Window w, const char* name) {
    QStringList names;
    for (long atom : longs(d, w, name)) {
        char* n = XGetAtomName(d, Atom(atom));
        names.append(QString::fromLatin1(n));
        XFree(n);
    }
    return names;
}

// The managed windows of a process, as the window manager lists them.
QList<Window> clientsOf(Display* d, qint64 pid) {
    QList<Window> found;
    for (long w : longs(d, DefaultRootWindow(d), "_NET_CLIENT_LIST")) {
        const QList<long> p = longs(d, Window(w), "_NET_WM_PID");
        if (!p.isEmpty() && p.first() == pid)
            found.append(Window(w));
    }
    return found;
}

// The managed window of the process with that plain title (WM_NAME, which Qt sets to the
// title alone); 0 while there is none.
Window clientNamed(Display* d, qint64 pid, const QByteArray& title) {
    for (Window w : clientsOf(d, pid))
        if (windowProperty(d, w, "WM_NAME") == title)
            return w;
    return 0;
}

Window activeWindow(Display* d) {
    const QList<long> active = longs(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : Window(active.first());
}

// Whether the process shows a popup menu now.
bool showsPopupMenu(Display* d, qint64 pid) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    bool shown = false;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !shown; ++i) {
            XWindowAttributes a;
            const QList<long> p = longs(d, children[i], "_NET_WM_PID");
            // Menus pass the window manager by: shown, and not the window manager's to manage.
            shown = !p.isEmpty() && p.first() == pid && XGetWindowAttributes(d, children[i], &a) &&
                    a.map_state == IsViewable && a.override_redirect;
        }
        XFree(children);
    }
    return shown;
}

} // namespace

void TestWindowManager::initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs an X display");
    m_display = XOpenDisplay(nullptr);
    QVERIFY(m_display);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Openbox's own default settings, whatever the machine's user has.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    m_openbox.setProcessEnvironment(env);
    m_openbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY2(m_openbox.waitForStarted(), "openbox is not installed");
    QVERIFY(waitFor([this] {
        const QList<long> check = longs(m_display, DefaultRootWindow(m_display), "_NET_SUPPORTING_WM_CHECK");
        return !check.isEmpty() && windowProperty(m_display, Window(check.first()), "_NET_WM_NAME") == "Openbox";
    }));
}

void TestWindowManager::cleanupTestCase() {
    if (m_openbox.state() != QProcess::NotRunning) {
        m_openbox.terminate();
        if (!m_openbox.waitForFinished(10000))
            m_openbox.kill();
    }
    if (m_display)
        XCloseDisplay(m_display);
}

void TestWindowManager::windowsAsTheWindowManagerShowsThem_data() {
    // Steps, from the main window with the focus on its first button ("Help"): "key:" and
    // "type:" go through xdotool, "wait:" a title waits for that window to have the focus,
    // "wait:menu" for a popup menu.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<bool>("closeBoxOnly");
    QTest::addColumn<bool>("fixedSize");
    QTest::addColumn<bool>("focused");
    QTest::newRow("main window") << QStringList() << QByteArray("Pinlet") << false << false << true;
    QTest::newRow("DropZone") << QStringList() << QByteArray("DropZone") << false << false << false;
    QTest::newRow("favorite editor") << QStringList{"key:ctrl+d"} << QByteArray("Add a Favorite") << true << false
                                     << true;
    QTest::newRow("options") << QStringList{"key:Tab", "key:space"} << QByteArray("Options") << true << true << true;
    QTest::newRow("input box") << QStringList{"key:Tab", "key:Tab", "key:space"} << QByteArray("New Category") << false
                               << false << true;
    QTest::newRow("message box") << QStringList{"key:Tab",           "key:Tab",   "key:space",
                                                "wait:New Category", "type:News", "key:Return"}
                                 << QByteArray("Error") << false << false << true;
    // "About" is the last of the Help menu's own items; a separator, "Import Bookmarks…",
    // "Export Bookmarks…" and "Check Links…" follow.
    QTest::newRow("about box") << QStringList{"key:space", "wait:menu", "key:Up",    "key:Up",
                                              "key:Up",    "key:Up",    "key:Return"}
                               << QByteArray("About Pinlet") << true << true << true;
    QTest::newRow("link check") << QStringList{"key:space", "wait:menu", "key:Up", "key:Return"}
                                << QByteArray("Check Links") << false << false << true;
}

void TestWindowManager::windowsAsTheWindowManagerShowsThem() {
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, caption);
    QFETCH(bool, closeBoxOnly);
    QFETCH(bool, fixedSize);
    QFETCH(bool, focused);
    Display* d = m_display;
    ProgramFolderRun run;
    run.write("Config.INI", "[Categories]\nNews=1\n");
    QScopedPointer<QProcess> p(run.start("Pinlet"));
    QVERIFY(p->waitForStarted());
    const qint64 pid = p->processId();
    const auto stop = qScopeGuard([&p] {
        p->kill();
        p->waitForFinished(10000);
    });
    Window main = 0;
    QVERIFY(waitFor([&] { return (main = clientNamed(d, pid, "Pinlet")) != 0; }));
    QVERIFY(xdotool({"windowactivate", "--sync", QString::number(main)}));
    QVERIFY(waitFor([&] { return activeWindow(d) == main; }));

    for (const QString& step : steps) {
        const QString arg = step.section(u':', 1);
        if (step.startsWith("key:"))
            QVERIFY(xdotool({"key", arg}));
        else if (step.startsWith("type:"))
            QVERIFY(xdotool({"type", arg}));
        else if (step == "wait:menu")
            QVERIFY(waitFor([&] { return showsPopupMenu(d, pid); }));
        else
            QVERIFY2(waitFor([&] {
                         const Window w = clientNamed(d, pid, arg.toLatin1());
                         return w && activeWindow(d) == w;
                     }),
                     qPrintable(step));
    }
    Window w = 0;
    QVERIFY2(waitFor([&] { return (w = clientNamed(d, pid, caption)) != 0; }), caption.constData());
    if (focused)
        QVERIFY(waitFor([&] { return activeWindow(d) == w; }));

    // The caption the window manager shows is the window's own, nothing appended.
    QCOMPARE(windowProperty(d, w, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False)), caption);

    const QStringList actions = atomNames(d, w, "_NET_WM_ALLOWED_ACTIONS");
    if (closeBoxOnly) {
        QVERIFY2(actions.contains("_NET_WM_ACTION_CLOSE"), qPrintable(actions.join(u' ')));
        for (const char* action :
             {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
            QVERIFY2(!actions.contains(action), qPrintable(actions.join(u' ')));
        // What the window asks of any window manager (Motif hints: flags, functions, decorations).
        const QList<long> motif = longs(d, w, "_MOTIF_WM_HINTS");
        QVERIFY(motif.size() >= 3);
        constexpr long FunctionsGiven = 1, DecorationsGiven = 2, All = 1;
        constexpr long MinimizeFunction = 8, MaximizeFunction = 16, MinimizeButton = 0x20, MaximizeButton = 0x40;
        QVERIFY(motif[0] & FunctionsGiven);
        QCOMPARE(motif[1] & (All | MinimizeFunction | MaximizeFunction), 0L);
        QVERIFY(motif[0] & DecorationsGiven);
        QCOMPARE(motif[2] & (All | MinimizeButton | MaximizeButton), 0L);
    }
    if (fixedSize) {
        QVERIFY2(!actions.contains("_NET_WM_ACTION_RESIZE"), qPrintable(actions.join(u' ')));
        XSizeHints hints;
        long supplied = 0;
        QVERIFY(XGetWMNormalHints(d, w, &hints, &supplied));
        QVERIFY((hints.flags & PMinSize) && (hints.flags & PMaxSize));
        QCOMPARE(QSize(hints.min_width, hints.min_height), QSize(hints.max_width, hints.max_height));
    }
}

QTEST_MAIN(TestWindowManager)
#include "tst_windowmanager.moc"
