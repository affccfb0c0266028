/*
 * Drives the update wizard form end to end against real HTTP servers and real files, checking its
 * layout, how it reads settings, the list fetch, downloads, copies into the program folder, and
 * the stop and close paths. Each test builds a WizardFixture, which owns a program folder and
 * records message boxes, program starts and pass ends. The test writes settings into it, creates
 * the form under a per-process main program name and presses Next. Lists and files come from one
 * nginx instance shared by all tests, from a HeldSite that sends part of one file and then holds
 * the rest, or from a ScriptedServer. Tests that need nginx skip when it did not start, and the
 * full-disk test skips when it cannot mount its small disk.
 */
#include "ErrorReport.h"
#include "WizardFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
// kOld lies before the current time and kNew after it. A file installed with a recent time
// therefore counts as current against kOld and as outdated against kNew.
const QString kOld = QStringLiteral("2008-05-13 10:00:00");
const QString kNew = QStringLiteral("2040-01-01 00:00:00");

// Keeps the permission, setuid, setgid and sticky bits and drops the file type, so rwxr-x--- gives
// 0750. If stat fails, the zero-filled struct makes the result 0.
int modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 07777);
}

// Includes the process id, so two test processes running at once give their main programs
// different names.
QString mainName() {
    return QStringLiteral("PinletW%1").arg(::getpid());
}

// A small tmpfs over a folder for one test, so that the disk can be filled up. The test runs
// in a mount namespace of its own where the system allows it; the mount goes away with it.
class SmallDisk {
public:
    // Mounts a 1 MiB tmpfs with root mode 0755, which needs mount privilege. While the mount
    // stands, whatever the folder held before is hidden. On failure the errno text is kept for the
    // skip message.
    explicit SmallDisk(const QString& folder) : m_folder(folder) {
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            "size=1m,mode=0755") == 0;
        if (!m_mounted)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    // A lazy detach lets the unmount succeed even while a file on it is still open. The tmpfs
    // contents are discarded with it.
    ~SmallDisk() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }
    // Counts the blocks available to unprivileged writers times the fragment size. If statvfs
    // fails, the zeroed struct gives 0.
    qint64 freeBytes() const {
        struct statvfs st {};
        ::statvfs(QFile::encodeName(m_folder).constData(), &st);
        return qint64(st.f_bavail) * qint64(st.f_frsize);
    }
    // Fills the disk until exactly bytes are free.
    bool leaveFree(qint64 bytes) const {
        // Append mode lets a second call add to the same filler rather than truncate it.
        QFile filler(m_folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        // For example, with 300,000 bytes free and 8,192 asked, 291,808 bytes of filler are
        // written. The call returns false if less than the asked amount is already free, if the
        // write is short, or if the free count afterwards is not exactly the asked amount.
        const qint64 more = freeBytes() - bytes;
        return more >= 0 && filler.write(QByteArray(more, 'f')) == more && filler.flush() && freeBytes() == bytes;
    }

private:
    QString m_folder;
    // Decides whether the destructor unmounts anything.
    bool m_mounted = false;
    QString m_error;
};
} // namespace

// Each private slot is one Qt Test case; a slot with a _data twin runs once per row added there.
class TestWizard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void startUpReadsSettings();
    void layout_data();
    void layout();
    void choosingAServer();
    void listFetchFails_data();
    void listFetchFails();
    void slashAddedAndEverythingCurrent();
    void emptyList();
    void mixedPass();
    void pathEscapingNames();
    void failedCopyKeepsDownload();
    void fullDisk_data();
    void fullDisk();
    void stopDuringLastFileWaits();
    void stopDuringEarlierFileStillFinishes();
    void closeDuringPass_data();
    void closeDuringPass();
    void downloadEndingWhileAsked_data();
    void downloadEndingWhileAsked();
    void silentDownloadLeavesWindowResponsive();
    void closeWhileMainProgramStops();
    void closeOutsidePass();
    void unreadableDateEndsPass();
    void whatsNewAndBack();

private:
    // The list URL ends in a slash; slashAddedAndEverythingCurrent chops it to check that the
    // wizard adds it back.
    QString listUrl() const { return m_nginx.url(QStringLiteral("upd/")); }
    // Publishes the update list and files under upd/ on nginx.
    void publish(const QByteArray& list, const QList<QPair<QString, QByteArray>>& files = {}) {
        // The list always goes to upd/pinlet.htm, and each file goes under upd/ by its name. The
        // server is shared by all tests, so each test publishes its own list before the form
        // fetches it.
        m_nginx.put(QStringLiteral("upd/pinlet.htm"), list);
        for (const auto& f : files)
            m_nginx.put(QStringLiteral("upd/") + f.first, f.second);
    }
    // Writes the content first and then sets the modification time, which the wizard compares with
    // the list's datetime. The file must be open for setFileTime, hence the ReadWrite open.
    void install(WizardFixture& fx, const QString& name, const QByteArray& bytes, const QDateTime& time) {
        writeAll(fx.folder + name, bytes);
        QFile f(fx.folder + name);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.setFileTime(time, QFileDevice::FileModificationTime);
    }
    // The update list and files under upd/ on a site that holds the rest of one file back.
    static std::unique_ptr<HeldSite> heldSite(const QByteArray& list, const QList<QPair<QString, QByteArray>>& files,
                                              const QString& held, qint64 heldBytes) {
        // Same layout as publish, but served by a HeldSite owned by the calling test.
        QMap<QString, QByteArray> all{{QStringLiteral("upd/pinlet.htm"), list}};
        for (const auto& f : files)
            all.insert(QStringLiteral("upd/") + f.first, f.second);
        // The held file gets the same upd/ prefix. heldBytes is how much of it goes out before the
        // site holds back the rest.
        return std::make_unique<HeldSite>(all, QStringLiteral("upd/") + held, heldBytes);
    }
    // The warning keeps the reason nginx is missing in the test log next to the skip.
    bool requireNginx() {
        if (!m_up)
            qWarning("nginx: %s", qPrintable(m_error));
        return m_up;
    }

    // Started once for the whole run and stopped in cleanupTestCase.
    NginxServer m_nginx;
    QString m_error;
    // Stays false when no nginx binary is found or when start fails.
    bool m_up = false;
};

