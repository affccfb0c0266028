/*
 * Runs the updater end to end on a real display against one local nginx that initTestCase starts
 * and cleanupTestCase stops. Each test serves its own list and files under its own prefix on that
 * server: wholePass uses upd/ and realProgramEndsWhenCurrent uses cur/. wholePass drives the
 * wizard in process through WizardFixture but keeps the real program start.
 * realProgramEndsWhenCurrent instead launches the built PinletUpdate binary as a child process and
 * answers its windows with xdotool key presses.
 */
#include "WizardFixture.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// The whole update on a real display: nginx serves the list and the files, the running main
// program of this folder is stopped (a copy in another folder is not), the files are put in
// place with their modes, and the program starts again.
class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholePass();
    void realProgramEndsWhenCurrent();

private:
    // In a process namespace of our own (pid 1) the helper may carry the real name.
    static QString mainName() {
        // Outside its own process namespace the pid suffix gives each run a name that no other
        // process is likely to carry.
        return ::getpid() == 1 ? QStringLiteral("Pinlet") : QStringLiteral("PinletP%1").arg(::getpid());
    }
    // One server serves both tests; m_up records whether it came up, and m_error holds the reason
    // if it did not.
    NginxServer m_nginx;
    QString m_error;
    bool m_up = false;
};

void TestProgram::initTestCase() {
    ::signal(SIGPIPE, SIG_IGN);
    // The wizard's texts and date formats then follow one locale, whatever the machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (NginxServer::binary().isEmpty())
        QSKIP("nginx is not installed");
    m_up = m_nginx.start(&m_error);
    QVERIFY2(m_up, qPrintable(m_error));
}

void TestProgram::cleanupTestCase() {
    m_nginx.stop();
}

void TestProgram::wholePass() {
    const QString name = mainName();
    // When started, the new main program writes restarted.txt beside itself; that file is the
    // proof checked at the end that the program ran again.
    const QByteArray newMain = "#!/bin/sh\necho restarted > \"$(dirname \"$0\")/restarted.txt\"\n";
    const QByteArray newLib = pattern(70000, 9);
    m_nginx.put(QStringLiteral("upd/pinlet.htm"), "[" + name.toUtf8() +
                                                      "]\ndatetime=2040-01-01 00:00:00\n"
                                                      "[lib/core.dat]\ndatetime=1/1/2040 12:00:00 PM\n"
                                                      "[readme.txt]\ndatetime=5/13/2008 10:00:00\n");
    m_nginx.put(QStringLiteral("upd/") + name, newMain);
    m_nginx.put(QStringLiteral("upd/lib/core.dat"), newLib);

    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), name, {{QStringLiteral("Local"), m_nginx.url(QStringLiteral("upd/"))}});
    const QString installed = fx.folder + name;
    // A copy of sleep stands in as the installed main program, so a real process runs under that
    // name in the folder.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), installed));
    QVERIFY(::chmod(QFile::encodeName(installed).constData(), 0755) == 0);
    writeAll(fx.folder + QStringLiteral("lib/core.dat"), "old");
    writeAll(fx.folder + QStringLiteral("readme.txt"), "mine");

    QProcess running;
    running.start(installed, {QStringLiteral("600")});
    QVERIFY(running.waitForStarted(10000));
    // A copy of the same program in another folder is not the one being updated.
    QTemporaryDir elsewhere;
    const QString otherCopy = elsewhere.filePath(name);
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), otherCopy));
    QVERIFY(::chmod(QFile::encodeName(otherCopy).constData(), 0755) == 0);
    QProcess other;
    other.start(otherCopy, {QStringLiteral("600")});
    QVERIFY(other.waitForStarted(10000));
    // The guard kills the other copy however the test ends, because the pass itself is expected
    // not to.
    const auto endOther = qScopeGuard([&] {
        other.kill();
        other.waitForFinished();
    });

    TForm_Update& form = fx.create(name);
    // A freshly constructed form carries the real startExe. Copying it in makes the downloaded
    // script actually run instead of being only recorded.
    form.startExe = TForm_Update().startExe; // the real start
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy ended(&form, &TForm_Update::passEnded);
    QTest::mouseClick(fx.control(QStringLiteral("btn_next")), Qt::LeftButton);
    // The pass stops programs, downloads and restarts, so up to two minutes are allowed for
    // passEnded.
    QVERIFY(ended.wait(120000));

    QCOMPARE(fx.boxTexts(), QStringList{"Update completed!"});
    QCOMPARE(form.imageIndex(0), 1);
    QCOMPARE(form.imageIndex(1), 1);
    QCOMPARE(form.imageIndex(2), 3);
    // The sleep 600 process can only have ended because the pass stopped it.
    QVERIFY2(running.state() == QProcess::NotRunning || running.waitForFinished(15000), "the main program still runs");
    QVERIFY2(!other.waitForFinished(0) && other.state() == QProcess::Running, "the copy in another folder was stopped");
    QCOMPARE(readAll(installed), newMain);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(installed).constData(), &st), 0);
    // The replaced file must keep the 0755 mode it had before.
    QCOMPARE(int(st.st_mode & 0777), 0755);
    QCOMPARE(readAll(fx.folder + QStringLiteral("lib/core.dat")), newLib);
    QCOMPARE(readAll(fx.folder + QStringLiteral("readme.txt")), QByteArray("mine"));
    // The downloaded copy under update/ is gone once it has been moved into place.
    QVERIFY(!QFile::exists(fx.folder + QStringLiteral("update/") + name));
    // The restart is asynchronous, so the check polls for up to 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(fx.folder + QStringLiteral("restarted.txt")), 20000);
    QCOMPARE(fx.ends, (QList<QPair<int, bool>>{{0, false}}));
}

