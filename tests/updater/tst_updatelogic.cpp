/*
 * Exercises the updater's helper functions with Qt Test: checks on file names taken from an
 * update, locale-dependent date parsing and comparison with file times, parsing of publisher keys
 * and SHA-256 text, choosing the program to stop inside a folder, and EndProcess, which stops
 * running copies of a program. Most tests are data-driven: a slot named X_data adds named rows,
 * and slot X runs once per row, reading it with QFETCH. The EndProcess tests start real processes,
 * copies or hard links of /bin/sleep under a name built from the test's process id. They read
 * /proc/<pid>/exe to know when each helper runs the wanted file. Some tests set the default
 * QLocale or the TZ variable before calling functions that take no locale.
 */
#include "EndProcess.h"
#include "LocaleDate.h"
#include "PinletError.h"
#include "ProcessTable.h"
#include "UpdateLogic.h"
#include "UpdateSignature.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>

// QTest runs the private slots in declaration order, and each _data slot feeds the slot that
// shares its name.
class TestUpdateLogic : public QObject {
    Q_OBJECT
private slots:
    void publisherKeys_data();
    void publisherKeys();
    void sha256Values_data();
    void sha256Values();
    void programToStopInFolder();
    void safeNames_data();
    void safeNames();
    void dates_data();
    void dates();
    void badDates_data();
    void badDates();
    void listDateAgainstFileTime();
    void listDateInTheSpringGap_data();
    void listDateInTheSpringGap();
    void nameMatching_data();
    void nameMatching();
    void endProcessStopsOnlyMatches();
    void endProcessStopsOnlyThisCopy_data();
    void endProcessStopsOnlyThisCopy();
    void endProcessKillsWhatIgnoresTerm();
};

void TestUpdateLogic::safeNames_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name"); // empty: refused
    QTest::newRow("plain") << "Pinlet"
                           << "Pinlet";
    QTest::newRow("subfolder") << "lang/de.qm"
                               << "lang/de.qm";
    // Backslashes count as separators and come back as forward slashes, so a name written either
    // way maps to one path.
    QTest::newRow("backslash subfolder") << "lang\\de.qm"
                                         << "lang/de.qm";
    QTest::newRow("dots inside a name") << "a..b.txt"
                                        << "a..b.txt";
    // Any '..' segment is refused, whether leading or nested as in lang/../../x, while '..' inside
    // a segment, as in a..b.txt, is kept.
    QTest::newRow("parent") << "../Pinlet"
                            << "";
    QTest::newRow("parent with backslash") << "..\\..\\etc\\passwd"
                                           << "";
    QTest::newRow("parent inside") << "lang/../../x"
                                   << "";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "";
    QTest::newRow("absolute backslash") << "\\etc\\passwd"
                                        << "";
    // A drive letter is refused with or without a separator after it.
    QTest::newRow("drive") << "C:\\Windows\\x.dll"
                           << "";
    QTest::newRow("drive relative") << "C:x.dll"
                                    << "";
    QTest::newRow("dot") << "."
                         << "";
    QTest::newRow("parent alone") << ".."
                                  << "";
    // An empty segment, including the one after a trailing slash, is refused.
    QTest::newRow("empty segment") << "a//b"
                                   << "";
    QTest::newRow("folder") << "lang/"
                            << "";
    QTest::newRow("control character") << "a\tb"
                                       << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestUpdateLogic::safeNames() {
    QFETCH(QString, section);
    QFETCH(QString, name);
    // A refused name gives an empty optional, and value_or turns that into an empty QString, so
    // one column covers both outcomes.
    QCOMPARE(safeUpdateName(section).value_or(QString()), name);
}

