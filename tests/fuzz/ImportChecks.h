#pragma once

// What every import must keep, whatever the source: the checks the bookmark fuzz targets share.
#include "CategoryName.h"
#include "CategoryStore.h"
#include "FavoriteRecord.h"
#include "FuzzSupport.h"
#include "ImportPlan.h"
#include "ProgramFolder.h"
#include "Store.h"

#include <QSet>
#include <QUrl>

#include <vector>

// Links the plan looks at: those in folders no deeper than the readers go.
inline int reachableLinks(const BookmarkNode& root) {
    int links = 0;
    std::vector<std::pair<const BookmarkNode*, int>> open{{&root, 0}};
    while (!open.empty()) {
        const auto [node, depth] = open.back();
        open.pop_back();
        for (const BookmarkNode& c : node->children) {
            if (!c.folder)
                ++links;
            else if (depth + 1 <= bookmarklimits::kMaxDepth)
                open.push_back({&c, depth + 1});
        }
    }
    return links;
}

inline bool isValidUtf8Text(const QString& text) {
    return QString::fromUtf8(text.toUtf8()) == text;
}

// The field as a record keeps it is the field itself: within its size, valid UTF-8.
inline void checkField(FavoriteRecord::Field f, const QString& text) {
    FavoriteRecord rec;
    rec.setText(f, text);
    FUZZ_CHECK(rec.text(f) == text, text.toUtf8());
    FUZZ_CHECK(isValidUtf8Text(text), hexOf(text.toUtf8()));
}

// The plan of tree for a Pinlet holding categories: names valid and distinct, fields within
// their sizes, only web links and paths, every link of the tree planned or counted as refused;
// and the store takes the new names in one write.
inline void checkPlan(const BookmarkNode& tree, const QStringList& categories, const QStringList& existingUrls) {
    const ImportPlan plan = ImportPlan::make(tree, categories, existingUrls);
    QSet<QString> names;
    QStringList newNames;
    int planned = 0;
    for (const PlannedCategory& c : plan.categories()) {
        FUZZ_CHECK(!names.contains(CategoryNameKey(c.name)), "two categories named " + c.name.toUtf8());
        names.insert(CategoryNameKey(c.name));
        FUZZ_CHECK(c.exists == categories.contains(c.name), c.name.toUtf8());
        if (!c.exists) {
            FUZZ_CHECK(CategoryNameProblem(c.name).isEmpty(), c.name.toUtf8());
            checkField(FavoriteRecord::Field::Category, c.name);
            newNames << c.name;
        }
        FUZZ_CHECK(!c.links.empty() || !c.duplicates.empty(), "empty category " + c.name.toUtf8());
        for (const auto* list : {&c.links, &c.duplicates}) {
            for (const PlannedLink& l : *list) {
                ++planned;
                checkField(FavoriteRecord::Field::Name, l.name);
                checkField(FavoriteRecord::Field::Url, l.url);
                checkField(FavoriteRecord::Field::Comment, l.comment);
                const QString scheme = QUrl(l.url).scheme().toLower();
                FUZZ_CHECK(l.url.startsWith(u'/') || scheme == QLatin1String("http") || scheme == QLatin1String("https"),
                           "refused scheme let in: " + l.url.toUtf8());
                const bool control = std::any_of(l.url.cbegin(), l.url.cend(),
                                                 [](QChar ch) { return ch.category() == QChar::Other_Control; });
                FUZZ_CHECK(!control && !l.url.trimmed().isEmpty(), hexOf(l.url.toUtf8()));
            }
        }
    }
    FUZZ_CHECK(planned + plan.refusedCount() == reachableLinks(tree),
               QByteArray::number(planned) + " planned, " + QByteArray::number(plan.refusedCount()) + " refused, " +
                   QByteArray::number(reachableLinks(tree)) + " in the tree");

    // The store's own rule for taken names agrees with the plan's.
    QFile::remove(ConfigPath());
    QByteArray ini = "[Categories]\n";
    for (const QString& c : categories)
        ini += c.toUtf8() + "=1\n";
    writeBytes(ConfigPath(), ini);
    QStringList list = categories;
    const CategoryProblem problem = AddCategories(newNames, list);
    FUZZ_CHECK(problem.ok(), problem.text.toUtf8());
}

// Pinlet's categories for a run: a few valid names drawn from the input.
inline QStringList categoriesFor(InputChoices& choices) {
    static const char* const names[] = {"Bookmarks", "bookmarks", "Work", "σ", "ς", "News", "Folder", "Σ~2"};
    QStringList out;
    QSet<QString> keys;
    for (quint64 n = choices.below(4); n > 0; --n) {
        const QString name = QString::fromUtf8(names[choices.below(sizeof names / sizeof *names)]);
        if (!keys.contains(CategoryNameKey(name))) {
            keys.insert(CategoryNameKey(name));
            out << name;
        }
    }
    return out;
}
