/*
 * Qt Test cases for bookmark import and export. They build bookmark trees in memory, or write
 * Netscape HTML, Chromium JSON and Firefox SQLite files into a TestFolder. They read these through
 * the bookmarkreaders functions, turn each tree into an ImportPlan with ImportPlan::make, and
 * compare a one-line summary per planned category. Further cases check that damaged, huge or
 * hostile input ends in a PinletError naming the file, and that parsing stays under an
 * address-space limit in a forked child. Others cover finding browser profiles under a home
 * folder, export read back through import, and favorite ids and categories written to Config.INI
 * as a whole or not at all. Each *_data slot feeds rows to the slot of the same name through
 * QFETCH.
 */
#include "FavoriteStore.h"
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

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Needed so BookmarkNode can be a QTest data column, as plan_data does with
// addColumn<BookmarkNode> and plan reads back with QFETCH.
Q_DECLARE_METATYPE(BookmarkNode)

namespace {

// Builds a folder node and moves the given children into it; the tests pass an empty title for the
// root of each tree.
BookmarkNode folder(const QString& title, std::vector<BookmarkNode> children) {
    BookmarkNode f = BookmarkNode::makeFolder(title);
    f.children = std::move(children);
    return f;
}

// Takes the url first and the title second, the reverse of BookmarkNode::makeLink. This lets most
// rows give only a url and get the title "t".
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

// Returns the text of a PinletError thrown by f, or an empty string when f returns normally; the
// tests read an empty result as success. Exceptions of any other type are not caught here and pass
// to the caller.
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
    // Each fixture gets its own Qt connection name from s_count, so two fixtures never share a
    // registered connection. WAL mode with automatic checkpoints off keeps every later insert in
    // the "-wal" file next to the database, not in the main file. The five root rows give ids 1 to
    // 5 (root, menu, toolbar, tags, unfiled) that addLink and addFolder use as parents.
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
    // Closes the connection before removeDatabase; the QSqlDatabase returned by database() is a
    // temporary, so no handle to the connection remains when it is removed.
    ~PlacesDb() {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // A failed statement is recorded as a test failure with SQLite's error text; QVERIFY2 returns
    // only from this helper, so the calling test goes on.
    void exec(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(m_name));
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    // Writes a moz_places row and a type 1 bookmark whose fk is the same id, so each link points
    // at its own place. The guid is "g" followed by the id, which keeps guids distinct for
    // distinct ids.
    void addLink(int id, int parent, int position, const QString& title, const QString& url) {
        exec(QStringLiteral("INSERT INTO moz_places VALUES (%1, '%2')").arg(id).arg(url));
        exec(QStringLiteral("INSERT INTO moz_bookmarks VALUES (%1, 1, %1, %2, %3, '%4', 'g%1')")
                 .arg(id)
                 .arg(parent)
                 .arg(position)
                 .arg(title));
    }
    // Type 2 rows with a NULL fk are folders; children point at them through their parent column.
    void addFolder(int id, int parent, int position, const QString& title) {
        exec(QStringLiteral("INSERT INTO moz_bookmarks VALUES (%1, 2, NULL, %2, %3, '%4', 'g%1')")
                 .arg(id)
                 .arg(parent)
                 .arg(position)
                 .arg(title));
    }

private:
    // Counts fixtures made in this process, giving connection names fixture-1, fixture-2 and so
    // on.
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
    void longFoldersComeInWhole_data();
    void longFoldersComeInWhole();
    void cutFiles_data();
    void cutFiles();
    void memoryIsBounded_data();
    void memoryIsBounded();
    void hostilePlaces_data();
    void hostilePlaces();
    void manyFoldersOfOneName_data();
    void manyFoldersOfOneName();
    void planNamesAreTheStoreNames_data();
    void planNamesAreTheStoreNames();
    void netscapeStructure();
    void firefoxReadsTheLogOfARunningBrowser();
    void firefoxDamagedDatabase();
    void profilesAreFound();
    void exportRoundTripsAndEscapes();
    void nextFavoriteIdsReservesARun();
    void addCategoriesIsAllOrNothing_data();
    void addCategoriesIsAllOrNothing();
};

// Columns: the tree to import, the names of categories that already exist, the links already
// stored, and the expected summary lines in plan order.
void TestBookmarks::plan_data() {
    QTest::addColumn<BookmarkNode>("tree");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("existingUrls");
    QTest::addColumn<QStringList>("expected");

    const QString a = QStringLiteral("http://a.example/");
    // A category is named by its folder path joined with "/", cut to 10 bytes: "Work/Projects" has
    // 13, so it becomes "Work/Proje".
    QTest::newRow("nested path cut to 10 bytes") << folder("", {folder("Work", {folder("Projects", {link(a)})})})
                                                 << QStringList() << QStringList() << QStringList{"Work/Proje new 1 0"};
    // "A" holds only folders and "C" holds nothing, so only "A/B", which has a link, becomes a
    // category.
    QTest::newRow("folder of folders only makes no category")
        << folder("", {folder("A", {folder("B", {link(a)}), folder("C", {})})}) << QStringList() << QStringList()
        << QStringList{"A/B new 1 0"};
    // "Ü" takes two bytes in UTF-8, so "Überblick" alone already fills the 10 bytes.
    QTest::newRow("two-byte letter at the cut, trailing blank dropped")
        << folder("", {folder("Überblick Reisen", {link(a)})}) << QStringList() << QStringList()
        << QStringList{"Überblick new 1 0"};
    // Each of these letters takes three UTF-8 bytes: three take 9 bytes, and a fourth would need
    // 12, so the name stops at "日本語" rather than inside a letter.
    QTest::newRow("three-byte letters never split") << folder("", {folder("日本語の本", {link(a)})}) << QStringList()
                                                    << QStringList() << QStringList{"日本語 new 1 0"};
    // The expected names show the rules: brackets and "=" become "_", leading semicolons are
    // dropped, a tab becomes a blank, and a name left empty becomes "Folder".
    QTest::newRow("refused characters replaced")
        << folder("", {folder("[a=b]", {link(a)}), folder(";;x", {link(a)}), folder("a\tb", {link(a)}),
                       folder("  ", {link(a)}), folder("=", {link(a)})})
        << QStringList() << QStringList()
        << QStringList{"_a_b_ new 1 0", "x new 1 0", "a b new 1 0", "Folder new 1 0", "_ new 1 0"};
    // Names equal apart from case get "~2", "~3" in order of appearance. "Programming A" and
    // "Programming B" both cut to "Programmin"; the second is shortened to "Programm" so that "~2"
    // still fits in 10 bytes.
    QTest::newRow("one name for two folders")
        << folder("", {folder("Work", {link(a)}), folder("work", {link(a)}), folder("WORK", {link(a)}),
                       folder("Programming A", {link(a)}), folder("Programming B", {link(a)})})
        << QStringList() << QStringList()
        << QStringList{"Work new 1 0", "work~2 new 1 0", "WORK~3 new 1 0", "Programmin new 1 0", "Programm~2 new 1 0"};
    // Final and medial sigma and capital sigma fold to one name, so the second and third get
    // numbers although the strings differ.
    QTest::newRow("names the same by case folding")
        << folder("", {folder("σ", {link(a)}), folder("ς", {link(a)}), folder("Σ", {link(a)})}) << QStringList()
        << QStringList() << QStringList{"σ new 1 0", "ς~2 new 1 0", "Σ~3 new 1 0"};
    // The existing "σ" matches the folder "ς" by case folding, and the plan fills it under the
    // stored spelling, not the folder's.
    QTest::newRow("existing category found by case folding")
        << folder("", {folder("ς", {link(a)})}) << QStringList{"σ"} << QStringList() << QStringList{"σ fill 1 0"};
    // "Bookmarks Toolbar" cut to 10 bytes is "Bookmarks " and loses its trailing blank. Its
    // subfolders' full paths cut to the same taken "Bookmarks", so each falls back to the end of
    // its path that fits: "News", "Dev", "Dev/Rust". "Old/News" keeps "Old/" because "News" is
    // taken.
    QTest::newRow("taken name: the end of the path, then a number")
        << folder("", {folder("Bookmarks Toolbar", {link(a), folder("News", {link(a)}), folder("Dev", {link(a), folder("Rust", {link(a)})}),
                                                    folder("Old", {folder("News", {link(a)})})})})
        << QStringList() << QStringList()
        << QStringList{"Bookmarks new 1 0", "News new 1 0", "Dev new 1 0", "Dev/Rust new 1 0", "Old/News new 1 0"};
    // The loose link at the root goes to a new "Bookmarks", since no existing name matches it;
    // "News" fills the existing "news", and "Other" gets no row.
    QTest::newRow("existing category filled under its own spelling")
        << folder("", {folder("News", {link(a)}), link("http://b.example")}) << QStringList{"news", "Other"}
        << QStringList() << QStringList{"Bookmarks new 1 0", "news fill 1 0"};
    // Both loose links land in the one existing "bookmarks", counted as 2, while the link in "F"
    // goes to its own new category.
    QTest::newRow("loose links go to one category")
        << folder("", {link(a), folder("F", {link(a)}), link("http://c.example")}) << QStringList{"bookmarks"}
        << QStringList() << QStringList{"bookmarks fill 2 0", "F new 1 0"};
    // Four of the five links match an existing link once scheme and host case, default ports, a
    // trailing slash and file: URLs as local paths are set aside. Those four count as duplicates;
    // the remaining one is planned as a link.
    QTest::newRow("duplicates by normalised link")
        << folder("",
                  {folder("D", {link("http://example.com"), link("https://EXAMPLE.com/a"), link("http://example.com/A"),
                                link("HTTP://Example.COM:8080/x/"), link("file:///tmp/x")})})
        << QStringList()
        << QStringList{"http://Example.com:80/", "https://example.com:443/a/", "http://example.com/a",
                       "http://example.com:8080/x", "/tmp/x"}
        << QStringList{"D new 1 4"};
    // An empty folder and a folder whose only link is refused both yield no category, so the plan
    // is empty.
    QTest::newRow("nothing importable") << folder("", {folder("Empty", {}), folder("JS", {link("javascript:void(0)")})})
                                        << QStringList() << QStringList() << QStringList();
}

// Besides the summary, every name the plan invents for a new category must pass
// CategoryNameProblem, which returns an empty text when it finds no problem.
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

// "é" is two UTF-8 bytes, so 127 of them take 254 bytes, while a 128th would need 256, past the
// 255 bytes the url is cut to. "€" is three bytes, so the comment keeps 33 whole signs (99 bytes)
// rather than part of a 34th.
void TestBookmarks::fieldsAreCutAtCharacters() {
    BookmarkNode l = link(QStringLiteral("http://x.example/") + QString(300, u'a'), QString(300, QChar(0xe9)));
    l.description = QString(150, QChar(0x20ac));
    const ImportPlan plan = ImportPlan::make(folder("", {folder("F", {l})}), {}, {});
    const PlannedLink& p = plan.categories().at(0).links.at(0);
    QCOMPARE(p.name, QString(127, QChar(0xe9)));
    QCOMPARE(p.url.toUtf8().size(), 255);
    QCOMPARE(p.comment, QString(33, QChar(0x20ac)));
}

// "kept" is what acceptedLink returns: web links stay as written, with the scheme's case kept,
// file: URLs become decoded local paths, and an empty string means the link is refused.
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
    // A "file:" prefix in front of another scheme is refused, not taken as a path, in any letter
    // case.
    QTest::newRow("file: before javascript") << "file:javascript:alert(document.domain)"
                                             << "";
    QTest::newRow("FILE: before data") << "FILE:data:text/html,<script>x</script>"
                                       << "";
    QTest::newRow("file: before place") << "file:place:sort=8"
                                        << "";
    QTest::newRow("file: before chrome") << "file:chrome://settings"
                                         << "";
    QTest::newRow("file: twice") << "file:file:///etc/passwd"
                                 << "";
    // Links that would hold a blank, a line break or a control character once decoded are refused,
    // whether written plainly or percent-encoded.
    QTest::newRow("file: of a blank") << "file:%20"
                                      << "";
    QTest::newRow("file: of a line break") << "file:///%0A"
                                           << "";
    QTest::newRow("path with a control character") << "/home/u/a\x01b"
                                                   << "";
    QTest::newRow("web link with a line break") << "http://a.example/x\ny"
                                                << "";
    // Only file: URLs without a host or with "localhost" map to a local path; the host part is
    // stripped in the second case.
    QTest::newRow("file: of another host") << "file://server/share/x"
                                           << "";
    QTest::newRow("file: of localhost") << "file://localhost/home/u/x"
                                        << "/home/u/x";
}

