#include "BookmarkReaders.h"

#include "BoundedRead.h"
#include "PinletError.h"

#include <QFileInfo>

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <memory>

namespace bookmarkreaders {

namespace {

PinletError htmlError(const QString& source, const QString& why) {
    return PinletError(QStringLiteral("The bookmark file %1 cannot be read: %2").arg(source, why));
}

bool named(const xmlChar* name, const char* tag) {
    return name && xmlStrcasecmp(name, reinterpret_cast<const xmlChar*>(tag)) == 0;
}

// More text than any field of a favorite holds; the rest of a longer title is never shown.
constexpr qsizetype kMaxTextChars = 8192;
// What one entry costs besides its text, for the memory bound.
constexpr qint64 kNodeBytes = qint64(sizeof(BookmarkNode)) + 96;
// What each element the parser holds open costs it.
constexpr qint64 kOpenElementBytes = 16;

// Follows the parser's events in the file's order, so that the result does not depend on how
// the parser nests <DT> and <DD> (it puts each <DT> inside the one before when nothing closes
// them): an <H3> names the next <DL>, which holds that folder's entries; a <DD> describes the
// entry just before it. Only <DL> nests folders.
class Walker {
public:
    Walker(htmlParserCtxtPtr ctxt, BookmarkNode& root) : m_ctxt(ctxt) {
        m_folders.push_back(&root);
    }

    void start(const xmlChar* name, const xmlChar** atts) {
        if (!m_error.isEmpty())
            return;
        ++m_openElements;
        // A title goes on through inline markup, up to the next entry or list.
        if (m_capture == Capture::Title &&
            (named(name, "dt") || named(name, "dd") || named(name, "dl") || named(name, "h3") || named(name, "a")))
            finishText();
        if (named(name, "h3")) {
            m_text.clear();
            m_capture = Capture::Heading;
            m_lastLink = nullptr;
        } else if (named(name, "a")) {
            m_hasPendingFolder = false;
            m_lastLink = nullptr;
            m_text.clear();
            const QString href = attribute(atts, "href");
            // A tag the end of the file cuts may hold a cut address: it never comes in.
            if (href.isEmpty() || atEnd())
                return;
            if (++m_links > bookmarklimits::kMaxLinks)
                return fail(QStringLiteral("it holds more than %1 bookmarks").arg(bookmarklimits::kMaxLinks));
            folder().children.push_back(BookmarkNode::makeLink({}, href));
            m_lastLink = &folder().children.back();
            m_capture = Capture::Title;
            spend(kNodeBytes + 2 * href.size());
        } else if (named(name, "dd")) {
            if (m_lastLink && m_lastLink->description.isEmpty()) {
                m_text.clear();
                m_capture = Capture::Description;
            } else {
                m_lastLink = nullptr;
            }
        } else if (named(name, "dl")) {
            ++m_lists;
            m_lastLink = nullptr;
            if (int(m_folders.size()) > bookmarklimits::kMaxDepth)
                return fail(
                    QStringLiteral("the folders are nested more than %1 deep").arg(bookmarklimits::kMaxDepth));
            BookmarkNode* into = &folder();
            if (m_hasPendingFolder) {
                m_hasPendingFolder = false;
                folder().children.push_back(BookmarkNode::makeFolder(m_pendingFolder));
                into = &folder().children.back();
                spend(kNodeBytes + 2 * m_pendingFolder.size());
            }
            m_folders.push_back(into);
        }
        checkMemory();
    }

    void end(const xmlChar* name) {
        if (!m_error.isEmpty())
            return;
        if (m_openElements > 0)
            --m_openElements;
        if (named(name, "h3") && m_capture == Capture::Heading) {
            m_pendingFolder = m_text.simplified();
            m_hasPendingFolder = true;
            m_capture = Capture::None;
        } else if (named(name, "a") && m_capture == Capture::Title) {
            finishText();
        } else if (named(name, "dd") && m_capture == Capture::Description) {
            finishText();
        } else if (named(name, "dl")) {
            // A list the parser closes only because the file ended: the file was cut.
            if (!closedByTag("dl") && atEnd())
                m_cut = true;
            if (m_folders.size() > 1)
                m_folders.pop_back();
            m_lastLink = nullptr;
            m_capture = Capture::None;
        }
    }

