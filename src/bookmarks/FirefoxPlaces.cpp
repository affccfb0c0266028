#include "BookmarkReaders.h"

#include "PinletError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace bookmarkreaders {

namespace {

// places.sqlite also holds the whole browsing history, so it may be far larger than a
// bookmark file; the cap only keeps a hostile file from filling the disk of the copy.
constexpr qint64 kMaxPlacesBytes = 512LL * 1024 * 1024;

PinletError placesError(const QString& path, const QString& why) {
    return PinletError(QStringLiteral("The Firefox bookmarks in %1 cannot be read: %2").arg(path, why));
}

struct FileStamp {
    qint64 size = -1;
    qint64 modified = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stamp(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

bool copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

// A copy of the main file together with its write-ahead log: the browser keeps recent
// bookmarks, often all of them, in the log. A checkpoint between the two copies would pair
// files of two moments, so the copy is taken again when either file changed meanwhile.
void copyPlaces(const QString& placesPath, const QString& folder) {
    const QString wal = placesPath + QStringLiteral("-wal");
    for (int attempt = 0; attempt < 5; ++attempt) {
        const FileStamp mainBefore = stamp(placesPath);
        const FileStamp walBefore = stamp(wal);
        if (!copyFile(placesPath, folder + QStringLiteral("/places.sqlite")))
            throw placesError(placesPath, QStringLiteral("the file cannot be copied"));
        QFile::remove(folder + QStringLiteral("/places.sqlite-wal"));
        if (walBefore.size >= 0 && !copyFile(wal, folder + QStringLiteral("/places.sqlite-wal")))
            throw placesError(placesPath, QStringLiteral("its -wal file cannot be copied"));
        if (stamp(placesPath) == mainBefore && stamp(wal) == walBefore)
            return;
    }
    // Still changing: the last copy is read as it is; SQLite ignores log frames that do not fit.
}

struct Row {
    qint64 id;
    int type;
    QString title;
    QString url;
    QString guid;
};

// Rows read at most: links, folders and the roots. A file that holds more is refused.
constexpr int kMaxRows = bookmarklimits::kMaxLinks + 100000;
// Longer titles and links than these are never kept whole by a favorite.
constexpr int kMaxTitleChars = 4096;
constexpr int kMaxUrlChars = 8192;

// visited: folders already read. A damaged or hostile file can give two folders one id, or
// make a folder its own ancestor; each is read once.
void build(BookmarkNode& into, qint64 parent, const QHash<qint64, QList<Row>>& children, int depth, int& links,
           QSet<qint64>& visited) {
    if (depth > bookmarklimits::kMaxDepth)
        return;
    for (const Row& row : children.value(parent)) {
        if (row.type == 1 && !row.url.isEmpty()) {
            if (++links > bookmarklimits::kMaxLinks)
                return;
            into.children.push_back(BookmarkNode::makeLink(row.title, row.url));
        } else if (row.type == 2 && !visited.contains(row.id)) {
            visited.insert(row.id);
            BookmarkNode folder = BookmarkNode::makeFolder(row.title);
            build(folder, row.id, children, depth + 1, links, visited);
            into.children.push_back(std::move(folder));
        }
    }
}

} // namespace

BookmarkNode readFirefoxPlaces(const QString& placesPath) {
    const QFileInfo info(placesPath);
    if (!info.isFile())
        throw placesError(placesPath, QStringLiteral("the file does not exist"));
    if (info.size() > kMaxPlacesBytes)
        throw placesError(placesPath, QStringLiteral("the file is larger than 512 MiB"));
    QTemporaryDir folder;
    if (!folder.isValid())
        throw placesError(placesPath, QStringLiteral("no temporary folder for its copy"));
    copyPlaces(placesPath, folder.path());

    const QString connection = QStringLiteral("places-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    BookmarkNode root = BookmarkNode::makeFolder(QStringLiteral("Firefox"));
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(folder.path() + QStringLiteral("/places.sqlite"));
        // A busy handler would wait; the copy is private, so a lock means a damaged file.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // Only links and folders, each row once: a link's place is found by the key Firefox
            // gives moz_places, and at most one, whatever the file declares.
            const bool ok = q.exec(
                QStringLiteral(
                    "SELECT b.id, b.parent, b.type, substr(COALESCE(b.title, ''), 1, %1), "
                    "substr(COALESCE((SELECT p.url FROM moz_places p WHERE p.id = b.fk LIMIT 1), ''), 1, %2), "
                    "COALESCE(b.guid, '') FROM moz_bookmarks b WHERE b.type IN (1, 2) "
                    "ORDER BY b.parent, b.position, b.id LIMIT %3")
                    .arg(kMaxTitleChars)
                    .arg(kMaxUrlChars)
                    .arg(kMaxRows + 1));
            if (!ok) {
                failure = q.lastError().text();
            } else {
                QHash<qint64, QList<Row>> children;
                qint64 rootId = -1;
                int rows = 0;
                while (q.next()) {
                    if (++rows > kMaxRows) {
                        failure = QStringLiteral("it holds more than %1 bookmarks and folders").arg(kMaxRows);
                        break;
                    }
                    const Row row{q.value(0).toLongLong(), q.value(2).toInt(), q.value(3).toString(),
                                  q.value(4).toString(), q.value(5).toString()};
                    const qint64 parent = q.value(1).toLongLong();
                    if (row.guid == QLatin1String("root________"))
                        rootId = row.id;
                    else
                        children[parent].append(row);
                }
                if (failure.isEmpty() && q.lastError().isValid())
                    failure = q.lastError().text();
                if (failure.isEmpty() && rootId < 0)
                    failure = QStringLiteral("it holds no bookmark root");
                if (failure.isEmpty()) {
                    int links = 0;
                    QSet<qint64> visited{rootId};
                    // The roots' own contents, one after the other; tags are no folders of links.
                    for (const Row& top : children.value(rootId)) {
                        if (top.type != 2 || top.guid == QLatin1String("tags________") || visited.contains(top.id))
                            continue;
                        visited.insert(top.id);
                        BookmarkNode container = BookmarkNode::makeFolder(top.title);
                        build(container, top.id, children, 1, links, visited);
                        for (BookmarkNode& c : container.children)
                            root.children.push_back(std::move(c));
                    }
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!failure.isEmpty())
        throw placesError(placesPath, failure);
    return root;
}

} // namespace bookmarkreaders
