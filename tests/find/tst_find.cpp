/*
 * Tests favorite search without any window. It covers foldForSearch's case and accent folding,
 * FavoriteSearch ranking over a FavoriteIndex filled from a fixed list, the index kept in step
 * with Fav.Dat and Config.INI through FavoriteCatalog, and linkKey's rule for when two links are
 * the same. Most cases build a FavoriteIndex by hand with fill, give News and Work a page, and
 * compare the names found, in order. The file cases write a Fav.Dat in a TestFolder and load it
 * through FavoriteStore. They change it through the store or behind its back, and call refresh
 * before each look-up so the index and its SavedLinks follow.
 */
#include "FavoriteStore.h"
#include "FavoriteCatalog.h"
#include "FavoriteIndex.h"
#include "FavoriteRecord.h"
#include "FavoriteSearch.h"
#include "FileText.h"
#include "ImportPlan.h"
#include "LinkKey.h"
#include "RecordBytes.h"
#include "SavedLinks.h"
#include "Store.h"
#include "TestFolder.h"
#include "TextFold.h"

#include <QtTest>

// Finding favorites by typing (folding, ranking, the index following the file) and the links
// that count as the same, without any window.
class TestFind : public QObject {
    Q_OBJECT
private slots:
    void folding_data();
    void folding();
    void ranking_data();
    void ranking();
    void narrowingAgreesWithAFreshSearch();
    void indexFollowsTheFile();
    void indexTakesInWhatThisRunWrites();
    void workerReadMissesNoChange();
    void sameLink_data();
    void sameLink();
    void savedLinksOnPagesOnly();
};

namespace {

// Plain text of one favorite. record turns it into a FavoriteRecord, and the id and record number
// come from the caller, not from this struct.
struct Fav {
    QString category;
    QString name;
    QString url;
    QString comment;
};

// Builds a FavoriteRecord with the given id only. The record number the index keeps is passed to
// FavoriteIndex::add on its own, so a test can choose the two apart.
FavoriteRecord record(qint32 id, const Fav& f) {
    FavoriteRecord r;
    r.setId(id);
    r.setCategory(f.category);
    r.setName(f.name);
    r.setUrl(f.url);
    r.setComment(f.comment);
    return r;
}

// The favorites every ranking case searches; "Gone" is a category without a page.
const QList<Fav> kFavorites = {
    {"News", "Bakery", "https://bakery.example/cafe", ""},
    {"News", "Tea room", "https://tea.example/", "better than a caf\u00E9"},
    {"Work", "Decafe shop", "https://shop.example/", ""},
    {"News", "Le Petit Caf\u00E9", "https://petit.example/", ""},
    {"Work", "Caf\u00E9 de Flore", "https://cafedeflore.example/", ""},
    {"Gone", "Caf\u00E9 Hidden", "https://hidden.example/", ""},
    {"Work", "CAF\u00C9 CR\u00C8ME", "https://creme.example/", ""},
    {"News", "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u03BD\u03AD\u03B1", "https://gr.example/", ""},
    {"News", "\u65B0\u95FB\u8054\u64AD", "https://cn.example/", ""},
    {"Work", "Ashop", "https://a.example/", ""},
    {"Work", "Bishops Shop", "https://chess.example/", ""},
    {"Work", "Ab", "https://x.example/bh", ""},
};

// Gives favorite i the id i and the record number i + 1, so the first favorite is record 1 and
// recordNo follows list order. Only News and Work get a page, which keeps the "Gone" favorite in
// the index but out of every search.
void fill(FavoriteIndex& index, const QList<Fav>& favorites) {
    for (int i = 0; i < favorites.size(); ++i)
        index.add(record(i, favorites[i]), i + 1);
    index.setCategories({"News", "Work"});
}

// Maps the positions returned by a search or by SavedLinks to the names at those index positions,
// keeping their order, so one comparison checks both what was found and how it ranks.
QStringList names(const FavoriteIndex& index, const QList<int>& found) {
    QStringList out;
    for (int i : found)
        out << index.name(i);
    return out;
}

} // namespace