void TestWizard::initTestCase() {
    ::signal(SIGPIPE, SIG_IGN);
    // Fixes the default locale, so text formatted through QLocale, such as the grouped byte counts
    // checked later, is the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // unreadableDateEndsPass expects this caption on the date error box.
    setErrorReportCaption(QStringLiteral("PinletUpdate"));
    // whatsNewAndBack expects Button1 to open exactly this address.
    qputenv("PINLET_SITE", "http://127.0.0.1:9/site/");
    // Without a binary, start is not attempted and every NEED_NGINX test skips.
    if (!NginxServer::binary().isEmpty())
        m_up = m_nginx.start(&m_error);
}

void TestWizard::cleanupTestCase() {
    m_nginx.stop();
}

// Leaves the test at once with a skip when nginx is not up. It expands to a bare if, so it must
// stand as a whole statement.
#define NEED_NGINX()                                                                                                   \
    if (!requireNginx())                                                                                               \
    QSKIP("nginx is not available")

void TestWizard::startUpReadsSettings() {
    WizardFixture fx;
    // The servers come in file order on purpose: Zeta before Alpha shows that nothing is sorted.
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("Pinlet"),
                     {{QStringLiteral("Zeta"), QStringLiteral("http://z.example/u/")},
                      {QStringLiteral("Alpha"), QStringLiteral("http://a.example/u/")},
                      {QStringLiteral("Mirror=2"), QStringLiteral("http://m.example/")}});
    TForm_Update& form = fx.create(mainName());
    QCOMPARE(form.ListName, QStringLiteral("pinlet"));
    QCOMPARE(form.ProgramFolder, fx.folder);
    QVERIFY(form.CanFinish);
    auto* list = fx.control<QListWidget>(QStringLiteral("ListBox_servers"));
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->item(i)->text());
    // File order; a name ends at the first "=".
    QCOMPARE(names, (QStringList{"Zeta", "Alpha", "Mirror"}));
    // No row is selected at start, yet the field already holds the first server's address.
    QCOMPARE(list->currentRow(), -1);
    QCOMPARE(fx.control<QLineEdit>(QStringLiteral("Edt_url"))->text(), QStringLiteral("http://z.example/u/"));
    QCOMPARE(fx.control<QStackedWidget>(QStringLiteral("Notebook_step"))->currentWidget()->objectName(),
             QStringLiteral("Default"));

    // No settings at all: nothing listed, nothing in the field.
    WizardFixture empty;
    TForm_Update& bare = empty.create(mainName());
    QCOMPARE(empty.control<QListWidget>(QStringLiteral("ListBox_servers"))->count(), 0);
    QVERIFY(empty.control<QLineEdit>(QStringLiteral("Edt_url"))->text().isEmpty());
    QVERIFY(bare.ListName.isEmpty());
}

void TestWizard::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    // Each row names one control by its object name. The caption is checked only when the control
    // is a QPushButton.
    QTest::newRow("side picture") << "Image1" << QRect(12, 12, 115, 229) << "";
    QTest::newRow("pages") << "Notebook_step" << QRect(141, 4, 401, 213) << "";
    QTest::newRow("servers") << "ListBox_servers" << QRect(10, 24, 380, 134) << "";
    QTest::newRow("group") << "GroupBox1" << QRect(2, 168, 396, 41) << "";
    QTest::newRow("url") << "Edt_url" << QRect(80, 13, 300, 18) << "";
    QTest::newRow("files") << "ListView_files" << QRect(16, 26, 369, 139) << "";
    QTest::newRow("gauge") << "Gauge_process" << QRect(16, 190, 369, 17) << "";
    QTest::newRow("back") << "btn_pre" << QRect(181, 224, 87, 23) << "&< Back";
    // btn_next overlaps btn_pre's place; this works because btn_pre starts hidden, as the test
    // checks.
    QTest::newRow("next") << "btn_next" << QRect(176, 224, 129, 23) << "Start";
    QTest::newRow("what's new") << "Button1" << QRect(379, 224, 118, 23) << "What's new";
    // Button2 sits at x 618, past the form's 542-pixel width. The caption string is compared as
    // written.
    QTest::newRow("stop, off the edge") << "Button2" << QRect(618, 224, 87, 23) << "中断下载";
}

void TestWizard::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    WizardFixture fx;
    TForm_Update& form = fx.create(mainName());
    QCOMPARE(form.windowTitle(), QStringLiteral("Pinlet Update"));
    QCOMPARE(form.size(), QSize(542, 251));
    // The control must exist before its geometry is compared; QVERIFY2 names the missing one.
    QWidget* w = fx.control(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->geometry(), geometry);
    if (auto* b = qobject_cast<QPushButton*>(w))
        QCOMPARE(b->text(), caption);
    if (name == u"btn_pre")
        QVERIFY(!w->isEnabled() && w->isHidden());
    if (name == u"Button2")
        QVERIFY(!w->isEnabled() && !w->accessibleName().isEmpty());
    if (name == u"ListView_files") {
        auto* tree = static_cast<QTreeWidget*>(w);
        QTreeWidgetItem* h = tree->headerItem();
        QCOMPARE((QStringList{h->text(0), h->text(1), h->text(2)}), (QStringList{"File Name", "Modified", "Status"}));
        // Column 0's width is left unchecked; only the date and status columns have fixed widths.
        QCOMPARE(tree->columnWidth(1), 130);
        QCOMPARE(tree->columnWidth(2), 88);
        QCOMPARE(fx.control<QLabel>(QStringLiteral("Label4"))->text(), QStringLiteral("All files"));
        QCOMPARE(fx.control<QLabel>(QStringLiteral("Label4"))->pos(), QPoint(18, 171));
    }
}

void TestWizard::choosingAServer() {
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QString(),
                     {{QStringLiteral("One"), QStringLiteral("http://one.example/")},
                      {QStringLiteral("Two"), QStringLiteral("http://two.example/x/")}});
    fx.create(mainName());
    auto* list = fx.control<QListWidget>(QStringLiteral("ListBox_servers"));
    // Choosing a row copies that server's address into the URL field, in both directions.
    list->setCurrentRow(1);
    QCOMPARE(fx.control<QLineEdit>(QStringLiteral("Edt_url"))->text(), QStringLiteral("http://two.example/x/"));
    list->setCurrentRow(0);
    QCOMPARE(fx.control<QLineEdit>(QStringLiteral("Edt_url"))->text(), QStringLiteral("http://one.example/"));
}

