#pragma once

#include "PendingButtons.h"
#include "SlotCounters.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QStringList>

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
