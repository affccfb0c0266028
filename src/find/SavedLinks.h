#pragma once

#include <QHash>
#include <QList>
#include <QString>

class FavoriteIndex;

// The links of the favorites that have a page, by linkKey: which favorites a link would repeat.
class SavedLinks {
public:
    SavedLinks() = default;
    explicit SavedLinks(const FavoriteIndex& index);
    // Takes in the favorites the index holds beyond those of the table, which it held before.
    void extend(const FavoriteIndex& index);
    // Positions in the index of the favorites whose link is the same as link, file order;
    // none for a blank link.
    QList<int> favoritesWith(const QString& link) const;

private:
    // The first favorite of each key, and from each favorite the next one with its key; from
    // the first favorite of a key, the last one.
    QHash<QString, int> m_first;
    QList<int> m_next;
    QList<int> m_last;
};