void TestWizard::listFetchFails_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("updateFolder");
    // The port is free at the time the rows are built, so a connect to it is refused.
    const QString closedPort = QStringLiteral("http://127.0.0.1:%1/upd/").arg(freeLoopbackPort());
    QTest::newRow("nobody listening") << closedPort << true;
    QTest::newRow("no server entry") << QString() << true;
    // "NGINX/" rows turn into a nginx address below; "none/" has no list published under it.
    QTest::newRow("list missing on the server") << "NGINX/none/" << true;
    // The list exists here, but the fixture's update folder is removed before the pass, and the
    // pass still reports the same error.
    QTest::newRow("no update folder") << "NGINX/upd/" << false;
    // SILENT turns into a server that accepts the connection and never answers.
    QTest::newRow("server never answers") << "SILENT" << true;
}

void TestWizard::listFetchFails() {
    QFETCH(QString, url);
    QFETCH(bool, updateFolder);
    if (url.startsWith(u"NGINX/")) {
        NEED_NGINX();
        // Strips the six-character "NGINX/" prefix, so "NGINX/upd/" becomes nginx's "upd/"
        // address.
        url = m_nginx.url(url.mid(6));
        publish("[Pinlet]\ndatetime=" + kNew.toUtf8() + "\n");
    }
    std::unique_ptr<ScriptedServer> silent;
    if (url == u"SILENT") {
        // The handler runs for one connection and holds it for at most 1200 polls of 50 ms, about
        // a minute. It leaves early when recv reports the client closed, or when the server is
        // stopping.
        silent = std::make_unique<ScriptedServer>([&silent](int fd, const QByteArray&, int) {
            // Keep the connection open and say nothing until the client gives up.
            for (int i = 0; i < 1200 && !silent->stopping(); ++i) {
                char c;
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 50) > 0 && ::recv(fd, &c, 1, 0) <= 0)
                    break;
            }
        });
        // The URL is built only after the server exists, since the handler reads silent through
        // the captured reference.
        url = silent->url(QStringLiteral("upd/"));
    }
    WizardFixture fx;
    if (!updateFolder)
        QDir(fx.folder + QStringLiteral("update")).removeRecursively();
    QList<QPair<QString, QString>> servers;
    if (!url.isEmpty())
        servers.append({QStringLiteral("Here"), url});
    // The second argument stays "Pinlet" in every row; only the server entry varies.
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("Pinlet"), servers);
    TForm_Update& form = fx.create(mainName());
    // The window goes on handling its events while the list is fetched: the press returns at
    // once, and the window's timers fire until the fetch gives up.
    int ticks = 0;
    QTimer tick;
    // The timer's receiver is the form, so ticks count only while the form's thread handles
    // events.
    connect(&tick, &QTimer::timeout, &form, [&] { ++ticks; });
    tick.start(100);
    QElapsedTimer clock;
    clock.start();
    QSignalSpy ended(&form, &TForm_Update::passEnded);
    fx.control<QPushButton>(QStringLiteral("btn_next"))->click();
    // Right after the click, the silent server has not answered, so the pass must still be running
    // with no end signalled.
    if (silent) {
        QVERIFY(ended.isEmpty());
        QVERIFY(form.passRunning());
    }
    // Checks the spy first, because a fast failure may already have ended the pass before wait
    // starts.
    QVERIFY(!ended.isEmpty() || ended.wait(60000));
    if (silent) {
        // The give-up comes no sooner than 4.5 s, and more than ten 100 ms ticks show the event
        // loop kept running meanwhile.
        QVERIFY(clock.elapsed() >= 4500);
        QVERIFY(ticks > 10);
    }
    QCOMPARE(fx.dialogs.boxes.size(), 1);
    const auto box = fx.dialogs.boxes.first();
    QCOMPARE(box.text, QStringLiteral("Updating Error! Please try again."));
    QCOMPARE(box.caption, QStringLiteral("Error"));
    QCOMPARE(box.icon, Dialogs::Icon::Error);
    // Every failure row gives one error box owned by the form. The wizard returns to page 0 with
    // "Start Updating" enabled, and no end is recorded.
    QVERIFY(box.owned);
    QCOMPARE(fx.control<QStackedWidget>(QStringLiteral("Notebook_step"))->currentIndex(), 0);
    auto* next = fx.control<QPushButton>(QStringLiteral("btn_next"));
    QCOMPARE(next->text(), QStringLiteral("Start Updating"));
    QVERIFY(next->isEnabled());
    QVERIFY(!form.CanFinish);
    QVERIFY(!form.passRunning());
    QVERIFY(fx.ends.isEmpty());
}

void TestWizard::slashAddedAndEverythingCurrent() {
    NEED_NGINX();
    // Both lines end in CRLF. The second section uses a backslash path and a US-style date,
    // matching the installed lang/de.qm time exactly.
    publish("[Pinlet]\ndatetime=" + kOld.toUtf8() + "\r\n[lang\\de.qm]\ndatetime=5/13/2008 10:00:00\r\n",
            {{QStringLiteral("Pinlet"), "new"}});
    WizardFixture fx;
    QString url = listUrl();
    // Removes the trailing slash; the field is expected to show it again after the pass.
    url.chop(1);
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("Pinlet"), {{QStringLiteral("Main"), url}});
    const QDateTime recent = QDateTime::currentDateTime().addDays(-1);
    install(fx, QStringLiteral("Pinlet"), "old", recent);
    // The list's date equals the installed file's time: no download either.
    install(fx, QStringLiteral("lang/de.qm"), "de", QDateTime(QDate(2008, 5, 13), QTime(10, 0)));
    TForm_Update& form = fx.create(mainName());
    QVERIFY(fx.pressNext());

    QCOMPARE(fx.control<QLineEdit>(QStringLiteral("Edt_url"))->text(), url + u'/');
    // The list is saved as served, with one extra newline added at the end.
    QCOMPARE(readAll(fx.folder + QStringLiteral("update/update.ini")),
             "[Pinlet]\ndatetime=" + kOld.toUtf8() + "\r\n[lang\\de.qm]\ndatetime=5/13/2008 10:00:00\r\n\n");
    auto* files = fx.control<QTreeWidget>(QStringLiteral("ListView_files"));
    QCOMPARE(files->topLevelItemCount(), 2);
    for (int row = 0; row < 2; ++row) {
        // Image index 3 goes with the "Needn't Update" status.
        QCOMPARE(form.imageIndex(row), 3);
        QCOMPARE(files->topLevelItem(row)->text(2), QStringLiteral("Needn't Update"));
    }
    // The tree shows the section name with its backslash, not the installed path.
    QCOMPARE(files->topLevelItem(1)->text(0), QStringLiteral("lang\\de.qm"));
    QCOMPARE(files->topLevelItem(0)->text(1), kOld);
    QCOMPARE(fx.boxTexts(), QStringList{"This is the latest version"});
    // The "latest version" box has no owner and no caption, unlike the error box.
    QVERIFY(!fx.dialogs.boxes.first().owned);
    QVERIFY(fx.dialogs.boxes.first().caption.isEmpty());
    // Only one end is recorded. Nothing was started, and the installed file is untouched.
    QCOMPARE(fx.ends, (QList<QPair<int, bool>>{{0, false}}));
    QVERIFY(fx.started.isEmpty());
    QCOMPARE(readAll(fx.folder + QStringLiteral("Pinlet")), QByteArray("old"));
}