void TestBookmarks::schemes() {
    QFETCH(QString, url);
    QFETCH(QString, kept);
    QCOMPARE(ImportPlan::acceptedLink(url), kept);
}

// "kind" picks the reader, and "why" is a phrase the error must contain. QString::contains with an
// empty string is true, so an empty "why" only demands that the path is named.
void TestBookmarks::badInput_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");

    QTest::newRow("html: binary") << "html" << QByteArray("\x00\x01\x02\xff\xfe", 5) << "it is not";
    QTest::newRow("html: a page") << "html" << QByteArray("<html><body><p>Hello</p></body></html>")
                                  << "no list of bookmarks";
    // 200 nested folders that never close, so the file is refused for its depth.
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
    // Each of the 100 folders opened above is closed by one "]}", and "]}}}" then closes the outer
    // children list, "other", "roots" and the top object. The text is therefore valid JSON, and
    // the error can only come from the depth.
    deepJson += QByteArray(100, ']').replace("]", "]}") + "]}}}";
    QTest::newRow("json: deep nesting") << "json" << deepJson << "nested";
    // 100,000 open brackets go deeper than the JSON parser itself accepts, so the parser's own
    // error is expected, carrying the path but no fixed phrase.
    QTest::newRow("json: nesting past the parser") << "json" << QByteArray(100000, '[') << "";
}

