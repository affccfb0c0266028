#include "FavoriteCatalog.h"

void FavoriteCatalog::refresh(const QStringList& categories) {
    m_index.refresh(categories);
}

const SavedLinks& FavoriteCatalog::links() {
    if (m_linksVersion == m_index.version())
        return m_links;
    // Favorites added at the end join the table; anything else makes it anew.
    if (m_linksVersion && m_linksGeneration == m_index.generation())
        m_links.extend(m_index);
    else
        m_links = SavedLinks(m_index);
    m_linksVersion = m_index.version();
    m_linksGeneration = m_index.generation();
    return m_links;
}
