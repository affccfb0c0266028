#include "AppState.h"
#include "BookmarkExport.h"
#include "BookmarkReaders.h"
#include "BookmarkSources.h"
#include "CategoryName.h"
#include "CategoryStore.h"
#include "ImportPlan.h"
#include "PinletError.h"
#include "Store.h"
#include "TestFolder.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>

Q_DECLARE_METATYPE(BookmarkNode)

namespace {

BookmarkNode folder(const QString& title, std::vector<BookmarkNode> children) {
    BookmarkNode f = BookmarkNode::makeFolder(title);
    f.children = std::move(children);
    return f;
}

BookmarkNode link(const QString& url, const QString& title = QStringLiteral("t")) {
    return BookmarkNode::makeLink(title, url);
}

// "name new|fill links duplicates" per planned category, in plan order.
QStringList summary(const ImportPlan& plan) {
    QStringList out;
    for (const PlannedCategory& c : plan.categories())
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(c.name, c.exists ? QStringLiteral("fill") : QStringLiteral("new"))
                   .arg(c.links.size())
                   .arg(c.duplicates.size());
    return out;
}

QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const PinletError& e) {
        return e.text();
    }
    return {};
}

// A places.sqlite of the shape Firefox writes, in WAL mode, its bookmarks still in the log
// while the connection stays open.
class PlacesDb {
public:
    explicit PlacesDb(const QString& path) : m_name(QStringLiteral("fixture-%1").arg(++s_count)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA wal_autocheckpoint=0");
        exec("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR)");
        exec("CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, parent INTEGER, "
             "position INTEGER, title LONGVARCHAR, guid TEXT)");
        exec("INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________')");
        exec("INSERT INTO moz_bookmarks VALUES (2, 2, NULL, 1, 0, 'menu', 'menu________')");
        exec("INSERT INTO moz_bookmarks VALUES (3, 2, NULL, 1, 1, 'toolbar', 'toolbar_____')");
        exec("INSERT INTO moz_bookmarks VALUES (4, 2, NULL, 1, 2, 'tags', 'tags________')");
        exec("INSERT INTO moz_bookmarks VALUES (5, 2, NULL, 1, 3, 'unfiled', 'unfiled_____')");
    }
    ~PlacesDb() {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    void exec(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(m_name));
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    void addLink(int id, int parent, int position, const QString& title, const QString& url) {
        exec(QStringLiteral("INSERT INTO moz_places VALUES (%1, '%2')").arg(id).arg(url));
        exec(QStringLiteral("INSERT INTO moz_bookmarks VALUES (%1, 1, %1, %2, %3, '%4', 'g%1')")
                 .arg(id)
                 .arg(parent)
                 .arg(position)
                 .arg(title));
    }
    void addFolder(int id, int parent, int position, const QString& title) {
        exec(QStringLiteral("INSERT INTO moz_bookmarks VALUES (%1, 2, NULL, %2, %3, '%4', 'g%1')")
                 .arg(id)
                 .arg(parent)
                 .arg(position)
                 .arg(title));
    }

private:
    static inline int s_count = 0;
    QString m_name;
};

} // namespace

class TestBookmarks : public QObject {
    Q_OBJECT
private slots:
    void plan_data();
    void plan();
    void fieldsAreCutAtCharacters();
    void schemes_data();
    void schemes();
    void badInput_data();
    void badInput();
    void hugeFileIsRefusedUnread();
    void netscapeStructure();
    void firefoxReadsTheLogOfARunningBrowser();
    void firefoxDamagedDatabase();
    void profilesAreFound();
    void exportRoundTripsAndEscapes();
    void nextFavoriteIdsReservesARun();
    void addCategoriesIsAllOrNothing_data();
    void addCategoriesIsAllOrNothing();
};

