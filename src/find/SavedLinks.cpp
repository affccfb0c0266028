/*
 * Groups the favorites that have a page by the linkKey of their link, as chains through index
 * positions. The hash holds each key's first favorite, m_next holds the following one, and -1 ends
 * a chain. extend resumes at the size m_next had, so each call only reads the favorites added
 * since.
 */
#include "SavedLinks.h"

#include "FavoriteIndex.h"
#include "LinkKey.h"

SavedLinks::SavedLinks(const FavoriteIndex& index) {
    m_first.reserve(index.size());
    extend(index);
}

void SavedLinks::extend(const FavoriteIndex& index) {
    const int from = int(m_next.size());
    m_next.resize(index.size(), -1);
    m_last.resize(index.size(), -1);
    for (int i = from; i < index.size(); ++i) {
        if (index.page(i) < 0)
            continue;
        const QString url = index.url(i);
        if (url.trimmed().isEmpty())
            continue;
        const QString key = linkKey(url);
        const auto it = m_first.constFind(key);
        // Appended at the end of the key's chain, whose end m_last keeps for its first favorite.
        if (it == m_first.constEnd()) {
            m_first.insert(key, i);
            m_last[i] = i;
        } else {
            // With favorites 0, 2 and 5 sharing a key, at 5 the tail read from m_last[0] is 2, so
            // m_next[2] becomes 5 and m_last[0] becomes 5.
            m_next[std::exchange(m_last[*it], i)] = i;
        }
    }
}

QList<int> SavedLinks::favoritesWith(const QString& link) const {
    QList<int> found;
    if (link.trimmed().isEmpty())
        return found;
    for (int i = m_first.value(linkKey(link), -1); i >= 0; i = m_next[i])
        found.append(i);
    return found;
}
