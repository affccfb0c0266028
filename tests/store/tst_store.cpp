/*
 * Tests the store's free functions on the raw files. A favorite is a fixed 628-byte record: a
 * 4-byte little-endian ID, then category, name, URL and comment, each a length byte followed by
 * 10, 255, 255 and 100 text bytes; Fav.Dat holds such records end to end, and positions count them
 * from 1. Other tests cover how the next ID is chosen and saved, reading and rewriting the
 * [Categories] section of Config.INI, renaming a category in records, and finishing a rename that
 * a kill cut short.
 */
#include "FavoriteStore.h"
#include "FavoriteRecord.h"
#include "PinletError.h"
#include "RecordBytes.h"
#include "Store.h"
#include "TestFolder.h"

#include <QtTest>

#include <unistd.h>

class TestStore : public QObject {
    Q_OBJECT
private slots:
    void recordLayoutIsByteExact();
    void fieldsAreCut_data();
    void fieldsAreCut();
    void damagedLengthByteReadsAsMaximum();
    void appendOverwritesTrailingRemainder_data();
    void appendOverwritesTrailingRemainder();
    void appendKeepsBytesPastTheTexts();
    void missingDataFile();
    void nextFavoriteId_data();
    void nextFavoriteId();
    void categoriesInFileOrder();
    void writeCategoriesResetsCounters();
    void renameIniKey_data();
    void renameIniKey();
    void renameRewritesOnlyExactMatches();
    void findAndOverwrite();
    void tornRenameIsFinished_data();
    void tornRenameIsFinished();
};

// Offsets follow from the field sizes: 4 + 11 + 256 + 256 + 101 = 628, so length bytes sit at 4,
// 15, 271 and 527.
void TestStore::recordLayoutIsByteExact() {
    TestFolder t;
    t.write("Fav.Dat", "");
    FavoriteRecord r;
    r.setId(0x01020304);
    r.setCategory("News");
    r.setName("BBC");
    r.setUrl("https://bbc.co.uk");
    r.setComment("daily");
    AppendFavorite(r);
    const QByteArray bytes = t.read("Fav.Dat");
    QCOMPARE(bytes.size(), 628);
    QCOMPARE(bytes, recordBytes(0x01020304, "News", "BBC", "https://bbc.co.uk", "daily"));
    QCOMPARE(bytes.left(4), QByteArray("\x04\x03\x02\x01", 4));
    QCOMPARE(bytes[4], '\x04');
    QCOMPARE(bytes.mid(15, 4), QByteArray("\x03" "BBC"));
    QCOMPARE(bytes.mid(271, 1), QByteArray("\x11"));
    QCOMPARE(bytes.mid(527, 6), QByteArray("\x05" "daily"));

    // And a file made by hand reads back field by field.
    t.write("Fav.Dat", recordBytes(-1, "Work", "Qt", "https://doc.qt.io", "", 'x'));
    ForEachFavorite([&](const FavoriteRecord& read) { r = read; });
    QCOMPARE(r.id(), -1);
    QCOMPARE(r.category(), QString("Work"));
    QCOMPARE(r.name(), QString("Qt"));
    QCOMPARE(r.url(), QString("https://doc.qt.io"));
    QCOMPARE(r.comment(), QString());
}

void TestStore::fieldsAreCut_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    using F = FavoriteRecord::Field;
    QTest::newRow("category of 11") << int(F::Category) << "Programming" << "Programmin";
    QTest::newRow("name of 300") << int(F::Name) << QString(300, 'n') << QString(255, 'n');
    QTest::newRow("url of 256") << int(F::Url) << QString(256, 'u') << QString(255, 'u');
    QTest::newRow("comment of 150") << int(F::Comment) << QString(150, 'c') << QString(100, 'c');
    // The last letter takes more than one byte, so keeping it would pass 10 bytes; it is dropped
    // whole, leaving 9.
    QTest::newRow("category never splits a character") << int(F::Category) << QString("Nachrichtä") << "Nachricht";
}

void TestStore::fieldsAreCut() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    FavoriteRecord r;
    r.setText(FavoriteRecord::Field(field), text);
    QCOMPARE(r.text(FavoriteRecord::Field(field)), stored);
}