void TestBookmarks::plan_data() {
    QTest::addColumn<BookmarkNode>("tree");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("existingUrls");
    QTest::addColumn<QStringList>("expected");

    const QString a = QStringLiteral("http://a.example/");
    QTest::newRow("nested path cut to 10 bytes") << folder("", {folder("Work", {folder("Projects", {link(a)})})})
                                                 << QStringList() << QStringList() << QStringList{"Work/Proje new 1 0"};
    QTest::newRow("folder of folders only makes no category")
        << folder("", {folder("A", {folder("B", {link(a)}), folder("C", {})})}) << QStringList() << QStringList()
        << QStringList{"A/B new 1 0"};
    QTest::newRow("two-byte letter at the cut, trailing blank dropped")
        << folder("", {folder("Überblick Reisen", {link(a)})}) << QStringList() << QStringList()
        << QStringList{"Überblick new 1 0"};
    QTest::newRow("three-byte letters never split") << folder("", {folder("日本語の本", {link(a)})}) << QStringList()
                                                    << QStringList() << QStringList{"日本語 new 1 0"};
    QTest::newRow("refused characters replaced")
        << folder("", {folder("[a=b]", {link(a)}), folder(";;x", {link(a)}), folder("a\tb", {link(a)}),
                       folder("  ", {link(a)}), folder("=", {link(a)})})
        << QStringList() << QStringList()
        << QStringList{"_a_b_ new 1 0", "x new 1 0", "a b new 1 0", "Folder new 1 0", "_ new 1 0"};
    QTest::newRow("one name for two folders")
        << folder("", {folder("Work", {link(a)}), folder("work", {link(a)}), folder("WORK", {link(a)}),
                       folder("Programming A", {link(a)}), folder("Programming B", {link(a)})})
        << QStringList() << QStringList()
        << QStringList{"Work new 1 0", "work~2 new 1 0", "WORK~3 new 1 0", "Programmin new 1 0", "Programm~2 new 1 0"};
    QTest::newRow("existing category filled under its own spelling")
        << folder("", {folder("News", {link(a)}), link("http://b.example")}) << QStringList{"news", "Other"}
        << QStringList() << QStringList{"Bookmarks new 1 0", "news fill 1 0"};
    QTest::newRow("loose links go to one category")
        << folder("", {link(a), folder("F", {link(a)}), link("http://c.example")}) << QStringList{"bookmarks"}
        << QStringList() << QStringList{"bookmarks fill 2 0", "F new 1 0"};
    QTest::newRow("duplicates by normalised link")
        << folder("",
                  {folder("D", {link("http://example.com"), link("https://EXAMPLE.com/a"), link("http://example.com/A"),
                                link("HTTP://Example.COM:8080/x/"), link("file:///tmp/x")})})
        << QStringList()
        << QStringList{"http://Example.com:80/", "https://example.com:443/a/", "http://example.com/a",
                       "http://example.com:8080/x", "/tmp/x"}
        << QStringList{"D new 1 4"};
    QTest::newRow("nothing importable") << folder("", {folder("Empty", {}), folder("JS", {link("javascript:void(0)")})})
                                        << QStringList() << QStringList() << QStringList();
}

void TestBookmarks::plan() {
    QFETCH(BookmarkNode, tree);
    QFETCH(QStringList, categories);
    QFETCH(QStringList, existingUrls);
    QFETCH(QStringList, expected);
    const ImportPlan plan = ImportPlan::make(tree, categories, existingUrls);
    QCOMPARE(summary(plan), expected);
    for (const PlannedCategory& c : plan.categories())
        if (!c.exists)
            QVERIFY2(CategoryNameProblem(c.name).isEmpty(), qPrintable(c.name));
}

void TestBookmarks::fieldsAreCutAtCharacters() {
    BookmarkNode l = link(QStringLiteral("http://x.example/") + QString(300, u'a'), QString(300, QChar(0xe9)));
    l.description = QString(150, QChar(0x20ac));
    const ImportPlan plan = ImportPlan::make(folder("", {folder("F", {l})}), {}, {});
    const PlannedLink& p = plan.categories().at(0).links.at(0);
    QCOMPARE(p.name, QString(127, QChar(0xe9)));
    QCOMPARE(p.url.toUtf8().size(), 255);
    QCOMPARE(p.comment, QString(33, QChar(0x20ac)));
}