void TestUpdateLogic::dates_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("value");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
    const QLocale cn(QLocale::Chinese, QLocale::China);
    const QDateTime may13(QDate(2008, 5, 13), QTime(10, 0));
    // The locale decides only the order of day and month: us reads 5/13 as month then day, while
    // gb and de read 13/05 as day then month; '/', '-' and '.' all separate.
    QTest::newRow("us month first") << us << "5/13/2008 10:00:00" << may13;
    QTest::newRow("us dashes") << us << "5-13-2008 10:00" << may13;
    QTest::newRow("us two-digit year") << us << "5/13/08 10:00 AM" << may13;
    QTest::newRow("us pm") << us << "5/13/2008 10:00 PM" << QDateTime(QDate(2008, 5, 13), QTime(22, 0));
    // With AM/PM, 12 AM maps to hour 0, giving 00:30, and 10 PM adds 12 to give 22:00.
    QTest::newRow("us 12 am") << us << "5/13/2008 12:30 AM" << QDateTime(QDate(2008, 5, 13), QTime(0, 30));
    QTest::newRow("gb day first") << gb << "13/05/2008 10:00:00" << may13;
    QTest::newRow("de dots") << de << "13.05.2008 10:00:00" << may13;
    QTest::newRow("de with dashes") << de << "13-05-2008 10:00:00" << may13;
    // A four-digit first field is read as year-month-day whatever the locale, as the us, de and cn
    // rows show.
    QTest::newRow("year first in us") << us << "2008-05-13 10:00:00" << may13;
    QTest::newRow("year first in de") << de << "2008-05-13 10:00:00" << may13;
    QTest::newRow("year first in cn") << cn << "2008/5/13 10:00:00" << may13;
    QTest::newRow("date alone") << gb << "13/05/2008" << QDateTime(QDate(2008, 5, 13), QTime(0, 0));
    // Two-digit years split at 50: 49 becomes 2049 and 50 becomes 1950.
    QTest::newRow("century window low") << gb << "01/01/49" << QDateTime(QDate(2049, 1, 1), QTime(0, 0));
    QTest::newRow("century window high") << gb << "01/01/50" << QDateTime(QDate(1950, 1, 1), QTime(0, 0));
    // The '.5' after the seconds is half a second, 500 ms.
    QTest::newRow("seconds and milliseconds")
        << gb << "13/05/2008 10:00:01.5" << QDateTime(QDate(2008, 5, 13), QTime(10, 0, 1, 500));
    QTest::newRow("blanks around") << gb << "  13/05/2008 10:00  " << may13;
}

void TestUpdateLogic::dates() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QDateTime, value);
    QCOMPARE(parseLocaleDateTime(text, locale), value);
}

// All rows are parsed with the gb locale, so 13/13/2008 fails on month 13 rather than being read
// month first, and '13:00 PM' fails because with AM/PM the hour may not exceed 12.
void TestUpdateLogic::badDates_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("words") << "yesterday";
    QTest::newRow("no such day") << "31/02/2008";
    QTest::newRow("month 13") << "13/13/2008";
    QTest::newRow("hour 25") << "13/05/2008 25:00";
    QTest::newRow("trailing junk") << "13/05/2008x";
    QTest::newRow("four parts") << "1/2/3/4";
    QTest::newRow("pm hour 13") << "13/05/2008 13:00 PM";
}

// Every rejection must throw PinletError with this exact message quoting the input; returning
// without a throw fails the row.
void TestUpdateLogic::badDates() {
    QFETCH(QString, text);
    try {
        parseLocaleDateTime(text, QLocale(QLocale::English, QLocale::UnitedKingdom));
        QFAIL("no error");
    } catch (const PinletError& e) {
        QCOMPARE(e.text(), QStringLiteral("'%1' is not a valid date and time").arg(text));
    }
}

