/*
 * Tests FavoriteStore as the windows use it: a store loaded from a TestFolder's Config.INI and
 * Fav.Dat is changed through its own methods or has its files altered underneath it, and a Log
 * hooked to its signals records each announcement as one line. Each row then compares the log, the
 * category list and the positions where given IDs are found; the first test also loads a second
 * store from disk to confirm the files hold the same state. Positions count records from 1,
 * records with ID -1 included, and 0 means not found.
 */
#include "FavoriteRecord.h"
#include "FavoriteStore.h"
#include "RecordBytes.h"
#include "TestFolder.h"

#include <QtTest>

// What the store announces and what it finds, as windows see it: after its own changes and
// after another program changed its files.
class TestFavoriteStore : public QObject {
    Q_OBJECT
private slots:
    void announcesEveryChange_data();
    void announcesEveryChange();
    void readsAgainWhatAnotherProgramChanged_data();
    void readsAgainWhatAnotherProgramChanged();
    void repeatedIdsFoundAsTheFileHasThem();
};

namespace {

// The counter stands at 5, so the next ID handed out is 5, the third of the IDs the rows look up.
const QByteArray kConfig = "[Categories]\nNews=1\nWork=1\n[FavID]\nNewID=5\n";

// The record with ID -1 still takes position 2, which is why ID 3 is found at 3 and an appended
// record at 4.
QByteArray threeRecords() {
    return recordBytes(1, "News", "BBC", "https://bbc.co.uk/", "") +
           recordBytes(-1, "News", "Gone", "https://gone.example/", "") +
           recordBytes(3, "Work", "Docs", "https://doc.example/", "");
}

FavoriteRecord record(qint32 id, const QString& category, const QString& name) {
    FavoriteRecord r;
    r.setId(id);
    r.setCategory(category);
    r.setName(name);
    r.setUrl(QStringLiteral("https://%1.example/").arg(name.toLower()));
    return r;
}

// Every announcement of the store, one line each.
struct Log : QStringList {
    // Each signal gets a lambda capturing this; the tests make the Log after load(), so only later
    // announcements are logged.
    explicit Log(FavoriteStore& s) {
        QObject::connect(&s, &FavoriteStore::categoryAdded, [this](int i, const QString& n) { add("category added", i, n); });
        QObject::connect(&s, &FavoriteStore::categoryRenamed,
                         [this](int i, const QString& n) { add("category renamed", i, n); });
        QObject::connect(&s, &FavoriteStore::categoryRemoved, [this](int i) { add("category removed", i, {}); });
        QObject::connect(&s, &FavoriteStore::favoriteAdded,
                         [this](int n, const FavoriteRecord& r) { add("favorite added", n, r.name()); });
        QObject::connect(&s, &FavoriteStore::favoritesAdded, [this](int n, const std::vector<FavoriteRecord>& rs) {
            add("favorites added", n, QString::number(rs.size()));
        });
        QObject::connect(&s, &FavoriteStore::favoriteChanged,
                         [this](int n, const FavoriteRecord& b, const FavoriteRecord& a) {
                             add("favorite changed", n, b.name() + u'>' + a.name());
                         });
        QObject::connect(&s, &FavoriteStore::favoriteRemoved,
                         [this](int n, const FavoriteRecord& b) { add("favorite removed", n, b.name()); });
        QObject::connect(&s, &FavoriteStore::favoritesReloaded, [this] { append("favorites read again"); });
        QObject::connect(&s, &FavoriteStore::categoriesReloaded, [this] { append("categories read again"); });
    }
    // trimmed() drops the trailing space when detail is empty, so a removal logs "category removed
    // 0".
    void add(const char* what, int n, const QString& detail) {
        append(QStringLiteral("%1 %2 %3").arg(QLatin1String(what)).arg(n).arg(detail).trimmed());
    }
};

} // namespace