void TestBookmarks::schemes_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("kept");
    QTest::newRow("http") << "http://a.example/x"
                          << "http://a.example/x";
    QTest::newRow("HTTPS upper case") << "HTTPS://a.example"
                                      << "HTTPS://a.example";
    QTest::newRow("ftp") << "ftp://ftp.example/pub"
                         << "";
    QTest::newRow("file to local path") << "file:///home/u/a%20b.txt"
                                        << "/home/u/a b.txt";
    QTest::newRow("local path") << "/home/u/doc"
                                << "/home/u/doc";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("place") << "place:sort=8&maxResults=10"
                           << "";
    QTest::newRow("chrome") << "chrome://settings"
                            << "";
    QTest::newRow("about") << "about:config"
                           << "";
    QTest::newRow("data") << "data:text/html,<b>x</b>"
                          << "";
    QTest::newRow("mailto") << "mailto:a@b.example"
                            << "";
    QTest::newRow("http without host") << "http:///path"
                                       << "";
    QTest::newRow("relative") << "page.html"
                              << "";
}

void TestBookmarks::schemes() {
    QFETCH(QString, url);
    QFETCH(QString, kept);
    QCOMPARE(ImportPlan::acceptedLink(url), kept);
}

void TestBookmarks::badInput_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");

    QTest::newRow("html: binary") << "html" << QByteArray("\x00\x01\x02\xff\xfe", 5) << "it is not";
    QTest::newRow("html: a page") << "html" << QByteArray("<html><body><p>Hello</p></body></html>")
                                  << "no list of bookmarks";
    QByteArray deepHtml = "<!DOCTYPE NETSCAPE-Bookmark-file-1><DL><p>";
    for (int i = 0; i < 200; ++i)
        deepHtml += "<DT><H3>x</H3><DL><p>";
    QTest::newRow("html: deep nesting") << "html" << deepHtml << "nested";
    QTest::newRow("json: array") << "json" << QByteArray("[1,2]") << "no bookmark roots";
    QTest::newRow("json: truncated") << "json" << QByteArray("{\"roots\": {\"other\": {\"children\": [") << "";
    QTest::newRow("json: children not a list")
        << "json" << QByteArray(R"({"roots":{"other":{"children":{"a":1}}}})") << "not a list";
    QTest::newRow("json: root not a folder") << "json" << QByteArray(R"({"roots":{"other":7}})") << "not a folder";
    QTest::newRow("json: entry not an object")
        << "json" << QByteArray(R"({"roots":{"other":{"children":[3]}}})") << "not an object";
    QByteArray deepJson = R"({"roots":{"other":{"children":[)";
    for (int i = 0; i < 100; ++i)
        deepJson += R"({"type":"folder","name":"x","children":[)";
    deepJson += QByteArray(100, ']').replace("]", "]}") + "]}}}";
    QTest::newRow("json: deep nesting") << "json" << deepJson << "nested";
    QTest::newRow("json: nesting past the parser") << "json" << QByteArray(100000, '[') << "";
}

void TestBookmarks::badInput() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    TestFolder t;
    const QString path = t.path(kind == "html" ? "bookmarks.html" : "Bookmarks");
    t.write(QFileInfo(path).fileName(), bytes);
    const QString error = errorOf([&] {
        kind == "html" ? bookmarkreaders::readNetscapeFile(path) : bookmarkreaders::readChromiumBookmarks(path);
    });
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY2(error.contains(why), qPrintable(error));
}

void TestBookmarks::hugeFileIsRefusedUnread() {
    TestFolder t;
    for (const QString& name :
         {QStringLiteral("big.html"), QStringLiteral("Bookmarks"), QStringLiteral("places.sqlite")}) {
        QFile f(t.path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(1024LL * 1024 * 1024)); // sparse: no disk used
    }
    QVERIFY(errorOf([&] { bookmarkreaders::readNetscapeFile(t.path("big.html")); }).contains("larger than 64 MiB"));
    QVERIFY(
        errorOf([&] { bookmarkreaders::readChromiumBookmarks(t.path("Bookmarks")); }).contains("larger than 64 MiB"));
    // Refused before any copy is taken.
    QVERIFY(
        errorOf([&] { bookmarkreaders::readFirefoxPlaces(t.path("places.sqlite")); }).contains("larger than 512 MiB"));
    // A FIFO would block a plain read.
    QVERIFY(::mkfifo(QFile::encodeName(t.path("fifo.html")).constData(), 0600) == 0);
    QVERIFY(!errorOf([&] { bookmarkreaders::readNetscapeFile(t.path("fifo.html")); }).isEmpty());
}