void TestWizard::emptyList() {
    NEED_NGINX();
    // A list with only a comment line yields no rows and the same "latest version" outcome as a
    // fully current list.
    publish("; nothing to update\n");
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("Pinlet"), {{QStringLiteral("Main"), listUrl()}});
    TForm_Update& form = fx.create(mainName());
    QVERIFY(fx.pressNext());
    QCOMPARE(fx.control<QTreeWidget>(QStringLiteral("ListView_files"))->topLevelItemCount(), 0);
    QCOMPARE(fx.boxTexts(), QStringList{"This is the latest version"});
    QCOMPARE(fx.ends.size(), 1);

    // After a failed fetch (which stops), an empty list leaves the wizard waiting.
    WizardFixture again;
    again.writeSettings(QStringLiteral("pinlet"), QStringLiteral("Pinlet"),
                        {{QStringLiteral("Main"), QStringLiteral("http://127.0.0.1:%1/").arg(freeLoopbackPort())}});
    TForm_Update& second = again.create(mainName());
    auto* next = again.control<QPushButton>(QStringLiteral("btn_next"));
    // The first press fails on the refused port. The second fetches the empty list after the URL
    // is changed.
    QVERIFY(again.pressNext());
    again.control<QLineEdit>(QStringLiteral("Edt_url"))->setText(listUrl());
    QVERIFY(again.pressNext());
    // After that earlier failure, the empty list leaves the wizard on "Continue to Download"
    // instead of finishing or ending.
    QVERIFY(!second.CanFinish);
    QCOMPARE(next->text(), QStringLiteral("Continue to Download"));
    QVERIFY(again.ends.isEmpty());
    // The first form is kept only to hold its fixture's state; nothing more is checked on it.
    Q_UNUSED(form);
}

void TestWizard::mixedPass() {
    NEED_NGINX();
    // The 200,000-byte app gives several progress updates. readme.txt has an old list date while a
    // fresh copy is installed, so it must not be downloaded.
    const QByteArray app = pattern(200000, 1), lib = pattern(5000, 2), doc = "docs";
    publish(
        "[app.bin]\ndatetime=" + kNew.toUtf8() + "\n[lib/core.so]\ndatetime=" + kNew.toUtf8() +
            "\n[readme.txt]\ndatetime=" + kOld.toUtf8() + "\n",
        {{QStringLiteral("app.bin"), app}, {QStringLiteral("lib/core.so"), lib}, {QStringLiteral("readme.txt"), doc}});
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("app.bin"), {{QStringLiteral("Main"), listUrl()}});
    install(fx, QStringLiteral("app.bin"), "old app", QDateTime::currentDateTime().addDays(-3));
    // ReadOwner, WriteOwner, ExeOwner, ReadGroup and ExeGroup make 0750, which the replaced file
    // must keep.
    QFile::setPermissions(fx.folder + QStringLiteral("app.bin"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    install(fx, QStringLiteral("readme.txt"), "mine", QDateTime::currentDateTime());
    TForm_Update& form = fx.create(mainName());
    QStringList progress;
    // Runs at each progress update during the download. It records Label4's text and checks that
    // Stop is on, that Next is disabled with its widened download caption, and that the pass is
    // running.
    connect(&form, &TForm_Update::progressShown, this, [&] {
        progress.append(fx.control<QLabel>(QStringLiteral("Label4"))->text());
        QVERIFY(fx.control<QPushButton>(QStringLiteral("Button2"))->isEnabled());
        QCOMPARE(fx.control<QPushButton>(QStringLiteral("btn_next"))->text(), QStringLiteral("Downloading files.."));
        QVERIFY(!fx.control<QPushButton>(QStringLiteral("btn_next"))->isEnabled());
        QCOMPARE(fx.control<QPushButton>(QStringLiteral("btn_next"))->geometry(), QRect(160, 224, 179, 23));
        QVERIFY(form.passRunning());
    });
    QVERIFY(fx.pressNext());

    // Rows 0 and 1 were downloaded (index 1); the readme row is index 3, not needed.
    QCOMPARE(form.imageIndex(0), 1);
    QCOMPARE(form.imageIndex(1), 1);
    QCOMPARE(form.imageIndex(2), 3);
    auto* files = fx.control<QTreeWidget>(QStringLiteral("ListView_files"));
    QCOMPARE(files->topLevelItem(0)->text(2), QStringLiteral("Downloading"));
    // A receive may bring less than a whole block; the text follows whatever came.
    QVERIFY(progress.first().endsWith(QStringLiteral(" bytes / 200,000 bytes ")));
    QVERIFY(progress.contains(QStringLiteral("200,000 bytes / 200,000 bytes ")));
    QCOMPARE(progress.last(), QStringLiteral("5,000 bytes / 5,000 bytes "));
    QCOMPARE(readAll(fx.folder + QStringLiteral("app.bin")), app);
    QCOMPARE(readAll(fx.folder + QStringLiteral("lib/core.so")), lib);
    QCOMPARE(readAll(fx.folder + QStringLiteral("readme.txt")), QByteArray("mine"));
    // The mode survives the replacement, and the downloads are gone from update/ once copied.
    QCOMPARE(modeOf(fx.folder + QStringLiteral("app.bin")), 0750);
    QVERIFY(!QFile::exists(fx.folder + QStringLiteral("update/app.bin")));
    QVERIFY(!QFile::exists(fx.folder + QStringLiteral("update/lib/core.so")));
    QCOMPARE(fx.boxTexts(), QStringList{"Update completed!"});
    // app.bin, named as the main program in the settings, is started again from the program
    // folder.
    QCOMPARE(fx.started, (QList<QPair<QString, QString>>{{"app.bin", fx.folder}}));
    QCOMPARE(fx.ends, (QList<QPair<int, bool>>{{0, false}}));
    QCOMPARE(fx.control<QPushButton>(QStringLiteral("btn_next"))->text(), QStringLiteral("Copying files.."));
}

void TestWizard::pathEscapingNames() {
    NEED_NGINX();
    WizardFixture fx;
    // fx.outer holds the program folder. Every escaping name aims at it or at the nginx root.
    const QString outside = fx.outer.path();
    const QByteArray when = "\ndatetime=" + kNew.toUtf8() + "\n";
    // Four names try to leave the program folder: "../" with a slash, "..\\" with a backslash, an
    // absolute path and a drive-letter path. Only good.txt is a plain name.
    publish("[../escape.txt]" + when + "[..\\escape2.txt]" + when + "[" + outside.toUtf8() + "/abs.txt]" + when +
                "[C:\\evil.txt]" + when + "[good.txt]" + when,
            {{QStringLiteral("good.txt"), "good"}});
    // Published at the nginx root, so a request that resolved "../" would find content to write.
    m_nginx.put(QStringLiteral("escape.txt"), "evil");
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("good.txt"), {{QStringLiteral("Main"), listUrl()}});
    TForm_Update& form = fx.create(mainName());
    QVERIFY(fx.pressNext());
    // Each of the four escaping rows ends with image index 2, failed, while good.txt is index 1,
    // updated.
    for (int row = 0; row < 4; ++row)
        QCOMPARE(form.imageIndex(row), 2);
    QCOMPARE(form.imageIndex(4), 1);
    QVERIFY(!QFile::exists(outside + QStringLiteral("/escape.txt")));
    QVERIFY(!QFile::exists(outside + QStringLiteral("/escape2.txt")));
    QVERIFY(!QFile::exists(outside + QStringLiteral("/abs.txt")));
    // Nothing was created next to the program folder: the outer folder still holds only its one
    // entry.
    QCOMPARE(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"prog"});
    QCOMPARE(readAll(fx.folder + QStringLiteral("good.txt")), QByteArray("good"));
    // Four files could not be updated: no claim of success.
    QCOMPARE(fx.dialogs.boxes.size(), 1);
    QVERIFY(fx.dialogs.boxes.first().text != u"Update completed!");
    // The single report names the escaping file instead of claiming success.
    QVERIFY(fx.dialogs.boxes.first().text.contains(QStringLiteral("../escape.txt")));
}

