#include "ImportWrite.h"

#include "FavoriteRecord.h"
#include "ImportPlan.h"
#include "PinletError.h"
#include "Store.h"
#include "TFrmFav.h"

#include <QFileInfo>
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

int WriteImport(const ImportPlan& plan, bool keepDuplicates, TFrmFav& main) {
    struct Target {
        int position;
        QString category;
        std::vector<const PlannedLink*> links;
    };
    std::vector<Target> targets;
    QStringList newNames;
    for (const PlannedCategory& c : plan.categories()) {
        Target t{int(main.categoryList().indexOf(c.name)), c.name, {}};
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
        const QList<int> created = main.CreateCategories(newNames);
        if (created.isEmpty())
            throw PinletError(QStringLiteral("Nothing was imported"));
        for (Target& t : targets)
            if (t.position < 0)
                t.position = created.at(newNames.indexOf(t.category));
    }
    int count = 0;
    for (const Target& t : targets)
        count += int(t.links.size());
    // One run of IDs and one append: an import of thousands does not rewrite the files thousands of times.
    qint32 id = NextFavoriteIDs(count);
    std::vector<FavoriteRecord> records;
    QList<QPair<int, FavoriteRecord>> buttons;
    records.reserve(count);
    buttons.reserve(count);
    for (const Target& t : targets)
        for (const PlannedLink* l : t.links) {
            FavoriteRecord rec;
            rec.setId(id++);
            // The page's own spelling: a record's category must equal its caption exactly.
            rec.setCategory(main.categoryList().at(t.position));
            rec.setName(l->name);
            rec.setUrl(l->url);
            rec.setComment(l->comment);
            records.push_back(rec);
            buttons.append({t.position, rec});
        }
    AppendFavorites(records);
    main.AddFavoriteButtons(buttons);
    return count;
}