// A length byte above its field's size reads as that size: 200 gives all 10 category bytes, "News"
// and six fill bytes, and 255 gives 100 comment bytes without reading past the record.
void TestStore::damagedLengthByteReadsAsMaximum() {
    QByteArray bytes = recordBytes(1, "News", "n", "u", "c", 'z');
    bytes[4] = char(200);   // category length far beyond its 10 bytes
    bytes[527] = char(255); // comment length beyond its 100 bytes, at the record's end
    FavoriteRecord r;
    // Raw bytes go straight into the buffer, past the setters that would cut the lengths.
    memcpy(r.data(), bytes.constData(), 628);
    QCOMPARE(r.bytes(FavoriteRecord::Field::Category), QByteArray("News") + QByteArray(6, 'z'));
    QCOMPARE(r.bytes(FavoriteRecord::Field::Comment).size(), 100);
}

void TestStore::appendOverwritesTrailingRemainder_data() {
    QTest::addColumn<int>("initialSize");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("finalSize");
    QTest::newRow("empty file") << 0 << 0 << 628;
    QTest::newRow("1000 bytes") << 1000 << 1 << 1256;
    QTest::newRow("less than one record") << 100 << 0 << 628;
}

// A tail shorter than a record is neither read nor kept: with 1000 bytes one record is read, the
// 372-byte rest is overwritten, and the file ends at 2 × 628 = 1256 bytes.
void TestStore::appendOverwritesTrailingRemainder() {
    QFETCH(int, initialSize);
    QFETCH(int, records);
    QFETCH(int, finalSize);
    TestFolder t;
    t.write("Fav.Dat", QByteArray(initialSize, '\x07'));
    int read = 0;
    ForEachFavorite([&](const FavoriteRecord&) { ++read; });
    QCOMPARE(read, records);
    FavoriteRecord r;
    r.setId(9);
    AppendFavorite(r);
    const QByteArray bytes = t.read("Fav.Dat");
    QCOMPARE(bytes.size(), finalSize);
    // The new record begins right after the whole records, at records × 628.
    QCOMPARE(bytes.mid(records * 628, 4), QByteArray("\x09\0\0\0", 4));
}

void TestStore::appendKeepsBytesPastTheTexts() {
    // What a record read held past a text stays there when it is written again: the program has
    // always left it so.
    TestFolder t;
    t.write("Fav.Dat", recordBytes(1, "LongerName", "A long first name", "u", "c"));
    FavoriteRecord r;
    ForEachFavorite([&](const FavoriteRecord& read) { r = read; });
    r.setId(2);
    r.setName("B");
    AppendFavorite(r);
    // Old name "A long first name", new "B": the length byte is 1, and bytes 17 and 18 of the
    // record still hold " l" from the old name.
    const QByteArray second = t.read("Fav.Dat").mid(628);
    QCOMPARE(second.mid(15, 4), QByteArray("\x01" "B l"));
}

// There is no Fav.Dat: appending throws PinletError with this text rather than creating the file.
void TestStore::missingDataFile() {
    TestFolder t;
    try {
        AppendFavorite(FavoriteRecord());
        QFAIL("appended to a missing file");
    } catch (const PinletError& e) {
        QCOMPARE(e.text(), QString("File not found"));
    }
    CreateFavDataWhenMissing();
    QVERIFY(QFileInfo::exists(t.path("Fav.Dat")));
    QCOMPARE(QFileInfo(t.path("Fav.Dat")).size(), 0);
}

// In every row the ID handed out is not below the counter and above each ID in the file, except
// that a file holding 2147483647 sends the search on from the counter past IDs in use; the saved
// counter is that ID plus one, wrapping from 2147483647 to 0.
void TestStore::nextFavoriteId_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("no file") << QByteArray() << QList<int>{} << 0 << QByteArray("[FavID]\nNewID=1\n");
    QTest::newRow("NewID=41") << QByteArray("[FavID]\nNewID=41\n") << QList<int>{3, 40} << 41
                              << QByteArray("[FavID]\nNewID=42\n");
    // A leading $ marks hex: $10 is 16.
    QTest::newRow("hex") << QByteArray("[FavID]\nNewID=$10\n") << QList<int>{} << 16 << QByteArray("[FavID]\nNewID=17\n");
    // The settings lost or replaced while the favorites stayed: no ID is handed out twice.
    QTest::newRow("counter behind the file") << QByteArray() << QList<int>{0, 6, -1, 2} << 7
                                             << QByteArray("[FavID]\nNewID=8\n");
    QTest::newRow("counter ahead of the file") << QByteArray("[FavID]\nNewID=2\n") << QList<int>{0, 1}
                                                        << 2 << QByteArray("[FavID]\nNewID=3\n");
    QTest::newRow("a record near the largest ID") << QByteArray("[FavID]\nNewID=3\n") << QList<int>{2147483646, 0}
                                                  << 2147483647 << QByteArray("[FavID]\nNewID=0\n");
    // Counter 0 with 0 and 1 taken gives 2.
    QTest::newRow("the largest ID taken") << QByteArray("[FavID]\nNewID=0\n") << QList<int>{2147483647, 0, 1, 3}
                                          << 2 << QByteArray("[FavID]\nNewID=3\n");
    QTest::newRow("counter at the largest ID, taken")
        << QByteArray("[FavID]\nNewID=2147483647\n") << QList<int>{2147483647} << 0 << QByteArray("[FavID]\nNewID=1\n");
    QTest::newRow("negative counter") << QByteArray("[FavID]\nNewID=-2147483648\n") << QList<int>{-1, 4} << 5
                                      << QByteArray("[FavID]\nNewID=6\n");
}