void TestWizard::failedCopyKeepsDownload() {
    NEED_NGINX();
    publish("[data.bin]\ndatetime=" + kNew.toUtf8() + "\n[ok.bin]\ndatetime=" + kNew.toUtf8() + "\n",
            {{QStringLiteral("data.bin"), "fresh data"}, {QStringLiteral("ok.bin"), "ok"}});
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("Pinlet"), {{QStringLiteral("Main"), listUrl()}});
    // A folder where the file should go: the copy cannot replace it.
    QDir().mkpath(fx.folder + QStringLiteral("data.bin/inside"));
    fx.create(mainName());
    QVERIFY(fx.pressNext());
    // The failed file's download stays in update/ for a later pass, and the directory is left as
    // it was.
    QCOMPARE(readAll(fx.folder + QStringLiteral("update/data.bin")), QByteArray("fresh data"));
    QVERIFY(QFileInfo(fx.folder + QStringLiteral("data.bin/inside")).isDir());
    QCOMPARE(readAll(fx.folder + QStringLiteral("ok.bin")), QByteArray("ok"));
    QCOMPARE(fx.dialogs.boxes.size(), 1);
    // A partial failure gives a warning that names only the file that failed.
    QCOMPARE(fx.dialogs.boxes.first().icon, Dialogs::Icon::Warning);
    QVERIFY(fx.dialogs.boxes.first().text.contains(QStringLiteral("data.bin")));
    QVERIFY(!fx.dialogs.boxes.first().text.contains(QStringLiteral("ok.bin")));
}

// The program folder on a disk that fills up while the updater writes. The old file stays
// whole and the failure is reported: a program file whose copy does not fit keeps its old
// version and its download, and counts as failed; an update list that does not fit leaves the
// last list as it was. freePages: what is left free just before the pass starts.
void TestWizard::fullDisk_data() {
    // Each row fails exactly one write: the copy of big.bin into the program folder, or the save
    // of update.ini.
    QTest::addColumn<bool>("copyFails"); // else the list's save fails
    QTest::addColumn<int>("freePages");
    // The list's save takes one page. The copy of 70,000 bytes writes 16 pages, then the last
    // 4,464 bytes, of which only 4,096 fit.
    QTest::newRow("program file copy") << true << 1 + 17;
    // The list is 20,000 bytes; two pages are free.
    QTest::newRow("update list save") << false << 2;
}