// Each row pairs a text with what foldForSearch must give: lower case with combining marks
// dropped. This holds whether the accent comes precomposed or already as a separate mark. Text
// without such marks, like the Chinese row, stays as it is.
void TestFind::folding_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("plain") << "BBC News"
                           << "bbc news";
    QTest::newRow("acute") << "Caf\u00E9"
                           << "cafe";
    QTest::newRow("capitals with accents") << "CAF\u00C9 CR\u00C8ME"
                                           << "cafe creme";
    QTest::newRow("already decomposed") << "Cafe\u0301"
                                        << "cafe";
    QTest::newRow("two marks on one letter") << "Ti\u1EBFng Vi\u1EC7t"
                                             << "tieng viet";
    QTest::newRow("tilde") << "\u00D1and\u00FA"
                           << "nandu";
    QTest::newRow("dotted capital I") << "\u0130stanbul"
                                      << "istanbul";
    QTest::newRow("Greek tonos") << "\u0386\u03BB\u03C6\u03B1"
                                 << "\u03B1\u03BB\u03C6\u03B1";
    QTest::newRow("Chinese unchanged") << "\u65B0\u95FB"
                                       << "\u65B0\u95FB";
    // A character made of two UTF-16 units must pass through whole, and the letters after it are
    // still lowered.
    QTest::newRow("outside the first plane") << "\U0001F600 Smile"
                                             << "\U0001F600 smile";
}

void TestFind::folding() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(foldForSearch(text), folded);
}

void TestFind::ranking_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    // Traced for "cafe": CAFÉ CRÈME and Café de Flore match at word start 0, and the 10-letter
    // name comes before the 13-letter one. Le Petit Café's word start at 9 ranks next. Decafe shop
    // matches inside a word, Bakery only through its link, and Tea room only through its comment.
    // Café Hidden matches too, but Gone has no page.
    const QStringList cafe = {
        "CAF\u00C9 CR\u00C8ME", "Caf\u00E9 de Flore", "Le Petit Caf\u00E9", "Decafe shop", "Bakery", "Tea room"};
    // Start of a word of the name (shorter names first among equals), inside the name, the
    // link, the comment; a favorite without a page never.
    QTest::newRow("no accent typed") << "cafe" << cafe;
    // A typed accent and capitals are folded like the names, so this row must give the same list
    // as plain "cafe".
    QTest::newRow("accent and capitals typed") << "CAF\u00C9" << cafe;
    // Blanks before the query must not change the answer.
    QTest::newRow("leading blanks") << "  cafe" << cafe;
    QTest::newRow("second word") << "creme" << QStringList{"CAF\u00C9 CR\u00C8ME"};
    // Decafe shop starts with "de" at position 0, Café de Flore only at position 5, so the earlier
    // word start ranks first.
    QTest::newRow("word starts by position") << "de" << QStringList{"Decafe shop", "Caf\u00E9 de Flore"};
    // Word starts: Decafe shop at 7 and Bishops Shop at 8, so these two come first. Ashop matches
    // only inside a word, at 1. Bishops also holds "shop" inside at 2, but its later word start is
    // what places it.
    QTest::newRow("a later word start beats an earlier inside match")
        << "shop" << QStringList{"Decafe shop", "Bishops Shop", "Ashop"};
    QTest::newRow("link only") << "bakery.example" << QStringList{"Bakery"};
    QTest::newRow("Greek without tonos") << "\u03BD\u03B5\u03B1"
                                         << QStringList{
                                                "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u03BD\u03AD\u03B1"};
    // Text without spaces between words still matches from inside a name.
    QTest::newRow("Chinese inside a name") << "\u95FB" << QStringList{"\u65B0\u95FB\u8054\u64AD"};
    // Café Hidden holds "hidden" in its name and its link, yet its category has no page, so
    // nothing comes back.
    QTest::newRow("favorite without a page") << "hidden" << QStringList{};
    // Texts are searched one by one: letters of a name and its link, or of two favorites, do not join.
    QTest::newRow("across name and link") << "roomhttps" << QStringList{};
    QTest::newRow("across two favorites") << "cafetea" << QStringList{};
    // Ab is found because its own link ends in "/bh". Its name alone does not hold the query.
    QTest::newRow("in the link after letters across name and link") << "bh" << QStringList{"Ab"};
    QTest::newRow("nothing") << "zzz" << QStringList{};
    // An empty query finds nothing, not every favorite.
    QTest::newRow("empty") << "" << QStringList{};
}

