/*
 * Each test makes a TestFolder as the program folder, often a FakeShell that records desktop calls
 * as "open …" or "start …" texts, and a LoopbackHttp site whose URL goes into PINLET_SITE for the
 * update check to use. init and cleanup put back the check's timeout and the site variable, so a
 * test that shortens one does not leak it into the next. runCheck runs one CheckForUpdate to its
 * finished signal. checkDay and versionFile take their cases from the rows of their _data
 * functions.
 */
#include "FakeShell.h"
#include "HelpMenu.h"
#include "LoopbackHttp.h"
#include "MainWindowFixture.h"
#include "ProgramWindows.h"
#include "ProductSite.h"
#include "TFrmAbout.h"
#include "TFrmFav.h"
#include "TestFolder.h"
#include "UpdateCheck.h"

#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTimer>
#include <QtTest>

// The Help menu, the about box, and the update check against a loopback web site.
class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void helpMenuAtTheGivenCorner();
    void menuItemsHandOnToTheDesktop();
    void aboutBoxIsOneWindow();
    void checkDay_data();
    void checkDay();
    void versionFile_data();
    void versionFile();
    void newerVersionStartsTheUpdater();
    void unreachableSiteKeepsTheWindowResponsive();
    void tricklingSiteIsCutOff();
};

namespace {
// Waits for the check's one answer.
bool runCheck(bool& newer) {
    CheckForUpdate check;
    QSignalSpy spy(&check, &CheckForUpdate::finished);
    check.start();
    // The 30 s wait is longer than the 20 s timeout init sets, so a check that gives up still
    // answers in time; false means no finished signal came at all.
    if (!spy.wait(30000))
        return false;
    // The signal's first argument is read as whether the site holds a newer version.
    newer = spy.at(0).at(0).toBool();
    return true;
}
} // namespace

void TestHelp::init() {
    // The timeout is set on the class rather than on one check, so a shortened value from an
    // earlier test would otherwise stay.
    CheckForUpdate::setTimeoutMs(20000);
}

void TestHelp::cleanup() { qunsetenv("PINLET_SITE"); }

void TestHelp::helpMenuAtTheGivenCorner() {
    TestFolder t;
    PinletApp run;
    TFrmFav& main = startHidden(run);
    main.show();
    emit main.helpMenuRequested(QPoint(200, 150));
    auto* menu = main.findChild<QMenu*>("PopupHelp");
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    // The menu opens exactly at the point the signal carries, not at the cursor.
    QCOMPARE(menu->pos(), QPoint(200, 150));
    QStringList items;
    for (QAction* a : menu->actions())
        items << a->objectName() + ':' + a->text();
    // The four items in their order, then one separator and Pinlet's own items.
    QCOMPARE(items, QStringList({"Contents1:Contents", "Update1:Contact", "CheckforUpdates1:Check for Updates",
                                 "About1:About", "SepExtras:", "ImportBookmarks1:Import Bookmarks\u2026",
                                 "ExportBookmarks1:Export Bookmarks\u2026", "CheckLinks1:Check Links\u2026"}));
    // Item 4 is the separator named SepExtras, which is why its text is empty in the list above.
    QVERIFY(menu->actions().at(4)->isSeparator());
    menu->hide();
    // A second Help uses the same menu.
    emit main.helpMenuRequested(QPoint(10, 20));
    // A second menu built for the second request would show up here as a second child of that
    // name.
    QCOMPARE(main.findChildren<QMenu*>("PopupHelp").size(), 1);
}

void TestHelp::menuItemsHandOnToTheDesktop() {
    TestFolder t;
    FakeShell shell;
    PinletApp run;
    TFrmFav& main = startHidden(run);
    emit main.helpMenuRequested(QPoint(0, 0));
    auto* menu = main.findChild<QMenu*>("PopupHelp");
    menu->hide();
    // The program folder's files are found from any current folder.
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    // From another current folder, the expected calls below can only match if the menu builds full
    // paths under the program folder.
    QDir::setCurrent(elsewhere.path());
    menu->findChild<QAction*>("Contents1")->trigger();
    menu->findChild<QAction*>("Update1")->trigger();
    menu->findChild<QAction*>("CheckforUpdates1")->trigger();
    QDir::setCurrent(before);
    // In order: Contents opens the guide, Contact opens a mail link to the support address, and
    // Check for Updates starts the updater program.
    QCOMPARE(shell.calls, QStringList({"open " + t.path("Pinlet.html"), "open mailto:" + supportMail(),
                                       "start " + t.path("PinletUpdate")}));
    // The build puts the guide beside the program.
    QVERIFY(QFileInfo(PINLET_BIN_DIR "/Pinlet.html").size() > 0);
}

