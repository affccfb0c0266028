#pragma once

#include "ButtonLayout.h"

#include <QList>
#include <QStringList>

class IniDocument;

// The next button slot of each category during one load of the favorites, kept in memory and
// written once at the end with the values that one write per button would have left.
class SlotCounters {
public:
    SlotCounters(const IniDocument& ini, const QStringList& categories);

    bool holds(int page) const { return page >= 0 && page < m_slots.size(); }
    // The slot of the next button on page, counted on.
    int take(int page) { return m_slots[page]++; }
    const ButtonLayout& layout() const { return m_layout; }
    // Writes the counters that ini lacks or holds with another value; true when it changed.
    bool writeTo(IniDocument& ini) const;

    bool operator==(const SlotCounters&) const = default;

private:
    QStringList m_categories;
    QList<int> m_slots;
    ButtonLayout m_layout;
};