    void text(const xmlChar* chars, int length) {
        if (m_capture == Capture::None || !m_error.isEmpty() || m_text.size() >= kMaxTextChars)
            return;
        const QString piece = QString::fromUtf8(reinterpret_cast<const char*>(chars), length);
        m_text += QStringView(piece).left(kMaxTextChars - m_text.size());
    }

    // The text gathered so far goes to the last link: its title or its description.
    void finishText() {
        if (m_lastLink) {
            const QString text = m_text.simplified();
            (m_capture == Capture::Title ? m_lastLink->title : m_lastLink->description) = text;
            spend(2 * text.size());
        }
        if (m_capture == Capture::Description)
            m_lastLink = nullptr;
        m_capture = Capture::None;
        checkMemory();
    }

    // Called before the next element starts: a description is its <DD>'s leading text only, as
    // the parser may put the following entries inside the <DD>.
    void beforeElement() {
        if (m_capture == Capture::Description)
            finishText();
    }

    const QString& error() const { return m_error; }
    bool cut() const { return m_cut; }
    int lists() const { return m_lists; }
    int links() const { return m_links; }

private:
    enum class Capture { None, Heading, Title, Description };

    BookmarkNode& folder() { return *m_folders.back(); }

    static QString attribute(const xmlChar** atts, const char* name) {
        for (int i = 0; atts && atts[i]; i += 2)
            if (named(atts[i], name))
                return atts[i + 1] ? QString::fromUtf8(reinterpret_cast<const char*>(atts[i + 1])).trimmed()
                                   : QString();
        return {};
    }

    bool atEnd() const {
        const xmlParserInputPtr in = m_ctxt->input;
        return !in || !in->cur || in->cur >= in->end;
    }

    // Whether the input read so far ends with the end tag </tag>.
    bool closedByTag(const char* tag) const {
        const xmlParserInputPtr in = m_ctxt->input;
        if (!in || !in->cur || !in->base)
            return false;
        const xmlChar* p = in->cur;
        if (p == in->base || p[-1] != '>')
            return false;
        --p;
        while (p > in->base && IS_BLANK_CH(p[-1]))
            --p;
        const qsizetype length = qsizetype(strlen(tag));
        if (p - in->base < length + 2)
            return false;
        p -= length;
        return xmlStrncasecmp(p, reinterpret_cast<const xmlChar*>(tag), int(length)) == 0 && p[-1] == '/' &&
               p[-2] == '<';
    }

    void spend(qint64 bytes) { m_bytes += bytes; }

    void checkMemory() {
        if (m_bytes + m_openElements * kOpenElementBytes > bookmarklimits::kMaxMemoryBytes)
            fail(QStringLiteral("reading it would take more than %1 MB of memory")
                     .arg(bookmarklimits::kMaxMemoryBytes / (1024 * 1024)));
    }

    void fail(const QString& why) {
        if (m_error.isEmpty())
            m_error = why;
        m_capture = Capture::None;
        xmlStopParser(m_ctxt);
    }

