#include "BookmarkExport.h"

#include "PinletError.h"
#include "SafeWrite.h"
#include "Store.h"

#include <QFileInfo>
#include <QHash>
#include <QUrl>

namespace bookmarkexport {

namespace {

// Text for HTML: markup characters escaped, and line breaks and other control characters,
// which would end a title early in some readers, as blanks.
QString escaped(const QString& text) {
    QString clean;
    clean.reserve(text.size());
    for (const QChar ch : text)
        clean += ch.category() == QChar::Other_Control ? QChar(u' ') : ch;
    return clean.toHtmlEscaped().replace(u'\'', QLatin1String("&#39;"));
}

QString linkForBrowser(const QString& url) {
    if (url.startsWith(u'/'))
        return QUrl::fromLocalFile(url).toString(QUrl::FullyEncoded);
    return url;
}

void writeFolder(QString& out, const BookmarkNode& folder, int depth) {
    const QString indent(depth * 4, u' ');
    out += indent + QStringLiteral("<DL><p>\n");
    for (const BookmarkNode& c : folder.children) {
        if (c.folder) {
            out += indent + QStringLiteral("    <DT><H3>") + escaped(c.title) + QStringLiteral("</H3>\n");
            writeFolder(out, c, depth + 1);
        } else {
            out += indent + QStringLiteral("    <DT><A HREF=\"") + escaped(c.url) + QStringLiteral("\">") +
                   escaped(c.title) + QStringLiteral("</A>\n");
            if (!c.description.isEmpty())
                out += indent + QStringLiteral("    <DD>") + escaped(c.description) + u'\n';
        }
    }
    out += indent + QStringLiteral("</DL><p>\n");
}

} // namespace

BookmarkNode favoritesTree(const QStringList& categories) {
    BookmarkNode root = BookmarkNode::makeFolder(QStringLiteral("Bookmarks"));
    QHash<QString, int> position;
    for (const QString& name : categories) {
        position.insert(name, int(root.children.size()));
        root.children.push_back(BookmarkNode::makeFolder(name));
    }
    if (!QFileInfo::exists(FavDataPath()))
        return root;
    ForEachFavorite([&](const FavoriteRecord& rec) {
        if (rec.id() < 0)
            return;
        // A record shows on the page whose caption equals its category exactly; others show nowhere.
        const auto it = position.constFind(rec.category());
        if (it == position.constEnd())
            return;
        root.children[*it].children.push_back(
            BookmarkNode::makeLink(rec.name(), linkForBrowser(rec.url()), rec.comment()));
    });
    return root;
}

QByteArray netscapeHtml(const BookmarkNode& root) {
    QString out = QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                                 "<!-- This is an automatically generated file.\n"
                                 "     It will be read and overwritten.\n"
                                 "     DO NOT EDIT! -->\n"
                                 "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                                 "<TITLE>Bookmarks</TITLE>\n"
                                 "<H1>Bookmarks</H1>\n");
    writeFolder(out, root, 0);
    return out.toUtf8();
}

int exportFavorites(const QString& path, const QStringList& categories) {
    const BookmarkNode tree = favoritesTree(categories);
    QString error;
    if (!saveFileAtomic(path, netscapeHtml(tree), &error))
        throw PinletError(QStringLiteral("Unable to write to %1: %2").arg(path, error));
    return tree.linkCount();
}

} // namespace bookmarkexport
