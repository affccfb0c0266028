/*
 * Loads every category's slot counter and the button layout from Config.INI once, lets callers
 * count slots on in memory, and writes back only the counters that differ.
 */
#include "SlotCounters.h"

#include "IniFile.h"
#include "Settings.h"

// The counters are indexed like categories: m_slots[i] belongs to categories[i].
SlotCounters::SlotCounters(const IniDocument& ini, const QStringList& categories)
    : m_categories(categories), m_layout(settings::layout(ini)) {
    m_slots.reserve(categories.size());
    for (const QString& name : categories)
        m_slots.append(settings::slotCounter(ini, name));
}

bool SlotCounters::writeTo(IniDocument& ini) const {
    bool changed = false;
    for (int i = 0; i < m_categories.size(); ++i) {
        const QString& name = m_categories[i];
        // The valueExists check is needed because a missing key reads as 1: without it, a counter
        // of 1 would match the default and never be written.
        if (!ini.valueExists(settings::kCategories, name) ||
            ini.readInteger(settings::kCategories, name, 1) != m_slots[i]) {
            settings::setSlotCounter(ini, name, m_slots[i]);
            changed = true;
        }
    }
    return changed;
}