// The file is named as each reader expects; t.write takes a name inside the test folder, hence
// fileName(). Every error must name the full path so the user can tell which file failed.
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

// Each file is made 1 GiB by resize alone. The expected errors show the limits: 64 MiB for HTML
// and JSON, and 512 MiB for a places database.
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
    // Opening a FIFO for reading waits for a writer, so this call returning with any error shows
    // the reader turned the FIFO away without such a wait.
    QVERIFY(!errorOf([&] { bookmarkreaders::readNetscapeFile(t.path("fifo.html")); }).isEmpty());
}

namespace {

// A Netscape file as Chromium writes it: no <DD>, no closed <DT>.
QByteArray chromiumStyleHtml(int links, bool withDescriptions) {
    // The "Bookmarks bar" folder holds the links and its title cuts to the category "Bookmarks".
    // The "Work" folder after it, with one link, shows that reading went on past the long list.
    // With descriptions, each even-numbered link gets a <DD> line.
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                      "charset=UTF-8\">\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
                      "    <DT><H3 PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks bar</H3>\n    <DL><p>\n";
    for (int i = 0; i < links; ++i) {
        html += "        <DT><A HREF=\"https://e.example/" + QByteArray::number(i) + "\" ADD_DATE=\"1\">Link " +
                QByteArray::number(i) + "</A>\n";
        if (withDescriptions && i % 2 == 0)
            html += "        <DD>note " + QByteArray::number(i) + "\n";
    }
    html += "    </DL><p>\n    <DT><H3>Work</H3>\n    <DL><p>\n        <DT><A HREF=\"https://work.example/\">W</A>\n"
            "    </DL><p>\n</DL><p>\n";
    return html;
}

// The exit status of f run in a child process whose address space is limited to limitMb.
int inLimitedChild(qint64 limitMb, const std::function<void()>& f) {
    // The child sets both the soft and the hard address-space limit, runs f and ends with _exit,
    // which skips exit handlers and static destructors copied from the parent. It exits with 0
    // when f returns or throws a PinletError, and 3 on any other exception, such as a failed
    // allocation. f may also exit by itself. The parent returns the exit code, or 128 plus the
    // signal number if the child was killed.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // limitMb is in MiB: 1536 gives 1,610,612,736 bytes.
        const rlimit limit{rlim_t(limitMb) * 1024 * 1024, rlim_t(limitMb) * 1024 * 1024};
        ::setrlimit(RLIMIT_AS, &limit);
        try {
            f();
        } catch (const PinletError&) {
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

// Each row puts one folder of many links before a last folder. The whole long folder and the
// folder after it must both come through.
void TestBookmarks::longFoldersComeInWhole_data() {
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("300 links without descriptions, then a folder")
        << chromiumStyleHtml(300, false) << QStringList{"Bookmarks new 300 0", "Work new 1 0"};
    QTest::newRow("2,000 links, some described") << chromiumStyleHtml(2000, true)
                                                 << QStringList{"Bookmarks new 2000 0", "Work new 1 0"};
    QTest::newRow("20,000 links") << chromiumStyleHtml(20000, false)
                                  << QStringList{"Bookmarks new 20000 0", "Work new 1 0"};
    // Pinlet's own export of favorites without comments.
    BookmarkNode pinlet = folder("", {});
    // 301 links in one folder, then a folder with one link, written by
    // bookmarkexport::netscapeHtml and read back as HTML.
    BookmarkNode many = folder("Many", {});
    for (int i = 0; i < 301; ++i)
        many.children.push_back(link(QStringLiteral("https://p.example/%1").arg(i)));
    pinlet.children.push_back(many);
    pinlet.children.push_back(folder("Last", {link("https://last.example/")}));
    QTest::newRow("Pinlet's export of 301 favorites")
        << bookmarkexport::netscapeHtml(pinlet) << QStringList{"Many new 301 0", "Last new 1 0"};
}

// Only the 2,000-link row contains "<DD>note 0". In it, even-numbered links carry a note and odd
// ones none, so links 0 and 1998 have notes, link 1 has none, and link 1999 keeps its title.
void TestBookmarks::longFoldersComeInWhole() {
    QFETCH(QByteArray, html);
    QFETCH(QStringList, expected);
    const BookmarkNode root = bookmarkreaders::parseNetscapeHtml(html, "long.html");
    QCOMPARE(summary(ImportPlan::make(root, {}, {})), expected);
    if (html.contains("<DD>note 0")) {
        const BookmarkNode& bar = root.children.at(0);
        QCOMPARE(bar.children.at(0).description, QString("note 0"));
        QCOMPARE(bar.children.at(1).description, QString());
        QCOMPARE(bar.children.at(1998).description, QString("note 1998"));
        QCOMPARE(bar.children.at(1999).title, QString("Link 1999"));
    }
}

// An empty error means the file must read without error and give "links" links. The three links
// plus Work's one make 4 for the whole file.
void TestBookmarks::cutFiles_data() {
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("links");
    const QByteArray whole = chromiumStyleHtml(3, false);
    const int firstAddress = whole.indexOf("https://e.example/0") + 10;
    QTest::newRow("cut in the first link's address") << whole.left(firstAddress) << "damaged" << 0;
    QTest::newRow("cut in a later link's title") << whole.left(whole.indexOf("Link 2") + 3) << "damaged" << 0;
    QTest::newRow("cut before the last list's end") << whole.left(whole.lastIndexOf("</DL>")) << "damaged" << 0;
    QTest::newRow("whole") << whole << QString() << 4;
    // Files still count as whole without the final line break, in lower case, and with a blank
    // inside the last end tag.
    QTest::newRow("whole without its last line break") << whole.trimmed() << QString() << 4;
    QTest::newRow("lower case, end tag with a blank")
        << whole.toLower().replace("</dl><p>\n</dl><p>", "</dl><p>\n</dl >") << QString() << 4;
    // Bare <DT> lines with no list read without error; the cut last link is dropped and the
    // complete first one is kept.
    QTest::newRow("links without a list, the last one cut")
        << QByteArray("<DT><A HREF=\"https://a.example/\">A</A>\n<DT><A HREF=\"https://b.example/lon") << QString()
        << 1;
    QTest::newRow("links without a list, cut in an address without quotes")
        << QByteArray("<DT><A HREF=\"https://a.example/\">A</A>\n<DT><A HREF=https://b.example/lon") << QString()
        << 1;
}

// read starts at 0 so a failing row cannot pass the count check by accident.
void TestBookmarks::cutFiles() {
    QFETCH(QByteArray, html);
    QFETCH(QString, error);
    QFETCH(int, links);
    TestFolder t;
    t.write("cut.html", html);
    int read = 0;
    const QString got = errorOf([&] { read = bookmarkreaders::readNetscapeFile(t.path("cut.html")).linkCount(); });
    if (error.isEmpty()) {
        QVERIFY2(got.isEmpty(), qPrintable(got));
        QCOMPARE(read, links);
    } else {
        QVERIFY2(got.contains(error) && got.contains(t.path("cut.html")), qPrintable(got));
    }
}

// Hostile files of the largest size read are refused or read within a bound of memory.
void TestBookmarks::memoryIsBounded_data() {
    // "unit" is repeated to fill a file just under the size limit; "error" is a phrase the
    // resulting error must contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<QString>("error");
    QTest::newRow("html: paragraphs") << "html" << QByteArray("<p>") << "more than 2000000 tags";
    QTest::newRow("html: nested elements") << "html" << QByteArray("<b>") << "more than 2000000 tags";
    QTest::newRow("html: empty folders") << "html" << QByteArray("<DT><H3>x</H3><DL></DL>") << "tags";
    QTest::newRow("html: attributes") << "html" << QByteArray("<a b=c d=e f=g h=i>") << "tags";
    QByteArray attributes = "<a";
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    QTest::newRow("html: one tag of many attributes") << "html" << attributes + ">" << "more than 256 attributes";
    QTest::newRow("html: links, short titles, big addresses")
        << "html" << "<DT><A HREF=\"http://a.example/" + QByteArray(250, 'x') + "\">t</A>" << "bookmarks";
    QTest::newRow("json: empty lists") << "json" << QByteArray("[],") << "more than 512 MB";
}

// status is 0 only when the parser threw a PinletError holding the phrase, because errorOf catches
// it and the lambda returns. A parse that succeeds, or a different error text, exits with 4. A
// failed allocation exits with 3, and a kill by signal gives 128 plus the signal.
void TestBookmarks::memoryIsBounded() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's shadow memory does not fit an address space limit");
#endif
    QFETCH(QString, kind);
    QFETCH(QByteArray, unit);
    QFETCH(QString, error);
    // 64 bytes below the file limit leave room for the opening and closing text around the
    // repeated units.
    const qint64 size = bookmarklimits::kMaxFileBytes - 64;
    QByteArray bytes = kind == "json" ? QByteArray("{\"roots\":{\"other\":{\"children\":[") : QByteArray("<DL>");
    // One reservation up front keeps the test's own copy to a single buffer, not a series of
    // growing ones.
    bytes.reserve(size + 64);
    while (bytes.size() + unit.size() < size)
        bytes += unit;
    // For JSON, a last "[]" ends the list after the trailing comma, and "]}}}" closes the children
    // list, "other", "roots" and the top object.
    bytes += kind == "json" ? "[]]}}}" : "</DL>";
    // For HTML, the enclosing "<DL>" and "</DL>" are cut off again, so the file is the repeated
    // units alone.
    if (kind == "html")
        bytes = bytes.mid(4).chopped(5);
    QString got;
    // The whole process, with the file's bytes and this test's own: within 1.5 GB.
    const int status = inLimitedChild(1536, [&] {
        const QString e = errorOf([&] {
            kind == "json" ? bookmarkreaders::parseChromiumBookmarks(bytes, "x") : bookmarkreaders::parseNetscapeHtml(bytes, "x");
        });
        if (!e.contains(error))
            ::_exit(4);
    });
    QCOMPARE(status, 0);
}

// "links" is the number of links expected, or -1 when reading must fail with a "more than" error
// naming the file.
void TestBookmarks::hostilePlaces_data() {
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<int>("links");
    // This moz_places has no primary key, so two rows can share place id 7 with different urls.
    QStringList repeated = {"CREATE TABLE moz_places (id INTEGER, url LONGVARCHAR)"};
    repeated << "INSERT INTO moz_places VALUES (7, 'https://a.example/')"
             << "INSERT INTO moz_places VALUES (7, 'https://b.example/')"
             << "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, parent INTEGER, "
                "position INTEGER, title LONGVARCHAR, guid TEXT)"
             << "INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________')";
    // 40 nested folders, each with a link and the place id that repeats: each folder once.
    for (int i = 0; i < 40; ++i) {
        // Folder 10+i sits under root 1 for i 0 and under folder 9+i otherwise, which is the
        // folder made one step before. This chains 40 folders, each holding link 100+i.
        repeated << QStringLiteral("INSERT INTO moz_bookmarks VALUES (%1, 2, 7, %2, 0, 'f', 'f%1')")
                        .arg(10 + i)
                        .arg(i == 0 ? 1 : 9 + i);
        repeated << QStringLiteral("INSERT INTO moz_bookmarks VALUES (%1, 1, 7, %2, 1, 'l', 'l%1')")
                        .arg(100 + i)
                        .arg(10 + i);
    }
    QTest::newRow("place id repeated under nested folders") << repeated << 40;

    // Here moz_bookmarks.id has no primary key, which lets several rows share id 10. Folder 11
    // under id 10 and a row of id 10 under 11 form a cycle, and folder 13 is its own parent, away
    // from the root. Only one link is expected, so reading must end and neither cycle may repeat
    // links.
    QStringList loops = {"CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR)",
                         "INSERT INTO moz_places VALUES (7, 'https://a.example/')",
                         "CREATE TABLE moz_bookmarks (id INTEGER, type INTEGER, fk INTEGER, parent INTEGER, "
                         "position INTEGER, title LONGVARCHAR, guid TEXT)",
                         "INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________')",
                         // Two folders of one id, each holding the other's id: a loop.
                         "INSERT INTO moz_bookmarks VALUES (10, 2, NULL, 1, 0, 'a', 'a')",
                         "INSERT INTO moz_bookmarks VALUES (10, 2, NULL, 1, 1, 'b', 'b')",
                         "INSERT INTO moz_bookmarks VALUES (11, 2, NULL, 10, 0, 'c', 'c')",
                         "INSERT INTO moz_bookmarks VALUES (10, 2, NULL, 11, 0, 'd', 'd')",
                         "INSERT INTO moz_bookmarks VALUES (12, 1, 7, 11, 1, 'l', 'l')",
                         // A folder that is its own parent.
                         "INSERT INTO moz_bookmarks VALUES (13, 2, NULL, 13, 0, 'self', 's')",
                         "INSERT INTO moz_bookmarks VALUES (14, 1, 7, 13, 0, 'l', 'l2')"};
    QTest::newRow("folders in a loop") << loops << 1;

    QStringList separators = {"CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR)",
                              "INSERT INTO moz_places VALUES (7, 'https://a.example/')",
                              "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, "
                              "parent INTEGER, position INTEGER, title LONGVARCHAR, guid TEXT)",
                              "INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________')",
                              "INSERT INTO moz_bookmarks VALUES (2, 2, NULL, 1, 0, 'menu', 'menu________')",
                              "INSERT INTO moz_bookmarks VALUES (3, 1, 7, 2, 0, 'l', 'l')",
                              // 310,000 separators: not read.
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 310000) "
                              "INSERT INTO moz_bookmarks SELECT 100 + i, 3, NULL, 2, i, NULL, 's' || i FROM n"};
    QTest::newRow("many separators") << separators << 1;
    QStringList tooMany = separators;
    // The same 310,000 rows become links to place 7, and reading them must end in a "more than"
    // error rather than a plan.
    tooMany.last().replace("3, NULL, 2, i, NULL", "1, 7, 2, i, 'x'");
    QTest::newRow("more rows than read") << tooMany << -1;
}

// The database handle lives in its own scope so it is gone before removeDatabase, which Qt expects
// of a connection it removes. The file is written with SQLite's default journal and read
// afterwards.
void TestBookmarks::hostilePlaces() {
    QFETCH(QStringList, sql);
    QFETCH(int, links);
    TestFolder t;
    const QString places = t.path("places.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "hostile");
        db.setDatabaseName(places);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& statement : sql)
            QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase("hostile");
    int read = -1;
    const QString error = errorOf([&] { read = bookmarkreaders::readFirefoxPlaces(places).linkCount(); });
    if (links < 0) {
        QVERIFY2(error.contains("more than") && error.contains(places), qPrintable(error));
    } else {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read, links);
    }
}