// Runs each query twice, first with room for every result, then with a limit of 2. The limited
// answer must be the first two of the full ranking, and matchCount must still report every match,
// not the number returned.
void TestFind::ranking() {
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    FavoriteIndex index;
    fill(index, kFavorites);
    FavoriteSearch search(index);
    QCOMPARE(names(index, search.find(query, 100)), found);
    QCOMPARE(search.matchCount(), found.size());
    // The limit keeps the best.
    QCOMPARE(names(index, search.find(query, 2)), found.mid(0, 2));
    QCOMPARE(search.matchCount(), found.size());
}

// One FavoriteSearch is reused while the query grows, shrinks, gains a space and changes letters.
// Each of its answers must equal that of a new FavoriteSearch made for the same query, so any
// reuse of the last answer may not drop or keep the wrong favorites.
void TestFind::narrowingAgreesWithAFreshSearch() {
    FavoriteIndex index;
    fill(index, kFavorites);
    FavoriteSearch typing(index);
    const QStringList steps = {"c", "ca", "caf", "cafe", "caf", "cafe ", "cafe c", "cafe", "e"};
    for (const QString& q : steps) {
        FavoriteSearch fresh(index);
        QCOMPARE(typing.find(q, 100), fresh.find(q, 100));
    }
    // A favorite added after the last query is found by the next one, even when it only adds a letter.
    QCOMPARE(typing.find("caf", 100).size(), 6);
    index.add(record(50, {"News", "Caf\u00E9 Nouveau", "https://new.example/", ""}), 51);
    index.setCategories({"News", "Work"});
    QVERIFY(names(index, typing.find("cafe", 100)).contains("Caf\u00E9 Nouveau"));
    // Categories that change their pages change what is found.
    index.setCategories({"News"});
    QCOMPARE(names(index, typing.find("cafe", 100)),
             (QStringList{"Caf\u00E9 Nouveau", "Le Petit Caf\u00E9", "Bakery", "Tea room"}));
}

// Runs FavoriteCatalog over a real Fav.Dat and Config.INI. After each refresh it checks what
// search finds, the record number and category of each hit, and that an unchanged file leaves the
// index version as it was.
void TestFind::indexFollowsTheFile() {
    TestFolder t;
    // Pins LC_ALL and resets filetext so the 0xE9 byte in a name does not depend on the machine's
    // locale. The scope guard restores the old value and resets again even when a check returns
    // early.
    const QByteArray oldLocale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "en_US.UTF-8");
    filetext::resetForTesting();
    const auto restore = qScopeGuard([&] {
        qputenv("LC_ALL", oldLocale);
        filetext::resetForTesting();
    });
    // A Windows-1252 name, a removed favorite, and one of a category that has no page.
    t.write("Fav.Dat", recordBytes(0, "News", "Caf\xE9", "https://a.example/", "") +
                           recordBytes(-1, "News", "Removed", "https://r.example/", "") +
                           recordBytes(2, "Old", "Orphan", "https://o.example/", "") +
                           recordBytes(3, "Work", "Docs", "https://doc.example/", "manual"));
    t.write("Config.INI", "[Categories]\nNews=1\nWork=1\n");
    FavoriteStore store;
    store.load();
    FavoriteCatalog favorites(store);
    const FavoriteIndex& index = favorites.index();
    FavoriteSearch search(index);
    // Nothing is indexed before refresh. Afterwards the removed record is left out and three
    // remain, the Old orphan among them, though no search reaches it.
    favorites.refresh();
    QCOMPARE(index.size(), 3);
    QCOMPARE(names(index, search.find("cafe", 10)), QStringList{"Caf\u00E9"});
    // recordNo counts from 1 and includes the removed record, so Docs, the fourth record in the
    // file, is 4.
    QCOMPARE(index.recordNo(search.find("docs", 10).value(0)), 4);
    QCOMPARE(index.category(search.find("docs", 10).value(0)), QString("Work"));
    QVERIFY(search.find("orphan", 10).isEmpty());
    // The version is unchanged after a second refresh, which shows a file that has not changed is
    // not read again.
    const quint64 before = index.version();
    favorites.refresh();
    QCOMPARE(index.version(), before); // nothing changed, nothing read

    // Changed through the store: an edit in place keeps the file's size.
    FoundFavorite found = store.FindFavoriteById(3);
    // count is the record's number in the file, 4 here, and OverwriteFavorite takes it to write
    // the record back in the same place.
    QVERIFY(found.count == 4);
    found.CurrentFavorite.setName("Handbook");
    store.OverwriteFavorite(found.count, found.CurrentFavorite);
    favorites.refresh();
    QCOMPARE(names(index, search.find("hand", 10)), QStringList{"Handbook"});
    QVERIFY(search.find("docs", 10).isEmpty());
    // A rename moves the favorites to the renamed page.
    QVERIFY(store.RenameCategory(1, "Job").ok());
    favorites.refresh();
    QCOMPARE(index.category(search.find("hand", 10).value(0)), QString("Job"));
    // A removed page takes its favorites out of every answer, a new one of that name brings them.
    store.RemoveCategory(0);
    favorites.refresh();
    QVERIFY(search.find("cafe", 10).isEmpty());
    QVERIFY(store.AddCategory("Old").ok());
    favorites.refresh();
    QCOMPARE(names(index, search.find("orphan", 10)), QStringList{"Orphan"});
    // Written behind the program's back.
    t.write("Fav.Dat", t.read("Fav.Dat") + recordBytes(7, "Job", "Later", "https://later.example/", ""));
    favorites.refresh();
    QCOMPARE(names(index, search.find("later", 10)), QStringList{"Later"});
}