void TestProgram::realProgramEndsWhenCurrent() {
    // xdotool is the only way this test can press keys in the windows of a separate process.
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    // The list names only Pinlet, with an old date, so the installed Pinlet counts as current.
    m_nginx.put(QStringLiteral("cur/pinlet.htm"), "[Pinlet]\ndatetime=2008-05-13 10:00:00\n");
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // This runs the built binary rather than the in-process form, with its own Update.ini in a
    // temporary folder.
    QVERIFY(QFile::copy(QStringLiteral(PINLET_BIN_DIR "/PinletUpdate"), folder + QStringLiteral("PinletUpdate")));
    writeAll(folder + QStringLiteral("Update.ini"), "[chis]\nSubSys=pinlet\nexe=Pinlet\n[update]\nLocal=" +
                                                        m_nginx.url(QStringLiteral("cur/")).toUtf8() + "\n");
    writeAll(folder + QStringLiteral("Pinlet"), "installed");
    QDir().mkpath(folder + QStringLiteral("update"));

    QProcess updater;
    updater.start(folder + QStringLiteral("PinletUpdate"));
    QVERIFY(updater.waitForStarted(10000));
    auto xdotool = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        p.waitForFinished(30000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    };
    // Return on the wizard presses its focused main button; Return on the message box
    // that says the installation is current closes it.
    QString window;
    // Assigning inside the condition keeps the id of the visible window whose title is exactly
    // "Pinlet Update".
    QTRY_VERIFY_WITH_TIMEOUT(!(window = xdotool({"search", "--onlyvisible", "--name", "^Pinlet Update$"})).isEmpty(),
                             30000);
    // The search may print several ids, one per line; only the first is used.
    window = window.section(u'\n', 0, 0);
    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "--window", window, "Return"});
    QString box;
    // The message box is found by its empty title. The wait also ends if the updater has already
    // quit.
    QTRY_VERIFY_WITH_TIMEOUT(!(box = xdotool({"search", "--onlyvisible", "--name", "^$"})).isEmpty() ||
                                 updater.state() == QProcess::NotRunning,
                             30000);
    // Return is sent up to 20 times, one second apart, until the updater exits, in case the box
    // was not yet focused for an earlier press.
    for (int i = 0; i < 20 && updater.state() == QProcess::Running; ++i) {
        xdotool({"key", "Return"});
        updater.waitForFinished(1000);
    }
    QVERIFY(updater.state() == QProcess::NotRunning || updater.waitForFinished(30000));
    // On an abnormal exit, the updater's stderr becomes the failure message.
    QVERIFY2(updater.exitStatus() == QProcess::NormalExit, updater.readAllStandardError().constData());
    QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
    QCOMPARE(updater.exitCode(), 0);
    // The fetched list is kept as update/update.ini, beginning with its [Pinlet] section.
    QVERIFY(readAll(folder + QStringLiteral("update/update.ini")).startsWith("[Pinlet]"));
    QCOMPARE(readAll(folder + QStringLiteral("Pinlet")), QByteArray("installed"));
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