// The store never loads here; NextFavoriteID still reads Fav.Dat and saves the counter, writing
// Config.INI in the "no file" row.
void TestStore::nextFavoriteId() {
    QFETCH(QByteArray, config);
    QFETCH(QList<int>, ids);
    QFETCH(int, id);
    QFETCH(QByteArray, after);
    TestFolder t;
    if (!config.isEmpty())
        t.write("Config.INI", config);
    QByteArray dat;
    for (int i : ids)
        dat += recordBytes(i, "News", "n", "u", "");
    t.write("Fav.Dat", dat);
    FavoriteStore store;
    QCOMPARE(store.NextFavoriteID(), id);
    QCOMPARE(t.read("Config.INI"), after);
}

void TestStore::categoriesInFileOrder() {
    TestFolder t;
    // Values do not matter and [Size] is skipped; "x=y=1" gives key x, cut at the first '=', and
    // "a=7" is dropped as A in another case.
    t.write("Config.INI", "[Size]\nWidth=600\n[Categories]\nC=3\nA=5\nB=2\nx=y=1\na=7\n");
    QStringList list;
    ReadCategories(list);
    QCOMPARE(list, QStringList({"C", "A", "B", "x"}));
}

void TestStore::writeCategoriesResetsCounters() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nC=3\nA=5\n");
    // The section is rewritten in list order with each value 1; the old 3 and 5 are lost.
    WriteCategories({"C", "A", "New"});
    QCOMPARE(t.read("Config.INI"), QByteArray("[Categories]\nC=1\nA=1\nNew=1\n"));
}

void TestStore::renameIniKey_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("oldKey");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("after");
    const QByteArray base("[Size]\nWidth=580\n\n[Categories]\nC=3\nA=5\nB=2\n\n[FavID]\nNewID=4\n");
    // "a" finds A regardless of case, and Z takes its line and value, leaving other sections as
    // they were.
    QTest::newRow("keeps place and value")
        << base << "a" << true << QByteArray("[Size]\nWidth=580\n\n[Categories]\nC=3\nZ=5\nB=2\n\n[FavID]\nNewID=4\n");
    QTest::newRow("key not there") << base << "Q" << false << base;
    QTest::newRow("section not there") << QByteArray("[Size]\nWidth=1\n") << "A" << false << QByteArray("[Size]\nWidth=1\n");
    // A value that does not convert must not cost the section.
    QTest::newRow("value not an integer")
        << QByteArray("[Categories]\nC=x\nA=5\n") << "A" << false << QByteArray("[Categories]\nC=x\nA=5\n");
    // Without Config.INI the call fails and no file appears.
    QTest::newRow("no file") << QByteArray() << "A" << false << QByteArray();
}

void TestStore::renameIniKey() {
    QFETCH(QByteArray, config);
    QFETCH(QString, oldKey);
    QFETCH(bool, result);
    QFETCH(QByteArray, after);
    TestFolder t;
    if (!config.isEmpty())
        t.write("Config.INI", config);
    QCOMPARE(RenameIniKey(ConfigPath(), "Categories", oldKey, 1, "Z"), result);
    QCOMPARE(t.read("Config.INI"), after);
}

void TestStore::renameRewritesOnlyExactMatches() {
    TestFolder t;
    // Differs only in case, so it must come back byte for byte, fill 'q' included.
    const QByteArray other = recordBytes(2, "news", "b", "u", "c", 'q');
    t.write("Fav.Dat", recordBytes(1, "News", "a", "u", "c", 'q') + other + recordBytes(-1, "News", "gone", "u", "c"));
    // Two rewrites: ID 1 and the ID -1 record, which is rewritten like any other; the new name is
    // cut to 10 bytes, "Headlines ".
    QCOMPARE(RenameCategoryInRecords("News", "Headlines and more"), 2);
    const QByteArray bytes = t.read("Fav.Dat");
    QCOMPARE(bytes.size(), 3 * 628);
    QCOMPARE(bytes.mid(0, 628), recordBytes(1, "Headlines ", "a", "u", "c", 'q'));
    QCOMPARE(bytes.mid(628, 628), other);
    // Only ID, length byte and the 10 category bytes are compared for this record.
    QCOMPARE(bytes.mid(2 * 628, 15), recordBytes(-1, "Headlines ", "gone", "u", "c").left(15));
}

