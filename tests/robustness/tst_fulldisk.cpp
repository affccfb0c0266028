/*
 * Checks that writes on a nearly full file system fail visibly and leave earlier data whole.
 * initTestCase mounts a 256 KiB tmpfs over a temporary folder, or skips every test when the mount
 * is refused. init points the program folder at it and writes fresh settings and five favorites,
 * and cleanup deletes them again. Each test snapshots or writes its files, calls fillTheDisk to
 * use up the space left, then triggers a write and compares message boxes, file bytes and what a
 * later start reads.
 */
#include "ButtonBox.h"
#include "ProgramWindows.h"
#include "EditorDriver.h"
#include "FakeDialogs.h"
#include "RecordBytes.h"
#include "Store.h"
#include "ProgramWindows.h"
#include "TFrmFav.h"
#include "TestFolder.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// Writes on a file system that is full: each reports its failure, and nothing saved before is
// lost or shortened. The test runs in a mount namespace of its own and mounts a small tmpfs.
class TestFullDisk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void settingsWritesOnAFullDisk_data();
    void settingsWritesOnAFullDisk();
    void recordAppendOnAFullDisk();

private:
    QString path(const QString& name) const { return m_mount.path() + u'/' + name; }
    void fillTheDisk();
    QTemporaryDir m_mount;
    // Set only once the mount succeeded, so cleanupTestCase unmounts only what it mounted.
    bool m_mounted = false;
};

namespace {

const QByteArray kConfig = "[Categories]\nNews=1\nWork=1\n[FavID]\nNewID=7\n[Size]\nWidth=600\nHeight=400\n";

// IDs 0 to 4, the first three in News and the last two in Work, laid end to end as the data file
// holds them; recordAppendOnAFullDisk checks that this prefix survives.
QByteArray fiveRecords() {
    QByteArray all;
    for (int i = 0; i < 5; ++i)
        all += recordBytes(i, i < 3 ? "News" : "Work", "name " + QByteArray::number(i), "https://example.org/", "");
    return all;
}

} // namespace

void TestFullDisk::initTestCase() {
    TFrmFav::setProcessExit([](int) {});
    QVERIFY(m_mount.isValid());
    // When the caller may not mount, the whole test case is skipped rather than failed, and
    // m_mounted stays false.
    if (::mount("tmpfs", QFile::encodeName(m_mount.path()).constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))));
    m_mounted = true;
}

void TestFullDisk::cleanupTestCase() {
    if (m_mounted)
        ::umount(QFile::encodeName(m_mount.path()).constData());
}

void TestFullDisk::init() {
    // Files are rewritten for each test and data row, so a row never sees the fill file or a
    // change left by the row before.
    setProgramFolderForTesting(m_mount.path());
    writeTestFile(path("Config.INI"), kConfig);
    writeTestFile(path("Fav.Dat"), fiveRecords());
}

void TestFullDisk::cleanup() {
    // The fill file goes first, so the removals after it and the next init have room again.
    QFile::remove(path("fill"));
    QFile::remove(path("Config.INI"));
    QFile::remove(path("Fav.Dat"));
    setProgramFolderForTesting(QString());
}

void TestFullDisk::fillTheDisk() {
    // Plain POSIX calls, so the loops below see each short or failed write and errno directly.
    const int fd = ::open(QFile::encodeName(path("fill")).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    const QByteArray block(4096, 'f');
    // Whole pages first, then single bytes, until the file system refuses.
    for (const int size : {4096, 1})
        while (::write(fd, block.constData(), size) == size) {
        }
    // Both loops end on any short or failed write; this makes sure the stop came from a full file
    // system.
    QCOMPARE(errno, ENOSPC);
    ::close(fd);
}

void TestFullDisk::settingsWritesOnAFullDisk_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("new category") << "new category";
    QTest::newRow("add a favorite") << "add favorite";
    QTest::newRow("close to the tray") << "close";
    QTest::newRow("rename a category") << "rename";
}

void TestFullDisk::settingsWritesOnAFullDisk() {
    QFETCH(QString, action);
    FakeDialogs dialogs;
    {
        PinletApp wRun;
        TFrmFav& w = startHidden(wRun);
        QCOMPARE(w.pageControl()->count(), 2);
        // Snapshots are taken before filling.
        const QByteArray config = readTestFile(path("Config.INI"));
        const QByteArray favorites = readTestFile(path("Fav.Dat"));
        fillTheDisk();
        if (action == u"new category") {
            dialogs.inputAnswers = {"Misc"};
            w.findChild<QToolButton*>("SBtnNewCate")->click();
        } else if (action == u"add favorite") {
            // The driver scripts the editor that the double-click opens: it fills name and URL and
            // presses the append button.
            EditorDriver driver({[](TFrmEdtFav* e) {
                e->findChild<QLineEdit*>("EdtName")->setText("New one");
                e->findChild<QLineEdit*>("EdtUrl")->setText("https://new.example/");
                QTest::mouseClick(e->findChild<QPushButton*>("BtnApd"), Qt::LeftButton);
            }});
            w.SBOXdblClick(w.buttonBox(0));
            QCOMPARE(driver.opened, 1);
        } else if (action == u"close") {
            w.show();
            w.close();
        } else {
            dialogs.inputAnswers = {"Headlines"};
            w.findChild<QAction*>("Edit1")->trigger();
        }
        // One message box naming Config.INI, with both files and the window as before: a failed
        // write changes neither disk nor display.
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].text, "Unable to write to " + path("Config.INI") + ".");
        QCOMPARE(readTestFile(path("Config.INI")), config);
        QCOMPARE(readTestFile(path("Fav.Dat")), favorites);
        QCOMPARE(w.categoryList(), QStringList({"News", "Work"}));
        QCOMPARE(w.pageControl()->count(), 2);
        QCOMPARE(w.pageCaption(0), QStringLiteral("News"));
    }
    // With room again, the next start shows everything that was there.
    QFile::remove(path("fill"));
    // The first window went with its block before this second start reads the files.
    PinletApp againRun;
    TFrmFav& again = startHidden(againRun);
    QCOMPARE(again.pageControl()->count(), 2);
    QCOMPARE(again.favoriteButtons().size(), 5);
}

void TestFullDisk::recordAppendOnAFullDisk() {
    // Fav.Dat here holds 5 × 628 = 3140 bytes; with 4096-byte pages, 956 bytes of its last page
    // remain.
    fillTheDisk();
    FavoriteRecord rec;
    int appended = 0;
    QString error;
    // The file's last page has room for a few records at most; then the disk is full.
    for (int i = 0; i < 10 && error.isEmpty(); ++i) {
        rec.clear();
        rec.setId(100 + i);
        rec.setCategory("News");
        try {
            AppendFavorite(rec);
            ++appended;
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
    }
    // The loop must end on the store's failure with this text, not by reaching ten appends.
    QCOMPARE(error, QStringLiteral("Disk full"));
    // Every record written before is whole, and a torn last record is never read as one.
    const QByteArray bytes = readTestFile(path("Fav.Dat"));
    QVERIFY(bytes.startsWith(fiveRecords()));
    QList<qint32> ids;
    ForEachFavorite([&](const FavoriteRecord& read) { ids.append(read.id()); });
    // The count equals the appends that returned, and those follow the five in order with IDs 100,
    // 101 and so on.
    QCOMPARE(ids.size(), 5 + appended);
    for (int i = 0; i < appended; ++i)
        QCOMPARE(ids[5 + i], 100 + i);
}

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
