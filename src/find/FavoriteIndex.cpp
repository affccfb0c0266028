#include "FavoriteIndex.h"

#include "FavoriteRecord.h"
#include "FileText.h"
#include "Store.h"
#include "TextFold.h"

#include <algorithm>

void FavoriteIndex::refresh(const QStringList& categories) {
    const Stamp now{FavDataWrites(), LookAtFavData()};
    if (m_stamp != now) {
        const int added = m_stamp ? firstAddedSince(*m_stamp, now) : 0;
        m_stamp.reset();
        try {
            const auto visit = [this](const FavoriteRecord& rec, int count) {
                if (rec.id() >= 0)
                    add(rec, count);
            };
            if (added > 0) {
                ReadFavoritesFrom(added, visit);
            } else {
                clear();
                const qsizetype records = now.look.size / FavoriteRecord::Size;
                m_entries.reserve(size_t(records));
                m_bytes.reserve(size_t(records));
                m_text.reserve(records * 64);
                m_folded.reserve(records * 64);
                ReadEveryFavorite(visit);
            }
        } catch (...) {
            // Part of a file is no answer: nothing is found rather than some.
            clear();
            throw;
        }
        m_stamp = now;
    }
    if (categories != m_pages || m_pageOf.size() != m_categories.size())
        setCategories(categories);
}

int FavoriteIndex::firstAddedSince(const Stamp& read, const Stamp& now) {
    quint64 writes = read.writes;
    FavDataLook look = read.look;
    for (const FavDataGrowth& growth : FavDataGrowths()) {
        if (growth.writesAfter <= writes)
            continue;
        if (growth.writesBefore != writes || growth.before != look)
            return 0;
        writes = growth.writesAfter;
        look = growth.after;
    }
    if (writes == read.writes || Stamp{writes, look} != now)
        return 0;
    // An added record takes the place of a part-record that ended the file.
    return int(read.look.size / FavoriteRecord::Size) + 1;
}

void FavoriteIndex::clear() {
    m_entries.clear();
    m_bytes.clear();
    m_text.clear();
    m_folded.clear();
    m_categories.clear();
    m_categoryIds.clear();
    m_pageOf.clear();
    m_pages.clear();
    m_stamp.reset();
    ++m_version;
    ++m_generation;
}

void FavoriteIndex::add(const FavoriteRecord& record, int recordNo) {
    using F = FavoriteRecord::Field;
    const QByteArray category = record.bytes(F::Category);
    auto it = m_categoryIds.constFind(category);
    if (it == m_categoryIds.constEnd()) {
        it = m_categoryIds.insert(category, int(m_categories.size()));
        m_categories.append(category);
        // Added after the pages were placed, as a favorite added since the last read: the first page of its name.
        const auto page = std::find_if(m_pages.cbegin(), m_pages.cend(),
                                       [&](const QString& caption) { return filetext::encode(caption) == category; });
        m_pageOf.append(page != m_pages.cend() ? int(page - m_pages.cbegin()) : -1);
    }
    Entry e{record.id(), recordNo, *it, {}, {}, m_text.size(), m_folded.size()};
    const F fields[3] = {F::Name, F::Url, F::Comment};
    for (int f = 0; f < 3; ++f) {
        const int at = FavoriteRecord::offset(fields[f]);
        const int length =
            std::min<int>(static_cast<unsigned char>(record.data()[at]), FavoriteRecord::maxLength(fields[f]));
        const char* bytes = record.data() + at + 1;
        // Most names and links are plain ASCII: they are shown and compared without decoding.
        if (std::all_of(bytes, bytes + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            m_text.append(bytes, length);
            const qsizetype from = m_folded.size();
            m_folded.append(bytes, length);
            for (char* c = m_folded.data() + from; c != m_folded.data() + from + length; ++c)
                if (*c >= 'A' && *c <= 'Z')
                    *c = char(*c - 'A' + 'a');
            e.length[f] = e.foldedLength[f] = quint16(length);
            continue;
        }
        // UTF-8 is shown as it is; other bytes, from the Windows program, through its code page.
        const QByteArrayView view(bytes, length);
        const QString text = view.isValidUtf8() ? QString::fromUtf8(view) : filetext::decode(view.toByteArray());
        const QByteArray shown = view.isValidUtf8() ? view.toByteArray() : text.toUtf8();
        const QByteArray compared = foldForSearch(text).toUtf8();
        e.length[f] = quint16(shown.size());
        e.foldedLength[f] = quint16(compared.size());
        m_text += shown;
        m_folded += compared;
    }
    m_entries.push_back(e);
    const char* folded = m_folded.constData() + e.folded;
    const quint64 name = byteClasses({folded, e.foldedLength[0]});
    m_bytes.push_back(
        {name, name | byteClasses({folded + e.foldedLength[0], size_t(e.foldedLength[1]) + e.foldedLength[2]})});
    ++m_version;
}

void FavoriteIndex::setCategories(const QStringList& categories) {
    m_pages = categories;
    QHash<QByteArray, int> pageOfName;
    for (int i = categories.size() - 1; i >= 0; --i)
        pageOfName.insert(filetext::encode(categories[i]), i);
    for (int c = 0; c < m_categories.size(); ++c)
        m_pageOf[c] = pageOfName.value(m_categories[c], -1);
    ++m_version;
    ++m_generation;
}

quint64 FavoriteIndex::byteClasses(std::string_view text) {
    quint64 classes = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        int bit;
        if (b >= 'a' && b <= 'z')
            bit = b - 'a';
        else if (b >= '0' && b <= '9')
            bit = 26 + (b - '0');
        else
            bit = 36 + b % 28;
        classes |= quint64(1) << bit;
    }
    return classes;
}

QString FavoriteIndex::category(int i) const {
    const int p = page(i);
    return p >= 0 ? m_pages.value(p) : filetext::decode(m_categories[m_entries[i].category]);
}

QString FavoriteIndex::text(int i, int field) const {
    const Entry& e = m_entries[i];
    qsizetype at = e.text;
    for (int f = 0; f < field; ++f)
        at += e.length[f];
    return QString::fromUtf8(m_text.constData() + at, e.length[field]);
}