void TestStore::findAndOverwrite() {
    TestFolder t;
    QByteArray file;
    for (int id = 10; id < 15; ++id)
        file += recordBytes(id, "News", "n", "u", "c");
    t.write("Fav.Dat", file);
    // IDs 10 to 14 sit at positions 1 to 5; the result carries the position and the record, and 0
    // means none.
    const FoundFavorite last = FindFavoriteById(14);
    QCOMPARE(last.count, 5);
    QCOMPARE(last.CurrentFavorite.id(), 14);
    QCOMPARE(FindFavoriteById(99).count, 0);
    FoundFavorite found = FindFavoriteById(12);
    QCOMPARE(found.count, 3);
    found.CurrentFavorite.setId(-1);
    // Position 3, so only bytes 1256 to 1259 change: ID -1 as four 0xFF bytes.
    OverwriteFavorite(found.count, found.CurrentFavorite);
    QByteArray expected = file;
    expected.replace(2 * 628, 4, QByteArray(4, '\xFF'));
    QCOMPARE(t.read("Fav.Dat"), expected);
}

void TestStore::tornRenameIsFinished_data() {
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::newRow("shorter") << QByteArray("Alpha") << QByteArray("Beta");
    QTest::newRow("longer") << QByteArray("Beta") << QByteArray("Alphabetic");
    QTest::newRow("same length") << QByteArray("Work") << QByteArray("Jobs");
    QTest::newRow("one letter") << QByteArray("A") << QByteArray("Longername");
}

// A kill during a rename's rewrite of a record can leave the pages of the file before a
// boundary written and those after it not. Where the boundary falls inside the category, the
// record names neither category; the next start's finish of the rename still brings it over.
void TestStore::tornRenameIsFinished() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    TestFolder t;
    // The rows need the system's real page boundaries.
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    // Records whose category field (bytes 4 to 14) holds a page boundary, and where.
    QList<QPair<int, int>> straddling;
    for (int k = 0; straddling.size() < 3; ++k) {
        const qint64 field = qint64(k) * 628 + 4;
        // split is how many of the field's 11 bytes lie before the next boundary; only 1 to 10 put
        // it inside. With 4096-byte pages the first such record is 150: its field starts at 94204,
        // 4 bytes before 94208.
        const int split = int(page - field % page);
        if (split < 11)
            straddling.append({k, split});
    }
    // The third straddling record only sets where the file ends, so both boundaries used lie
    // inside it.
    const int torn = straddling[0].first;
    const int other = straddling[1].first;
    QByteArray dat;
    for (int k = 0; k <= straddling[2].first; ++k) {
        const QByteArray name = "n" + QByteArray::number(k);
        // Bytes before the boundary come from the renamed record and the rest from the old, as if
        // only earlier pages reached disk.
        if (k == torn) {
            const QByteArray before = recordBytes(k, from, name, "u", "", 'x');
            QByteArray after = before;
            // New length and text over the old; for Alpha to Beta, the fifth text byte keeps the
            // old 'a'.
            after[4] = char(to.size());
            after.replace(5, to.size(), to);
            const int cut = 4 + straddling[0].second;
            dat += after.left(cut) + before.mid(cut);
        } else {
            // Odd records still carry from and even ones already to, so both names occur in the
            // file.
            dat += recordBytes(k, k == other ? "Other" : k % 2 ? from : to, name, "u", "", 'x');
        }
    }
    t.write("Fav.Dat", dat);
    // The list already has the new name, and [RenameCategory] still names the pending rename.
    t.write("Config.INI", "[Categories]\n" + to + "=1\nOther=1\n[RenameCategory]\nFrom=" + from + "\nTo=" + to + "\n");
    QVERIFY(FinishInterruptedRename());
    int count = 0;
    // Every record keeps its ID and name in order, and all but other end with the new category,
    // the torn one included.
    ForEachFavorite([&](const FavoriteRecord& rec) {
        QCOMPARE(rec.id(), count);
        QCOMPARE(rec.name(), "n" + QString::number(count));
        QCOMPARE(rec.category(), count == other ? QString("Other") : QString::fromLatin1(to));
        ++count;
    });
    QCOMPARE(count, straddling[2].first + 1);
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
