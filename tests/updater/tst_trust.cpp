/*
 * Checks through the real wizard which downloads the updater trusts, continues or refuses. The
 * anonymous helpers build scripted HeldSite servers, set file times, run sleep copies under chosen
 * paths, and read the Range offsets back from the recorded requests. initTestCase makes two
 * minisign keys: m_signer, whose public key goes into Update.ini, and m_stranger, whose key is
 * never trusted. Tests that need signatures skip through NEED_TOOLS when the keys could not be
 * made. Each test builds its own WizardFixture folder, presses Next once, then compares the
 * installed files, the boxes shown, the row images, the recorded starts and ends, and the server's
 * request log.
 */
#include "ErrorReport.h"
#include "WizardFixture.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// Through the real wizard: a part of another release is never continued, a signed list and
// its hashes decide what is installed, https:// servers are checked, and the program that is
// started again afterwards is the one stopped.
namespace {
// Listed files dated kNew count as newer than any local copy these tests write.
const QString kNew = QStringLiteral("2040-01-01 00:00:00");

QString mainName() {
    // The pid suffix keeps the wizard's main program name apart from that of any other run.
    return QStringLiteral("PinletT%1").arg(::getpid());
}

QByteArray sha256Of(const QByteArray& bytes) {
    // This gives the lowercase hex form used in sha256= lines; signedPass also sends one
    // uppercased to show that case is ignored.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// This matches the datetime= form the lists use.
QString dateText(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void setTime(const QString& path, const QDateTime& when) {
    QFile f(path);
    // The whole run aborts here, since the later checks rest on these times having been set.
    if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(when, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s: %s", qPrintable(path), qPrintable(f.errorString()));
}

// Ranged GETs a site was sent for one file, as the offsets they asked for.
QList<qint64> rangesAsked(const QList<QByteArray>& requests, const QByteArray& file) {
    QList<qint64> out;
    for (const QByteArray& r : requests) {
        // The trailing space keeps a file from matching a longer name that starts with it, such as
        // pinlet.htm and pinlet.htm.minisig.
        if (!r.startsWith("GET /upd/" + file + " "))
            continue;
        // Worked example: for "RANGE: bytes=40000-", at+13 is the first digit (13 is the length of
        // "RANGE: bytes="). The text up to the next '-' is "40000", which gives 40000.
        const qsizetype at = r.indexOf("RANGE: bytes=");
        // A GET without a Range header is recorded as -1, a fetch of the whole file.
        out.append(at < 0 ? -1 : r.mid(at + 13, r.indexOf('-', at + 13) - at - 13).toLongLong());
    }
    return out;
}

// A program in a folder, running until the test ends or the updater stops it.
struct RunningProgram {
    QProcess process;
    // This fails if the path already exists (QFile::copy does not overwrite), if chmod fails, or
    // if the process has not started within 10 s.
    bool start(const QString& path) {
        if (!QFile::copy(QStringLiteral("/bin/sleep"), path) || ::chmod(QFile::encodeName(path).constData(), 0755) != 0)
            return false;
        process.start(path, {QStringLiteral("600")});
        return process.waitForStarted(10000);
    }
    // It waits up to 10 s for the process to end, so a stop that is still in progress counts.
    bool stopped() { return process.state() == QProcess::NotRunning || process.waitForFinished(10000); }
    // Killing the process here means no sleep copy outlives the test.
    ~RunningProgram() {
        process.kill();
        process.waitForFinished();
    }
};
} // namespace

class TestTrust : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void staleParts_data();
    void staleParts();
    void unsignedPassSaysSo();
    void signedPass_data();
    void signedPass();
    void refusedLists_data();
    void refusedLists();
    void tamperedFileOfTheSameLength();
    void wrongPartMendedByItsHash();
    void signedListWithoutHashForOneFile();
    void httpsServer_data();
    void httpsServer();
    void stopsWhatIsStartedAgain_data();
    void stopsWhatIsStartedAgain();

private:
    // The list and files under upd/ on a scripted site that records what it is asked.
    static std::unique_ptr<HeldSite> site(const QByteArray& list, const QList<QPair<QString, QByteArray>>& files,
                                          const QByteArray& signature = QByteArray()) {
        // The list is always at upd/pinlet.htm, and file names are placed under upd/.
        QMap<QString, QByteArray> all{{QStringLiteral("upd/pinlet.htm"), list}};
        // A null signature leaves the .minisig file out entirely; this is the "missing" row of
        // refusedLists.
        if (!signature.isNull())
            all.insert(QStringLiteral("upd/pinlet.htm.minisig"), signature);
        for (const auto& f : files)
            all.insert(QStringLiteral("upd/") + f.first, f.second);
        return std::make_unique<HeldSite>(all, QString(), 0);
    }
    bool requireTools() {
        // It logs why the keys could not be made before the caller skips.
        if (!m_ready)
            qWarning("%s", qPrintable(m_error));
        return m_ready;
    }

    // m_signer signs the lists whose public key Update.ini trusts; m_stranger signs the "another
    // key" row.
    MinisignSigner m_signer;
    MinisignSigner m_stranger;
    QString m_error;
    bool m_ready = false;
};

#define NEED_TOOLS()                                                                                                   \
    if (!requireTools())                                                                                               \
    QSKIP("minisign or openssl is not available")

void TestTrust::initTestCase() {
    ::signal(SIGPIPE, SIG_IGN);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    setErrorReportCaption(QStringLiteral("PinletUpdate"));
    qputenv("PINLET_SITE", "http://127.0.0.1:9/site/");
    // Both keys must be made. Otherwise m_ready stays false, and every test behind NEED_TOOLS
    // skips.
    m_ready = m_signer.make(&m_error) && m_stranger.make(&m_error);
}

void TestTrust::cleanupTestCase() {}

// update/data.bin holds something when the pass starts; the list names today's release,
// dated yesterday. Only a part written since then is continued.
void TestTrust::staleParts_data() {
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<int>("partAgeDays"); // the part was last written this many days ago
    QTest::addColumn<qint64>("asked");    // the first byte the ranged GET asks for
    // Worked example for the four rows, with the current release 100000 bytes long. A 40000-byte
    // prefix of it written today is continued from byte 40000. The same length from the earlier
    // release, written two days ago (before the release), restarts from 0. A whole earlier release
    // of equal length, and one longer than the current release, also restart from 0 even though
    // they were written today.
    const QByteArray current = pattern(100000, 1), earlier = pattern(100000, 2);
    QTest::newRow("part of this release is continued") << current.left(40000) << 0 << qint64(40000);
    QTest::newRow("part of the earlier release") << earlier.left(40000) << 2 << qint64(0);
    QTest::newRow("whole earlier release, same length") << earlier << 0 << qint64(0);
    QTest::newRow("earlier release longer than this one") << pattern(120000, 2) << 0 << qint64(0);
}

void TestTrust::staleParts() {
    QFETCH(QByteArray, part);
    QFETCH(int, partAgeDays);
    QFETCH(qint64, asked);
    const QByteArray current = pattern(100000, 1);
    // The release is dated yesterday, so a part from today is newer than it and a part from two
    // days ago is older.
    const QDateTime released = QDateTime::currentDateTime().addDays(-1);
    const auto server =
        site("[data.bin]\ndatetime=" + dateText(released).toUtf8() + "\n", {{QStringLiteral("data.bin"), current}});
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("data.bin"),
                     {{QStringLiteral("Main"), server->url(QStringLiteral("upd/"))}});
    writeAll(fx.folder + QStringLiteral("data.bin"), "installed");
    // The installed copy predates the release, so it counts as outdated.
    setTime(fx.folder + QStringLiteral("data.bin"), released.addDays(-2));
    writeAll(fx.folder + QStringLiteral("update/data.bin"), part);
    setTime(fx.folder + QStringLiteral("update/data.bin"), QDateTime::currentDateTime().addDays(-partAgeDays));
    TForm_Update& form = fx.create(mainName());
    QVERIFY(fx.pressNext());
    QCOMPARE(form.imageIndex(0), 1);
    // Exactly one GET for data.bin is expected, starting at the row's offset.
    QCOMPARE(rangesAsked(server->requests(), "data.bin"), QList<qint64>{asked});
    QCOMPARE(readAll(fx.folder + QStringLiteral("data.bin")), current);
    QCOMPARE(fx.boxTexts(), QStringList{"Update completed!"});
}

void TestTrust::unsignedPassSaysSo() {
    // Without a signature or a key, the pass still runs; the local a.bin is newer than the listed
    // date, so nothing is installed.
    const auto server = site("[a.bin]\ndatetime=2008-05-13 10:00:00\n", {{QStringLiteral("a.bin"), "a"}});
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("a.bin"),
                     {{QStringLiteral("Main"), server->url(QStringLiteral("upd/"))}});
    writeAll(fx.folder + QStringLiteral("a.bin"), "a");
    fx.create(mainName());
    QVERIFY(fx.pressNext());
    // Label4 must tell the user that the list was not verified.
    QVERIFY(fx.control<QLabel>(QStringLiteral("Label4"))->text().contains(QStringLiteral("not verified")));
    QCOMPARE(fx.boxTexts(), QStringList{"This is the latest version"});
}

