#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

class FavoriteIndex;

// Finds the favorites of an index that have a page by a few typed letters, best first: a
// match at the start of a word of the name, then one inside the name, then one in the link,
// then one in the comment; among equals an earlier match, then a shorter name, then file
// order. Letter case and accents do not count. A query that only adds letters to the last one
// looks only among the last one's matches.
class FavoriteSearch {
public:
    explicit FavoriteSearch(const FavoriteIndex& index) : m_index(index) {}

    // Positions in the index of the best matches of query, at most limit of them.
    QList<int> find(const QString& query, int limit);
    // How many favorites the last query matched.
    int matchCount() const { return int(m_matches.size()); }

    // How well a favorite matches (smaller is better); nothing when it does not.
    enum class Where { NameWordStart, InName, InLink, InComment, None };
    static Where matchOf(const FavoriteIndex& index, int i, std::string_view query, qsizetype* position = nullptr);

private:
    const FavoriteIndex& m_index;
    quint64 m_version = 0;
    QByteArray m_query;
    bool m_hasQuery = false;
    // A favorite matched, and how far into its texts the query surely does not start: a longer
    // query, which starts where the shorter one does, is looked for from there.
    struct Match {
        int index;
        quint32 from;
    };
    std::vector<Match> m_matches; // file order
    // Kept between queries so that a keystroke allocates nothing.
    std::vector<Match> m_previous;
    std::vector<quint64> m_best;
};
