#include "ImportWrite.h"

#include "AppState.h"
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
    ForEachFavorite([&urls] {
        const FavoriteRecord& rec = appState().CurrentFavorite;
        if (rec.id() >= 0)
            urls.append(rec.url());
    });
    return urls;
}

int WriteImport(const ImportPlan& plan, bool keepDuplicates, TFrmFav& main) {
    struct Target {
        int position;
        std::vector<FavoriteRecord> records;
    };
    std::vector<Target> targets;
    int count = 0;
    for (const PlannedCategory& c : plan.categories()) {
        std::vector<const PlannedLink*> links;
        for (const PlannedLink& l : c.links)
            links.push_back(&l);
        if (keepDuplicates)
            for (const PlannedLink& l : c.duplicates)
                links.push_back(&l);
        if (links.empty())
            continue;
        int position = appState().CategoryList.indexOf(c.name);
        if (position < 0) {
            position = main.CreateCategory(c.name);
            if (position < 0)
                throw PinletError(QStringLiteral("The category \"%1\" cannot be created").arg(c.name));
        }
        Target t{position, {}};
        // The page's own spelling: a record's category must equal its caption exactly.
        const QString category = appState().CategoryList.at(position);
        for (const PlannedLink* l : links) {
            FavoriteRecord rec;
            rec.setCategory(category);
            rec.setName(l->name);
            rec.setUrl(l->url);
            rec.setComment(l->comment);
            t.records.push_back(rec);
        }
        count += int(t.records.size());
        targets.push_back(std::move(t));
    }
    if (count == 0)
        return 0;
    // One run of IDs and one append: an import of thousands does not rewrite the files thousands of times.
    qint32 id = NextFavoriteIDs(count);
    std::vector<FavoriteRecord> all;
    all.reserve(count);
    for (Target& t : targets)
        for (FavoriteRecord& rec : t.records) {
            rec.setId(id++);
            all.push_back(rec);
        }
    AppendFavorites(all);
    QList<QPair<int, FavoriteRecord>> buttons;
    buttons.reserve(count);
    for (const Target& t : targets)
        for (const FavoriteRecord& rec : t.records)
            buttons.append({t.position, rec});
    main.AddFavoriteButtons(buttons);
    return count;
}