void TestHelp::aboutBoxIsOneWindow() {
    TestFolder t;
    FakeShell shell;
    // The site is set before the app starts, so the about box's link shows this address.
    qputenv("PINLET_SITE", "http://127.0.0.1:9/");
    // The app is held by pointer so it can be destroyed mid-test and the box's end checked.
    auto run = std::make_unique<PinletApp>();
    TFrmFav* main = &startHidden(*run);
    main->show();
    TFrmAbout* box = run->aboutBox();
    QVERIFY(box);
    // The box exists from the start, hidden, before About is ever chosen.
    QVERIFY(!box->isVisible());
    auto about = [&] {
        emit main->helpMenuRequested(QPoint(0, 0));
        auto* menu = main->findChild<QMenu*>("PopupHelp");
        menu->hide();
        menu->findChild<QAction*>("About1")->trigger();
    };
    about();
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    // The box is modeless: no modal widget is active while it shows.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    box->close();
    QVERIFY(!box->isVisible());
    about();
    QVERIFY(box->isVisible());
    // Reopening after close shows the same box again rather than a new window.
    QCOMPARE(run->aboutBox(), box);
    int boxes = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        boxes += qobject_cast<TFrmAbout*>(w) != nullptr;
    QCOMPARE(boxes, 1);
    QCOMPARE(box->windowTitle(), QString("About Pinlet"));
    QCOMPARE(box->findChild<QLabel*>("Label2")->text(), QString("Version 1.1"));
    auto* link = box->findChild<QLabel*>("Label6");
    QVERIFY(link->text().contains("http://127.0.0.1:9"));
    // Clicking the link hands its address to the desktop to open.
    emit link->linkActivated("http://127.0.0.1:9");
    QCOMPARE(shell.calls, QStringList({"open http://127.0.0.1:9"}));
    // It ends with the run.
    QPointer<TFrmAbout> watch = box;
    run.reset();
    // The QPointer turns null only if the box was deleted along with the app.
    QVERIFY(!watch);
}

void TestHelp::checkDay_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checks");
    // The rows expect a check day to be judged from the short date's text: a text ending in 10 or
    // 20 counts, so "12/11/20" counts on the 11th and "12/10/26" does not on the 10th.
    QTest::newRow("sv_SE 10th") << "sv_SE" << QDate(2026, 12, 10) << "2026-12-10" << true;
    QTest::newRow("sv_SE 20th") << "sv_SE" << QDate(2026, 3, 20) << "2026-03-20" << true;
    QTest::newRow("sv_SE 11th") << "sv_SE" << QDate(2026, 12, 11) << "2026-12-11" << false;
    QTest::newRow("ja_JP 20th") << "ja_JP" << QDate(2026, 12, 20) << "2026/12/20" << true;
    QTest::newRow("en_US day 10") << "en_US" << QDate(2026, 12, 10) << "12/10/26" << false;
    QTest::newRow("en_US year 2020") << "en_US" << QDate(2020, 12, 11) << "12/11/20" << true;
    QTest::newRow("de_DE dots stay") << "de_DE" << QDate(2026, 12, 10) << "10.12.26" << false;
    QTest::newRow("de_DE year 2010") << "de_DE" << QDate(2010, 4, 3) << "03.04.10" << true;
    QTest::newRow("en_GB four-digit year") << "en_GB" << QDate(2026, 12, 10) << "10/12/2026" << false;
}

void TestHelp::checkDay() {
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QFETCH(bool, checks);
    // The text is compared first, so each row's text is what that locale really writes for the
    // date.
    QCOMPARE(ShortDateText(QLocale(locale), date), text);
    QCOMPARE(IsCheckDay(text), checks);
}

void TestHelp::versionFile_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("updateFolder");
    QTest::addColumn<bool>("newer");
    // The installed version is 20080513: an equal or earlier first line is not newer; empty,
    // signed, HTML, too long and non-200 answers count as not newer either.
    QTest::newRow("same version") << 200 << QByteArray("20080513\r\n") << true << false;
    QTest::newRow("later date") << 200 << QByteArray("20090101") << true << true;
    QTest::newRow("older") << 200 << QByteArray("20070101\n") << true << false;
    QTest::newRow("first line counts") << 200 << QByteArray("20080101\n20991231\n") << true << false;
    QTest::newRow("later, more lines") << 200 << QByteArray("20991231\nnotes\n") << true << true;
    QTest::newRow("HTML page") << 200 << QByteArray("<html><body>20991231</body></html>") << true << false;
    QTest::newRow("empty file") << 200 << QByteArray() << true << false;
    QTest::newRow("sign") << 200 << QByteArray("+20991231") << true << false;
    QTest::newRow("too large a number") << 200 << QByteArray("999999999999999999999999") << true << false;
    QTest::newRow("error answer") << 404 << QByteArray("20991231") << true << false;
    // A fresh program folder has no update folder yet: the check makes it.
    QTest::newRow("no update folder") << 200 << QByteArray("20991231") << false << true;
    // An answer past kMaxBytes is not newer, even though its first line is a later date.
    QTest::newRow("oversized answer") << 200 << QByteArray("20991231\n") + QByteArray(200 * 1024, 'x') << true
                                      << false;
}

