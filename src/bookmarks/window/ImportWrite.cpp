#include "ImportWrite.h"

#include "FavoriteRecord.h"
#include "ImportPlan.h"
#include "PinletError.h"
#include "Store.h"
#include "Dialogs.h"
#include "FavoriteStore.h"

#include <QFileInfo>
#include <QHash>
#include <vector>

QStringList LiveFavoriteUrls() {
    QStringList urls;
    if (!QFileInfo::exists(FavDataPath()))
        return urls;
    ForEachFavorite([&urls](const FavoriteRecord& rec) {
        if (rec.id() >= 0)
            urls.append(rec.url());
    });
    return urls;
}

int WriteImport(const ImportPlan& plan, bool keepDuplicates, FavoriteStore& store) {
    struct Target {
        int position;
        QString category;
        std::vector<const PlannedLink*> links;
    };
    std::vector<Target> targets;
    QStringList newNames;
    QHash<QString, int> pages;
    for (int i = int(store.categories().size()) - 1; i >= 0; --i)
        pages.insert(store.categories().at(i), i);
    for (const PlannedCategory& c : plan.categories()) {
        Target t{pages.value(c.name, -1), c.name, {}};
        for (const PlannedLink& l : c.links)
            t.links.push_back(&l);
        if (keepDuplicates)
            for (const PlannedLink& l : c.duplicates)
                t.links.push_back(&l);
        if (t.links.empty())
            continue;
        if (t.position < 0)
            newNames.append(c.name);
        targets.push_back(std::move(t));
    }
    if (targets.empty())
        return 0;
    // The new pages in one write of the settings file; a refusal has been reported and adds nothing.
    if (!newNames.isEmpty()) {
        const qsizetype first = store.categories().size();
        const CategoryProblem problem = store.AddCategories(newNames);
        if (!problem.ok()) {
            Dialogs::instance().messageBox(nullptr, problem.text, QStringLiteral("Error"), Dialogs::Icon::Warning,
                                           Dialogs::Buttons::Ok);
            throw PinletError(QStringLiteral("Nothing was imported"));
        }
        // The new names are in the order of the targets that lack a page.
        int k = 0;
        for (Target& t : targets)
            if (t.position < 0)
                t.position = int(first) + k++;
    }
    int count = 0;
    for (const Target& t : targets)
        count += int(t.links.size());
    // One run of IDs and one append: an import of thousands does not rewrite the files thousands of times.
    qint32 id = store.NextFavoriteIDs(count);
    std::vector<FavoriteRecord> records;
    records.reserve(count);
    for (const Target& t : targets)
        for (const PlannedLink* l : t.links) {
            FavoriteRecord rec;
            rec.setId(id++);
            // The page's own spelling: a record's category must equal its caption exactly.
            rec.setCategory(store.categories().at(t.position));
            rec.setName(l->name);
            rec.setUrl(l->url);
            rec.setComment(l->comment);
            records.push_back(rec);
        }
    store.AppendFavorites(records);
    return count;
}