// Firefox's export cuts every folder of the toolbar to "Bookmarks": each one still gets a
// distinct name that says which folder it is.
void TestBookmarks::manyFoldersOfOneName_data() {
    // Folder i is named prefix plus i % named, so with fewer names than folders the names repeat
    // in order.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("named");
    QTest::addColumn<QStringList>("firstNames");
    QTest::newRow("100 folders") << "S" << 100 << 100 << QStringList{"Bookmarks", "S1", "S2"};
    QTest::newRow("16,000 folders, 10,000 names") << "S" << 16000 << 10000 << QStringList{"Bookmarks", "S1", "S2"};
    // Names longer than a category name holds, alike up to the cut.
    QTest::newRow("16,000 folders of long names")
        << "Topic " << 16000 << 16000 << QStringList{"Bookmarks", "Topic 1", "Topic 2"};
}

// The first folder takes the cut toolbar path "Bookmarks"; the rest take their own names. Folder
// number named is again "S0", and gets "S0" itself because the first "S0" was named "Bookmarks".
// Folder named+1 repeats "S1", which is taken, so it is the first to show "~2". Every name must be
// valid and distinct under CategoryNameKey.
void TestBookmarks::manyFoldersOfOneName() {
    QFETCH(QString, prefix);
    QFETCH(int, folders);
    QFETCH(int, named);
    QFETCH(QStringList, firstNames);
    BookmarkNode toolbar = folder("Bookmarks Toolbar", {});
    for (int i = 0; i < folders; ++i)
        toolbar.children.push_back(folder(prefix + QString::number(i % named), {link("https://a.example/")}));
    const ImportPlan plan = ImportPlan::make(folder("", {toolbar}), {}, {});
    QCOMPARE(int(plan.categories().size()), folders);
    QSet<QString> keys;
    QStringList names;
    for (const PlannedCategory& c : plan.categories()) {
        QVERIFY2(CategoryNameProblem(c.name).isEmpty(), qPrintable(c.name));
        keys.insert(CategoryNameKey(c.name));
        names << c.name;
    }
    QCOMPARE(int(keys.size()), folders);
    QCOMPARE(names.mid(0, 3), firstNames);
    if (folders > named)
        QCOMPARE(names.at(named + 1), prefix + "1~2");
}

