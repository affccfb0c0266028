/*
 * Checks how the program reads Chromium-family session files and how it ties what it reads to a
 * window on screen. activePage feeds bytes built by SessionBytes, and one real file, to
 * ActiveSessionPage and expects either the front window's page or nothing. pageFitsWindow checks
 * SessionPageFits, and windowNames checks atspi::NamesWindow, against plain rows of titles and
 * window counts. sessionFileOfProcess builds a folder tree of session files with set ages, starts
 * a shell whose command line names chromium with the row's options, and asks ChromiumSessionFile
 * which file belongs to it. Each _data slot fills rows that QtTest runs through the slot of the
 * same name.
 */
#include "AtspiPageAddress.h"
#include "BrowserProfile.h"
#include "ChromiumSession.h"
#include "FrontPage.h"
#include "SessionBytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/time.h>

// QTest::addColumn and QFETCH need the column type registered with the meta-type system; without
// this the activePage rows do not compile.
Q_DECLARE_METATYPE(std::optional<SessionPage>)

// What a Chromium-family browser's session file says its front window shows, and where it is.
class TestChromiumSession : public QObject {
    Q_OBJECT
private slots:
    void activePage_data();
    void activePage();
    void realSessionFile();
    void pageFitsWindow_data();
    void pageFitsWindow();
    void windowNames_data();
    void windowNames();
    void sessionFileOfProcess_data();
    void sessionFileOfProcess();
};

namespace {
// Three distinct addresses, so a row's expected page shows which tab or window the parser picked.
const QByteArray kA = "http://a.example/one";
const QByteArray kB = "http://b.example/two";
const QByteArray kC = "http://c.example/three";

// Fields go in the order url, title, windows, where windows is the count of open windows the file
// records; 1 matches the one-window files most rows build.
SessionPage page(const QByteArray& url, int windows = 1, const QString& title = {}) {
    return {QString::fromUtf8(url), title, windows};
}
} // namespace

