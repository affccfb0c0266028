#include "LinkUrl.h"

#include <QDir>

bool IsWebLink(const QString& link) {
    const QString l = link.trimmed();
    return l.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           l.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
           l.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive) ||
           l.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
}

QUrl LinkToUrl(const QString& link) {
    const QString l = link.trimmed();
    if (l.startsWith(u'/') || l.startsWith(QLatin1String("~/")))
        return QUrl::fromLocalFile(l.startsWith(u'~') ? QDir::homePath() + l.mid(1) : l);
    if (l.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + l);
    const QUrl url(l);
    if (url.isValid() && !url.scheme().isEmpty())
        return url;
    return QUrl::fromUserInput(l, QDir::homePath());
}