void TestUpdateLogic::listDateAgainstFileTime() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QDateTime t(QDate(2008, 5, 13), QTime(10, 0));
    QVERIFY(!listDateIsLater(QStringLiteral("13/05/2008 10:00:00"), t)); // equal needs nothing
    QVERIFY(listDateIsLater(QStringLiteral("13/05/2008 10:00:01"), t));
    // A year-first date one second before the midnight that starts t's day is earlier, so it needs
    // nothing.
    QVERIFY(!listDateIsLater(QStringLiteral("2008-05-12 23:59:59"), t));

    QTemporaryDir dir;
    // GetFileDate gives no value for a missing path.
    QVERIFY(!GetFileDate(dir.filePath(QStringLiteral("none"))).has_value());
    QVERIFY(!GetFileDate(dir.path()).has_value()); // a folder is no installed file
    QFile f(dir.filePath(QStringLiteral("f")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Setting the modification time explicitly makes the read-back date exactly t, however long
    // the write took.
    QVERIFY(f.setFileTime(t, QFileDevice::FileModificationTime));
    f.close();
    QCOMPARE(GetFileDate(f.fileName()).value(), t);
}

void TestUpdateLogic::listDateInTheSpringGap_data() {
    QTest::addColumn<QTime>("installed");
    QTest::addColumn<bool>("later");
    // 02:30 on the night Central European clocks go from 02:00 to 03:00 is no instant: it stays
    // between the file times around it, as the wall clock orders them.
    QTest::newRow("file from before the gap") << QTime(1, 59) << true;
    QTest::newRow("file from the gap's end") << QTime(3, 0) << false;
    QTest::newRow("file from after the gap") << QTime(3, 10) << false;
}

void TestUpdateLogic::listDateInTheSpringGap() {
    QFETCH(QTime, installed);
    QFETCH(bool, later);
    // A rule rather than a zone name: no time zone files needed.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // tzset makes the C library reread TZ at once. The guard restores the old value, or removes TZ
    // if it was unset, and calls tzset again so later tests see the old zone.
    tzset();
    const auto restore = qScopeGuard([&] {
        oldTz.isNull() ? qunsetenv("TZ") : qputenv("TZ", oldTz);
        tzset();
    });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QDate day(2026, 3, 29);
    // A time inside the gap must still parse to a valid QDateTime rather than being rejected.
    QVERIFY(parseLocaleDateTime(QStringLiteral("2026-03-29 02:30:00")).isValid());
    QCOMPARE(listDateIsLater(QStringLiteral("2026-03-29 02:30:00"), QDateTime(day, installed)), later);
}

void TestUpdateLogic::nameMatching_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<bool>("match");
    // Only the file-name part of the path is compared, ignoring case, and it must match whole, so
    // a prefix, a further extension or a folder of that name gives no match.
    QTest::newRow("bare name") << "Pinlet" << true;
    QTest::newRow("other case") << "pINLET" << true;
    QTest::newRow("full path") << "/opt/pinlet/Pinlet" << true;
    QTest::newRow("longer name") << "MyPinlet" << false;
    QTest::newRow("further extension") << "/opt/Pinlet.bak" << false;
    QTest::newRow("folder of that name") << "/opt/Pinlet/other" << false;
    QTest::newRow("updater itself") << "/opt/pinlet/PinletUpdate" << false;
    QTest::newRow("non-ASCII not folded") << "PİNLET" << false;
}

void TestUpdateLogic::nameMatching() {
    QFETCH(QString, executable);
    QFETCH(bool, match);
    QCOMPARE(processNameMatches(executable, QStringLiteral("Pinlet")), match);
}

namespace {
// A copy of sleep under the given name, started with the given shell prefix, as the given
// user (the test's own when -1).
std::unique_ptr<QProcess> startHelper(const QString& path, const QString& prefix = QString(), int user = -1) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An existing file is kept, so a hard link or a copy the test made is started as it is.
    if (!QFile::exists(path))
        QFile::copy(QStringLiteral("/bin/sleep"), path);
    // Owner rwx plus other r-x, so that a helper run as another user can still execute the file.
    QFile::setPermissions(path,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    auto p = std::make_unique<QProcess>();
    // sh -c takes the path as $0, and exec replaces the shell with sleep started under that path.
    // The process id QProcess reports is therefore the helper's, and any prefix, such as a trap,
    // runs in the shell first.
    QStringList args{QStringLiteral("-c"), prefix + QStringLiteral("exec \"$0\" 600"), path};
    if (user >= 0) {
        // For another user, setpriv runs /bin/sh with real and effective uid and gid set to user
        // and supplementary groups dropped; the same -c arguments follow.
        args.prepend(QStringLiteral("/bin/sh"));
        args = QStringList{QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
                           QStringLiteral("--clear-groups")} +
               args;
        p->start(QStringLiteral("setpriv"), args);
    } else {
        p->start(QStringLiteral("/bin/sh"), args);
    }
    // Started only means the shell runs; the exec comes later, hence the polling below.
    p->waitForStarted(10000);
    // Wait until the shell has become the helper.
    for (int i = 0; i < 200; ++i) {
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(p->processId())).symLinkTarget() == path)
            break;
        QThread::msleep(20);
    }
    return p;
}
// A name no other program on this machine carries, so that even a wrong match ends only the
// test's helpers.
QString uniqueName() {
    return QStringLiteral("PinletT%1").arg(::getpid());
}
bool hardLink(const QString& from, const QString& to) {
    // link(2) gives the same file a second name and returns 0 on success; any failure makes this
    // false.
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}
} // namespace