void TestTrust::signedPass_data() {
    QTest::addColumn<bool>("legacy");
    QTest::newRow("prehashed signature (minisign's default)") << false;
    QTest::newRow("legacy signature over the bytes") << true;
}

void TestTrust::signedPass() {
    NEED_TOOLS();
    QFETCH(bool, legacy);
    const QByteArray app = pattern(150000, 3), lib = pattern(3000, 4);
    // CRLF line endings and an uppercase hash for lib/core.so must both be accepted.
    const QByteArray list = "[app.bin]\r\ndatetime=" + kNew.toUtf8() + "\r\nsha256=" + sha256Of(app) +
                            "\r\n[lib/core.so]\r\ndatetime=" + kNew.toUtf8() + "\r\nsha256=" + sha256Of(lib).toUpper() +
                            "\r\n";
    const auto server = site(list, {{QStringLiteral("app.bin"), app}, {QStringLiteral("lib/core.so"), lib}},
                             m_signer.sign(list, legacy));
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("app.bin"),
                     {{QStringLiteral("Main"), server->url(QStringLiteral("upd/"))}}, m_signer.publicKeyLine());
    TForm_Update& form = fx.create(mainName());
    bool saidUnverified = false;
    // Each time progress is shown, the handler checks whether Label4 mentions verification; a
    // signed pass must never do so.
    connect(&form, &TForm_Update::progressShown, this, [&] {
        saidUnverified = saidUnverified || fx.control<QLabel>(QStringLiteral("Label4"))->text().contains("verified");
    });
    QVERIFY(fx.pressNext());
    QCOMPARE(form.imageIndex(0), 1);
    QCOMPARE(form.imageIndex(1), 1);
    QCOMPARE(readAll(fx.folder + QStringLiteral("app.bin")), app);
    QCOMPARE(readAll(fx.folder + QStringLiteral("lib/core.so")), lib);
    // The stored list is the served bytes with one '\n' added.
    QCOMPARE(readAll(fx.folder + QStringLiteral("update/update.ini")), list + '\n');
    QCOMPARE(fx.boxTexts(), QStringList{"Update completed!"});
    // The program named in the settings is started again from the folder.
    QCOMPARE(fx.started, (QList<QPair<QString, QString>>{{"app.bin", fx.folder}}));
    QVERIFY(!saidUnverified);
    // The list is requested first and its signature second, before any file is fetched.
    QVERIFY(server->requests().first().startsWith("GET /upd/pinlet.htm "));
    QVERIFY(server->requests().at(1).startsWith("GET /upd/pinlet.htm.minisig "));
}

