#include "ImportPlan.h"

#include "CategoryName.h"
#include "FavoriteRecord.h"
#include "LinkKey.h"
#include "Utf8.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

using Field = FavoriteRecord::Field;

const int kCategoryBytes = FavoriteRecord::maxLength(Field::Category);

QString cutTo(Field f, const QString& text) {
    FavoriteRecord rec;
    rec.setText(f, text);
    return rec.text(f);
}

// A title joined into a path is cut: only the path's first and last bytes make a name.
constexpr qsizetype kMaxTitleChars = 256;
constexpr qsizetype kMaxPathChars = 1024;

struct Builder {
    const QStringList& categories;
    QSet<QString> existing;
    // Pinlet's categories by their key.
    QHash<QString, QString> existingNames;
    std::vector<PlannedCategory> planned;
    // Keys of the names a planned category has taken.
    QSet<QString> taken;
    // The next number to try after a cut name, by the key of that name.
    QHash<QString, int> nextNumber;
    int refused = 0;

    // The end of a folder's path as a name: as many of its last folders as the name holds, or
    // the start of the last one when even that is too long.
    static QString tailOf(const std::vector<QString>& titles) {
        QString tail = titles.back();
        for (qsizetype i = qsizetype(titles.size()) - 2; i >= 0; --i) {
            const QString longer = titles[size_t(i)] + u'/' + tail;
            if (ImportPlan::validCategoryName(longer) != longer)
                break;
            tail = longer;
        }
        return ImportPlan::validCategoryName(tail);
    }

    // stem cut to make room for "~N", with the first N that makes a free name. The next N to
    // try is kept by the cut stem, as names that differ only after the cut share it.
    QString numbered(const QString& stem) {
        int n = 2;
        for (;;) {
            const QString suffix = QStringLiteral("~%1").arg(n);
            const QString prefix = utf8::cutText(stem, kCategoryBytes - int(suffix.toUtf8().size())).trimmed();
            const QString key = CategoryNameKey(prefix);
            const int next = nextNumber.value(key, 2);
            if (next > n) {
                n = next;
                continue;
            }
            const QString name = prefix + suffix;
            if (!taken.contains(CategoryNameKey(name)) && CategoryNameProblem(name).isEmpty()) {
                nextNumber.insert(key, n + 1);
                return name;
            }
            ++n;
        }
    }

    // The planned category a folder's links go to: an existing category of that name is
    // filled; when another folder has taken the name, the end of the folder's path names it,
    // and when that is taken too, it gets a number.
    PlannedCategory& categoryFor(const QString& path, const std::vector<QString>& titles) {
        QString name = ImportPlan::validCategoryName(path);
        if (taken.contains(CategoryNameKey(name))) {
            const QString tail = titles.empty() ? name : tailOf(titles);
            name = taken.contains(CategoryNameKey(tail)) ? numbered(tail) : tail;
        }
        PlannedCategory c;
        const QString key = CategoryNameKey(name);
        const auto found = existingNames.constFind(key);
        // The record's category must equal the page caption exactly.
        c.name = found != existingNames.cend() ? *found : name;
        c.exists = found != existingNames.cend();
        taken.insert(key);
        planned.push_back(std::move(c));
        return planned.back();
    }

    void addLinks(const BookmarkNode& folder, const QString& path, const std::vector<QString>& titles) {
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
            const bool duplicate = !existing.isEmpty() && existing.contains(linkKey(p.url));
            (duplicate ? duplicates : links).push_back(std::move(p));
        }
        if (!links.empty() || !duplicates.empty()) {
            PlannedCategory& c =
                categoryFor(path.isEmpty() ? QString::fromLatin1(ImportPlan::kLooseCategory) : path, titles);
            c.links = std::move(links);
            c.duplicates = std::move(duplicates);
        }
    }

    // Folders in the tree's order, each before its subfolders, without recursion.
    void addTree(const BookmarkNode& root) {
        struct Open {
            const BookmarkNode* folder;
            size_t next;
            QString path;
        };
        std::vector<Open> open{{&root, 0, QString()}};
        std::vector<QString> titles;
        addLinks(root, QString(), titles);
        while (!open.empty()) {
            Open& top = open.back();
            const auto& children = top.folder->children;
            while (top.next < children.size() && !children[top.next].folder)
                ++top.next;
            if (top.next >= children.size() || int(open.size()) > bookmarklimits::kMaxDepth) {
                open.pop_back();
                if (!titles.empty())
                    titles.pop_back();
                continue;
            }
            const BookmarkNode& sub = children[top.next++];
            QString title = sub.title.simplified().left(kMaxTitleChars);
            if (title.isEmpty())
                title = QStringLiteral("Folder");
            const QString path = (top.path.isEmpty() ? title : top.path + u'/' + title).left(kMaxPathChars);
            titles.push_back(title);
            addLinks(sub, path, titles);
            open.push_back({&sub, 0, path});
        }
    }
};

} // namespace

ImportPlan ImportPlan::make(const BookmarkNode& root, const QStringList& categories, const QStringList& existingUrls) {
    Builder b{categories, {}, {}, {}, {}, {}, 0};
    for (const QString& url : existingUrls)
        b.existing.insert(linkKey(url));
    for (const QString& name : categories)
        if (const QString key = CategoryNameKey(name); !b.existingNames.contains(key))
            b.existingNames.insert(key, name);
    b.addTree(root);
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

QString ImportPlan::acceptedLink(const QString& url) {
    QString link = url.trimmed();
    // A file: link is judged by the path it names, by the same rule as a path written out:
    // "file:javascript:..." names no path, only a script.
    if (link.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        QUrl u(link, QUrl::TolerantMode);
        if (u.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            u.setHost(QString());
        if (!u.isValid() || !u.host().isEmpty())
            return {};
        link = u.toLocalFile();
    }
    const bool control = std::any_of(link.cbegin(), link.cend(), [](QChar ch) {
        return ch.category() == QChar::Other_Control || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator;
    });
    if (control || link.trimmed().isEmpty())
        return {};
    if (link.startsWith(u'/'))
        return link;
    const QUrl u(link, QUrl::TolerantMode);
    const QString scheme = u.scheme().toLower();
    if (u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty())
        return link;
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