    htmlParserCtxtPtr m_ctxt;
    std::vector<BookmarkNode*> m_folders;
    QString m_pendingFolder;
    bool m_hasPendingFolder = false;
    BookmarkNode* m_lastLink = nullptr;
    Capture m_capture = Capture::None;
    QString m_text;
    qint64 m_bytes = 0;
    qint64 m_openElements = 0;
    int m_links = 0;
    int m_lists = 0;
    bool m_cut = false;
    QString m_error;
};

// The parser takes about a microsecond a tag, and compares each attribute of a tag with those
// before it. A list of bookmarks has a few tags a link and a few attributes a tag: a file far
// beyond that is refused before it is parsed, so that no file holds the reader for long.
constexpr qint64 kMaxTags = 2000000;
constexpr int kMaxAttributes = 256;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Why the file is refused unparsed, or nothing. Tags are counted as the parser reads them:
// a start tag's attributes are names, each with an optional value, quoted or not.
QString beyondAnyBookmarkList(const QByteArray& html) {
    const char* p = html.constData();
    const char* const end = p + html.size();
    qint64 tags = 0;
    while ((p = static_cast<const char*>(memchr(p, '<', size_t(end - p))))) {
        ++p;
        if (p >= end)
            break;
        if (*p == '/' || *p == '!' || *p == '?') {
            ++tags;
            continue;
        }
        if (!isLetter(*p))
            continue;
        if (++tags > kMaxTags)
            return QStringLiteral("it is not a bookmark file: it holds more than %1 tags").arg(kMaxTags);
        while (p < end && !isBlank(*p) && *p != '>')
            ++p;
        int attributes = 0;
        while (p < end && *p != '>') {
            if (isBlank(*p) || *p == '/') {
                ++p;
                continue;
            }
            if (++attributes > kMaxAttributes)
                return QStringLiteral("it is not a bookmark file: a tag holds more than %1 attributes")
                    .arg(kMaxAttributes);
            while (p < end && !isBlank(*p) && *p != '=' && *p != '>')
                ++p;
            while (p < end && isBlank(*p))
                ++p;
            if (p >= end || *p != '=')
                continue;
            ++p;
            while (p < end && isBlank(*p))
                ++p;
            if (p < end && (*p == '"' || *p == '\'')) {
                const char quote = *p++;
                const char* close = static_cast<const char*>(memchr(p, quote, size_t(end - p)));
                p = close ? close + 1 : end;
            } else {
                while (p < end && !isBlank(*p) && *p != '>')
                    ++p;
            }
        }
    }
    return {};
}

Walker* walkerOf(void* ctx) {
    return static_cast<Walker*>(ctx);
}

struct CtxtFree {
    void operator()(htmlParserCtxtPtr c) const { htmlFreeParserCtxt(c); }
};

} // namespace

BookmarkNode parseNetscapeHtml(const QByteArray& html, const QString& source) {
    if (html.size() > bookmarklimits::kMaxFileBytes)
        throw htmlError(source, QStringLiteral("the file is larger than 64 MiB"));
    if (html.isEmpty())
        throw htmlError(source, QStringLiteral("it is not an HTML file"));
    if (const QString refused = beyondAnyBookmarkList(html); !refused.isEmpty())
        throw htmlError(source, refused);
    std::unique_ptr<htmlParserCtxt, CtxtFree> ctxt(htmlCreateMemoryParserCtxt(html.constData(), int(html.size())));
    if (!ctxt || !ctxt->sax)
        throw htmlError(source, QStringLiteral("there is not enough memory to read it"));
    BookmarkNode root = BookmarkNode::makeFolder(QStringLiteral("Bookmarks"));
    Walker walker(ctxt.get(), root);
    // Events only, no document tree: the memory is what the bookmarks take.
    htmlSAXHandler& sax = *ctxt->sax;
    sax = htmlSAXHandler{};
    sax.startElement = [](void* ctx, const xmlChar* name, const xmlChar** atts) {
        walkerOf(ctx)->beforeElement();
        walkerOf(ctx)->start(name, atts);
    };
    sax.endElement = [](void* ctx, const xmlChar* name) { walkerOf(ctx)->end(name); };
    sax.characters = [](void* ctx, const xmlChar* chars, int length) { walkerOf(ctx)->text(chars, length); };
    sax.ignorableWhitespace = sax.characters;
    ctxt->userData = &walker;
    // The bookmark format is UTF-8 whatever a <META> says. No network, no messages on the
    // terminal; a damaged file is read as far as it goes. No depth limit in the parser: it
    // nests the entries of a folder one inside the other, and the walk does not recurse.
    htmlCtxtUseOptions(ctxt.get(), HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                       HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
    xmlSwitchEncoding(ctxt.get(), XML_CHAR_ENCODING_UTF8);
    htmlParseDocument(ctxt.get());
    if (!walker.error().isEmpty())
        throw htmlError(source, walker.error());
    if (walker.cut())
        throw htmlError(source, QStringLiteral("it is damaged: the file ends inside its list of bookmarks"));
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
