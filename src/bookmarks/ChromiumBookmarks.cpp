#include "BookmarkReaders.h"

#include "BoundedRead.h"
#include "PinletError.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace bookmarkreaders {

namespace {

PinletError jsonError(const QString& source, const QString& why) {
    return PinletError(QStringLiteral("The bookmarks in %1 cannot be read: %2").arg(source, why));
}

void readChildren(BookmarkNode& into, const QJsonValue& children, const QString& source, int depth, int& links) {
    if (depth > bookmarklimits::kMaxDepth)
        throw jsonError(source,
                        QStringLiteral("the folders are nested more than %1 deep").arg(bookmarklimits::kMaxDepth));
    if (children.isUndefined())
        return;
    if (!children.isArray())
        throw jsonError(source, QStringLiteral("a folder's \"children\" is not a list"));
    for (const QJsonValue& v : children.toArray()) {
        if (!v.isObject())
            throw jsonError(source, QStringLiteral("an entry is not an object"));
        const QJsonObject o = v.toObject();
        const QString type = o.value(QLatin1String("type")).toString();
        const QString name = o.value(QLatin1String("name")).toString();
        if (type == QLatin1String("url")) {
            if (++links > bookmarklimits::kMaxLinks)
                throw jsonError(source,
                                QStringLiteral("it holds more than %1 bookmarks").arg(bookmarklimits::kMaxLinks));
            into.children.push_back(BookmarkNode::makeLink(name, o.value(QLatin1String("url")).toString()));
        } else if (type == QLatin1String("folder")) {
            BookmarkNode folder = BookmarkNode::makeFolder(name);
            readChildren(folder, o.value(QLatin1String("children")), source, depth + 1, links);
            into.children.push_back(std::move(folder));
        }
    }
}

} // namespace

BookmarkNode parseChromiumBookmarks(const QByteArray& json, const QString& source) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull())
        throw jsonError(source, error.errorString());
    const QJsonValue roots = doc.object().value(QLatin1String("roots"));
    if (!doc.isObject() || !roots.isObject())
        throw jsonError(source, QStringLiteral("it holds no bookmark roots"));
    BookmarkNode root = BookmarkNode::makeFolder(QStringLiteral("Chromium"));
    int links = 0;
    // The bar, "Other bookmarks" and the synced ones, in the order the browser shows them.
    const QJsonObject r = roots.toObject();
    for (const char* key : {"bookmark_bar", "other", "synced"}) {
        const QJsonValue container = r.value(QLatin1String(key));
        if (container.isUndefined())
            continue;
        if (!container.isObject())
            throw jsonError(source, QStringLiteral("the root \"%1\" is not a folder").arg(QLatin1String(key)));
        readChildren(root, container.toObject().value(QLatin1String("children")), source, 1, links);
    }
    return root;
}

BookmarkNode readChromiumBookmarks(const QString& bookmarksPath) {
    const QFileInfo info(bookmarksPath);
    if (!info.isFile())
        throw jsonError(bookmarksPath, QStringLiteral("the file does not exist"));
    if (info.size() > bookmarklimits::kMaxFileBytes)
        throw jsonError(bookmarksPath, QStringLiteral("the file is larger than 64 MiB"));
    const std::optional<QByteArray> bytes = readRegularFile(bookmarksPath, bookmarklimits::kMaxFileBytes);
    if (!bytes)
        throw jsonError(bookmarksPath, QStringLiteral("the file cannot be read"));
    return parseChromiumBookmarks(*bytes, bookmarksPath);
}

} // namespace bookmarkreaders
