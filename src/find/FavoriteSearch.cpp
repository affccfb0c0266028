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
    m_keys.clear();
    m_query = query;
    m_hasQuery = true;
    m_version = m_index.version();
    if (query.isEmpty())
        return {};
    const std::string_view q(query.constData(), size_t(query.size()));
    // hit: where the query's bytes first occur in the favorite's texts, when a scan found it.
    auto consider = [&](int i, size_t hit) {
        if (m_index.page(i) < 0)
            return;
        qsizetype position = 0;
        Where where;
        const size_t nameEnd = m_index.foldedName(i).size();
        const size_t urlEnd = nameEnd + m_index.foldedUrl(i).size();
        if (hit == std::string_view::npos) {
            where = matchOf(m_index, i, q, &position);
        } else if (hit + q.size() <= nameEnd) {
            where = nameMatch(m_index.foldedName(i), q, hit, &position);
        } else if (hit >= nameEnd && hit + q.size() <= urlEnd) {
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
        // One number orders a match: where, then how early, then how short the name, then the file.
        const quint64 nameLength = std::min<quint64>(m_index.foldedName(i).size(), 0xFFFF);
        m_keys.push_back(quint64(where) << 60 | std::min<quint64>(quint64(position), 0xFFFF) << 44 |
                         nameLength << kIndexBits | quint64(i));
    };
    const int count = m_index.size();
    if (narrowing && m_previous.size() < size_t(count) / 2) {
        for (int i : m_previous)
            consider(i, std::string_view::npos);
    } else {
        // One pass over all texts: favorites without the query anywhere are passed over whole.
        const std::string_view pool = m_index.foldedPool();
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
    const size_t shown = std::min<size_t>(m_keys.size(), size_t(std::max(limit, 0)));
    std::partial_sort(m_keys.begin(), m_keys.begin() + qsizetype(shown), m_keys.end());
    QList<int> best;
    best.reserve(qsizetype(shown));
    for (size_t k = 0; k < shown; ++k)
        best.append(int(m_keys[k] & ((quint64(1) << kIndexBits) - 1)));
    return best;
}
