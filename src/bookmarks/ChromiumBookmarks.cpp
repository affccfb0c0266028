/*
 * Reads a Chromium-family Bookmarks JSON file into a BookmarkNode tree within the shared limits.
 * readChromiumBookmarks checks the file's size and reads it. parseChromiumBookmarks then estimates
 * the parsed document's memory, parses it, and walks the bookmark_bar, other and synced roots
 * through readChildren. One Budget is carried through the whole walk, so the memory estimate, link
 * count and depth check apply to the file as a whole. Any breach throws PinletError naming the
 * source.
 */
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

// What the parsed document will take, from one pass over its bytes: every value, key and
// container has its cost besides its text.
qint64 parsedBytes(const QByteArray& json) {
    qint64 values = 0;
    qint64 containers = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // A backslash skips the escaped character, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == ':') {
            ++values;
        } else if (c == '[' || c == '{') {
            ++containers;
        }
    }
    // For {"a":[1,2]}, 11 bytes with one colon, one comma and two containers, the estimate is 22 +
    // 32 + 320 = 374 bytes.
    return 2 * qint64(json.size()) + 16 * values + 160 * containers;
}

// What the tree read so far takes, besides the document.
constexpr qint64 kNodeBytes = qint64(sizeof(BookmarkNode)) + 96;

struct Budget {
    // Memory estimated so far, the parse included, held against kMaxMemoryBytes.
    qint64 bytes = 0;
    // Links read so far, held against kMaxLinks.
    int links = 0;
};

void spend(Budget& budget, qint64 bytes, const QString& source) {
    budget.bytes += bytes;
    // Checked after adding, so the first cost that crosses the limit throws; the message gives the
    // limit as 512 MB.
    if (budget.bytes > bookmarklimits::kMaxMemoryBytes)
        throw jsonError(source, QStringLiteral("reading it would take more than %1 MB of memory")
                                    .arg(bookmarklimits::kMaxMemoryBytes / (1024 * 1024)));
}

void readChildren(BookmarkNode& into, const QJsonValue& children, const QString& source, int depth, Budget& budget) {
    // Checked before the children are looked at, so a folder reached at depth kMaxDepth throws
    // even when it is empty; this also bounds the recursion.
    if (depth > bookmarklimits::kMaxDepth)
        throw jsonError(source,
                        QStringLiteral("the folders are nested more than %1 deep").arg(bookmarklimits::kMaxDepth));
    // A folder with no "children" key is simply empty.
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
        // Entries of any other type, or with no type at all, are skipped without error.
        if (type == QLatin1String("url")) {
            // Counted before the entry is built, so the 200001st link throws.
            if (++budget.links > bookmarklimits::kMaxLinks)
                throw jsonError(source,
                                QStringLiteral("it holds more than %1 bookmarks").arg(bookmarklimits::kMaxLinks));
            const QString url = o.value(QLatin1String("url")).toString();
            // Each QString character is costed at two bytes, plus a fixed cost per node.
            spend(budget, kNodeBytes + 2 * (name.size() + url.size()), source);
            into.children.push_back(BookmarkNode::makeLink(name, url));
        } else if (type == QLatin1String("folder")) {
            spend(budget, kNodeBytes + 2 * name.size(), source);
            BookmarkNode folder = BookmarkNode::makeFolder(name);
            // The folder's own cost is spent before its children, so a deep or wide folder stops
            // the read as soon as the total crosses the limit.
            readChildren(folder, o.value(QLatin1String("children")), source, depth + 1, budget);
            into.children.push_back(std::move(folder));
        }
    }
}

} // namespace

BookmarkNode parseChromiumBookmarks(const QByteArray& json, const QString& source) {
    Budget budget;
    // The estimate is spent before parsing, so an oversized document is refused without being
    // built.
    spend(budget, parsedBytes(json), source);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A parse failure reports Qt's own message for it.
    if (doc.isNull())
        throw jsonError(source, error.errorString());
    const QJsonValue roots = doc.object().value(QLatin1String("roots"));
    // For a document that is not an object, doc.object() is empty, so roots is undefined and a
    // top-level array is caught here too.
    if (!doc.isObject() || !roots.isObject())
        throw jsonError(source, QStringLiteral("it holds no bookmark roots"));
    BookmarkNode root = BookmarkNode::makeFolder(QStringLiteral("Chromium"));
    // The bar, "Other bookmarks" and the synced ones, in the order the browser shows them.
    const QJsonObject r = roots.toObject();
    // The children of all three roots go directly under one folder titled Chromium; the root
    // folders themselves do not appear, and a missing root is skipped.
    for (const char* key : {"bookmark_bar", "other", "synced"}) {
        const QJsonValue container = r.value(QLatin1String(key));
        if (container.isUndefined())
            continue;
        if (!container.isObject())
            throw jsonError(source, QStringLiteral("the root \"%1\" is not a folder").arg(QLatin1String(key)));
        readChildren(root, container.toObject().value(QLatin1String("children")), source, 1, budget);
    }
    return root;
}

BookmarkNode readChromiumBookmarks(const QString& bookmarksPath) {
    const QFileInfo info(bookmarksPath);
    if (!info.isFile())
        throw jsonError(bookmarksPath, QStringLiteral("the file does not exist"));
    // The size is checked before reading, and the same bound is passed to readRegularFile.
    if (info.size() > bookmarklimits::kMaxFileBytes)
        throw jsonError(bookmarksPath, QStringLiteral("the file is larger than 64 MiB"));
    const std::optional<QByteArray> bytes = readRegularFile(bookmarksPath, bookmarklimits::kMaxFileBytes);
    if (!bytes)
        throw jsonError(bookmarksPath, QStringLiteral("the file cannot be read"));
    // The file's path names the source in every error message.
    return parseChromiumBookmarks(*bytes, bookmarksPath);
}

} // namespace bookmarkreaders