void TestBookmarks::netscapeStructure() {
    // Chromium's export closes no <DT>; Firefox's puts a <DD> after links and folders; some
    // tools close everything. All three read as the same tree.
    const QByteArray html = R"html(<!DOCTYPE NETSCAPE-Bookmark-file-1>
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">
<TITLE>Bookmarks</TITLE><H1>Bookmarks</H1>
<DL><p>
    <DT><A HREF="http://loose.example/">Loose &amp; free</A>
    <DT><H3 ADD_DATE="1">Work</H3>
    <DD>folder note
    <DL><p>
        <DT><A HREF="https://w.example/">Wörk</A>
        <DD>a <b>bold</b> note
        <DT><H3>Deep</H3>
        <DL><p>
            <DT><A HREF="https://deep.example/">Deep one</A></DT>
        </DL><p>
        <DT><A HREF="https://after.example/">After deep</A>
    </DL><p>
    <DT><A HREF="javascript:x()">Script</A>
</DL><p>
)html";
    const BookmarkNode root = bookmarkreaders::parseNetscapeHtml(html, "x.html");
    QCOMPARE(root.linkCount(), 5);
    const ImportPlan plan = ImportPlan::make(root, {}, {});
    QCOMPARE(summary(plan), (QStringList{"Bookmarks new 1 0", "Work new 2 0", "Work/Deep new 1 0"}));
    QCOMPARE(plan.refusedCount(), 1);
    QCOMPARE(plan.categories()[0].links[0].name, QString("Loose & free"));
    QCOMPARE(plan.categories()[1].links[0].name, QString("Wörk"));
    QCOMPARE(plan.categories()[1].links[0].comment, QString("a"));
    QCOMPARE(plan.categories()[1].links[1].url, QString("https://after.example/"));
}

void TestBookmarks::firefoxReadsTheLogOfARunningBrowser() {
    TestFolder t;
    const QString places = t.path("places.sqlite");
    PlacesDb db(places);
    db.addFolder(10, 2, 0, "Reading");
    db.addLink(11, 10, 0, "Qt", "https://doc.qt.io/");
    db.addLink(12, 3, 0, "Bar", "https://bar.example/");
    db.addLink(13, 5, 0, "Other", "https://other.example/");
    db.addLink(14, 4, 0, "tagged", "https://tag.example/");
    // The browser holds its database with an open write: the reader must not wait for it.
    db.exec("BEGIN EXCLUSIVE");
    db.exec("INSERT INTO moz_places VALUES (99, 'https://uncommitted.example/')");
    QVERIFY(QFileInfo(places + "-wal").size() > 0);
    const QByteArray mainBefore = readTestFile(places);
    const QByteArray walBefore = readTestFile(places + "-wal");

    QElapsedTimer timer;
    timer.start();
    const BookmarkNode root = bookmarkreaders::readFirefoxPlaces(places);
    QVERIFY(timer.elapsed() < 10000);
    const ImportPlan plan = ImportPlan::make(root, {}, {});
    QCOMPARE(summary(plan), (QStringList{"Bookmarks new 2 0", "Reading new 1 0"}));
    QCOMPARE(plan.categories()[0].links[0].url, QString("https://bar.example/"));
    QCOMPARE(readTestFile(places), mainBefore);
    QCOMPARE(readTestFile(places + "-wal"), walBefore);
    db.exec("ROLLBACK");
}

