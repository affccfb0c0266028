// Import of 10,000 bookmarks in 200 folders from each kind of source: the time until the
// preview shows, and the time the import takes until every page and button is there. Then the
// preview alone of two large exports: 60 MB with 112,000 links in one folder (Chromium's form:
// no <DD>, an icon per link), and 16,000 folders in the toolbar (Firefox's form), each with
// the peak memory of the process while it is made.
// Run by hand: build/bin/bench_import (BENCH_WRITE_FOLDERS=1: the 16,000 folders are imported
// too, which makes 16,000 pages).
#include "FavoriteCatalog.h"
#include "FavoriteStore.h"
#include "BookmarkExport.h"
#include "ImportWrite.h"
#include "ProgramFolder.h"
#include "Store.h"
#include "TFrmFav.h"
#include "TFrmImport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// 200 folders of 50 links each make the 10,000 bookmarks, the same in every source.
constexpr int kFolders = 200;
constexpr int kPerFolder = 50;

QString url(int f, int k) {
    return QStringLiteral("https://site%1.example/page/%2").arg(f).arg(k);
}
QString folderName(int f) {
    return QStringLiteral("Folder %1").arg(f);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("%s: %s", qPrintable(path), qPrintable(f.errorString()));
    f.write(bytes);
}

// Builds a tree of a root, 200 folders and 50 links each, and writes it with
// bookmarkexport::netscapeHtml.
void makeHtml(const QString& path) {
    BookmarkNode root = BookmarkNode::makeFolder(QStringLiteral("Bookmarks"));
    for (int f = 0; f < kFolders; ++f) {
        BookmarkNode folder = BookmarkNode::makeFolder(folderName(f));
        for (int k = 0; k < kPerFolder; ++k)
            folder.children.push_back(BookmarkNode::makeLink(QStringLiteral("Page %1").arg(k), url(f, k)));
        root.children.push_back(std::move(folder));
    }
    writeFile(path, bookmarkexport::netscapeHtml(root));
}

// Writes a Chromium-style JSON Bookmarks file whose bookmark_bar holds the 200 folders. It goes
// under home, the folder that run passes to loadSource together with the source name "chromium".
void makeChromium(const QString& home) {
    QJsonArray folders;
    for (int f = 0; f < kFolders; ++f) {
        QJsonArray links;
        for (int k = 0; k < kPerFolder; ++k)
            links.append(QJsonObject{{"type", "url"}, {"name", QStringLiteral("Page %1").arg(k)}, {"url", url(f, k)}});
        folders.append(QJsonObject{{"type", "folder"}, {"name", folderName(f)}, {"children", links}});
    }
    const QJsonObject roots{{"bookmark_bar", QJsonObject{{"type", "folder"}, {"children", folders}}}};
    QDir().mkpath(home + "/.config/chromium/Default");
    writeFile(home + "/.config/chromium/Default/Bookmarks",
              QJsonDocument(QJsonObject{{"roots", roots}, {"version", 1}}).toJson());
}