void TestWizard::fullDisk() {
    NEED_NGINX();
    QFETCH(bool, copyFails);
    QFETCH(int, freePages);
    const QByteArray program = pattern(70000, 5);
    QByteArray list = "[big.bin]\ndatetime=" + kNew.toUtf8() + "\n";
    // Only the list-save row pads the list, with comment lines up to 20,000 bytes.
    if (!copyFails)
        while (list.size() < 20000)
            list += "; a comment line that makes the list long enough to fill the disk\n";
    publish(list, {{QStringLiteral("big.bin"), program}});
    const QByteArray oldList = "[old.bin]\ndatetime=" + kOld.toUtf8() + "\n";

    WizardFixture fx;
    SmallDisk disk(fx.folder);
    // Mounting needs root; without it the test skips with the reason and what to do.
    if (!disk.mounted())
        QSKIP(qPrintable(QStringLiteral("cannot mount a small disk over the program folder (%1); "
                                        "run as root")
                             .arg(disk.error())));
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("Pinlet"), {{QStringLiteral("Main"), listUrl()}});
    install(fx, QStringLiteral("big.bin"), "old program", QDateTime::currentDateTime().addDays(-3));
    // Downloaded in full already: the pass writes nothing more into the update folder.
    writeAll(fx.folder + QStringLiteral("update/big.bin"), program);
    if (!copyFails)
        writeAll(fx.folder + QStringLiteral("update/update.ini"), oldList);
    const int page = 4096;
    // The filler goes in after every file above, so the free space is exact when the pass starts.
    QVERIFY(disk.leaveFree(qint64(freePages) * page));

    fx.create(mainName());
    QVERIFY(fx.pressNext());
    // In both rows the installed program keeps its old content and the download stays whole.
    QCOMPARE(readAll(fx.folder + QStringLiteral("big.bin")), QByteArray("old program"));
    QCOMPARE(readAll(fx.folder + QStringLiteral("update/big.bin")), program);
    if (copyFails) {
        QCOMPARE(fx.dialogs.boxes.size(), 1);
        QCOMPARE(fx.dialogs.boxes.first().icon, Dialogs::Icon::Warning);
        QVERIFY(fx.dialogs.boxes.first().text.contains(QStringLiteral("big.bin")));
    } else {
        // A failed list save ends the pass with the general error, before any copy.
        QCOMPARE(fx.boxTexts(), QStringList{"Updating Error! Please try again."});
        QCOMPARE(readAll(fx.folder + QStringLiteral("update/update.ini")), oldList);
    }
    // Nothing half-written is left behind to take up the space.
    QStringList left = QDir(fx.folder).entryList(QDir::Files);
    left += QDir(fx.folder + QStringLiteral("update")).entryList(QDir::Files);
    left.sort();
    // The case-sensitive sort puts "Update.ini" before the lowercase names. Besides the two
    // big.bin copies, the filler and the two ini files, no file remains in either folder.
    QCOMPARE(left, (QStringList{"Update.ini", "big.bin", "big.bin", "filler", "update.ini"}));
}

// The stop cases use a server that holds the rest of the file back, so that the stop surely
// comes while the download runs.
void TestWizard::stopDuringLastFileWaits() {
    // 300,000 bytes, of which the site sends 100,000 before holding, so Stop surely comes
    // mid-download.
    const QByteArray big = pattern(300000, 3);
    // Released before the part is written: the part belongs to this release.
    const QByteArray released =
        QDateTime::currentDateTime().addDays(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    const auto site = heldSite("[big.bin]\ndatetime=" + released + "\n", {{QStringLiteral("big.bin"), big}},
                               QStringLiteral("big.bin"), 100000);
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("Pinlet"),
                     {{QStringLiteral("Main"), site->url(QStringLiteral("upd/"))}});
    TForm_Update& form = fx.create(mainName());
    bool stopOnce = true;
    // Stops on the first progress update only; std::exchange clears the flag so later updates do
    // nothing.
    connect(&form, &TForm_Update::progressShown, this, [&] {
        if (std::exchange(stopOnce, false))
            fx.control<QPushButton>(QStringLiteral("Button2"))->click();
    });
    auto* next = fx.control<QPushButton>(QStringLiteral("btn_next"));
    QVERIFY(fx.pressNext());
    // When the stopped file is the last one, the pass does not end. The row is failed, Next offers
    // "Continue to Download", and a partial file stays in update/.
    QCOMPARE(form.imageIndex(0), 2);
    QCOMPARE(next->text(), QStringLiteral("Continue to Download"));
    QVERIFY(next->isEnabled());
    QVERIFY(!fx.control<QPushButton>(QStringLiteral("Button2"))->isEnabled());
    const qint64 part = QFileInfo(fx.folder + QStringLiteral("update/big.bin")).size();
    QVERIFY(part > 0 && part < big.size());
    QVERIFY(fx.ends.isEmpty());

    // The next pass continues the part and finishes.
    QVERIFY(fx.pressNext());
    // The second press resumes at exactly the partial file's size and finishes the install.
    QCOMPARE(form.downloader().ResumeOffset, part);
    QCOMPARE(form.imageIndex(0), 1);
    QCOMPARE(readAll(fx.folder + QStringLiteral("big.bin")), big);
    QCOMPARE(fx.ends.size(), 1);
}

void TestWizard::stopDuringEarlierFileStillFinishes() {
    // big.bin comes first and is held; small.bin follows it in the list.
    const auto site =
        heldSite("[big.bin]\ndatetime=" + kNew.toUtf8() + "\n[small.bin]\ndatetime=" + kNew.toUtf8() + "\n",
                 {{QStringLiteral("big.bin"), pattern(300000, 4)}, {QStringLiteral("small.bin"), "small"}},
                 QStringLiteral("big.bin"), 100000);
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("Pinlet"),
                     {{QStringLiteral("Main"), site->url(QStringLiteral("upd/"))}});
    TForm_Update& form = fx.create(mainName());
    bool stopOnce = true;
    connect(&form, &TForm_Update::progressShown, this, [&] {
        // Calls the slot directly instead of clicking, to stop during the first file.
        if (std::exchange(stopOnce, false))
            form.Button2Click();
    });
    QVERIFY(fx.pressNext());
    // Stopping an earlier file fails only that file. The later small.bin is still downloaded and
    // installed, the pass ends once, and the report names big.bin.
    QCOMPARE(form.imageIndex(0), 2);
    QCOMPARE(form.imageIndex(1), 1);
    QCOMPARE(readAll(fx.folder + QStringLiteral("small.bin")), QByteArray("small"));
    QVERIFY(!QFile::exists(fx.folder + QStringLiteral("big.bin")));
    QVERIFY(QFileInfo(fx.folder + QStringLiteral("update/big.bin")).size() > 0);
    QCOMPARE(fx.ends.size(), 1);
    QVERIFY(fx.dialogs.boxes.first().text.contains(QStringLiteral("big.bin")));
}

void TestWizard::closeDuringPass_data() {
    QTest::addColumn<int>("answer");
    // The answer given to the "Stop updating?" question, passed as an int through the data column.
    QTest::newRow("No goes on") << int(Dialogs::No);
    QTest::newRow("Yes ends at once") << int(Dialogs::Yes);
}