void TestUpdateLogic::endProcessStopsOnlyMatches() {
    QTemporaryDir dir;
    const QString name = uniqueName();
    const QString program = dir.filePath(name);
    QFile::copy(QStringLiteral("/bin/sleep"), program);
    // Links to the very program file: only the names differ.
    for (const QString& other : {name.toLower(), QStringLiteral("My") + name, name + QStringLiteral(".bak")})
        QVERIFY(hardLink(program, dir.filePath(other)));
    // The lower-cased name matches ignoring case, while the My prefix and the .bak suffix do not,
    // so only a and c must end.
    auto a = startHelper(program);
    auto c = startHelper(dir.filePath(name.toLower()));
    auto longer = startHelper(dir.filePath(QStringLiteral("My") + name));
    auto suffixed = startHelper(dir.filePath(name + QStringLiteral(".bak")));
    // Both matching helpers run the very file passed as the program path; the call must return an
    // empty string.
    QVERIFY(EndProcess(name, program, 10000).isEmpty());
    for (QProcess* p : {a.get(), c.get()})
        QVERIFY2(p->waitForFinished(10000), "a matching helper still runs");
    for (QProcess* p : {longer.get(), suffixed.get()})
        QCOMPARE(p->state(), QProcess::Running);
    // Nothing left to match: nothing happens.
    QVERIFY(EndProcess(name, program, 1000).isEmpty());
    QCOMPARE(longer->state(), QProcess::Running);
    // The two helpers that did not match are ended here and waited for, so no sleep process
    // outlives the test.
    longer->kill();
    suffixed->kill();
    longer->waitForFinished();
    suffixed->waitForFinished();
}

// Two program folders, each with its copy of the program; one copy runs. The updater of the
// first folder stops that copy only when it is the first folder's own, run by the same user.
void TestUpdateLogic::endProcessStopsOnlyThisCopy_data() {
    QTest::addColumn<bool>("ownFolder");    // the running copy is the first folder's
    QTest::addColumn<QString>("change");    // what happens to the running copy's file: "", "replace", "remove"
    QTest::addColumn<bool>("linkedFolder"); // the updater reaches its folder through a symbolic link
    QTest::addColumn<bool>("otherUser");    // the copy runs as another user
    // Expected result: the helper is no longer alive after EndProcess.
    QTest::addColumn<bool>("stopped");
    QTest::newRow("this folder's copy") << true << "" << false << false << true;
    QTest::newRow("copy in another folder") << false << "" << false << false << false;
    // A replaced or removed file still counts as this folder's copy, while a copy in the second
    // folder is never stopped, even after its file is replaced.
    QTest::newRow("this folder's copy, replaced while it runs") << true << "replace" << false << false << true;
    QTest::newRow("this folder's copy, removed while it runs") << true << "remove" << false << false << true;
    QTest::newRow("another folder's copy, replaced while it runs") << false << "replace" << false << false << false;
    QTest::newRow("this folder's copy, folder reached through a link") << true << "" << true << false << true;
    QTest::newRow("this folder's copy replaced, folder reached through a link")
        << true << "replace" << true << false << true;
    QTest::newRow("another folder's copy, folder reached through a link") << false << "" << true << false << false;
    QTest::newRow("this folder's copy run by another user") << true << "" << false << true << false;
}