void TestBookmarks::firefoxDamagedDatabase() {
    TestFolder t;
    const QString places = t.path("places.sqlite");
    {
        PlacesDb db(places);
        for (int i = 0; i < 300; ++i)
            db.addLink(100 + i, 2, i, QStringLiteral("n%1").arg(i), QStringLiteral("https://e.example/%1").arg(i));
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    const QByteArray whole = readTestFile(places);
    QVERIFY(whole.size() > 8192);
    t.write("cut.sqlite", whole.left(whole.size() / 2));
    t.write("text.sqlite", QByteArray(5000, 'x'));
    t.write("empty.sqlite", "");
    for (const QString name : {"cut.sqlite", "text.sqlite", "empty.sqlite", "missing.sqlite"}) {
        const QString error = errorOf([&] { bookmarkreaders::readFirefoxPlaces(t.path(name)); });
        QVERIFY2(error.contains(t.path(name)), qPrintable(name + ": " + error));
    }
}

void TestBookmarks::profilesAreFound() {
    TestFolder t;
    const QString home = t.dir.path();
    const auto make = [&](const QString& rel) {
        QDir().mkpath(QFileInfo(home + '/' + rel).path());
        writeTestFile(home + '/' + rel, "x");
    };
    QDir().mkpath(home + "/.mozilla/firefox");
    writeTestFile(home + "/.mozilla/firefox/profiles.ini",
                  "[General]\nStartWithLastProfile=1\n\n[Profile1]\nName=b\nIsRelative=1\nPath=b.default\n\n"
                  "[Profile0]\nName=a\nIsRelative=0\nPath=" +
                      home.toUtf8() + "/abs\n\n[Install4F96D1932A9F858E]\nDefault=b.default\n");
    make(".mozilla/firefox/b.default/places.sqlite");
    make("abs/places.sqlite");
    QDir().mkpath(home + "/snap/firefox/common/.mozilla/firefox");
    writeTestFile(home + "/snap/firefox/common/.mozilla/firefox/profiles.ini", "[Profile0]\nPath=s\nIsRelative=1\n");
    make("snap/firefox/common/.mozilla/firefox/s/places.sqlite");
    // Named in the list, but without a database: not offered.
    writeTestFile(home + "/.mozilla/firefox/profiles.ini",
                  readTestFile(home + "/.mozilla/firefox/profiles.ini") + "[Profile2]\nPath=none\n");
    const QStringList firefox = bookmarksources::firefoxPlaces(home);
    QCOMPARE(firefox.size(), 3);
    QVERIFY(firefox.contains(home + "/abs/places.sqlite"));
    QVERIFY(firefox.contains(home + "/snap/firefox/common/.mozilla/firefox/s/places.sqlite"));

    make(".config/chromium/Default/Bookmarks");
    make(".config/chromium/Profile 1/Bookmarks");
    make(".config/BraveSoftware/Brave-Browser/Default/Bookmarks");
    QDir().mkpath(home + "/.config/vivaldi/Default");
    QCOMPARE(bookmarksources::chromiumBookmarks(home),
             (QStringList{home + "/.config/chromium/Default/Bookmarks", home + "/.config/chromium/Profile 1/Bookmarks",
                          home + "/.config/BraveSoftware/Brave-Browser/Default/Bookmarks"}));
    QVERIFY(errorOf([&] { bookmarksources::readSource("firefox", home + "/nowhere"); }).contains("No Firefox"));
}

void TestBookmarks::exportRoundTripsAndEscapes() {
    TestFolder t;
    t.write("Fav.Dat", "");
    const auto add = [](qint32 id, const QString& cat, const QString& name, const QString& url, const QString& cmt) {
        FavoriteRecord& r = appState().CurrentFavorite;
        r.clear();
        r.setId(id);
        r.setCategory(cat);
        r.setName(name);
        r.setUrl(url);
        r.setComment(cmt);
        AppendFavorite();
    };
    add(0, "Zeta", "<b>Tom's & \"Jerry\"</b>", "https://e.example/?a=1&b=\"2\"", "line one\nline <two>");
    add(1, "Alpha", "Docs", "/home/u/my docs", "");
    add(-1, "Alpha", "Removed", "https://removed.example/", "");
    add(2, "Gone", "Nowhere", "https://nowhere.example/", "");
    add(3, "Zeta", "Ünïcode 日本", "https://xn--e.example/ü", "ß");
    const QStringList categories{"Zeta", "Alpha", "Empty"};
    QCOMPARE(bookmarkexport::exportFavorites(t.path("out.html"), categories), 3);
    const QByteArray html = t.read("out.html");
    QVERIFY(!html.contains("<b>"));
    QVERIFY(html.contains("&lt;b&gt;Tom&#39;s &amp; &quot;Jerry&quot;&lt;/b&gt;"));
    QVERIFY(html.contains("HREF=\"https://e.example/?a=1&amp;b=&quot;2&quot;\""));
    QVERIFY(html.contains("HREF=\"file:///home/u/my%20docs\""));
    QVERIFY(!html.contains("removed.example"));
    QVERIFY(!html.contains("nowhere.example"));

    const ImportPlan plan = ImportPlan::make(bookmarkreaders::readNetscapeFile(t.path("out.html")), {}, {});
    QCOMPARE(summary(plan), (QStringList{"Zeta new 2 0", "Alpha new 1 0"}));
    const PlannedLink& first = plan.categories()[0].links[0];
    QCOMPARE(first.name, QString("<b>Tom's & \"Jerry\"</b>"));
    QCOMPARE(first.url, QString("https://e.example/?a=1&b=\"2\""));
    QCOMPARE(first.comment, QString("line one line <two>"));
    QCOMPARE(plan.categories()[0].links[1].name, QString("Ünïcode 日本"));
    QCOMPARE(plan.categories()[0].links[1].comment, QString("ß"));
    QCOMPARE(plan.categories()[1].links[0].url, QString("/home/u/my docs"));
    // Imported again into the Pinlet it came from, every link is one it has.
    const ImportPlan again =
        ImportPlan::make(bookmarkreaders::readNetscapeFile(t.path("out.html")), categories,
                         {"https://e.example/?a=1&b=\"2\"", "/home/u/my docs", "https://xn--e.example/ü"});
    QCOMPARE(summary(again), (QStringList{"Zeta fill 0 2", "Alpha fill 0 1"}));
}

void TestBookmarks::nextFavoriteIdsReservesARun() {
    TestFolder t;
    t.write("Fav.Dat", "");
    t.write("Config.INI", "[FavID]\nNewID=7\n");
    QCOMPARE(NextFavoriteIDs(100), 7);
    QCOMPARE(NextFavoriteID(), 107);
    t.write("Config.INI", "[FavID]\nNewID=2147483600\n");
    QVERIFY(!errorOf([] { NextFavoriteIDs(100); }).isEmpty());
    QVERIFY(t.read("Config.INI").contains("NewID=2147483600"));
}

void TestBookmarks::addCategoriesIsAllOrNothing_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("added");
    QTest::newRow("new names") << QStringList{"A", "Bé"} << true;
    QTest::newRow("one exists in another case") << QStringList{"A", "news"} << false;
    QTest::newRow("twice among the names") << QStringList{"A", "a"} << false;
    QTest::newRow("one refused") << QStringList{"A", "Much too long"} << false;
}

void TestBookmarks::addCategoriesIsAllOrNothing() {
    QFETCH(QStringList, names);
    QFETCH(bool, added);
    TestFolder t;
    t.write("Config.INI", "[Categories]\nNews=3\n");
    QStringList list{"News"};
    const CategoryProblem problem = AddCategories(names, list);
    QCOMPARE(problem.ok(), added);
    if (added) {
        QCOMPARE(list, QStringList{"News"} + names);
        QCOMPARE(t.read("Config.INI"), QByteArray("[Categories]\nNews=3\nA=1\nBé=1\n"));
    } else {
        QCOMPARE(list, QStringList{"News"});
        QCOMPARE(t.read("Config.INI"), QByteArray("[Categories]\nNews=3\n"));
    }
}

QTEST_GUILESS_MAIN(TestBookmarks)
#include "tst_bookmarks.moc"