void TestWizard::closeDuringPass() {
    QFETCH(int, answer);
    const QByteArray big = pattern(300000, 5);
    const auto site = heldSite("[big.bin]\ndatetime=" + kNew.toUtf8() + "\n", {{QStringLiteral("big.bin"), big}},
                               QStringLiteral("big.bin"), 100000);
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("Pinlet"),
                     {{QStringLiteral("Main"), site->url(QStringLiteral("upd/"))}});
    TForm_Update& form = fx.create(mainName());
    form.show();
    // Queues the answer the fixture gives to the next question box.
    fx.dialogs.boxAnswers = {answer};
    bool closeOnce = true;
    bool closed = false;
    connect(&form, &TForm_Update::progressShown, this, [&] {
        if (!std::exchange(closeOnce, false))
            return;
        // With No the close is refused and the site releases the rest, so the download finishes.
        // With Yes the form closes while the file is still held.
        closed = form.close();
        if (!closed) // the download goes on: the rest of the file comes
            site->release();
    });
    QVERIFY(fx.pressNext());
    QVERIFY(!fx.dialogs.boxes.isEmpty());
    const auto box = fx.dialogs.boxes.first();
    // The question is a Yes/No question box with no caption.
    QCOMPARE(box.text, QStringLiteral("Stop updating?"));
    QCOMPARE(box.buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(box.icon, Dialogs::Icon::Question);
    QVERIFY(box.caption.isEmpty());
    if (answer == Dialogs::No) {
        QVERIFY(!closed);
        QCOMPARE(readAll(fx.folder + QStringLiteral("big.bin")), big);
        QCOMPARE(fx.ends, (QList<QPair<int, bool>>{{0, false}}));
    } else {
        // Yes ends at once with the end's flag set, installs nothing, and keeps in update/ exactly
        // the bytes received so far.
        QCOMPARE(fx.ends, (QList<QPair<int, bool>>{{0, true}}));
        QVERIFY(!QFile::exists(fx.folder + QStringLiteral("big.bin")));
        const qint64 part = QFileInfo(fx.folder + QStringLiteral("update/big.bin")).size();
        QVERIFY(part > 0 && part < big.size());
        QCOMPARE(readAll(fx.folder + QStringLiteral("update/big.bin")), big.left(part));
        QCOMPARE(fx.dialogs.boxes.size(), 1);
    }
}

// A download that ends while "Stop updating?" waits for its answer changes nothing until it is
// answered: after Yes nothing has been put in place, after No the pass goes on.
void TestWizard::downloadEndingWhileAsked_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << int(Dialogs::No);
    QTest::newRow("Yes") << int(Dialogs::Yes);
}

void TestWizard::downloadEndingWhileAsked() {
    QFETCH(int, answer);
    const QByteArray big = pattern(300000, 7);
    const auto site = heldSite("[big.bin]\ndatetime=" + kNew.toUtf8() + "\n", {{QStringLiteral("big.bin"), big}},
                               QStringLiteral("big.bin"), 100000);
    WizardFixture fx;
    // big.bin is also the main program here, so finishing the pass after No restarts it.
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("big.bin"),
                     {{QStringLiteral("Main"), site->url(QStringLiteral("upd/"))}});
    TForm_Update& form = fx.create(mainName());
    form.show();
    fx.dialogs.boxAnswers = {answer};
    const QString part = fx.folder + QStringLiteral("update/big.bin");
    bool downloadedWhileAsked = false;
    // Starts true, so the check fails if the hook never ran while the question was shown.
    bool placedWhileAsked = true;
    // Runs while the question box is shown. It releases the held bytes, waits until the whole file
    // is on disk, and then lets the window handle events for 300 ms.
    fx.dialogs.whileShown = [&](const QString& text) {
        if (text != u"Stop updating?")
            return;
        site->release();
        downloadedWhileAsked = QTest::qWaitFor([&] { return QFileInfo(part).size() == big.size(); }, 30000);
        // Time for the window to hear of the end of the download.
        QTest::qWait(300);
        // Any installed file, recorded end or further box at this point means the pass went on
        // before the user answered.
        placedWhileAsked =
            QFile::exists(fx.folder + QStringLiteral("big.bin")) || !fx.ends.isEmpty() || fx.dialogs.boxes.size() > 1;
    };
    bool closeOnce = true;
    connect(&form, &TForm_Update::progressShown, this, [&] {
        if (std::exchange(closeOnce, false))
            form.close();
    });
    QVERIFY(fx.pressNext());
    QVERIFY(downloadedWhileAsked);
    QVERIFY(!placedWhileAsked);
    if (answer == Dialogs::No) {
        QCOMPARE(readAll(fx.folder + QStringLiteral("big.bin")), big);
        // After No the pass finishes: the file is installed, the completion box follows the
        // question, and the end is recorded without the flag.
        QCOMPARE(fx.boxTexts(), (QStringList{"Stop updating?", "Update completed!"}));
        QCOMPARE(fx.ends, (QList<QPair<int, bool>>{{0, false}}));
    } else {
        QVERIFY(!QFile::exists(fx.folder + QStringLiteral("big.bin")));
        QCOMPARE(readAll(part), big); // for the next pass to put in place
        QCOMPARE(fx.boxTexts(), QStringList{"Stop updating?"});
        QCOMPARE(fx.ends, (QList<QPair<int, bool>>{{0, true}}));
    }
}