// Each row is a whole session file and either the page the parser must pick or none when the file
// gives no certain answer.
void TestChromiumSession::activePage_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<std::optional<SessionPage>>("expected");
    const std::optional<SessionPage> none;

    // The last argument of window() is the selected tab's index, so index 1 picks kB; a single
    // window needs no activeWindow command.
    QTest::newRow("one window, second tab selected")
        << SessionBytes().window(1, 10, {kA, kB}, 1).bytes() << std::optional(page(kB));
    // Activations are read in order and the last one wins: window 2 is active, its tab 0 holds kB,
    // and two windows are open.
    QTest::newRow("active window among two") << SessionBytes()
                                                    .window(1, 10, {kA}, 0)
                                                    .window(2, 20, {kB, kC}, 0)
                                                    .activeWindow(2)
                                                    .activeWindow(1)
                                                    .activeWindow(2)
                                                    .bytes()
                                             << std::optional(page(kB, 2));
    // With two windows and no activation there is no front window to choose, so the result is none
    // rather than the first window.
    QTest::newRow("two windows, none active")
        << SessionBytes().window(1, 10, {kA}, 0).window(2, 20, {kB}, 0).bytes() << none;
    // Once the active window is closed, the only window left is taken and the window count drops
    // to 1.
    QTest::newRow("active window closed, one left")
        << SessionBytes().window(1, 10, {kA}, 0).window(2, 20, {kB}, 0).activeWindow(2).windowClosed(2).bytes()
        << std::optional(page(kA));
    // Closing tab 10, which holds kA, leaves kB and kC; index 1 then picks kC, where counting the
    // closed tab too would give kB.
    QTest::newRow("a tab closed: the selection counts the open tabs")
        << SessionBytes().window(1, 10, {kA, kB, kC}, 0).tabClosed(10).selectedTab(1, 1).bytes()
        << std::optional(page(kC));
    // The later selectedNavigation(10, 0) replaces the earlier index 1, so the tab shows kA again
    // even though kB was written.
    QTest::newRow("back in history: the selected navigation") << SessionBytes()
                                                                     .window(1, 10, {kA}, 0)
                                                                     .navigation(10, 1, kB)
                                                                     .selectedNavigation(10, 1)
                                                                     .selectedNavigation(10, 0)
                                                                     .bytes()
                                                              << std::optional(page(kA));
    // Writing navigation 0 of tab 10 a second time replaces its address, and the title comes
    // through with the page.
    QTest::newRow("a navigation written again wins, with its title")
        << SessionBytes().window(1, 10, {kA}, 0).navigation(10, 0, kB, QStringLiteral("B \u00e9t\u00e9")).bytes()
        << std::optional(page(kB, 1, QStringLiteral("B \u00e9t\u00e9")));
    // The unknown commands include an empty one and one with a 3000-byte payload; the reader must
    // step over each by its size and still find the window after them.
    QTest::newRow("unknown commands are skipped") << SessionBytes()
                                                         .command(9, SessionBytes::ints({1, 0}))
                                                         .command(255, {})
                                                         .command(200, QByteArray(3000, 'x'))
                                                         .window(1, 10, {kA}, 0)
                                                         .bytes()
                                                  << std::optional(page(kA));

    // From here every row is broken, cut short, or undecidable, and each must give none rather
    // than a partial page.
    QTest::newRow("size 0") << QByteArray() << none;
    QTest::newRow("header only") << SessionBytes().bytes() << none;
    QTest::newRow("header cut short") << SessionBytes().bytes().left(6) << none;
    QTest::newRow("other signature") << QByteArray("SNSX") + SessionBytes().window(1, 10, {kA}, 0).bytes().mid(4)
                                     << none;
    // Only the version that SessionBytes() writes by default is accepted; the older and newer
    // versions listed here are refused.
    for (int version : {1, 2, 4, 5})
        QTest::addRow("version %d", version) << SessionBytes(version).window(1, 10, {kA}, 0).bytes() << none;
    // The file ends with the activeWindow command, so cutting two bytes breaks that command and
    // not the window before it.
    const QByteArray whole = SessionBytes().window(1, 10, {kA}, 0).activeWindow(1).bytes();
    QTest::newRow("last command cut short") << whole.left(whole.size() - 2) << none;
    // Sizes take two bytes, as the next row shows by writing a zero size as two zero bytes, so a
    // single trailing byte is an incomplete command.
    QTest::newRow("only a size byte after the last command") << whole + '\x05' << none;
    QTest::newRow("a command of size 0") << SessionBytes().window(1, 10, {kA}, 0).bytes() + QByteArray(2, '\0') << none;
    // The size field claims more bytes than the 41 that follow it.
    QTest::newRow("a command longer than the file")
        << SessionBytes().window(1, 10, {kA}, 0).bytes() + QByteArray("\xff\xff\x14", 3) + QByteArray(40, '\1') << none;
    // The command id is one the parser reads, but two payload bytes are too few for its fields,
    // and the whole file is refused instead of the command being skipped.
    QTest::newRow("known command with too few bytes")
        << SessionBytes().window(1, 10, {kA}, 0).command(20, QByteArray(2, '\1')).bytes() << none;
    // The last argument of NavigationPickle overrides the written address length: 5000 runs past
    // the payload and -4 is negative; both must be refused before any read.
    QTest::newRow("address length past the end")
        << SessionBytes().window(1, 10, {kA}, 0).command(6, SessionBytes::NavigationPickle(10, 0, kB, {}, 5000)).bytes()
        << none;
    QTest::newRow("negative address length")
        << SessionBytes().window(1, 10, {kA}, 0).command(6, SessionBytes::NavigationPickle(10, 0, kB, {}, -4)).bytes()
        << none;
    // The first int is the pickle's own payload length, 4000, far more than the five ints the
    // command holds.
    QTest::newRow("pickle longer than its command")
        << SessionBytes().window(1, 10, {kA}, 0).command(6, SessionBytes::ints({4000, 10, 0, 0, 0})).bytes() << none;
    // Index 3 points past the only tab.
    QTest::newRow("selected tab past the tabs") << SessionBytes().window(1, 10, {kA}, 3).bytes() << none;
    // The tab is built step by step without the window's selected-tab command, so nothing says
    // which tab is in front.
    QTest::newRow("no selected tab")
        << SessionBytes().tabWindow(1, 10).tabIndex(10, 0).selectedNavigation(10, 0).navigation(10, 0, kA).bytes()
        << none;
    // Placing tab 10 at index 1, where the second tab already is, leaves two tabs at one index and
    // makes the selection ambiguous.
    QTest::newRow("two tabs in one place") << SessionBytes().window(1, 10, {kA, kB}, 1).tabIndex(10, 1).bytes() << none;
    QTest::newRow("selected navigation never written")
        << SessionBytes().window(1, 10, {kA}, 0).selectedNavigation(10, 4).bytes() << none;
    // A page with an empty address is no page.
    QTest::newRow("empty address") << SessionBytes().window(1, 10, {""}, 0).bytes() << none;
}

