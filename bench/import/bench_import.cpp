// Import of 10,000 bookmarks in 200 folders from each kind of source: the time until the
// preview shows, and the time the import takes until every page and button is there.
// Run by hand: build/bin/bench_import
#include "AppState.h"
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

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

void makeFirefox(const QString& home) {
    const QString profile = home + "/.mozilla/firefox/p.default";
    QDir().mkpath(profile);
    writeFile(home + "/.mozilla/firefox/profiles.ini", "[Profile0]\nPath=p.default\nIsRelative=1\n");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
        db.setDatabaseName(profile + "/places.sqlite");
        db.open();
        QSqlQuery q(db);
        q.exec("PRAGMA journal_mode=WAL");
        q.exec("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR)");
        q.exec("CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, parent INTEGER, "
               "position INTEGER, title LONGVARCHAR, guid TEXT)");
        db.transaction();
        q.exec("INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________')");
        q.exec("INSERT INTO moz_bookmarks VALUES (2, 2, NULL, 1, 0, 'menu', 'menu________')");
        int id = 10;
        for (int f = 0; f < kFolders; ++f) {
            const int folder = id++;
            q.exec(QStringLiteral("INSERT INTO moz_bookmarks VALUES (%1, 2, NULL, 2, %2, '%3', 'f%1')")
                       .arg(folder)
                       .arg(f)
                       .arg(folderName(f)));
            for (int k = 0; k < kPerFolder; ++k, ++id) {
                q.exec(QStringLiteral("INSERT INTO moz_places VALUES (%1, '%2')").arg(id).arg(url(f, k)));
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

void run(const QString& label, const QString& source, const QString& home) {
    QTemporaryDir folder;
    resetAppState();
    setProgramFolderForTesting(folder.path());
    TFrmFav main;
    main.FormCreate();
    main.show();

    QElapsedTimer timer;
    timer.start();
    TFrmImport dialog(appState().CategoryList, LiveFavoriteUrls(), &main);
    const bool ok = dialog.loadSource(source, home);
    dialog.show();
    QApplication::processEvents();
    const qint64 preview = timer.elapsed();
    dialog.hide();

    timer.restart();
    int added = 0;
    if (ok && dialog.plan())
        added = WriteImport(*dialog.plan(), false, main);
    QApplication::processEvents();
    const qint64 import = timer.elapsed();
    std::printf("%-10s preview %5lld ms   import %5lld ms   %d favorites in %d categories\n", qPrintable(label),
                static_cast<long long>(preview), static_cast<long long>(import), added,
                int(appState().CategoryList.size()));
    setProgramFolderForTesting(QString());
}

} // namespace

int main(int argc, char* argv[]) {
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
    return 0;
}