// Whatever names the plan makes, the store takes them all as new categories.
void TestBookmarks::planNamesAreTheStoreNames_data() {
    // Each row holds names that differ as strings but may be equal under case folding or case
    // mapping; the store must take every name the plan makes from them.
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("final and medial sigma") << QStringList{"σ", "ς", "Σ"};
    QTest::newRow("Kelvin sign and k") << QStringList{"\u212A", "k", "K"};
    QTest::newRow("dotted capital I and i") << QStringList{"\u0130", "i", "I"};
    QTest::newRow("sharp s") << QStringList{"straße", "STRASSE", "STRAẞE"};
}

// An empty [Categories] section in Config.INI starts the store with no categories; list growing by
// one per folder shows every planned name was added.
void TestBookmarks::planNamesAreTheStoreNames() {
    QFETCH(QStringList, folders);
    BookmarkNode root = folder("", {});
    for (const QString& name : folders)
        root.children.push_back(folder(name, {link("https://a.example/")}));
    TestFolder t;
    t.write("Config.INI", "[Categories]\n");
    const ImportPlan plan = ImportPlan::make(root, {}, {});
    QStringList names;
    for (const PlannedCategory& c : plan.categories())
        names << c.name;
    QStringList list;
    const CategoryProblem problem = AddCategories(names, list);
    QVERIFY2(problem.ok(), qPrintable(problem.text));
    QCOMPARE(list.size(), folders.size());
}