// Records the store adds or changes are taken in as it announced them, and the links follow;
// anything else written meanwhile has the whole file read again.
void TestFind::indexTakesInWhatThisRunWrites() {
    TestFolder t;
    // Two records and part of a third, as a write cut short leaves them.
    t.write("Fav.Dat", recordBytes(0, "News", "BBC", "https://bbc.co.uk", "") +
                           recordBytes(1, "Work", "Docs", "https://doc.example/", "") + QByteArray(100, 'x'));
    // Lists a page New that no record names yet, so the append below is the first record to use
    // it.
    t.write("Config.INI", "[Categories]\nNews=1\nWork=1\nNew=1\n");
    FavoriteStore store;
    store.load();
    FavoriteCatalog favorites(store);
    const FavoriteIndex& index = favorites.index();
    favorites.refresh();
    // The 100 trailing bytes are not a whole record, so only two favorites are indexed. The stored
    // link with its final slash is found from one written without it.
    QCOMPARE(index.size(), 2);
    QCOMPARE(favorites.links().favoritesWith("https://doc.example").size(), 1);
    const auto append = [&](qint32 id, const Fav& f) { store.AppendFavorite(record(id, f)); };
    const auto found = [&](const char* query) { return names(index, FavoriteSearch(index).find(query, 10)); };
    // The first takes the place of the part-record; the second names a category no record named before.
    append(2, {"Work", "Docs again", "https://DOC.example", ""});
    append(3, {"New", "Fresh", "https://fresh.example/", ""});
    favorites.refresh();
    QCOMPARE(index.size(), 4);
    QCOMPARE(index.recordNo(2), 3);
    QCOMPARE(index.recordNo(3), 4);
    QCOMPARE(found("fresh"), QStringList{"Fresh"});
    QCOMPARE(index.category(3), QString("New"));
    QCOMPARE(found("docs"), (QStringList{"Docs", "Docs again"}));
    QCOMPARE(names(index, favorites.links().favoritesWith("https://doc.example")), (QStringList{"Docs", "Docs again"}));
    QCOMPARE(names(index, favorites.links().favoritesWith("https://fresh.example")), QStringList{"Fresh"});
    // One changed in place, one removed.
    FoundFavorite changed = store.FindFavoriteById(1);
    // The record number of id 1 is 2, and the overwrite below writes both a new name and a new
    // link there.
    QCOMPARE(changed.count, 2);
    changed.CurrentFavorite.setName("Manual");
    changed.CurrentFavorite.setUrl("https://manual.example/");
    store.OverwriteFavorite(changed.count, changed.CurrentFavorite);
    // Removing Fresh shrinks the index from 4 to 3. Docs again keeps position 2 and record number
    // 3, and the old and removed links leave SavedLinks.
    QVERIFY(store.RemoveFavorite(3));
    favorites.refresh();
    QCOMPARE(index.size(), 3);
    QCOMPARE(found("manual"), QStringList{"Manual"});
    QCOMPARE(found("docs"), QStringList{"Docs again"});
    QVERIFY(found("fresh").isEmpty());
    QCOMPARE(index.recordNo(2), 3);
    QCOMPARE(names(index, favorites.links().favoritesWith("https://doc.example")), QStringList{"Docs again"});
    QCOMPARE(names(index, favorites.links().favoritesWith("https://manual.example")), QStringList{"Manual"});
    QVERIFY(favorites.links().favoritesWith("https://fresh.example").isEmpty());
    // Renamed only: the same link, under its new name.
    FoundFavorite renamed = store.FindFavoriteById(2);
    // Only the name changes this time, so the doc.example link must list Handbook and no longer
    // find "docs" by name.
    QCOMPARE(renamed.count, 3);
    renamed.CurrentFavorite.setName("Handbook");
    store.OverwriteFavorite(renamed.count, renamed.CurrentFavorite);
    favorites.refresh();
    QCOMPARE(found("handbook"), QStringList{"Handbook"});
    QVERIFY(found("docs").isEmpty());
    QCOMPARE(names(index, favorites.links().favoritesWith("https://doc.example")), QStringList{"Handbook"});
    // Changed behind the program's back, in place, with an older time, before this run adds one
    // more: the store notices the new identity of the file and reads it again.
    const QString path = t.path("Fav.Dat");
    const QDateTime time = QFileInfo(path).lastModified();
    // Replaces the first 628 bytes, the first record by the offsets this test uses, with Radio of
    // the same size. The modification time is then set 60 s earlier, so neither size nor a newer
    // time shows the change.
    t.write("Fav.Dat", recordBytes(0, "News", "Radio", "https://radio.example/", "") + t.read("Fav.Dat").mid(628));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(time.addSecs(-60), QFileDevice::FileModificationTime));
    file.close();
    append(4, {"News", "Later", "https://later.example/", ""});
    favorites.refresh();
    // The expected four are Radio, Manual, Handbook and Later. BBC and its link must be gone,
    // which only a full read of the file takes out.
    QCOMPARE(index.size(), 4);
    QCOMPARE(found("radio"), QStringList{"Radio"});
    QVERIFY(found("bbc").isEmpty());
    QCOMPARE(found("later"), QStringList{"Later"});
    QCOMPARE(names(index, favorites.links().favoritesWith("https://radio.example")), QStringList{"Radio"});
    QVERIFY(favorites.links().favoritesWith("https://bbc.co.uk").isEmpty());
}