void TestHelp::versionFile() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, updateFolder);
    QFETCH(bool, newer);
    TestFolder t;
    if (updateFolder)
        QDir(t.dir.path()).mkdir("update");
    LoopbackHttp site;
    site.status = status;
    site.body = body;
    qputenv("PINLET_SITE", (site.url() + '/').toUtf8());
    // The answer starts opposite to the expected one, so the compare cannot pass on its first
    // value.
    bool answer = !newer;
    QVERIFY(runCheck(answer));
    QCOMPARE(answer, newer);
    // One request only, to the version file, with that User-Agent header.
    QCOMPARE(site.targets(), QList<QByteArray>({"/pinletupdate/v.ini"}));
    QVERIFY(site.heads[0].contains("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)"));
    // The saved copy is the body plus a line break; it is checked only for answers that were
    // accepted whole.
    if (status == 200 && body.size() < CheckForUpdate::kMaxBytes)
        QCOMPARE(t.read("update/v.ini"), body + '\n');
}

void TestHelp::newerVersionStartsTheUpdater() {
    TestFolder t;
    QDir(t.dir.path()).mkdir("update");
    // A stand-in updater that notes that it ran.
    t.write("PinletUpdate", "#!/bin/sh\necho ran > \"$(dirname \"$0\")/updater-ran\"\n");
    // Owner-only permissions including execute, so the script can be run.
    QFile::setPermissions(t.path("PinletUpdate"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LoopbackHttp site;
    site.body = "20991231\n";
    qputenv("PINLET_SITE", site.url().toUtf8());
    QObject owner;
    // The 11th is no check day, so nothing is sent; the 10th starts a check, and a second call
    // while it runs is refused.
    QVERIFY(!UpdateTrigger(&owner, "2026-12-11"));
    QVERIFY(UpdateTrigger(&owner, "2026-12-10"));
    QVERIFY(!UpdateTrigger(&owner, "2026-12-10")); // one check at a time
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(t.path("updater-ran")), 30000);
    // A single request shows that the refused calls sent nothing.
    QCOMPARE(site.heads.size(), 1);
}

void TestHelp::unreachableSiteKeepsTheWindowResponsive() {
    TestFolder t;
    FakeShell shell;
    QDir(t.dir.path()).mkdir("update");
    LoopbackHttp site;
    // A silent site takes the request but never answers.
    site.silent = true;
    qputenv("PINLET_SITE", site.url().toUtf8());
    CheckForUpdate::setTimeoutMs(1500);
    StandaloneMainWindow main;
    QVERIFY(UpdateTrigger(&main, "2026-12-20"));
    int ticks = 0;
    QTimer tick;
    // Ticks counted while waiting show the event loop kept turning during the check.
    connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);
    QVERIFY(QTest::qWaitFor([&] { return site.heads.size() == 1; }, 30000));
    // The running check is a child of the window and is gone from it once it finishes.
    QVERIFY(main.findChild<CheckForUpdate*>()->running());
    // The check gives up; the event loop ran on all the while.
    QVERIFY(QTest::qWaitFor([&] { return !main.findChild<CheckForUpdate*>(); }, 30000));
    QVERIFY(ticks > 0);
    // With no answer, nothing is handed to the desktop and no updater starts.
    QVERIFY(shell.calls.isEmpty());
}

void TestHelp::tricklingSiteIsCutOff() {
    TestFolder t;
    QDir(t.dir.path()).mkdir("update");
    LoopbackHttp site;
    // The site sends its answer a little at a time, 100 ms apart, so the data never stops before
    // the 1 s timeout.
    site.dripMs = 100;
    qputenv("PINLET_SITE", site.url().toUtf8());
    CheckForUpdate::setTimeoutMs(1000);
    bool newer = true;
    QVERIFY(runCheck(newer)); // answers well within the 30 s wait, though bytes keep coming
    QVERIFY(!newer);
    // An answer cut off by the timeout is not saved as the version file.
    QVERIFY(!QFileInfo::exists(t.path("update/v.ini")));
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