void TestFavoriteStore::announcesEveryChange_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("announced");
    QTest::addColumn<QStringList>("categories");
    // Positions of the live IDs 1, 3 and 5 afterwards (0: none).
    QTest::addColumn<QList<int>>("found");
    // A new category goes at the end: index 2 after News and Work.
    QTest::newRow("add category") << "add category" << QStringList{"category added 2 Music"}
                                  << QStringList{"News", "Work", "Music"} << QList<int>{1, 3, 0};
    // News already exists in another letter case, so the call reports Exists and nothing is
    // announced or saved.
    QTest::newRow("category taken in another case") << "add category NEWS" << QStringList{}
                                                    << QStringList{"News", "Work"} << QList<int>{1, 3, 0};
    QTest::newRow("add categories")
        << "add categories" << QStringList{"category added 2 A", "category added 3 B"}
        << QStringList{"News", "Work", "A", "B"} << QList<int>{1, 3, 0};
    QTest::newRow("rename category") << "rename category" << QStringList{"category renamed 1 Job"}
                                     << QStringList{"News", "Job"} << QList<int>{1, 3, 0};
    QTest::newRow("remove category") << "remove category" << QStringList{"category removed 0"}
                                     << QStringList{"Work"} << QList<int>{1, 3, 0};
    QTest::newRow("append") << "append" << QStringList{"favorite added 4 Radio"} << QStringList{"News", "Work"}
                            << QList<int>{1, 3, 4};
    // One announcement for the batch: first position 4 and two records, ID 5 from
    // NextFavoriteIDs(2) and ID 6 given directly.
    QTest::newRow("append a batch") << "append batch" << QStringList{"favorites added 4 2"}
                                    << QStringList{"News", "Work"} << QList<int>{1, 3, 4};
    // Overwriting keeps the position, so the log names position 3 with the old and new names.
    QTest::newRow("overwrite") << "overwrite" << QStringList{"favorite changed 3 Docs>Manual"}
                               << QStringList{"News", "Work"} << QList<int>{1, 3, 0};
    QTest::newRow("remove favorite") << "remove favorite" << QStringList{"favorite removed 1 BBC"}
                                     << QStringList{"News", "Work"} << QList<int>{0, 3, 0};
    // No record has ID 2, so RemoveFavorite returns false and announces nothing.
    QTest::newRow("remove a favorite there is not") << "remove missing" << QStringList{}
                                                    << QStringList{"News", "Work"} << QList<int>{1, 3, 0};
}

void TestFavoriteStore::announcesEveryChange() {
    QFETCH(QString, operation);
    QFETCH(QStringList, announced);
    QFETCH(QStringList, categories);
    QFETCH(QList<int>, found);
    TestFolder t;
    t.write("Config.INI", kConfig);
    t.write("Fav.Dat", threeRecords());
    FavoriteStore store;
    store.load();
    Log log(store);
    if (operation == "add category")
        QVERIFY(store.AddCategory("Music").ok());
    else if (operation == "add category NEWS")
        QCOMPARE(store.AddCategory("NEWS").kind, CategoryProblem::Exists);
    else if (operation == "add categories")
        QVERIFY(store.AddCategories({"A", "B"}).ok());
    else if (operation == "rename category")
        QVERIFY(store.RenameCategory(1, "Job").ok());
    else if (operation == "remove category")
        store.RemoveCategory(0);
    else if (operation == "append")
        store.AppendFavorite(record(store.NextFavoriteID(), "Work", "Radio"));
    else if (operation == "append batch")
        store.AppendFavorites({record(store.NextFavoriteIDs(2), "Work", "Radio"), record(6, "News", "Tv")});
    else if (operation == "overwrite") {
        // Found by ID, then written back at the same position with only the name changed.
        FoundFavorite f = store.FindFavoriteById(3);
        f.CurrentFavorite.setName("Manual");
        store.OverwriteFavorite(f.count, f.CurrentFavorite);
    } else if (operation == "remove favorite")
        QVERIFY(store.RemoveFavorite(1));
    else if (operation == "remove missing")
        QVERIFY(!store.RemoveFavorite(2));
    QCOMPARE(log, announced);
    QCOMPARE(store.categories(), categories);
    QList<int> positions;
    for (qint32 id : {1, 3, 5})
        positions << store.FindFavoriteById(id).count;
    QCOMPARE(positions, found);
    // What it holds is what the files say: a store made now agrees.
    FavoriteStore fresh;
    fresh.load();
    QCOMPARE(fresh.categories(), categories);
    for (qint32 id : {1, 3, 5})
        QCOMPARE(fresh.FindFavoriteById(id).count, store.FindFavoriteById(id).count);
    QCOMPARE(fresh.NextFavoriteID(), store.NextFavoriteID() + 1);
}

