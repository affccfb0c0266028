#include "LoadPlan.h"

#include "FavoriteRecord.h"
#include "FileText.h"
#include "IniFile.h"
#include "Store.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

QHash<QByteArray, QList<int>> pagesByCategory(const QStringList& categories, qsizetype pages) {
    QHash<QByteArray, QList<int>> out;
    for (int i = 0; i < pages; ++i)
        out[filetext::encode(categories.value(i))].append(i);
    return out;
}

LoadPlan planLoad(const QString& path, const QStringList& categories, SlotCounters counters) {
    LoadPlan plan{{}, {}, 0, std::move(counters), false, {}};
    const qsizetype pageCount = categories.size();
    plan.pages.resize(pageCount);
    plan.extents.resize(pageCount);
    const QHash<QByteArray, QList<int>> pages = pagesByCategory(categories, pageCount);
    const ButtonLayout layout = plan.counters.layout();
    const int captionBytes = layout.effectiveCaptionLength();
    const QSize margin(layout.effectiveB2BWidth(), layout.effectiveB2BHeight());
    // IDs are handed out from 0 up, so a bit per ID below a bound tells which were placed; the
    // rare ones outside it go to a set.
    const qint64 expected = std::clamp<qint64>(QFileInfo(path).size() / FavoriteRecord::Size, 0, 1 << 24);
    std::vector<bool> placedBelow(size_t(expected) * 2 + 1024);
    QSet<qint32> placedAbove;
    auto place = [&](qint32 id) {
        if (size_t(id) < placedBelow.size()) {
            if (placedBelow[id])
                return false;
            placedBelow[id] = true;
            return true;
        }
        const qsizetype before = placedAbove.size();
        placedAbove.insert(id);
        return placedAbove.size() != before;
    };
    ReadEveryFavorite(path, [&](const FavoriteRecord& rec, int) {
        using F = FavoriteRecord::Field;
        const qint32 id = rec.id();
        if (id < 0)
            return;
        // A key over the record's own bytes: no copy per favorite.
        const QByteArrayView category = rec.view(F::Category);
        const auto it = pages.constFind(QByteArray::fromRawData(category.data(), category.size()));
        if (it == pages.constEnd())
            return;
        for (int page : *it) {
            if (!plan.counters.holds(page))
                continue;
            if (!place(id)) {
                if (!plan.repeatedId)
                    plan.repeatedName = QStringLiteral("FavBtn") + QString::number(id);
                plan.repeatedId = true;
                continue;
            }
            const QRect rect = layout.slotRect(plan.counters.take(page));
            plan.extents[page] = plan.extents[page].expandedTo(
                QSize(rect.right() + 1 + margin.width(), rect.bottom() + 1 + margin.height()));
            plan.pages[page].append(id, captionBytes, rect, rec.view(F::Name), rec.view(F::Url), rec.view(F::Comment));
            ++plan.placedCount;
        }
    });
    return plan;
}

EarlyLoad EarlyLoad::begin() {
    EarlyLoad load;
    try {
        // A missing file is made empty by the start itself, after this.
        if (RenameWaitsToFinish() || !QFileInfo::exists(FavDataPath()))
            return {};
        ReadCategories(load.m_categories);
        IniDocument ini = configFile().load();
        ResetSlotCounters(ini, load.m_categories);
        load.m_counters.emplace(ini, load.m_categories);
        load.m_plan = std::async(std::launch::async, planLoad, FavDataPath(), load.m_categories, *load.m_counters);
    } catch (const std::exception&) {
        // The window's own reading meets the same fault and says what it is.
        return {};
    }
    return load;
}

bool EarlyLoad::fits(const QStringList& categories, const SlotCounters& counters) const {
    return m_plan.valid() && m_counters && categories == m_categories && counters == *m_counters;
}
