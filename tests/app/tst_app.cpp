/*
 * Tests the program's start-up: StartHiddenRequested and RequestFromArguments are called directly,
 * while the other cases start the real executable through ProgramFolderRun, which writes fixture
 * Config.INI and Fav.Dat files, starts copies and reads files back. Results are watched from
 * outside, through visibleWindows by title, xdotool and the files' bytes, with waitFor polling
 * until a condition holds. Each copy a case starts is ended by stop, a quit signal or the
 * program's own Exit.
 */
#include "EditorOpener.h"
#include "PinletApp.h"
#include "ProgramRun.h"
#include "RecordBytes.h"
#include "StartUp.h"
#include "TFrmFav.h"
#include "TestFolder.h"

#include <QtTest>
#include <csignal>

// The real program on a virtual display: start-up with fixture files and the one-copy guard.
class TestApp : public QObject {
    Q_OBJECT
private slots:
    // Each slot with a _data twin runs once per row the twin adds, reading that row's columns with
    // QFETCH.
    void startHiddenArgument_data();
    void startHiddenArgument();
    void everyRequestOfAWindowIsAnswered();
    void startsWithFixtureFiles();
    void secondStartShowsTheFirst();
    void killedFirstCopyDoesNotBlock();
    void simultaneousStartsRunOnce();
    void trayClickShowsAndExitEnds();
    void scaleFactorKeepsProportions();
    void quitSignalEndsInOrderAndSavesNothing_data();
    void quitSignalEndsInOrderAndSavesNothing();
    void requestFromArguments_data();
    void requestFromArguments();
    void secondStartHandsOverExportAndImport();
};

namespace {
// Anchored at both ends, so only a window titled exactly "Pinlet" counts, not another window whose
// title contains the word.
const QString kTitle = QStringLiteral("^Pinlet$");

// A copy still running is killed outright, with no chance to save anything, and given up to 10 s
// to end; a copy already ended is left alone.
void stop(QProcess* p) {
    if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(10000);
    }
}
} // namespace

void TestApp::startHiddenArgument_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("none") << QStringList{"Pinlet"} << false;
    QTest::newRow("/min") << QStringList{"Pinlet", "/min"} << true;
    QTest::newRow("/MIN") << QStringList{"Pinlet", "/MIN"} << true;
    QTest::newRow("-min") << QStringList{"Pinlet", "-min"} << true;
    // The rows expect either case, a "/" or "-" sign, and a word starting with "min" to hide the
    // window.
    QTest::newRow("minimal") << QStringList{"Pinlet", "minimal"} << true;
    // Only the first argument after the program name is looked at.
    QTest::newRow("second argument only") << QStringList{"Pinlet", "/x", "/min"} << false;
}

void TestApp::startHiddenArgument() {
    QFETCH(QStringList, args);
    QFETCH(bool, hidden);
    QCOMPARE(StartHiddenRequested(args), hidden);
}

// A window that asks for another by a signal nobody answers would be a dead control.
void TestApp::everyRequestOfAWindowIsAnswered() {
    // QObject tells whether a signal has receivers only to itself; the probe re-exposes that.
    struct Probe : QObject {
        using QObject::isSignalConnected;
    };
    // Taken through Probe, the pointer still has the type of a QObject member, so it can be
    // applied to any QObject, here the windows under test.
    const auto isConnected = &Probe::isSignalConnected;
    // Walks only the methods the class itself declares, from methodOffset on, so signals of
    // QObject and of any base class are not checked.
    auto unanswered = [&](const QObject* o, const QMetaObject& own) {
        QStringList out;
        for (int i = own.methodOffset(); i < own.methodCount(); ++i)
            if (const QMetaMethod m = own.method(i); m.methodType() == QMetaMethod::Signal && !(o->*isConnected)(m))
                out << QString::fromLatin1(m.name());
        return out;
    };
    TestFolder t;
    PinletApp run;
    run.start(true);
    QVERIFY(run.dropZone());
    // An empty list is expected; on failure the names of the unconnected signals appear in the
    // message.
    QCOMPARE(unanswered(run.mainWindow(), TFrmFav::staticMetaObject), QStringList());
    QCOMPARE(unanswered(run.editorOpener(), EditorOpener::staticMetaObject), QStringList());
}

