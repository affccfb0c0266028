#pragma once

#include "FavoriteIndex.h"
#include "SavedLinks.h"

#include <QStringList>
#include <optional>

// The favorites as the windows of a run look them up (the find box, the editors, the link
// check): one index, read again only when Fav.Dat changed, and the table of their links, made
// again only when the index changed.
class FavoriteCatalog {
public:
    // Brings the index up to Fav.Dat and to the pages (see FavoriteIndex::refresh). Throws
    // PinletError when the file cannot be read, leaving the index empty.
    void refresh(const QStringList& categories);
    const FavoriteIndex& index() const { return m_index; }
    // The links of the favorites on pages, as the index holds them now.
    const SavedLinks& links();

private:
    FavoriteIndex m_index;
    SavedLinks m_links;
    std::optional<quint64> m_linksVersion;
    quint64 m_linksGeneration = 0;
};