void TestTrust::refusedLists_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("why");
    QTest::newRow("no signature beside the list") << "missing"
                                                  << "could not be fetched";
    QTest::newRow("signed with another key") << "stranger"
                                             << "another key";
    QTest::newRow("malformed signature file") << "malformed"
                                              << "minisign's format";
    QTest::newRow("signature of other bytes") << "other bytes"
                                              << "does not match the list";
    QTest::newRow("trusted comment changed") << "comment"
                                             << "trusted comment";
    QTest::newRow("key in Update.ini is no key") << "bad key"
                                                 << "PublicKey";
}

void TestTrust::refusedLists() {
    NEED_TOOLS();
    QFETCH(QString, shape);
    QFETCH(QString, why);
    const QByteArray evil = "evil";
    // The list promises a file whose hash is that of "evil", so any pass that is let through would
    // install it.
    const QByteArray list = "[Pinlet]\ndatetime=" + kNew.toUtf8() + "\nsha256=" + sha256Of(evil) + "\n";
    QByteArray signature = m_signer.sign(list);
    QByteArray key = m_signer.publicKeyLine();
    // Each shape spoils one thing: the signature file is dropped, signed by the other key, rebuilt
    // from only its second line, made over the list plus a space, or given an extra digit in its
    // trusted comment. The "bad key" shape replaces the first four characters of the key.
    if (shape == u"missing")
        signature = QByteArray();
    else if (shape == u"stranger")
        signature = m_stranger.sign(list);
    else if (shape == u"malformed")
        signature = "untrusted comment: x\n" + signature.split('\n').at(1) + "\n";
    else if (shape == u"other bytes")
        signature = m_signer.sign(list + " ");
    else if (shape == u"comment")
        signature.replace("trusted comment: timestamp:", "trusted comment: timestamp:1");
    else if (shape == u"bad key")
        key = "RWQ" + key.mid(4);
    const auto server = site(list, {{QStringLiteral("Pinlet"), evil}}, signature);
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("Pinlet"),
                     {{QStringLiteral("Main"), server->url(QStringLiteral("upd/"))}}, key);
    // A preset stored list shows that a refused list does not overwrite it.
    writeAll(fx.folder + QStringLiteral("update/update.ini"), "[kept]\n");
    TForm_Update& form = fx.create(mainName());
    QVERIFY(fx.pressNext());
    // Exactly one error box is expected, and its text names the reason for the row.
    QCOMPARE(fx.dialogs.boxes.size(), 1);
    const auto box = fx.dialogs.boxes.first();
    QVERIFY2(box.text.startsWith(QStringLiteral("The update list is not signed")), qPrintable(box.text));
    QVERIFY2(box.text.contains(why), qPrintable(box.text));
    QCOMPARE(box.caption, QStringLiteral("Error"));
    QCOMPARE(box.icon, Dialogs::Icon::Error);
    // Back on the first page; nothing fetched, written or started.
    QCOMPARE(fx.control<QStackedWidget>(QStringLiteral("Notebook_step"))->currentIndex(), 0);
    QCOMPARE(fx.control<QPushButton>(QStringLiteral("btn_next"))->text(), QStringLiteral("Start Updating"));
    QVERIFY(!form.passRunning());
    QVERIFY(!QFile::exists(fx.folder + QStringLiteral("Pinlet")));
    QVERIFY(!QFile::exists(fx.folder + QStringLiteral("update/Pinlet")));
    QCOMPARE(readAll(fx.folder + QStringLiteral("update/update.ini")), QByteArray("[kept]\n"));
    // Every request must be for the list or its signature; no file was fetched.
    for (const QByteArray& r : server->requests())
        QVERIFY2(r.startsWith("GET /upd/pinlet.htm"), r.constData());
    QVERIFY(fx.started.isEmpty());
    QVERIFY(fx.ends.isEmpty());
}