// linkCount counts the javascript link too (5), while the plan refuses it, hence refusedCount 1.
// The <DD> after the folder title gives no link. The link's note keeps only "a", the text before
// the first tag. "&amp;" is decoded in titles.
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

// Reading sits under the menu, "Bar" under the toolbar, "Other" under unfiled and "tagged" under
// tags. The expected plan puts the toolbar and unfiled links in "Bookmarks", toolbar first, gives
// "Reading" its own category, and leaves the tags link out.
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
    // With automatic checkpoints off, a non-empty log shows the bookmarks are in it and not yet in
    // the main file.
    QVERIFY(QFileInfo(places + "-wal").size() > 0);
    const QByteArray mainBefore = readTestFile(places);
    const QByteArray walBefore = readTestFile(places + "-wal");

    QElapsedTimer timer;
    timer.start();
    const BookmarkNode root = bookmarkreaders::readFirefoxPlaces(places);
    // Ten seconds bounds the read, so a reader that waited on the open exclusive transaction would
    // fail here.
    QVERIFY(timer.elapsed() < 10000);
    const ImportPlan plan = ImportPlan::make(root, {}, {});
    QCOMPARE(summary(plan), (QStringList{"Bookmarks new 2 0", "Reading new 1 0"}));
    QCOMPARE(plan.categories()[0].links[0].url, QString("https://bar.example/"));
    // Both files must be byte for byte as before, so reading wrote nothing to the database or its
    // log.
    QCOMPARE(readTestFile(places), mainBefore);
    QCOMPARE(readTestFile(places + "-wal"), walBefore);
    // The rollback ends the transaction before the fixture's destructor closes the connection.
    db.exec("ROLLBACK");
}

