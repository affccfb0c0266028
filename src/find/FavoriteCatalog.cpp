#include "FavoriteCatalog.h"

void FavoriteCatalog::refresh(const QStringList& categories) {
    try {
        m_index.refresh(categories);
    } catch (...) {
        // Half a file is no answer: every window then finds nothing rather than part of it.
        m_index.clear();
        throw;
    }
}

const SavedLinks& FavoriteCatalog::links() {
    if (m_linksVersion != m_index.version()) {
        m_links = SavedLinks(m_index);
        m_linksVersion = m_index.version();
    }
    return m_links;
}
