#include "ImportPlan.h"

#include "CategoryName.h"
#include "FavoriteRecord.h"
#include "Utf8.h"

#include <QHash>
#include <QSet>
#include <QUrl>

namespace {

using Field = FavoriteRecord::Field;

const int kCategoryBytes = FavoriteRecord::maxLength(Field::Category);

QString cutTo(Field f, const QString& text) {
    FavoriteRecord rec;
    rec.setText(f, text);
    return rec.text(f);
}

struct Builder {
    const QStringList& categories;
    QSet<QString> existing;
    std::vector<PlannedCategory> planned;
    // Lower-case names taken by a planned category, and its index.
    QHash<QString, int> taken;
    int refused = 0;

    // The planned category a folder's links go to: an existing category of that name is
    // filled; a name another folder has taken gets a number.
    PlannedCategory& categoryFor(const QString& path) {
        const QString base = ImportPlan::validCategoryName(path);
        QString name = base;
        for (int n = 2; taken.contains(name.toLower()); ++n) {
            const QString suffix = QStringLiteral("~%1").arg(n);
            name = utf8::cutText(base, kCategoryBytes - int(suffix.toUtf8().size())).trimmed() + suffix;
        }
        PlannedCategory c;
        c.name = name;
        for (const QString& e : categories)
            if (e.compare(name, Qt::CaseInsensitive) == 0) {
                // The record's category must equal the page caption exactly.
                c.name = e;
                c.exists = true;
                break;
            }
        taken.insert(name.toLower(), int(planned.size()));
        planned.push_back(std::move(c));
        return planned.back();
    }

    void addFolder(const BookmarkNode& folder, const QString& path, int depth) {
        if (depth > bookmarklimits::kMaxDepth)
            return;
        std::vector<PlannedLink> links;
        std::vector<PlannedLink> duplicates;
        for (const BookmarkNode& c : folder.children) {
            if (c.folder)
                continue;
            const QString link = ImportPlan::acceptedLink(c.url);
            if (link.isEmpty()) {
                ++refused;
                continue;
            }
            PlannedLink p{cutTo(Field::Name, c.title.isEmpty() ? link : c.title), cutTo(Field::Url, link),
                          cutTo(Field::Comment, c.description)};
            (existing.contains(ImportPlan::normalizedUrl(p.url)) ? duplicates : links).push_back(std::move(p));
        }
        if (!links.empty() || !duplicates.empty()) {
            PlannedCategory& c = categoryFor(path.isEmpty() ? QString::fromLatin1(ImportPlan::kLooseCategory) : path);
            c.links = std::move(links);
            c.duplicates = std::move(duplicates);
        }
        for (const BookmarkNode& c : folder.children) {
            if (!c.folder)
                continue;
            const QString title = c.title.simplified().isEmpty() ? QStringLiteral("Folder") : c.title.simplified();
            addFolder(c, path.isEmpty() ? title : path + u'/' + title, depth + 1);
        }
    }
};

} // namespace

ImportPlan ImportPlan::make(const BookmarkNode& root, const QStringList& categories, const QStringList& existingUrls) {
    Builder b{categories, {}, {}, {}, 0};
    for (const QString& url : existingUrls)
        b.existing.insert(normalizedUrl(url));
    b.addFolder(root, QString(), 0);
    ImportPlan plan;
    plan.m_categories = std::move(b.planned);
    plan.m_refused = b.refused;
    return plan;
}

int ImportPlan::linkCount(bool keepDuplicates) const {
    int n = 0;
    for (const PlannedCategory& c : m_categories)
        n += int(c.links.size()) + (keepDuplicates ? int(c.duplicates.size()) : 0);
    return n;
}

int ImportPlan::duplicateCount() const {
    int n = 0;
    for (const PlannedCategory& c : m_categories)
        n += int(c.duplicates.size());
    return n;
}

QString ImportPlan::normalizedUrl(const QString& url) {
    const QString trimmed = url.trimmed();
    QUrl u(trimmed, QUrl::TolerantMode);
    if (!u.isValid() || u.scheme().isEmpty())
        return trimmed.endsWith(u'/') && trimmed.size() > 1 ? trimmed.chopped(1) : trimmed;
    u.setScheme(u.scheme().toLower());
    u.setHost(u.host().toLower());
    const QString scheme = u.scheme();
    const int port = u.port();
    if ((scheme == QLatin1String("http") && port == 80) || (scheme == QLatin1String("https") && port == 443) ||
        (scheme == QLatin1String("ftp") && port == 21))
        u.setPort(-1);
    QString s = u.toString(QUrl::FullyEncoded);
    while (s.endsWith(u'/') && !s.endsWith(QLatin1String(":///")) && !s.endsWith(QLatin1String("://")))
        s.chop(1);
    return s;
}

QString ImportPlan::acceptedLink(const QString& url) {
    const QString trimmed = url.trimmed();
    if (trimmed.startsWith(u'/'))
        return trimmed;
    const QUrl u(trimmed, QUrl::TolerantMode);
    if (!u.isValid())
        return {};
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return u.isLocalFile() && !u.toLocalFile().isEmpty() ? u.toLocalFile() : QString();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
        return u.host().isEmpty() ? QString() : trimmed;
    return {};
}

QString ImportPlan::validCategoryName(const QString& name) {
    QString s;
    for (const QChar ch : name) {
        if (ch == u'=' || ch == u'[' || ch == u']' || ch.category() == QChar::Other_Control)
            s += u'_';
        else
            s += ch;
    }
    s = s.simplified();
    while (s.startsWith(u';'))
        s = s.mid(1).trimmed();
    s = utf8::cutText(s, kCategoryBytes).trimmed();
    if (s.isEmpty() || !CategoryNameProblem(s).isEmpty())
        s = QStringLiteral("Folder");
    return s;
}