// The server swaps the file for one of the same length: it is fetched twice from byte 0, then
// refused and removed; nothing is stopped, installed or started.
void TestTrust::tamperedFileOfTheSameLength() {
    NEED_TOOLS();
    const QByteArray real = pattern(60000, 5);
    QByteArray tampered = real;
    // Flipping one bit at byte 30000 keeps the length of 60000 but changes the SHA-256.
    tampered[30000] = char(tampered[30000] ^ 1);
    const QByteArray list = "[Pinlet]\ndatetime=" + kNew.toUtf8() + "\nsha256=" + sha256Of(real) + "\n";
    const auto server = site(list, {{QStringLiteral("Pinlet"), tampered}}, m_signer.sign(list));
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), mainName(),
                     {{QStringLiteral("Main"), server->url(QStringLiteral("upd/"))}}, m_signer.publicKeyLine());
    // Both the installed Pinlet and the running program must survive the refusal.
    writeAll(fx.folder + QStringLiteral("Pinlet"), "installed");
    RunningProgram running;
    QVERIFY(running.start(fx.folder + mainName()));
    TForm_Update& form = fx.create(mainName());
    QVERIFY(fx.pressNext());
    QCOMPARE(form.imageIndex(0), 2);
    // {0, 0}: the file is fetched whole, fails its hash, is fetched whole again, and fails again.
    QCOMPARE(rangesAsked(server->requests(), "Pinlet"), (QList<qint64>{0, 0}));
    // The row's status tooltip gives the SHA-256 mismatch as the reason.
    QVERIFY(fx.control<QTreeWidget>(QStringLiteral("ListView_files"))
                ->topLevelItem(0)
                ->toolTip(2)
                .contains(QStringLiteral("SHA-256")));
    QCOMPARE(readAll(fx.folder + QStringLiteral("Pinlet")), QByteArray("installed"));
    QVERIFY(!QFile::exists(fx.folder + QStringLiteral("update/Pinlet")));
    QCOMPARE(fx.boxTexts().size(), 1);
    QVERIFY(fx.boxTexts().first() != u"Update completed!");
    QVERIFY(fx.boxTexts().first().contains(QStringLiteral("Pinlet")));
    QVERIFY(fx.started.isEmpty());
    QCOMPARE(running.process.state(), QProcess::Running);
}