void TestUpdateLogic::endProcessStopsOnlyThisCopy() {
    QFETCH(bool, ownFolder);
    QFETCH(QString, change);
    QFETCH(bool, linkedFolder);
    QFETCH(bool, otherUser);
    QFETCH(bool, stopped);
    const int nobody = 65534;
    // These rows are skipped rather than failed when the test is not root or setpriv is not on the
    // PATH.
    if (otherUser && (::getuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()))
        QSKIP("starting a program as another user needs root and setpriv");
    QTemporaryDir root;
    // Another user must reach the program files.
    QFile::setPermissions(root.path(), QFile::permissions(root.path()) | QFile::ExeOther | QFile::ReadOther);
    const QString name = uniqueName();
    // Both folder strings end in '/', so folder + name is the file path.
    const QString first = root.filePath(QStringLiteral("first/")), second = root.filePath(QStringLiteral("second/"));
    for (const QString& folder : {first, second}) {
        QDir().mkpath(folder);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), folder + name));
    }
    const QString running = (ownFolder ? first : second) + name;
    auto helper = startHelper(running, QString(), otherUser ? nobody : -1);
    // The guard ends the helper on every exit from the slot, including the early return of a
    // failed QVERIFY.
    const auto end = qScopeGuard([&] {
        helper->kill();
        helper->waitForFinished();
    });
    QVERIFY(processAlive(pid_t(helper->processId())));
    if (change == u"replace") {
        // rename swaps the directory entry, so the running process keeps the old, now unlinked
        // file, and /proc shows ' (deleted)' after its path.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), running + QStringLiteral(".new")));
        // As an update does it: the new file is renamed over the old one.
        QVERIFY(::rename(QFile::encodeName(running + QStringLiteral(".new")).constData(),
                         QFile::encodeName(running).constData()) == 0);
        QVERIFY(QFileInfo(QStringLiteral("/proc/%1/exe").arg(helper->processId()))
                    .symLinkTarget()
                    .endsWith(QLatin1String(" (deleted)")));
    } else if (change == u"remove") {
        // Here the directory entry is gone entirely while the process keeps running.
        QVERIFY(QFile::remove(running));
    }
    QString folder = first;
    if (linkedFolder) {
        // The link points at the first folder, so the updater names the same place through another
        // path.
        QVERIFY(QFile::link(first, root.filePath(QStringLiteral("link"))));
        folder = root.filePath(QStringLiteral("link/"));
    }
    // The program path always names the first folder, directly or through the link.
    QVERIFY(EndProcess(name, folder + name, 10000).isEmpty());
    // EndProcess waits for what it asked to end: a copy still alive was left alone.
    QCOMPARE(!processAlive(pid_t(helper->processId())), stopped);
}

void TestUpdateLogic::endProcessKillsWhatIgnoresTerm() {
    QTemporaryDir dir;
    const QString name = uniqueName();
    // An ignored SIGTERM survives exec: the helper cannot be asked to end.
    auto stubborn = startHelper(dir.filePath(name), QStringLiteral("trap '' TERM; "));
    QElapsedTimer clock;
    clock.start();
    // With only 500 ms allowed and SIGTERM ignored, EndProcess has to end the helper some other
    // way. CrashExit shows it died from a signal, and the 10 s bound shows the call did not hang.
    QVERIFY(EndProcess(name, dir.filePath(name), 500).isEmpty());
    QVERIFY(stubborn->waitForFinished(10000));
    QCOMPARE(stubborn->exitStatus(), QProcess::CrashExit);
    QVERIFY(clock.elapsed() < 10000);
}