// The first look-up reads on a worker: what the store announces meanwhile is in the answer,
// whether the worker read the file before or after it.
void TestFind::workerReadMissesNoChange() {
    TestFolder t;
    QByteArray dat;
    // 2000 records give the worker's first read enough to do that the store's changes below can
    // come while it runs.
    for (int i = 0; i < 2000; ++i)
        dat += recordBytes(i, "News", "n" + QByteArray::number(i), "https://a.example/" + QByteArray::number(i), "");
    t.write("Fav.Dat", dat);
    t.write("Config.INI", "[Categories]\nNews=1\n");
    FavoriteStore store;
    store.load();
    FavoriteCatalog favorites(store);
    QSignalSpy ready(&favorites, &FavoriteCatalog::ready);
    // The first refreshSoon returns false with no index ready yet. The append, the removal and the
    // link change then happen before ready fires.
    QVERIFY(!favorites.refreshSoon());
    store.AppendFavorite(record(5000, {"News", "Fresh", "https://fresh.example/", ""}));
    QVERIFY(store.RemoveFavorite(7));
    FoundFavorite f = store.FindFavoriteById(9);
    f.CurrentFavorite.setUrl("https://moved.example/");
    store.OverwriteFavorite(f.count, f.CurrentFavorite);
    QVERIFY(ready.wait(5000));
    QVERIFY(favorites.refreshSoon());
    const FavoriteIndex& index = favorites.index();
    // 2000 read, plus Fresh, minus id 7, gives 2000. Id 9's old link must be gone and its new one
    // saved.
    QCOMPARE(index.size(), 2000);
    QCOMPARE(favorites.links().favoritesWith("https://fresh.example").size(), 1);
    QVERIFY(favorites.links().favoritesWith("https://a.example/7").isEmpty());
    QVERIFY(favorites.links().favoritesWith("https://a.example/9").isEmpty());
    QCOMPARE(favorites.links().favoritesWith("https://moved.example").size(), 1);
}