// A part of another release that its date lets through is caught by the hash: the file is
// fetched once more from byte 0 in the same pass.
void TestTrust::wrongPartMendedByItsHash() {
    NEED_TOOLS();
    const QByteArray real = pattern(20000, 6);
    const QByteArray list = "[data.bin]\ndatetime=" + kNew.toUtf8() + "\nsha256=" + sha256Of(real) + "\n";
    const auto server = site(list, {{QStringLiteral("data.bin"), real}}, m_signer.sign(list));
    WizardFixture fx;
    // An empty exe means no program is named to be started again.
    fx.writeSettings(QStringLiteral("pinlet"), QString(),
                     {{QStringLiteral("Main"), server->url(QStringLiteral("upd/"))}}, m_signer.publicKeyLine());
    // The part is 5000 bytes of a different pattern, with a modification time after kNew, so its
    // date alone lets it be continued.
    writeAll(fx.folder + QStringLiteral("update/data.bin"), pattern(5000, 7));
    setTime(fx.folder + QStringLiteral("update/data.bin"), QDateTime(QDate(2041, 1, 1), QTime(0, 0)));
    TForm_Update& form = fx.create(mainName());
    QVERIFY(fx.pressNext());
    QCOMPARE(form.imageIndex(0), 1);
    // {5000, 0}: the pass first continues from byte 5000, the hash fails, and it fetches again
    // from 0.
    QCOMPARE(rangesAsked(server->requests(), "data.bin"), (QList<qint64>{5000, 0}));
    QCOMPARE(readAll(fx.folder + QStringLiteral("data.bin")), real);
    QCOMPARE(fx.boxTexts(), QStringList{"Update completed!"});
}

void TestTrust::signedListWithoutHashForOneFile() {
    NEED_TOOLS();
    const QByteArray a = "file a", b = "file b";
    // b.bin has no sha256= line, which a signed list does not accept.
    const QByteArray list = "[a.bin]\ndatetime=" + kNew.toUtf8() + "\nsha256=" + sha256Of(a) +
                            "\n[b.bin]\ndatetime=" + kNew.toUtf8() + "\n";
    const auto server = site(list, {{QStringLiteral("a.bin"), a}, {QStringLiteral("b.bin"), b}}, m_signer.sign(list));
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("a.bin"),
                     {{QStringLiteral("Main"), server->url(QStringLiteral("upd/"))}}, m_signer.publicKeyLine());
    TForm_Update& form = fx.create(mainName());
    QVERIFY(fx.pressNext());
    QCOMPARE(form.imageIndex(0), 1);
    // The b.bin row shows another image and the status "Refused", and b.bin is never fetched or
    // written.
    QCOMPARE(form.imageIndex(1), 2);
    QCOMPARE(fx.control<QTreeWidget>(QStringLiteral("ListView_files"))->topLevelItem(1)->text(2),
             QStringLiteral("Refused"));
    QVERIFY(rangesAsked(server->requests(), "b.bin").isEmpty());
    QCOMPARE(readAll(fx.folder + QStringLiteral("a.bin")), a);
    QVERIFY(!QFile::exists(fx.folder + QStringLiteral("b.bin")));
    QVERIFY(!QFile::exists(fx.folder + QStringLiteral("update/b.bin")));
    QCOMPARE(fx.boxTexts().size(), 1);
    QVERIFY(fx.boxTexts().first().contains(QStringLiteral("b.bin")));
    // The pass still ends with a single recorded end.
    QCOMPARE(fx.ends, (QList<QPair<int, bool>>{{0, false}}));
}

void TestTrust::httpsServer_data() {
    QTest::addColumn<bool>("trusted");
    QTest::newRow("certificate of a trusted authority") << true;
    QTest::newRow("certificate of an unknown authority") << false;
}