void TestUpdateLogic::publisherKeys_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("taken");
    // A key line is the base64 of 'Ed', an 8-byte key id and a 32-byte key, 42 bytes in all. 42 is
    // a multiple of 3, so it encodes to 56 characters with no '=' padding, which is why the padded
    // row is refused.
    const QByteArray id = "\x01\x02\x03\x04\x05\x06\x07\x08", pk(32, '\x5a');
    const QByteArray good = ("Ed" + id + pk).toBase64();
    QTest::newRow("minisign's line") << good << true;
    // A leading blank and a trailing carriage return are trimmed.
    QTest::newRow("blanks around") << " " + good + "\r" << true;
    // Only the bare base64 line is accepted; the comment line before it makes parsing fail.
    QTest::newRow("the whole .pub file") << "untrusted comment: minisign public key\n" + good << false;
    QTest::newRow("another algorithm") << ("Ex" + id + pk).toBase64() << false;
    // 41 bytes in all, one short of the required length.
    QTest::newRow("a byte short") << ("Ed" + id + pk.left(31)).toBase64() << false;
    // Replaces the eleventh character with '*', which is outside the base64 alphabet.
    QTest::newRow("not base64") << QByteArray(good).replace(10, 1, "*") << false;
    QTest::newRow("padding added") << good + "==" << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestUpdateLogic::publisherKeys() {
    QFETCH(QByteArray, line);
    QFETCH(bool, taken);
    QString why;
    const auto key = parseMinisignKey(line, &why);
    QCOMPARE(key.has_value(), taken);
    // The reason string is filled exactly when parsing fails and left empty when it succeeds.
    QCOMPARE(why.isEmpty(), taken);
    if (key) {
        QCOMPARE(key->keyId, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08"));
        QCOMPARE(key->publicKey, QByteArray(32, '\x5a'));
    }
}

void TestUpdateLogic::sha256Values_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("value");
    // 64 hex digits make the 32 bytes of a SHA-256 value.
    const QByteArray hex = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    QTest::newRow("lower case") << QString::fromLatin1(hex) << hex;
    // parseSha256 yields the 64 lower-case hex characters, not 32 raw bytes: upper-case input with
    // blanks around comes back trimmed and lowered.
    QTest::newRow("upper case, blanks around") << QString::fromLatin1(" " + hex.toUpper() + " ") << hex;
    QTest::newRow("a digit short") << QString::fromLatin1(hex.left(63)) << QByteArray();
    QTest::newRow("not hex") << QString::fromLatin1(hex.left(63) + "g") << QByteArray();
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestUpdateLogic::sha256Values() {
    QFETCH(QString, text);
    QFETCH(QByteArray, value);
    QCOMPARE(parseSha256(text).value_or(QByteArray()), value);
}

void TestUpdateLogic::programToStopInFolder() {
    QTemporaryDir outer;
    const QString folder = outer.path() + QStringLiteral("/prog/");
    QDir().mkpath(folder + QStringLiteral("bin"));
    // Opening WriteOnly creates each empty file, and each QFile closes as it leaves scope.
    for (const QString& f : {folder + "Pinlet", folder + "bin/tool", outer.path() + "/outside"}) {
        QFile file(f);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The link inside the folder points at a file outside it.
    QVERIFY(QFile::link(outer.path() + QStringLiteral("/outside"), folder + QStringLiteral("link")));
    // A relative name resolves against the folder, and an absolute path inside it is taken as is;
    // the result is always the full path.
    QCOMPARE(programToStop(folder, QStringLiteral("Pinlet")), std::optional<QString>(folder + "Pinlet"));
    QCOMPARE(programToStop(folder, QStringLiteral("bin/tool")), std::optional<QString>(folder + "bin/tool"));
    QCOMPARE(programToStop(folder, folder + QStringLiteral("Pinlet")), std::optional<QString>(folder + "Pinlet"));
    // Refused: climbing out with '..', an absolute path outside, a link whose target lies outside,
    // a missing file, a folder and an empty name. qPrintable names the row that failed.
    for (const QString& refused : {QStringLiteral("../outside"), outer.path() + QStringLiteral("/outside"),
                                   QStringLiteral("link"), QStringLiteral("missing"), QStringLiteral("bin"), QString()})
        QVERIFY2(!programToStop(folder, refused), qPrintable(refused));
}

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication, and the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUpdateLogic)
#include "tst_updatelogic.moc"
