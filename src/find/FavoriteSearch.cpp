#include "FavoriteSearch.h"

#include "FavoriteIndex.h"
#include "TextFold.h"

#include <QChar>
#include <algorithm>

namespace {

// Whether a word of text starts at byte at: the text's start, or after a character that is
// neither a letter nor a digit.
bool startsWord(std::string_view text, size_t at) {
    if (at == 0)
        return true;
    size_t lead = at - 1;
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
        --lead;
    const auto b0 = static_cast<unsigned char>(text[lead]);
    if (b0 < 0x80)
        return !((b0 >= 'a' && b0 <= 'z') || (b0 >= 'A' && b0 <= 'Z') || (b0 >= '0' && b0 <= '9'));
    const QString previous = QString::fromUtf8(text.data() + lead, qsizetype(at - lead));
    const char32_t cp = previous.size() == 2 ? QChar::surrogateToUcs4(previous[0], previous[1]) : previous[0].unicode();
    return !QChar::isLetterOrNumber(cp);
}

constexpr int kIndexBits = 28;

using Where = FavoriteSearch::Where;

// A match in the name, whose first one is at first: the first that starts a word, if any.
Where nameMatch(std::string_view name, std::string_view query, size_t first, qsizetype* position) {
    size_t at = first;
    while (at != std::string_view::npos && !startsWord(name, at))
        at = name.find(query, at + 1);
    if (position)
        *position = qsizetype(at != std::string_view::npos ? at : first);
    return at != std::string_view::npos ? Where::NameWordStart : Where::InName;
}

// One number orders a match: where, then how early, then how short the name, then the file.
quint64 keyOf(Where where, qsizetype position, size_t nameLength, int i) {
    return quint64(where) << 60 | std::min<quint64>(quint64(position), 0xFFFF) << 44 |
           std::min<quint64>(nameLength, 0xFFFF) << kIndexBits | quint64(i);
}

} // namespace

FavoriteSearch::Where FavoriteSearch::matchOf(const FavoriteIndex& index, int i, std::string_view query,
                                              qsizetype* position) {
    const std::string_view name = index.foldedName(i);
    size_t at = name.find(query);
    if (at != std::string_view::npos)
        return nameMatch(name, query, at, position);
    for (auto [text, where] :
         {std::pair{index.foldedUrl(i), Where::InLink}, {index.foldedComment(i), Where::InComment}}) {
        at = text.find(query);
        if (at != std::string_view::npos) {
            if (position)
                *position = qsizetype(at);
            return where;
        }
    }
    return Where::None;
}

QList<int> FavoriteSearch::find(const QString& typed, int limit) {
    qsizetype start = 0;
    while (start < typed.size() && typed.at(start).isSpace())
        ++start;
    const QByteArray query = foldForSearch(QStringView(typed).mid(start)).toUtf8();
    // Letters added to the last query can only narrow what it found.
    const bool narrowing =
        m_hasQuery && m_version == m_index.version() && !m_query.isEmpty() && query.startsWith(m_query);
    m_previous.swap(m_matches);
    m_matches.clear();
    m_best.clear();
    m_query = query;
    m_hasQuery = true;
    m_version = m_index.version();
    if (query.isEmpty())
        return {};
    const std::string_view q(query.constData(), size_t(query.size()));
    const size_t keep = size_t(std::max(limit, 0));
    m_best.reserve(keep);
    // The best keep keys so far, the worst of them on top: a match that cannot beat it is only counted.
    auto offer = [&](quint64 key) {
        if (m_best.size() < keep) {
            m_best.push_back(key);
            std::push_heap(m_best.begin(), m_best.end());
        } else if (keep > 0 && key < m_best.front()) {
            std::pop_heap(m_best.begin(), m_best.end());
            m_best.back() = key;
            std::push_heap(m_best.begin(), m_best.end());
        }
    };
    auto beaten = [&](quint64 key) { return m_best.size() == keep && (keep == 0 || key >= m_best.front()); };
    // hit: where the query's bytes first occur in the favorite's texts.
    auto consider = [&](int i, size_t hit) {
        if (m_index.page(i) < 0)
            return;
        const std::string_view name = m_index.foldedName(i);
        const size_t nameEnd = name.size();
        const size_t urlEnd = nameEnd + m_index.foldedUrl(i).size();
        qsizetype position = 0;
        Where where;
        if (hit + q.size() <= nameEnd) {
            // No match of the name sorts before one at its first occurrence that starts a word.
            m_matches.push_back(i);
            if (beaten(keyOf(Where::NameWordStart, qsizetype(hit), nameEnd, i)))
                return;
            where = nameMatch(name, q, hit, &position);
            offer(keyOf(where, position, nameEnd, i));
            return;
        }
        if (hit >= nameEnd && hit + q.size() <= urlEnd) {
            where = Where::InLink;
            position = qsizetype(hit - nameEnd);
        } else if (hit >= urlEnd) {
            // Bytes that run on into the next favorite's are no match.
            where = hit + q.size() <= urlEnd + m_index.foldedComment(i).size() ? Where::InComment : Where::None;
            position = qsizetype(hit - urlEnd);
        } else {
            // The bytes run from one text into the next: the later texts may still hold the query.
            where = matchOf(m_index, i, q, &position);
        }
        if (where == Where::None)
            return;
        m_matches.push_back(i);
        offer(keyOf(where, position, nameEnd, i));
    };
    const std::string_view pool = m_index.foldedPool();
    const int count = m_index.size();
    if (narrowing && m_previous.size() < size_t(count) / 2) {
        for (int i : m_previous) {
            const size_t from = size_t(m_index.foldedStart(i));
            const size_t hit = pool.substr(from, size_t(m_index.foldedStart(i + 1)) - from).find(q);
            if (hit != std::string_view::npos)
                consider(i, hit);
        }
    } else {
        // One pass over all texts: favorites without the query anywhere are passed over whole.
        size_t from = 0;
        int i = 0;
        while (i < count) {
            const size_t hit = pool.find(q, from);
            if (hit == std::string_view::npos)
                break;
            while (i < count && size_t(m_index.foldedStart(i + 1)) <= hit)
                ++i;
            if (i >= count)
                break;
            consider(i, hit - size_t(m_index.foldedStart(i)));
            from = size_t(m_index.foldedStart(++i));
        }
    }
    std::sort_heap(m_best.begin(), m_best.end());
    QList<int> best;
    best.reserve(qsizetype(m_best.size()));
    for (quint64 key : m_best)
        best.append(int(key & ((quint64(1) << kIndexBits) - 1)));
    return best;
}