// Each row pairs two links with whether linkKey must make them equal. Scheme and host case,
// default ports (80 for http and ws, 443 for https and wss), one final path slash and %XX for
// characters that need no escape are ignored. The case of path, query, fragment and user, other
// ports and an encoded slash all count.
void TestFind::sameLink_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("scheme and host case") << "HTTPS://Example.ORG/Path"
                                          << "https://example.org/Path" << true;
    QTest::newRow("path case counts") << "https://example.org/Path"
                                      << "https://example.org/path" << false;
    QTest::newRow("http default port") << "http://example.org:80/a"
                                       << "http://example.org/a" << true;
    QTest::newRow("https default port and slash") << "https://example.org:443/"
                                                  << "https://example.org" << true;
    // ":080" is port 80 with a leading zero, so it counts as the default.
    QTest::newRow("port written with a zero") << "http://example.org:080"
                                              << "http://example.org" << true;
    QTest::newRow("empty port") << "http://example.org:/"
                                << "http://example.org" << true;
    QTest::newRow("other port") << "http://example.org:8080/"
                                << "http://example.org/" << false;
    QTest::newRow("http's port on https") << "https://example.org:80/"
                                          << "https://example.org/" << false;
    QTest::newRow("trailing slash") << "https://example.org/a/"
                                    << "https://example.org/a" << true;
    QTest::newRow("slash before a query") << "https://example.org/a/?q=1"
                                          << "https://example.org/a?q=1" << true;
    QTest::newRow("slash ending a query") << "https://example.org/a?q=1/"
                                          << "https://example.org/a?q=1" << false;
    QTest::newRow("slash ending a fragment") << "https://example.org/a#x/"
                                             << "https://example.org/a#x" << false;
    // Only one final slash is ignored, so "//" stays different from no path.
    QTest::newRow("two slashes") << "https://example.org//"
                                 << "https://example.org" << false;
    QTest::newRow("query case counts") << "https://example.org/?q=A"
                                       << "https://example.org/?q=a" << false;
    QTest::newRow("host case, user kept") << "https://user@Example.org/"
                                          << "https://user@example.org" << true;
    QTest::newRow("user case counts") << "https://USER@example.org/"
                                      << "https://user@example.org/" << false;
    QTest::newRow("IPv6 default port") << "http://[::1]:80/"
                                       << "http://[::1]" << true;
    QTest::newRow("IPv6 other port") << "http://[::1]:8080/"
                                     << "http://[::1]/" << false;
    QTest::newRow("www without scheme") << "www.Example.org/"
                                        << "www.example.org" << true;
    QTest::newRow("with and without scheme") << "www.example.org"
                                             << "http://www.example.org" << false;
    QTest::newRow("http and https") << "http://example.org/"
                                    << "https://example.org/" << false;
    QTest::newRow("folder with a slash") << "/home/me/Docs/"
                                         << "/home/me/Docs" << true;
    QTest::newRow("path case") << "/home/me/docs"
                               << "/home/me/Docs" << false;
    // The root folder keeps its slash and never matches an empty link.
    QTest::newRow("root folder") << "/"
                                 << "" << false;
    QTest::newRow("scheme only") << "http://"
                                 << "HTTP://" << true;
    QTest::newRow("ws default port") << "ws://example.org:80/chat"
                                     << "ws://example.org/chat" << true;
    QTest::newRow("wss default port") << "WSS://example.org:443/"
                                      << "wss://example.org" << true;
    QTest::newRow("www without scheme, host case") << "WWW.Example.org/a"
                                                   << "www.example.org/a" << true;
    // %7E and %61 stand for characters that need no escape and compare as if written out. %2f and
    // %2F compare alike, but %2F never equals a real slash.
    QTest::newRow("letter written as %XX") << "https://example.org/%7Euser/%61"
                                           << "https://example.org/~user/a" << true;
    QTest::newRow("hex digits' case") << "https://example.org/a%2fb"
                                      << "https://example.org/a%2Fb" << true;
    QTest::newRow("encoded slash is not a slash") << "https://example.org/a%2Fb"
                                                  << "https://example.org/a/b" << false;
    // A non-ASCII character equals its UTF-8 bytes written as %XX in either hex case, four bytes
    // for a character beyond the first plane.
    QTest::newRow("character outside ASCII") << "https://example.org/caf\u00E9?q=\u00E9t\u00E9"
                                             << "https://example.org/caf%C3%A9?q=%c3%a9t%C3%A9" << true;
    QTest::newRow("character of two UTF-16 units") << "https://example.org/\U0001F600"
                                                   << "https://example.org/%F0%9F%98%80" << true;
    // %20 and + stay apart, and a % not followed by two hex digits is not read as %25.
    QTest::newRow("encoded space is not a plus") << "https://example.org/?q=a%20b"
                                                 << "https://example.org/?q=a+b" << false;
    QTest::newRow("a lone percent sign stays") << "https://example.org/100%"
                                               << "https://example.org/100%25" << false;
    // Local paths are compared as written: no %XX decoding, and path case kept.
    QTest::newRow("local path keeps its percent signs") << "/home/me/%41"
                                                        << "/home/me/A" << false;
    QTest::newRow("slash ending a query after encoding") << "https://example.org/a?q=%2F/"
                                                         << "https://example.org/a?q=%2F" << false;
}