void TestFavoriteStore::readsAgainWhatAnotherProgramChanged_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("announced");
    QTest::addColumn<int>("positionOf7");
    QTest::addColumn<QStringList>("categories");
    // positionOf7 is where ID 7 is found after checkFiles; no row touching only Config.INI may
    // make one appear.
    QTest::newRow("nothing") << "" << QStringList{} << 0 << QStringList{"News", "Work"};
    QTest::newRow("record appended") << "append" << QStringList{"favorites read again"} << 4
                                     << QStringList{"News", "Work"};
    // Same size, and the time put back: the file's identity, or the time of its last change
    // (which no program can put back), tells.
    QTest::newRow("file replaced, same size and time")
        << "replace" << QStringList{"favorites read again"} << 2 << QStringList{"News", "Work"};
    QTest::newRow("record rewritten in place, time put back")
        << "in place" << QStringList{"favorites read again"} << 1 << QStringList{"News", "Work"};
    QTest::newRow("category added by hand")
        << "category" << QStringList{"categories read again"} << 0 << QStringList{"News", "Work", "Hand"};
    // Config.INI changes but its category list does not, so nothing is announced.
    QTest::newRow("settings written, categories the same") << "settings" << QStringList{} << 0
                                                            << QStringList{"News", "Work"};
}

void TestFavoriteStore::readsAgainWhatAnotherProgramChanged() {
    QFETCH(QString, change);
    QFETCH(QStringList, announced);
    QFETCH(int, positionOf7);
    QFETCH(QStringList, categories);
    TestFolder t;
    t.write("Config.INI", kConfig);
    t.write("Fav.Dat", threeRecords());
    FavoriteStore store;
    store.load();
    QCOMPARE(store.FindFavoriteById(3).count, 3);
    Log log(store);
    const QString dat = t.path("Fav.Dat");
    const QDateTime time = QFileInfo(dat).lastModified();
    // File times come from the kernel's coarse clock: a change a tick later shows in them.
    QThread::msleep(20);
    // Puts the modification time back to its value before the change, so size and that time alone
    // cannot reveal it.
    const auto putTimeBack = [&] {
        QFile f(dat);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime));
    };
    if (change == "append") {
        t.write("Fav.Dat", threeRecords() + recordBytes(7, "Work", "Later", "u", ""));
    } else if (change == "replace") {
        // Offset 628 is the ID of the second record, the -1 one, so the file keeps its size while
        // ID 7 appears at position 2.
        const QByteArray bytes = threeRecords().replace(628, 4, QByteArray("\x07\0\0\0", 4));
        // Renamed rather than deleted, so the old file still exists while its replacement is
        // written.
        QVERIFY(QFile::rename(dat, t.path("old")));
        t.write("Fav.Dat", bytes);
        putTimeBack();
    } else if (change == "in place") {
        QFile f(dat);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Writes ID 7 over the first record's ID through the open file, keeping size and file.
        f.write(QByteArray("\x07\0\0\0", 4));
        f.close();
        putTimeBack();
    } else if (change == "category") {
        t.write("Config.INI", "[Categories]\nNews=1\nWork=1\nHand=1\n");
    } else if (change == "settings") {
        t.write("Config.INI", kConfig + "[Size]\nWidth=600\n");
    }
    // Each row expects exactly its listed announcements, and a second check must add none.
    store.checkFiles();
    QCOMPARE(log, announced);
    QCOMPARE(store.FindFavoriteById(7).count, positionOf7);
    QCOMPARE(store.categories(), categories);
    // Said once: looking again finds nothing new.
    store.checkFiles();
    QCOMPARE(log, announced);
}

// IDs at positions 1 and 3 are both 2; lookups return the earliest live one.
void TestFavoriteStore::repeatedIdsFoundAsTheFileHasThem() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    // A damaged file: ID 2 twice.
    t.write("Fav.Dat", recordBytes(2, "News", "First", "u", "") + recordBytes(1, "News", "One", "u", "") +
                           recordBytes(2, "News", "Second", "u", ""));
    FavoriteStore store;
    store.load();
    QCOMPARE(store.FindFavoriteById(2).CurrentFavorite.name(), QString("First"));
    QVERIFY(store.RemoveFavorite(2));
    // The next record of that ID is the one found, as a reading of the file finds it.
    const FoundFavorite next = store.FindFavoriteById(2);
    // Position 3, not 2: the removed record still holds its slot.
    QCOMPARE(next.count, 3);
    QCOMPARE(next.CurrentFavorite.name(), QString("Second"));
    QVERIFY(store.RemoveFavorite(2));
    QCOMPARE(store.FindFavoriteById(2).count, 0);
}

QTEST_GUILESS_MAIN(TestFavoriteStore)
#include "tst_favoritestore.moc"
