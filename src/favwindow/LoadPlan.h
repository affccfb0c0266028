#pragma once

#include "PendingButtons.h"
#include "SlotCounters.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QStringList>

#include <future>
#include <optional>

// What loading the favorites into pages none of which is shown yet will make: each page's
// waiting buttons in file order, the room each page needs, and the slot counters after them.
// It needs no widgets, so that it can be made on another thread while the pages are built.
struct LoadPlan {
    QList<PendingButtons> pages;
    QList<QSize> extents;
    int placedCount = 0;
    SlotCounters counters;
    // A favorite with an ID that an earlier one already has: it gets no button.
    bool repeatedId = false;
    QString repeatedName;
};

// The pages of each category by the category's stored bytes, for pages 0..pages-1 (a page past
// the list has an empty caption): each record finds its pages without a scan of all tabs.
QHash<QByteArray, QList<int>> pagesByCategory(const QStringList& categories, qsizetype pages);

// Reads the favorites file at path once. A record goes to every page of its category (by the
// category's stored bytes); one whose ID was placed already is left out.
LoadPlan planLoad(const QString& path, const QStringList& categories, SlotCounters counters);

// A start's load begun before any window exists: reading the favorites takes longer than
// building the windows, so it runs beside them. Made for the categories and counters the start
// will have; the window takes it only when they are still those.
class EarlyLoad {
public:
    EarlyLoad() = default;
    // Reads the settings as the start will leave them and begins reading the favorites. Nothing
    // is begun while a rename waits to be finished (finishing it changes both) or when there is
    // no favorites file yet.
    static EarlyLoad begin();

    bool fits(const QStringList& categories, const SlotCounters& counters) const;
    // The plan being made; the load is empty afterwards.
    std::future<LoadPlan> take() { return std::move(m_plan); }

private:
    QStringList m_categories;
    std::optional<SlotCounters> m_counters;
    std::future<LoadPlan> m_plan;
};
