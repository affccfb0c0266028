#include "LinkKey.h"

#include <algorithm>

namespace {

bool isSchemeChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
           c == u'.';
}

int defaultPort(const QString& scheme) {
    if (scheme == u"http" || scheme == u"ws")
        return 80;
    if (scheme == u"https" || scheme == u"wss")
        return 443;
    if (scheme == u"ftp")
        return 21;
    return -1;
}

// Lowers the letters of s in [from, to), touching (and so copying) s only when one is a capital.
void lowerPart(QString& s, qsizetype from, qsizetype to) {
    const QStringView part = QStringView(s).mid(from, to - from);
    if (std::any_of(part.begin(), part.end(), [](QChar c) { return c.isUpper(); }))
        s.replace(from, to - from, part.toString().toLower());
}

qsizetype firstOf(const QString& s, qsizetype from, QStringView chars) {
    // Compared one by one: a call per character to find it among two or three costs more.
    for (qsizetype i = from; i < s.size(); ++i)
        if (std::any_of(chars.begin(), chars.end(), [c = s.at(i)](QChar x) { return x == c; }))
            return i;
    return s.size();
}

int hexValue(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

bool isUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// One spelling for each character after the host (RFC 3986, 6.2.2): an unreserved character
// as itself, anything else outside ASCII as its UTF-8 bytes in %XX, and %XX in capitals. A
// reserved character keeps whether it was encoded, for "/" and "%2F" mean different things.
void normalizeEncoding(QString& s, qsizetype from) {
    const QStringView rest = QStringView(s).mid(from);
    if (std::none_of(rest.begin(), rest.end(), [](QChar c) { return c == u'%' || c.unicode() >= 0x80; }))
        return;
    static const char hex[] = "0123456789ABCDEF";
    QString out = s.left(from);
    out.reserve(s.size() + 16);
    for (qsizetype i = from; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'%' && i + 2 < s.size() && hexValue(s.at(i + 1)) >= 0 && hexValue(s.at(i + 2)) >= 0) {
            const char byte = char(hexValue(s.at(i + 1)) * 16 + hexValue(s.at(i + 2)));
            if (isUnreserved(byte)) {
                out += QLatin1Char(byte);
            } else {
                out += u'%';
                out += QLatin1Char(hex[(uchar(byte) >> 4) & 0xF]);
                out += QLatin1Char(hex[uchar(byte) & 0xF]);
            }
            i += 2;
        } else if (c.unicode() >= 0x80) {
            // A character of two UTF-16 units goes whole into its UTF-8 bytes.
            const qsizetype units = c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate() ? 2 : 1;
            for (const char byte : QStringView(s).mid(i, units).toUtf8()) {
                out += u'%';
                out += QLatin1Char(hex[(uchar(byte) >> 4) & 0xF]);
                out += QLatin1Char(hex[uchar(byte) & 0xF]);
            }
            i += units - 1;
        } else {
            out += c;
        }
    }
    s = std::move(out);
}

} // namespace

QString linkKey(const QString& link) {
    QString s = link;
    qsizetype schemeEnd = -1;
    if (!s.isEmpty() && s.at(0).isLetter() && s.at(0).unicode() < 0x80) {
        qsizetype i = 1;
        while (i < s.size() && isSchemeChar(s.at(i)))
            ++i;
        if (i < s.size() && s.at(i) == u':')
            schemeEnd = i;
    }
    QString scheme;
    qsizetype pos = 0;
    bool hasHost = false;
    if (schemeEnd > 0) {
        lowerPart(s, 0, schemeEnd);
        scheme = s.left(schemeEnd);
        pos = schemeEnd + 1;
        if (QStringView(s).mid(pos, 2) == u"//") {
            hasHost = true;
            pos += 2;
        }
    } else if (s.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
        // The browser reads such a link as a web address without its scheme.
        scheme = QStringLiteral("http");
        hasHost = true;
    }
    qsizetype pathStart = pos;
    if (hasHost) {
        const qsizetype authorityEnd = firstOf(s, pos, u"/?#");
        const qsizetype at = s.lastIndexOf(u'@', authorityEnd - 1);
        const qsizetype hostStart = at >= pos ? at + 1 : pos;
        qsizetype hostEnd = authorityEnd;
        const qsizetype bracket = hostStart < s.size() && s.at(hostStart) == u'[' ? s.indexOf(u']', hostStart) : -1;
        const qsizetype colon = s.lastIndexOf(u':', authorityEnd - 1);
        if (colon > hostStart && colon > bracket) {
            hostEnd = colon;
            const QStringView port = QStringView(s).mid(colon + 1, authorityEnd - colon - 1);
            bool ok = port.isEmpty();
            const int number = ok ? defaultPort(scheme) : port.toInt(&ok);
            if (ok && number == defaultPort(scheme))
                s.remove(colon, authorityEnd - colon);
        }
        lowerPart(s, hostStart, hostEnd);
        pathStart = firstOf(s, hostStart, u"/?#");
    }
    const qsizetype pathEnd = firstOf(s, pathStart, u"?#");
    // A path that is only "/" goes too where a host stands before it; a local "/" stays.
    if (pathEnd > pathStart && s.at(pathEnd - 1) == u'/' && (hasHost || pathEnd - 1 > pathStart))
        s.remove(pathEnd - 1, 1);
    // A local path names a file by its bytes: "%41" there is three characters of a name.
    if (schemeEnd > 0 || hasHost)
        normalizeEncoding(s, pathStart);
    return s;
}