void TestApp::startsWithFixtureFiles() {
    ProgramFolderRun run;
    run.write("Config.INI", "[Categories]\nNews=5\nWork=2\n[Size]\nCateID=1\n");
    run.write("Fav.Dat", recordBytes(0, "News", "BBC", "https://bbc.co.uk", "") +
                             recordBytes(1, "Work", "Qt", "https://doc.qt.io", "") +
                             recordBytes(2, "Work", "Debian", "https://debian.org", ""));
    QScopedPointer<QProcess> p(run.start("Pinlet"));
    QVERIFY(p->waitForStarted());
    QVERIFY(waitFor([] { return visibleWindows(kTitle).size() == 1; }));
    // Counters were reset and then counted again by the load.
    QVERIFY(waitFor([&] { return run.read("Config.INI").startsWith("[Categories]\nNews=2\nWork=3\n"); }));
    stop(p.get());
}

void TestApp::secondStartShowsTheFirst() {
    ProgramFolderRun run;
    run.write("Config.INI", "[Categories]\nNews=1\n");
    QScopedPointer<QProcess> first(run.start("Pinlet", {"/min"}));
    QVERIFY(first->waitForStarted());
    // A window could appear late, so the absence of one is checked only after a second and a half.
    QTest::qWait(1500);
    QVERIFY(visibleWindows(kTitle).isEmpty()); // started hidden
    // With no Fav.Dat the load leaves News=1 as written; the snapshot is taken only after that, so
    // later comparisons see the first copy's own writes.
    QVERIFY(waitFor([&] { return run.read("Config.INI") == "[Categories]\nNews=1\n"; }));
    const QByteArray before = run.read("Config.INI");
    QScopedPointer<QProcess> second(run.start("Pinlet"));
    QVERIFY(second->waitForFinished(20000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    // The second copy ends by itself, normally and with code 0, instead of running on as another
    // copy.
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(waitFor([] { return visibleWindows(kTitle).size() == 1; }));
    QCOMPARE(first->state(), QProcess::Running);
    // Handing the request to the first copy writes nothing to Config.INI.
    QCOMPARE(run.read("Config.INI"), before);
    stop(first.get());
}

void TestApp::killedFirstCopyDoesNotBlock() {
    ProgramFolderRun run;
    QScopedPointer<QProcess> first(run.start("Pinlet"));
    QVERIFY(waitFor([] { return visibleWindows(kTitle).size() == 1; }));
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(10000));
    QVERIFY(waitFor([] { return visibleWindows(kTitle).isEmpty(); }));
    QScopedPointer<QProcess> next(run.start("Pinlet"));
    QVERIFY(waitFor([] { return visibleWindows(kTitle).size() == 1; }));
    QCOMPARE(next->state(), QProcess::Running);
    stop(next.get());
}

void TestApp::simultaneousStartsRunOnce() {
    ProgramFolderRun run;
    QList<QProcess*> copies;
    for (int i = 0; i < 3; ++i)
        copies.append(run.start("Pinlet", {}, this));
    // All three start at once; within 30 s exactly two must have ended, leaving one running.
    QVERIFY(waitFor([&] {
        return std::count_if(copies.begin(), copies.end(),
                             [](QProcess* p) { return p->state() == QProcess::NotRunning; }) == 2;
    }, 30000));
    // The copies that ended did so with code 0, not by failing.
    for (QProcess* p : copies)
        if (p->state() == QProcess::NotRunning)
            QCOMPARE(p->exitCode(), 0);
    QVERIFY(waitFor([] { return visibleWindows(kTitle).size() == 1; }));
    for (QProcess* p : copies)
        stop(p);
    qDeleteAll(copies);
}

void TestApp::trayClickShowsAndExitEnds() {
    ProgramFolderRun run;
    run.write("Config.INI", "[Categories]\nNews=1\n[Size]\nWidth=600\nHeight=400\n");
    QScopedPointer<QProcess> p(run.start("Pinlet", {"/min"}));
    // Hidden at start: the program shows its tray icon (and the DropZone, which is larger).
    QString icon;
    // The tray icon is taken to be the visible Pinlet-class window narrower than 40 pixels; the
    // DropZone, also shown, is wider.
    QVERIFY(waitFor([&] {
        QProcess x;
        x.start("xdotool", {"search", "--onlyvisible", "--classname", "^Pinlet$"});
        x.waitForFinished(10000);
        for (const QString& id : QString::fromUtf8(x.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            QProcess g;
            g.start("xdotool", {"getwindowgeometry", id});
            g.waitForFinished(10000);
            const QString geometry = QString::fromUtf8(g.readAllStandardOutput());
            const int at = geometry.indexOf("Geometry: ");
            // xdotool prints e.g. "Geometry: 22x22"; the text after the label, cut at the first
            // "x", gives the width 22.
            if (at >= 0 && geometry.mid(at + 10).section('x', 0, 0).toInt() < 40)
                icon = id;
        }
        return !icon.isEmpty();
    }));
    QVERIFY(visibleWindows(kTitle).isEmpty());
    QProcess::execute("xdotool", {"mousemove", "--window", icon, "5", "5", "click", "1"});
    QVERIFY(waitFor([] { return visibleWindows(kTitle).size() == 1; }));
    QProcess::execute("xdotool", {"mousemove", "--window", icon, "5", "5", "click", "3"});
    // Gives the context menu half a second to appear before the keys choose from it.
    QTest::qWait(500);
    QProcess::execute("xdotool", {"key", "Up", "Return"}); // the last item: "&Exit"
    QVERIFY(p->waitForFinished(20000));
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
    const QByteArray ini = run.read("Config.INI");
    // Leaving through Exit saves Config.INI; the fixture's width and height must come back as
    // written, next to the other saved values.
    for (const char* key : {"Height=400", "Width=600", "Top=39", "Right=240", "CateID=0"})
        QVERIFY2(ini.contains(key), ini.constData());
}

void TestApp::scaleFactorKeepsProportions() {
    ProgramFolderRun run;
    run.write("Config.INI", "[Size]\nWidth=600\nHeight=380\n");
    auto* p = new QProcess(this);
    QProcessEnvironment env = run.environment();
    env.insert("QT_SCALE_FACTOR", "2");
    p->setProcessEnvironment(env);
    p->start(run.path("Pinlet"));
    QStringList ids;
    QVERIFY(waitFor([&] { return (ids = visibleWindows(kTitle)).size() == 1; }));
    QProcess x;
    x.start("xdotool", {"getwindowgeometry", ids[0]});
    x.waitForFinished(10000);
    const QString geometry = QString::fromUtf8(x.readAllStandardOutput());
    // With QT_SCALE_FACTOR 2, the 600 x 380 from Config.INI must show as 1200 x 760 on screen.
    QVERIFY2(geometry.contains("Geometry: 1200x760"), qPrintable(geometry));
    stop(p);
}

void TestApp::quitSignalEndsInOrderAndSavesNothing_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestApp::quitSignalEndsInOrderAndSavesNothing() {
    QFETCH(int, signal);
    ProgramFolderRun run;
    run.write("Config.INI", "[Categories]\nNews=1\n");
    run.write("Fav.Dat", recordBytes(0, "News", "BBC", "https://bbc.co.uk", ""));
    QScopedPointer<QProcess> p(run.start("Pinlet"));
    QVERIFY(waitFor([] { return visibleWindows(kTitle).size() == 1; }));
    // Lets writes from start-up finish before both files are read for comparison.
    QTest::qWait(300);
    const QByteArray ini = run.read("Config.INI");
    const QByteArray dat = run.read("Fav.Dat");
    ::kill(static_cast<pid_t>(p->processId()), signal);
    QVERIFY(p->waitForFinished(20000));
    // A copy ended by an unhandled signal would report a crash; NormalExit and code 0 show the
    // program handled it, and neither file may change.
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
    QCOMPARE(run.read("Config.INI"), ini);
    QCOMPARE(run.read("Fav.Dat"), dat);
}

void TestApp::requestFromArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QByteArray>("line");
    // Relative file names in the rows are expected back made absolute against the current folder.
    const QByteArray cwd = QDir::currentPath().toUtf8();
    QTest::newRow("none") << QStringList{"Pinlet", "/min"} << true << QByteArray("restore");
    QTest::newRow("add the front page") << QStringList{"Pinlet", "--add-front-page"} << false
                                        << QByteArray("add-front-page");
    QTest::newRow("hidden, adding the front page")
        << QStringList{"Pinlet", "-min", "--add-front-page"} << true << QByteArray("add-front-page");
    QTest::newRow("firefox") << QStringList{"Pinlet", "--import", "firefox"} << false << QByteArray("import\tfirefox");
    QTest::newRow("Chromium, any case") << QStringList{"Pinlet", "--import", "Chromium"} << false
                                        << QByteArray("import\tChromium");
    QTest::newRow("hidden, importing") << QStringList{"Pinlet", "/MIN", "--import", "firefox"} << true
                                       << QByteArray("import\tfirefox");
    QTest::newRow("relative file") << QStringList{"Pinlet", "--import", "b m.html"} << false
                                   << "import\t" + cwd + "/b m.html";
    // After --export, "firefox" is a file name, not a browser.
    QTest::newRow("a file named firefox to export")
        << QStringList{"Pinlet", "--export", "firefox"} << false << "export\t" + cwd + "/firefox";
    // "min" in a file name later on does not hide the window.
    QTest::newRow("export to a file named min")
        << QStringList{"Pinlet", "--export", "min.html"} << false << "export\t" + cwd + "/min.html";
    QTest::newRow("the first command counts")
        << QStringList{"Pinlet", "--export", "a.html", "--add-front-page"} << false << "export\t" + cwd + "/a.html";
    // A command with no value, or an empty one, falls back to "restore".
    QTest::newRow("option without value") << QStringList{"Pinlet", "--export"} << false << QByteArray("restore");
    QTest::newRow("empty file name") << QStringList{"Pinlet", "--export", ""} << false << QByteArray("restore");
}

void TestApp::requestFromArguments() {
    QFETCH(QStringList, args);
    QFETCH(bool, hidden);
    QFETCH(QByteArray, line);
    QCOMPARE(RequestFromArguments(args).toLine(), line);
    QCOMPARE(StartHiddenRequested(args), hidden);
}

// Return on the visible window of that title until done. A key sent before the window has taken
// the focus is lost, so it is sent again, but only after a slow program has had time to handle
// the last one: a second Return sent while the first still waits would fall on whatever window
// comes next. The key goes to that window alone, never to whatever has the focus.
bool pressReturnUntil(const QString& title, const std::function<bool()>& done) {
    // Tries for up to 30 s; a round with no matching window, or more than one, sends no key but
    // still waits up to 3 s for done.
    return waitFor(
        [&] {
            const QStringList windows = visibleWindows(title);
            if (windows.size() == 1)
                QProcess::execute("xdotool", {"windowfocus", "--sync", windows[0], "key", "Return"});
            const bool finished = waitFor(done, 3000);
            QTest::qWait(500); // a key still on its way is handled before the test goes on
            return finished;
        },
        30000);
}

void TestApp::secondStartHandsOverExportAndImport() {
    ProgramFolderRun run;
    run.write("Config.INI", "[Categories]\nNews=1\n");
    run.write("Fav.Dat", recordBytes(0, "News", "Known", "https://known.example/", ""));
    run.write("in.html", "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><H3>Tech</H3>\n<DL><p>\n"
                         "<DT><A HREF=\"https://tech.example/\">Tech</A>\n</DL><p>\n</DL><p>\n");
    QScopedPointer<QProcess> first(run.start("Pinlet", {"/min"}));
    QVERIFY(first->waitForStarted());
    QVERIFY(waitFor([&] { return run.read("Config.INI").startsWith("[Categories]\nNews=1\n"); }));
    QTest::qWait(1000);

    // A path relative to the second copy's folder, which is not the first copy's.
    const QString relative = QDir(QDir::tempPath()).relativeFilePath(run.path("out.html"));
    QScopedPointer<QProcess> exporter(run.start("Pinlet", {"--export", relative}));
    QVERIFY(exporter->waitForFinished(20000));
    // The exporting copy hands the request over and ends with code 0; the file is written by the
    // first copy.
    QCOMPARE(exporter->exitCode(), 0);
    QVERIFY(waitFor([&] { return run.read("out.html").contains("https://known.example/"); }));
    QVERIFY(waitFor([] { return visibleWindows("^Export Bookmarks$").size() == 1; }));
    // Return must close the export report before the import starts.
    QVERIFY(pressReturnUntil("^Export Bookmarks$", [] { return visibleWindows("^Export Bookmarks$").isEmpty(); }));

    const QByteArray favBefore = run.read("Fav.Dat");
    QScopedPointer<QProcess> importer(run.start("Pinlet", {"--import", run.path("in.html")}));
    QVERIFY(importer->waitForFinished(20000));
    QVERIFY(waitFor([] { return visibleWindows("^Import Bookmarks$").size() == 1; }));
    // Nothing is written while the preview is up.
    QCOMPARE(run.read("Fav.Dat"), favBefore);
    // Return on the preview imports.
    QVERIFY(pressReturnUntil("^Import Bookmarks$", [&] { return run.read("Fav.Dat").size() == 2 * 628; }));
    QCOMPARE(run.read("Fav.Dat").mid(628), recordBytes(1, "Tech", "Tech", "https://tech.example/", ""));
    // The new category follows the old one, its counter past its one button.
    QVERIFY(run.read("Config.INI").startsWith("[Categories]\nNews=2\nTech=2\n"));
    // After both handovers the first copy still runs.
    QCOMPARE(first->state(), QProcess::Running);
    stop(first.get());
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
