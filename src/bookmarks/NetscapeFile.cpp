#include "BookmarkReaders.h"

#include "BoundedRead.h"
#include "PinletError.h"

#include <QFileInfo>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <memory>

namespace bookmarkreaders {

namespace {

PinletError htmlError(const QString& source, const QString& why) {
    return PinletError(QStringLiteral("The bookmark file %1 cannot be read: %2").arg(source, why));
}

bool named(const xmlNode* n, const char* tag) {
    return n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>(tag)) == 0;
}

QString textOf(const xmlNode* n) {
    xmlChar* content = xmlNodeGetContent(n);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content)).simplified();
    xmlFree(content);
    return text;
}

// The text of a <DD> up to the next element: the parser may put the following entries inside it.
QString leadingText(const xmlNode* n) {
    QString text;
    for (const xmlNode* c = n->children; c && c->type == XML_TEXT_NODE; c = c->next)
        text += QString::fromUtf8(reinterpret_cast<const char*>(c->content));
    return text.simplified();
}

QString attribute(const xmlNode* n, const char* name) {
    xmlChar* value = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value)).trimmed();
    xmlFree(value);
    return text;
}

// The parser nests <DT>, <DD> and <DL> in more than one way, depending on which tags a file
// closes. The walk therefore follows the file's order: an <H3> names the next <DL>, which
// holds that folder's entries; a <DD> describes the entry just before it.
class Walker {
public:
    explicit Walker(const QString& source) : m_source(source) {}

    void walk(const xmlNode* node, BookmarkNode& folder, int depth) {
        if (depth > kMaxElementDepth)
            throw htmlError(m_source, QStringLiteral("its elements are nested too deep"));
        for (const xmlNode* c = node->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            if (named(c, "h3")) {
                m_pendingFolder = textOf(c);
                m_hasPendingFolder = true;
                m_lastLink = nullptr;
            } else if (named(c, "a")) {
                const QString href = attribute(c, "href");
                m_hasPendingFolder = false;
                m_lastLink = nullptr;
                if (href.isEmpty())
                    continue;
                if (++m_links > bookmarklimits::kMaxLinks)
                    throw htmlError(m_source,
                                    QStringLiteral("it holds more than %1 bookmarks").arg(bookmarklimits::kMaxLinks));
                folder.children.push_back(BookmarkNode::makeLink(textOf(c), href));
                m_lastLink = &folder.children.back();
            } else if (named(c, "dd")) {
                if (m_lastLink && m_lastLink->description.isEmpty())
                    m_lastLink->description = leadingText(c);
                m_lastLink = nullptr;
                walk(c, folder, depth + 1);
            } else if (named(c, "dl")) {
                ++m_lists;
                m_lastLink = nullptr;
                if (m_listDepth >= bookmarklimits::kMaxDepth)
                    throw htmlError(
                        m_source,
                        QStringLiteral("the folders are nested more than %1 deep").arg(bookmarklimits::kMaxDepth));
                ++m_listDepth;
                if (m_hasPendingFolder) {
                    m_hasPendingFolder = false;
                    BookmarkNode sub = BookmarkNode::makeFolder(m_pendingFolder);
                    walk(c, sub, depth + 1);
                    folder.children.push_back(std::move(sub));
                } else {
                    walk(c, folder, depth + 1);
                }
                --m_listDepth;
                m_lastLink = nullptr;
            } else {
                walk(c, folder, depth + 1);
            }
        }
    }

    int lists() const { return m_lists; }
    int links() const { return m_links; }

private:
    static constexpr int kMaxElementDepth = 2000;
    QString m_source;
    QString m_pendingFolder;
    bool m_hasPendingFolder = false;
    BookmarkNode* m_lastLink = nullptr;
    int m_links = 0;
    int m_lists = 0;
    int m_listDepth = 0;
};

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

} // namespace

BookmarkNode parseNetscapeHtml(const QByteArray& html, const QString& source) {
    if (html.size() > bookmarklimits::kMaxFileBytes)
        throw htmlError(source, QStringLiteral("the file is larger than 64 MiB"));
    // No network, no messages on the terminal; a damaged file is read as far as it goes.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    std::unique_ptr<xmlDoc, DocFree> doc(htmlReadMemory(html.constData(), int(html.size()), nullptr, "UTF-8", options));
    const xmlNode* top = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!top)
        throw htmlError(source, QStringLiteral("it is not an HTML file"));
    BookmarkNode root = BookmarkNode::makeFolder(QStringLiteral("Bookmarks"));
    Walker walker(source);
    // The root element itself may be the list when the file has no <html>.
    xmlNode holder{};
    holder.children = const_cast<xmlNode*>(top);
    walker.walk(&holder, root, 0);
    if (walker.lists() == 0 && walker.links() == 0)
        throw htmlError(source, QStringLiteral("it is not a bookmark file: it holds no list of bookmarks"));
    return root;
}

BookmarkNode readNetscapeFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        throw htmlError(path, QStringLiteral("the file does not exist"));
    if (info.size() > bookmarklimits::kMaxFileBytes)
        throw htmlError(path, QStringLiteral("the file is larger than 64 MiB"));
    const std::optional<QByteArray> bytes = readRegularFile(path, bookmarklimits::kMaxFileBytes);
    if (!bytes)
        throw htmlError(path, QStringLiteral("the file cannot be read"));
    return parseNetscapeHtml(*bytes, path);
}

} // namespace bookmarkreaders