// Checks the rule twice: through linkKey, and through ImportPlan. There a bookmark with link b in
// folder Work, set against an existing favorite link a, must be counted as a duplicate exactly
// when the two are the same.
void TestFind::sameLink() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(linkKey(a) == linkKey(b), same);
    // The import calls a bookmark "already in Pinlet" by the same rule.
    BookmarkNode root = BookmarkNode::makeFolder(QString());
    BookmarkNode folder = BookmarkNode::makeFolder("Work");
    folder.children.push_back(BookmarkNode::makeLink("Page", b));
    root.children.push_back(std::move(folder));
    const ImportPlan plan = ImportPlan::make(root, {"Work"}, {a});
    // The duplicate count is only compared when the import accepts b unchanged, since a link it
    // rewrites is not the b that linkKey judged.
    if (ImportPlan::acceptedLink(b) == b)
        QCOMPARE(plan.duplicateCount(), same ? 1 : 0);
}

// SavedLinks lists the favorites holding an equal link, and only on pages. The upper-case,
// port-443 "Flore again" joins Café de Flore. The Gone page's link finds nothing, a longer path is
// another link, and empty or blank input finds nothing.
void TestFind::savedLinksOnPagesOnly() {
    FavoriteIndex index;
    fill(index, kFavorites);
    index.add(record(20, {"Work", "Flore again", "HTTPS://CafeDeFlore.example:443", ""}), 21);
    index.setCategories({"News", "Work"});
    const SavedLinks links(index);
    QCOMPARE(names(index, links.favoritesWith("https://cafedeflore.example")),
             (QStringList{"Caf\u00E9 de Flore", "Flore again"}));
    QVERIFY(links.favoritesWith("https://hidden.example/").isEmpty());
    QVERIFY(links.favoritesWith("https://cafedeflore.example/x").isEmpty());
    QVERIFY(links.favoritesWith("").isEmpty());
    QVERIFY(links.favoritesWith("  ").isEmpty());
}

QTEST_MAIN(TestFind)
#include "tst_find.moc"