// nginx over TLS with a certificate of an authority made for this run, which this process
// trusts in the first row only.
void TestTrust::httpsServer() {
    QFETCH(bool, trusted);
    if (NginxServer::binary().isEmpty())
        QSKIP("nginx is not available");
    TestAuthority authority;
    QString error;
    QVERIFY2(authority.make(&error), qPrintable(error));
    // Only this row adds the authority to this process's trusted certificates, so the second row
    // sees an unknown issuer.
    if (trusted)
        authority.trustInThisProcess();
    NginxServer server;
    server.useTls(authority.certFile(), authority.keyFile());
    QVERIFY2(server.start(&error), qPrintable(error));
    const QByteArray app = pattern(90000, 8);
    server.put(QStringLiteral("upd/pinlet.htm"), "[app.bin]\ndatetime=" + kNew.toUtf8() + "\n");
    server.put(QStringLiteral("upd/app.bin"), app);
    WizardFixture fx;
    fx.writeSettings(QStringLiteral("pinlet"), QStringLiteral("app.bin"),
                     {{QStringLiteral("Main"), server.url(QStringLiteral("upd/"))}});
    // The 30000-byte part shows that a failed TLS check leaves the existing part untouched.
    writeAll(fx.folder + QStringLiteral("update/app.bin"), app.left(30000));
    TForm_Update& form = fx.create(mainName());
    QVERIFY(fx.pressNext());
    if (trusted) {
        QCOMPARE(form.imageIndex(0), 1);
        QCOMPARE(readAll(fx.folder + QStringLiteral("app.bin")), app);
        QCOMPARE(fx.boxTexts(), QStringList{"Update completed!"});
    } else {
        QCOMPARE(fx.boxTexts(), QStringList{"Updating Error! Please try again."});
        QVERIFY(!QFile::exists(fx.folder + QStringLiteral("app.bin")));
        QCOMPARE(readAll(fx.folder + QStringLiteral("update/app.bin")), app.left(30000));
    }
}

void TestTrust::stopsWhatIsStartedAgain_data() {
    QTest::addColumn<QString>("exe");
    QTest::addColumn<bool>("exeStopped"); // else the main program of the folder is
    // The rows name the same program by its bare name, by its full path, by a path in another
    // folder, and by a relative name that climbs to fx.outer.
    QTest::newRow("another program of the folder") << "Other" << true;
    QTest::newRow("the same by its full path") << "FULL" << true;
    QTest::newRow("a program outside the folder") << "OUTSIDE" << false;
    QTest::newRow("a name that leads outside") << "../Other" << false;
}

void TestTrust::stopsWhatIsStartedAgain() {
    QFETCH(QString, exe);
    QFETCH(bool, exeStopped);
    const auto server = site("[lib.bin]\ndatetime=" + kNew.toUtf8() + "\n", {{QStringLiteral("lib.bin"), "new"}});
    WizardFixture fx;
    QTemporaryDir elsewhere;
    const QString other = QStringLiteral("Other%1").arg(::getpid());
    // Both "Other" and "FULL" use this path inside the folder.
    QString exePath = fx.folder + other;
    if (exe == u"OUTSIDE")
        exePath = elsewhere.filePath(other);
    else if (exe == u"../Other")
        exePath = fx.outer.filePath(other);
    // The setting is the bare name for "Other", "../" plus the name for "../Other", and the full
    // path for "FULL" and "OUTSIDE".
    const QString exeValue = exe == u"Other" ? other : exe == u"../Other" ? QStringLiteral("../") + other : exePath;
    fx.writeSettings(QStringLiteral("pinlet"), exeValue,
                     {{QStringLiteral("Main"), server->url(QStringLiteral("upd/"))}});
    // main runs as the folder's main program; restarted runs at the path the settings name.
    RunningProgram main, restarted;
    QVERIFY(main.start(fx.folder + mainName()));
    QVERIFY(restarted.start(exePath));
    fx.create(mainName());
    QVERIFY(fx.pressNext());
    QCOMPARE(readAll(fx.folder + QStringLiteral("lib.bin")), QByteArray("new"));
    // The program is started again exactly as the setting names it, from the folder.
    QCOMPARE(fx.started, (QList<QPair<QString, QString>>{{exeValue, fx.folder}}));
    // A program inside the folder is the one stopped, and main keeps running. For one outside,
    // main is stopped instead, and the outside program is left alone.
    if (exeStopped) {
        QVERIFY(restarted.stopped());
        QCOMPARE(main.process.state(), QProcess::Running);
    } else {
        QVERIFY(main.stopped());
        QCOMPARE(restarted.process.state(), QProcess::Running);
    }
}

QTEST_MAIN(TestTrust)
#include "tst_trust.moc"