// A mismatch in whether a page was found fails first; the fields are compared only when both sides
// hold a page.
void TestChromiumSession::activePage() {
    QFETCH(QByteArray, file);
    QFETCH(std::optional<SessionPage>, expected);
    const std::optional<SessionPage> found = ActiveSessionPage(file);
    QCOMPARE(found.has_value(), expected.has_value());
    if (!found)
        return;
    QCOMPARE(found->url, expected->url);
    QCOMPARE(found->title, expected->title);
    QCOMPARE(found->windows, expected->windows);
}

// A session file that Debian's Chromium wrote: two windows, the second active on its second tab.
void TestChromiumSession::realSessionFile() {
    QFile file(QStringLiteral(PINLET_FIXTURES "/chromium-session-two-windows.snss"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::optional<SessionPage> found = ActiveSessionPage(bytes);
    QVERIFY(found);
    QCOMPARE(found->url, QStringLiteral("http://127.0.0.1:8123/window-2-tab-2.html"));
    QCOMPARE(found->windows, 2);
}

// A non-empty page title must equal the window title exactly, alone or followed by " - " and the
// browser name; with no title, the page fits only when the process's window count equals the
// file's count and is not zero.
void TestChromiumSession::pageFitsWindow_data() {
    QTest::addColumn<QString>("pageTitle");
    QTest::addColumn<int>("sessionWindows");
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<int>("processWindows");
    QTest::addColumn<bool>("fits");
    QTest::newRow("title and browser name") << "Cats" << 1 << "Cats - Chromium" << 1 << true;
    QTest::newRow("title alone") << "Cats" << 2 << "Cats" << 3 << true;
    QTest::newRow("other page in front") << "Cats" << 1 << "Dogs - Chromium" << 1 << false;
    QTest::newRow("title only begins alike") << "Cats" << 1 << "Cats and dogs - Chromium" << 1 << false;
    QTest::newRow("more than the browser's name") << "Cats" << 1 << "Cats - x - Chromium" << 1 << false;
    QTest::newRow("no title, every window known") << "" << 2 << "Dogs - Chromium" << 2 << true;
    QTest::newRow("no title, a window the file does not know") << "" << 1 << "Dogs - Chromium" << 2 << false;
    QTest::newRow("no title, windows unknown") << "" << 1 << "Dogs - Chromium" << 0 << false;
}

void TestChromiumSession::pageFitsWindow() {
    QFETCH(QString, pageTitle);
    QFETCH(int, sessionWindows);
    QFETCH(QString, windowTitle);
    QFETCH(int, processWindows);
    QFETCH(bool, fits);
    QCOMPARE(SessionPageFits({QStringLiteral("http://a/"), pageTitle, sessionWindows}, windowTitle, processWindows),
             fits);
}

// The accessible name must be the title itself or the title followed by a private-mode mark in
// parentheses; other text in parentheses, another title or an empty title do not match.
void TestChromiumSession::windowNames_data() {
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("names");
    QTest::newRow("same") << "Cats - Chromium"
                          << "Cats - Chromium" << true;
    QTest::newRow("incognito") << "Cats - Chromium (Incognito)"
                               << "Cats - Chromium" << true;
    QTest::newRow("private") << "Cats - Brave (Private)"
                             << "Cats - Brave" << true;
    QTest::newRow("InPrivate") << "Cats - Microsoft Edge (InPrivate)"
                               << "Cats - Microsoft Edge" << true;
    QTest::newRow("other text after the title") << "Cats - Chromium (2)"
                                                << "Cats - Chromium" << false;
    QTest::newRow("other window") << "Dogs - Chromium"
                                  << "Cats - Chromium" << false;
    QTest::newRow("no title") << "Cats - Chromium"
                              << "" << false;
}

void TestChromiumSession::windowNames() {
    QFETCH(QString, accessibleName);
    QFETCH(QString, title);
    QFETCH(bool, names);
    QCOMPARE(atspi::NamesWindow(accessibleName, title), names);
}

// Paths in expected are relative to the temporary folder, and "DATA" paths resolve there because
// it is also the process's working folder.
void TestChromiumSession::sessionFileOfProcess_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("wmClass");
    QTest::addColumn<QString>("localState");
    QTest::addColumn<QString>("expected"); // below the test's folder; empty: none
    QTest::newRow("--user-data-dir, default profile") << QStringList{"--user-data-dir=DATA"} << "Chromium"
                                                      << ""
                                                      << "DATA/Default/Sessions/Session_3";
    QTest::newRow("--user-data-dir apart, --profile-directory")
        << QStringList{"--user-data-dir", "DATA", "--profile-directory=Profile 1"} << "Chromium"
        << ""
        << "DATA/Profile 1/Sessions/Session_1";
    // With no options the default folder lies under XDG_CONFIG_HOME, which the test points into
    // its folder; Session_3 is removed there, so Session_2, at 200 seconds, is the newest.
    QTest::newRow("default folder of Chromium") << QStringList{} << "Chromium"
                                                << ""
                                                << "config/chromium/Default/Sessions/Session_2";
    // The JSON in Local State names the last used profile, whose Session_1, at 10 seconds old, is
    // picked over Default.
    QTest::newRow("default folder of Brave, last used profile")
        << QStringList{} << "Brave-browser"
        << R"({"profile":{"last_used":"Profile 1"}})"
        << "config/BraveSoftware/Brave-Browser/Profile 1/Sessions/Session_1";
    // A last_used value that climbs out of the data folder is ignored, and the Default profile's
    // newest file, Session_3, is used.
    QTest::newRow("last used profile outside the folder")
        << QStringList{} << "Brave-browser"
        << R"({"profile":{"last_used":"../../x"}})"
        << "config/BraveSoftware/Brave-Browser/Default/Sessions/Session_3";
    // The browser's own process shows its arguments as one text, joined by blanks.
    QTest::newRow("one text, a folder with blanks, pages after the options")
        << QStringList{"JOINED", "--no-sandbox", "--user-data-dir=DATA 2", "--profile-directory=Profile 1",
                       "http://127.0.0.1/a b"}
        << "Chromium"
        << ""
        << "DATA 2/Profile 1/Sessions/Session_1";
    QTest::newRow("one text, the folder last")
        << QStringList{"JOINED", "--user-data-dir=DATA 2", "http://127.0.0.1/a"} << "Chromium"
        << ""
        << "DATA 2/Default/Sessions/Session_3";
    // A window class outside the Chromium family gives no file, whatever the options say.
    QTest::newRow("Firefox has none") << QStringList{"--user-data-dir=DATA"} << "firefox"
                                      << ""
                                      << "";
    // The Empty profile has only a Sessions_Encrypted folder and no Sessions folder, so no file is
    // found.
    QTest::newRow("a profile without sessions")
        << QStringList{"--user-data-dir=DATA", "--profile-directory=Empty"} << "Chromium"
        << ""
        << "";
}

void TestChromiumSession::sessionFileOfProcess() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, wmClass);
    QFETCH(QString, localState);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path() + u'/';
    // Several session files: the newest by time, whatever the names say; the encrypted copies and
    // the tab files beside them are not session files of this kind.
    auto make = [&](const QString& path, int age) {
        QDir().mkpath(QFileInfo(root + path).path());
        QFile f(root + path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(SessionBytes().window(1, 10, {kA}, 0).bytes());
        f.close();
        const QDateTime when = QDateTime::currentDateTime().addSecs(-age);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    // Every data folder gets the same layout, so a row's result depends only on which folder and
    // profile were chosen.
    for (const QString& data : {QStringLiteral("DATA"), QStringLiteral("DATA 2"), QStringLiteral("config/chromium"),
                                QStringLiteral("config/BraveSoftware/Brave-Browser")}) {
        make(data + "/Default/Sessions/Session_1", 300);
        make(data + "/Default/Sessions/Session_2", 200);
        make(data + "/Default/Sessions/Session_3", 100);
        make(data + "/Profile 1/Sessions/Session_1", 10);
        make(data + "/Profile 1/Sessions/Tabs_2", 0);
        make(data + "/Default/Sessions/Tabs_9", 0);
        make(data + "/Default/Sessions_Encrypted/Session_9", 0);
        QDir().mkpath(root + data + "/Empty/Sessions_Encrypted");
        make(data + "/Empty/Sessions_Encrypted/Session_9", 0);
    }
    // Chromium's default folder is the newest Session_2 there, as the test lays it out.
    QFile::remove(root + "config/chromium/Default/Sessions/Session_3");
    if (!localState.isEmpty()) {
        QFile f(root + "config/BraveSoftware/Brave-Browser/Local State");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(localState.toUtf8());
    }
    // A process with the browser's arguments and environment; its working folder is the test's,
    // so that a relative --user-data-dir is found there.
    QProcess process;
    process.setWorkingDirectory(root);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("config"));
    process.setProcessEnvironment(env);
    // In the JOINED case bash execs cat with argv[0] set to "chromium " plus the joined options,
    // so the command line is one text with blanks; cat waits on its open stdin, keeping the
    // process alive until it is killed.
    if (arguments.value(0) == QLatin1String("JOINED"))
        process.start(QStringLiteral("/bin/bash"),
                      {"-c", "exec -a \"$0\" cat", "chromium " + arguments.mid(1).join(u' ')});
    else
        process.start(QStringLiteral("/bin/sh"), QStringList{"-c", "sleep 30; true", "chromium"} + arguments);
    QVERIFY(process.waitForStarted());
    // Until the shell has become the program, its command line is the shell's.
    auto commandLine = [&process] {
        // /proc/<pid>/cmdline holds the arguments separated by NUL bytes; an unreadable file gives
        // an empty array, and the retry below tries again.
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(process.processId()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The explicit length of 9 keeps the leading NUL byte, which a plain C string would end at.
    if (arguments.value(0) == QLatin1String("JOINED"))
        QTRY_VERIFY(commandLine().startsWith("chromium "));
    else
        QTRY_VERIFY(commandLine().contains(QByteArray("\0chromium", 9)));
    // The result is a full path, or an empty string when no session file belongs to the process.
    const QString found = ChromiumSessionFile(process.processId(), wmClass);
    process.kill();
    process.waitForFinished();
    QCOMPARE(found, expected.isEmpty() ? QString() : root + expected);
}

// Runs under a QCoreApplication, since these checks read only bytes, files and processes and need
// no display.
QTEST_GUILESS_MAIN(TestChromiumSession)
#include "tst_chromiumsession.moc"
