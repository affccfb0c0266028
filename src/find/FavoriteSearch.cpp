#include "FavoriteSearch.h"

#include "FavoriteIndex.h"
#include "TextFold.h"

#include <QChar>
#include <algorithm>
#include <cstring>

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

// Where query first occurs in the n bytes at text. Queries are short: the bytes after the
// first are compared in place rather than by a call.
size_t findIn(const char* text, size_t n, std::string_view query) {
    const size_t m = query.size();
    if (m == 0 || m > n)
        return m == 0 ? 0 : std::string_view::npos;
    const char* const last = text + (n - m);
    for (const char* p = text; p <= last; ++p) {
        p = static_cast<const char*>(std::memchr(p, query[0], size_t(last - p) + 1));
        if (!p)
            break;
        size_t k = 1;
        while (k < m && p[k] == query[k])
            ++k;
        if (k == m)
            return size_t(p - text);
    }
    return std::string_view::npos;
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
    // Where the query first occurs in favorite i's texts, taken as one run of bytes, from byte from on.
    auto firstHit = [&](int i, size_t from) {
        const std::string_view texts = m_index.foldedTexts(i);
        const size_t at =
            findIn(texts.data() + std::min(from, texts.size()), texts.size() - std::min(from, texts.size()), q);
        return at == std::string_view::npos ? at : from + at;
    };
    const quint64 wanted = FavoriteIndex::byteClasses(q);
    // One letter or digit is in a favorite's texts exactly when their classes say so.
    const bool classesTell = q.size() == 1 && FavoriteIndex::hasOwnClass(q[0]);
    auto consider = [&](int i, size_t from) {
        if ((m_index.textBytes(i) & wanted) != wanted || m_index.page(i) < 0)
            return;
        const std::string_view name = m_index.foldedName(i);
        const size_t nameEnd = name.size();
        const size_t urlEnd = nameEnd + m_index.foldedUrl(i).size();
        // No match can sort before one at the very start of a word of the name, or, where the
        // name lacks a byte of the query, at the very start of the link.
        const bool nameMayHold = (m_index.nameBytes(i) & wanted) == wanted;
        const bool shown = !beaten(keyOf(nameMayHold ? Where::NameWordStart : Where::InLink, 0, nameEnd, i));
        if (!shown && classesTell) {
            m_matches.push_back({i, quint32(from)});
            return;
        }
        const size_t hit = firstHit(i, from);
        if (hit == std::string_view::npos)
            return;
        qsizetype position = 0;
        Where where;
        if (hit + q.size() <= nameEnd) {
            where = shown ? nameMatch(name, q, hit, &position) : Where::InName;
        } else if (hit >= nameEnd && hit + q.size() <= urlEnd) {
            where = Where::InLink;
            position = qsizetype(hit - nameEnd);
        } else if (hit >= urlEnd) {
            where = Where::InComment;
            position = qsizetype(hit - urlEnd);
        } else {
            // The bytes run from one text into the next: the later texts may still hold the query.
            where = matchOf(m_index, i, q, &position);
        }
        if (where == Where::None)
            return;
        m_matches.push_back({i, quint32(hit)});
        if (shown)
            offer(keyOf(where, position, nameEnd, i));
    };
    const int count = m_index.size();
    if (narrowing) {
        for (const Match& m : m_previous)
            consider(m.index, m.from);
    } else {
        for (int i = 0; i < count; ++i)
            consider(i, 0);
    }
    std::sort_heap(m_best.begin(), m_best.end());
    QList<int> best;
    best.reserve(qsizetype(m_best.size()));
    for (quint64 key : m_best)
        best.append(int(key & ((quint64(1) << kIndexBits) - 1)));
    return best;
}