// The truncating checkpoint moves the 300 links from the log into the main file, so cutting that
// file alone damages the data. The size check makes sure half of it still holds more than the
// first pages.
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
    // A cut database, plain text, an empty file and a missing file must each fail with an error
    // naming that file.
    for (const QString name : {"cut.sqlite", "text.sqlite", "empty.sqlite", "missing.sqlite"}) {
        const QString error = errorOf([&] { bookmarkreaders::readFirefoxPlaces(t.path(name)); });
        QVERIFY2(error.contains(t.path(name)), qPrintable(name + ": " + error));
    }
}

// The home folder is the test folder. profiles.ini there lists a relative and an absolute profile,
// and the snap location has its own profiles.ini. The profile added last has no places.sqlite, so
// three databases are expected. Of the Chromium-style folders, only the three with a Bookmarks
// file count, in the order the comparison gives; the Vivaldi folder has none.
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

// The add helper builds a FavoriteRecord and appends it to Fav.Dat in the test folder. The record
// with id -1 and the one in "Gone", which is not among the listed categories, are left out of the
// export, so 3 links come out. The checks show HTML markup, quotes and ampersands escaped in
// titles and HREFs, and a local path written as a file: URL.
void TestBookmarks::exportRoundTripsAndEscapes() {
    TestFolder t;
    t.write("Fav.Dat", "");
    const auto add = [](qint32 id, const QString& cat, const QString& name, const QString& url, const QString& cmt) {
        FavoriteRecord r;
        r.setId(id);
        r.setCategory(cat);
        r.setName(name);
        r.setUrl(url);
        r.setComment(cmt);
        AppendFavorite(r);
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

    // Read back, the escapes decode to the stored text. The line break in the comment comes back
    // as a blank, and the file: URL becomes the local path again.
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

// NewID=7 and a run of 100 reserves 7 to 106, so the next single id is 107. From 2147483600 a run
// of 100 would pass the int32 maximum 2147483647, so the call must throw and leave NewID in
// Config.INI unchanged.
void TestBookmarks::nextFavoriteIdsReservesARun() {
    TestFolder t;
    t.write("Fav.Dat", "");
    t.write("Config.INI", "[FavID]\nNewID=7\n");
    FavoriteStore store;
    QCOMPARE(store.NextFavoriteIDs(100), 7);
    QCOMPARE(store.NextFavoriteID(), 107);
    t.write("Config.INI", "[FavID]\nNewID=2147483600\n");
    QVERIFY(!errorOf([&] { store.NextFavoriteIDs(100); }).isEmpty());
    QVERIFY(t.read("Config.INI").contains("NewID=2147483600"));
}

// "added" says whether the whole batch goes in. Each failing row has one bad name beside the good
// "A": a name already there in another case, a name given twice up to case, or one the name rules
// refuse.
void TestBookmarks::addCategoriesIsAllOrNothing_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("added");
    QTest::newRow("new names") << QStringList{"A", "Bé"} << true;
    QTest::newRow("one exists in another case") << QStringList{"A", "news"} << false;
    QTest::newRow("twice among the names") << QStringList{"A", "a"} << false;
    QTest::newRow("one refused") << QStringList{"A", "Much too long"} << false;
}

// On success the list gains the names in order, and Config.INI gains one "=1" line per name after
// the existing entry. On any problem, neither the list nor the file changes.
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

// Runs the tests under a QCoreApplication without a GUI; the .moc include is needed because the
// Q_OBJECT test class is declared in this file.
QTEST_GUILESS_MAIN(TestBookmarks)
#include "tst_bookmarks.moc"