// Builds a Firefox-style profile: profiles.ini points at p.default by a relative path, and
// places.sqlite holds just the moz_places and moz_bookmarks columns filled here.
void makeFirefox(const QString& home) {
    const QString profile = home + "/.mozilla/firefox/p.default";
    QDir().mkpath(profile);
    writeFile(home + "/.mozilla/firefox/profiles.ini", "[Profile0]\nPath=p.default\nIsRelative=1\n");
    {
        // The named connection "bench" lets removeDatabase below drop it. The inner block ends db
        // and q first, because Qt removes a connection only when no QSqlDatabase or query still
        // uses it.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
        db.setDatabaseName(profile + "/places.sqlite");
        db.open();
        QSqlQuery q(db);
        q.exec("PRAGMA journal_mode=WAL");
        q.exec("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR)");
        q.exec("CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, parent INTEGER, "
               "position INTEGER, title LONGVARCHAR, guid TEXT)");
        // One transaction groups the 10,000 link rows, the matching place rows and the folder rows
        // into a single commit.
        db.transaction();
        // Type 2 rows are folders and type 1 rows are links. Root is id 1; the menu is id 2, under
        // the root, and holds the 200 folders.
        q.exec("INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________')");
        q.exec("INSERT INTO moz_bookmarks VALUES (2, 2, NULL, 1, 0, 'menu', 'menu________')");
        // Ids start at 10. Each folder takes one id, then its 50 links take the next ones: folder
        // 0 is 10 with links 11 to 60, and folder 1 is 61.
        int id = 10;
        for (int f = 0; f < kFolders; ++f) {
            const int folder = id++;
            q.exec(QStringLiteral("INSERT INTO moz_bookmarks VALUES (%1, 2, NULL, 2, %2, '%3', 'f%1')")
                       .arg(folder)
                       .arg(f)
                       .arg(folderName(f)));
            for (int k = 0; k < kPerFolder; ++k, ++id) {
                q.exec(QStringLiteral("INSERT INTO moz_places VALUES (%1, '%2')").arg(id).arg(url(f, k)));
                // A link's fk equals its own id, which is the moz_places row inserted just above
                // with the same id.
                q.exec(QStringLiteral("INSERT INTO moz_bookmarks VALUES (%1, 1, %1, %2, %3, 'Page %3', 'b%1')")
                           .arg(id)
                           .arg(folder)
                           .arg(k));
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase("bench");
}

// 112,000 links in one folder, about 60 MB.
void makeLargeHtml(const QString& path) {
    // The icon is a data URL of 400 'A' characters, repeated in every link.
    const QByteArray icon = "data:image/png;base64," + QByteArray(400, 'A');
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                      "charset=UTF-8\">\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
                      "    <DT><H3 PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks bar</H3>\n    <DL><p>\n";
    // The links cycle through 997 hosts, and each carries ADD_DATE and ICON but no <DD> line.
    for (int i = 0; i < 112000; ++i)
        html += "        <DT><A HREF=\"https://site" + QByteArray::number(i % 997) + ".example/articles/" +
                QByteArray::number(i) + "/a-reasonably-long-slug-for-the-page\" ADD_DATE=\"1702000000\" ICON=\"" +
                icon + "\">An article of some length, number " + QByteArray::number(i) + "</A>\n";
    html += "    </DL><p>\n</DL><p>\n";
    writeFile(path, html);
}

// 16,000 folders of two links in the toolbar.
void makeManyFoldersHtml(const QString& path) {
    // 16,000 folders of two links each make 32,000 links under the toolbar folder.
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n<DL><p>\n"
                      "    <DT><H3 PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks Toolbar</H3>\n    <DL><p>\n";
    for (int f = 0; f < 16000; ++f) {
        html += "        <DT><H3>Topic " + QByteArray::number(f) + "</H3>\n        <DL><p>\n";
        for (int k = 0; k < 2; ++k)
            html += "            <DT><A HREF=\"" + url(f, k).toUtf8() + "\">Page</A>\n";
        html += "        </DL><p>\n";
    }
    html += "    </DL><p>\n</DL>\n";
    writeFile(path, html);
}

// The peak resident memory of this process since the last reset, in MB.
long peakMb() {
    // VmHWM is given in kB and divided by 1024: "VmHWM: 204800 kB" gives 200. The result is -1 if
    // the file or the line is missing.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    return -1;
}

void resetPeak() {
    // Writing "5" to clear_refs resets the process's peak resident size, so VmHWM starts again
    // from the current size.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Each call gets a new program folder, store and main window. It times the preview from building
// the dialog to its first shown frame, then, if write is set, the import.
void run(const QString& label, const QString& source, const QString& home, bool write = true) {
    QTemporaryDir folder;
    setProgramFolderForTesting(folder.path());
    FavoriteStore store;
    FavoriteCatalog favorites(store);
    const QStringList& categories = store.categories();
    TFrmFav main(store, favorites);
    main.FormCreate();
    main.show();

    QApplication::processEvents();
    // before is read ahead of the reset, so it holds the peak of everything done so far, earlier
    // runs included.
    const long before = peakMb();
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    // The dialog receives the categories and live favorite URLs, as PinletApp::importBookmarks
    // gives them.
    TFrmImport dialog(categories, LiveFavoriteUrls(), &main);
    const bool ok = dialog.loadSource(source, home);
    dialog.show();
    QApplication::processEvents();
    const qint64 preview = timer.elapsed();
    const long peak = peakMb();
    dialog.hide();
    // In preview mode nothing is written; links and categories are counted from the plan, or 0
    // when there is none.
    if (!write) {
        std::printf("%-10s preview %5lld ms   peak memory %ld MB (%ld MB before)   %d links in %d categories\n",
                    qPrintable(label), static_cast<long long>(preview), peak, before,
                    dialog.plan() ? dialog.plan()->linkCount(false) : 0,
                    dialog.plan() ? int(dialog.plan()->categories().size()) : 0);
        // The program folder is cleared before the temporary folder is deleted at the end of the
        // scope.
        setProgramFolderForTesting(QString());
        return;
    }

    timer.restart();
    int added = 0;
    // The second argument of WriteImport, keep duplicates, is false here; the time includes the
    // events that follow.
    if (ok && dialog.plan())
        added = WriteImport(*dialog.plan(), false, store);
    QApplication::processEvents();
    const qint64 import = timer.elapsed();
    std::printf("%-10s preview %5lld ms   import %5lld ms   %d favorites in %d categories\n", qPrintable(label),
                static_cast<long long>(preview), static_cast<long long>(import), added, int(categories.size()));
    setProgramFolderForTesting(QString());
}

} // namespace

int main(int argc, char* argv[]) {
    // Unless a platform is set, Qt draws offscreen, so the bench needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    makeHtml(home.filePath("bookmarks.html"));
    makeChromium(home.path());
    makeFirefox(home.path());
    run("HTML", home.filePath("bookmarks.html"), home.path());
    run("Chromium", "chromium", home.path());
    run("Firefox", "firefox", home.path());
    makeLargeHtml(home.filePath("large.html"));
    std::printf("large.html: %.1f MB\n", double(QFileInfo(home.filePath("large.html")).size()) / 1e6);
    run("60 MB", home.filePath("large.html"), home.path(), false);
    makeManyFoldersHtml(home.filePath("folders.html"));
    // Any value of BENCH_WRITE_FOLDERS, even an empty one, turns on the import of the 16,000
    // folders.
    run("16,000 folders", home.filePath("folders.html"), home.path(), qEnvironmentVariableIsSet("BENCH_WRITE_FOLDERS"));
    return 0;
}
