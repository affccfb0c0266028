#include "LoadPlan.h"

#include "FavoriteRecord.h"
#include "FileText.h"
#include "IniFile.h"
#include "Store.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

QHash<QByteArray, QList<int>> pagesByCategory(const QStringList& categories, qsizetype pages) {
    QHash<QByteArray, QList<int>> out;
    for (int i = 0; i < pages; ++i)
        out[filetext::encode(categories.value(i))].append(i);
    return out;
}

namespace {

// The pages of each category, found by a record's category field as it lies in the file: a
// field holds at most ten bytes, so its length byte and bytes make a key of two integers, and
// a look-up costs a multiplication and a comparison, not a hash of a byte array per record.
class CategoryPages {
public:
    explicit CategoryPages(const QHash<QByteArray, QList<int>>& pages) {
        size_t size = 16;
        while (size < size_t(pages.size()) * 2)
            size *= 2;
        m_mask = size - 1;
        m_slots.resize(size);
        for (auto it = pages.begin(); it != pages.end(); ++it) {
            // A longer name can never be a record's category.
            if (it.key().size() > FavoriteRecord::maxLength(FavoriteRecord::Field::Category))
                continue;
            const Key key = keyOf(it.key());
            size_t at = slotOf(key);
            while (m_slots[at].pages)
                at = (at + 1) & m_mask;
            m_lists.push_back(it.value());
            m_slots[at] = {key, &m_lists.back()};
        }
    }

    // The pages of a record's category; null when no page has it.
    const QList<int>* find(QByteArrayView category) const {
        const Key key = keyOf(category);
        for (size_t at = slotOf(key);; at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            if (!slot.pages || slot.key == key)
                return slot.pages;
        }
    }

private:
    struct Key {
        quint64 low = 0, high = 0;
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key;
        const QList<int>* pages = nullptr;
    };

    static Key keyOf(QByteArrayView bytes) {
        unsigned char raw[16] = {};
        raw[0] = static_cast<unsigned char>(bytes.size());
        std::memcpy(raw + 1, bytes.data(), std::min<size_t>(bytes.size(), 15));
        Key key;
        std::memcpy(&key.low, raw, 8);
        std::memcpy(&key.high, raw + 8, 8);
        return key;
    }
    size_t slotOf(const Key& key) const {
        return size_t((key.low * 0x9E3779B97F4A7C15ull ^ key.high * 0xC2B2AE3D27D4EB4Full) >> 32) & m_mask;
    }

    std::vector<Slot> m_slots;
    std::deque<QList<int>> m_lists; // stays where it is while the slots point into it
    size_t m_mask = 0;
};

} // namespace

LoadPlan planLoad(const QString& path, const QStringList& categories, SlotCounters counters) {
    LoadPlan plan{{}, {}, 0, std::move(counters), false, {}};
    const qsizetype pageCount = categories.size();
    plan.pages.resize(pageCount);
    plan.extents.resize(pageCount);
    const CategoryPages pages(pagesByCategory(categories, pageCount));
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
    using F = FavoriteRecord::Field;
    ReadFavoriteBlocks(path, [&](const char* records, qint64 n) {
        for (qint64 k = 0; k < n; ++k) {
            const FavoriteRecordView rec(records + k * FavoriteRecord::Size);
            const qint32 id = rec.id();
            if (id < 0)
                continue;
            const QList<int>* onPages = pages.find(rec.view(F::Category));
            if (!onPages)
                continue;
            for (int page : *onPages) {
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
                plan.pages[page].append(id, captionBytes, rect, rec.view(F::Name), rec.view(F::Url),
                                        rec.view(F::Comment));
                ++plan.placedCount;
            }
        }
    });
    return plan;
}

EarlyLoad EarlyLoad::begin() {
    EarlyLoad load;
    try {
        IniDocument ini = configFile().load();
        // A missing file is made empty by the start itself, after this.
        if (RenameWaitsToFinish(ini) || !QFileInfo::exists(FavDataPath()))
            return {};
        ReadCategories(ini, load.m_categories);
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
