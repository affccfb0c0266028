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
    return s;
}