// While a download waits on a server that sends nothing, the window goes on handling its
// events, and Stop ends the wait at once rather than at the time-out.
void TestWizard::silentDownloadLeavesWindowResponsive() {
    const auto site = heldSite("[big.bin]\ndatetime=" + kNew.toUtf8() + "\n",
                               {{QStringLiteral("big.bin"), pattern(1000, 8)}}, QStringLiteral("big.bin"), 0);
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("Pinlet"),
                     {{QStringLiteral("Main"), site->url(QStringLiteral("upd/"))}});
    TForm_Update& form = fx.create(mainName());
    // With the body timeout at five minutes, the end within 30 s below can only come from Stop,
    // not from the timeout.
    form.downloader().bodyTimeoutMs = 300000;
    form.show();
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, &form, [&] { ++ticks; });
    tick.start(20);
    QSignalSpy ended(&form, &TForm_Update::passEnded);
    fx.control<QPushButton>(QStringLiteral("btn_next"))->click();
    auto bodyAsked = [&] {
        // Waits until the download request has reached the site, so the window is checked while it
        // truly waits for the body.
        const QList<QByteArray> requests = site->requests();
        return std::any_of(requests.begin(), requests.end(),
                           [](const QByteArray& r) { return r.startsWith("GET /upd/big.bin"); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(bodyAsked(), 30000);
    const int before = ticks;
    // Ten more 20 ms ticks show the event loop running during the wait.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= before + 10, 30000);
    QVERIFY(ended.isEmpty());
    QVERIFY(form.passRunning());
    // Still index 0: the file has neither finished nor failed.
    QCOMPARE(form.imageIndex(0), 0);

    fx.control<QPushButton>(QStringLiteral("Button2"))->click();
    QVERIFY(ended.wait(30000));
    QCOMPARE(form.imageIndex(0), 2);
    auto* files = fx.control<QTreeWidget>(QStringLiteral("ListView_files"));
    // The stopped row is failed with a "Stopped" tooltip, its partial file is kept, and the wizard
    // waits for Continue without ending.
    QCOMPARE(files->topLevelItem(0)->toolTip(2), QStringLiteral("Stopped"));
    QCOMPARE(fx.control<QPushButton>(QStringLiteral("btn_next"))->text(), QStringLiteral("Continue to Download"));
    QVERIFY(QFile::exists(fx.folder + QStringLiteral("update/big.bin")));
    QVERIFY(fx.ends.isEmpty());
}

// While the main program is being stopped the window stays: ending then would leave the main
// program stopped and the new files not in place.
void TestWizard::closeWhileMainProgramStops() {
    const auto site =
        heldSite("[lib.bin]\ndatetime=" + kNew.toUtf8() + "\n", {{QStringLiteral("lib.bin"), "new"}}, QString(), 0);
    WizardFixture fx;
    const QString name = mainName();
    fx.writeSettings(QStringLiteral("pinlet"), name, {{QStringLiteral("Main"), site->url(QStringLiteral("upd/"))}});
    // A main program that takes its time: it ignores the request to end and must be killed.
    const QString program = fx.folder + name;
    // A copy of /bin/sh under the main program name gives a running process with that name.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sh"), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcess running;
    running.start(program,
                  {QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo ready; while :; do sleep 0.1; done")});
    QVERIFY(running.waitForReadyRead(10000));
    // Kills the process on any exit from the test, pass or fail.
    const auto endRunning = qScopeGuard([&] {
        running.kill();
        running.waitForFinished();
    });
    TForm_Update& form = fx.create(name);
    // Gives the program 2 s to end before the form goes further.
    form.endProcessWaitMs = 2000;
    form.show();
    QSignalSpy ended(&form, &TForm_Update::passEnded);
    fx.control<QPushButton>(QStringLiteral("btn_next"))->click();
    // Index 1 on the only row means lib.bin is downloaded, while the main program still runs and
    // the pass has not ended.
    QTRY_VERIFY_WITH_TIMEOUT(form.imageIndex(0) == 1, 30000);
    QVERIFY(fx.ends.isEmpty());
    QCOMPARE(running.state(), QProcess::Running);
    // Close is refused silently while the program is being stopped: no question box is shown.
    QVERIFY(!form.close());
    QVERIFY(fx.dialogs.boxes.isEmpty());
    QVERIFY(ended.wait(30000));
    // The pass ends only after the process is gone. The new file is in place, and the main program
    // is started again from the program folder.
    QVERIFY(running.state() == QProcess::NotRunning || running.waitForFinished(10000));
    QCOMPARE(readAll(fx.folder + QStringLiteral("lib.bin")), QByteArray("new"));
    QCOMPARE(fx.boxTexts(), QStringList{"Update completed!"});
    QCOMPARE(fx.started, (QList<QPair<QString, QString>>{{name, fx.folder}}));
    QCOMPARE(fx.ends, (QList<QPair<int, bool>>{{0, false}}));
}

void TestWizard::closeOutsidePass() {
    WizardFixture fx;
    TForm_Update& form = fx.create(mainName());
    form.show();
    // Outside a pass, closing needs no confirmation and shows no box.
    QVERIFY(form.close());
    QVERIFY(fx.dialogs.boxes.isEmpty());
}

void TestWizard::unreadableDateEndsPass() {
    NEED_NGINX();
    // The date cannot be read, so the comparison with the installed file cannot be made.
    publish("[Pinlet]\ndatetime=garbage\n");
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("Pinlet"), {{QStringLiteral("Main"), listUrl()}});
    install(fx, QStringLiteral("Pinlet"), "old", QDateTime::currentDateTime());
    TForm_Update& form = fx.create(mainName());
    auto* next = fx.control<QPushButton>(QStringLiteral("btn_next"));
    QVERIFY(fx.pressNext());
    QCOMPARE(fx.dialogs.boxes.size(), 1);
    // The text quotes the bad value, under the caption set in initTestCase.
    QCOMPARE(fx.dialogs.boxes.first().text, QStringLiteral("'garbage' is not a valid date and time."));
    QCOMPARE(fx.dialogs.boxes.first().caption, QStringLiteral("PinletUpdate"));
    QCOMPARE(fx.dialogs.boxes.first().icon, Dialogs::Icon::Error);
    // The row is left at index 0, and Next, Stop and the pass are all off with no end recorded.
    QCOMPARE(form.imageIndex(0), 0);
    QVERIFY(!next->isEnabled());
    QVERIFY(!fx.control<QPushButton>(QStringLiteral("Button2"))->isEnabled());
    QVERIFY(!form.passRunning());
    QVERIFY(fx.ends.isEmpty());
}

void TestWizard::whatsNewAndBack() {
    WizardFixture fx;
    TForm_Update& form = fx.create(mainName());
    fx.control<QPushButton>(QStringLiteral("Button1"))->click();
    // Button1 opens the address from PINLET_SITE as set in initTestCase.
    QCOMPARE(fx.opened, QStringList{"http://127.0.0.1:9/site/"});

    auto* pages = fx.control<QStackedWidget>(QStringLiteral("Notebook_step"));
    // Switches pages directly, enabling Back without running a pass.
    pages->setCurrentIndex(1);
    QVERIFY(fx.control<QPushButton>(QStringLiteral("btn_pre"))->isEnabled());
    // Back returns to page 0 with "Start Updating", disables itself, clears CanFinish and sets the
    // downloader's stop request.
    form.btn_preClick();
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(fx.control<QPushButton>(QStringLiteral("btn_next"))->text(), QStringLiteral("Start Updating"));
    QVERIFY(!fx.control<QPushButton>(QStringLiteral("btn_pre"))->isEnabled());
    QVERIFY(!form.CanFinish);
    QVERIFY(form.downloader().StopRequested);
}

// Supplies main, which creates the application object and runs every slot of TestWizard.
QTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
