/*
 * Turns the records of a favorites file into the compact index and keeps it current. read() walks
 * the file block by block, skips records whose ID is negative and appends each live one through
 * add(), which has entryOf() append its name, link and comment to the shown pool and the folded
 * pool and work out their byte classes. change() applies one record's new state at its place among
 * entries kept sorted by record number, and setCategories() ties each category field to a page
 * caption. Every change takes a fresh stamp for version, and for generation too when earlier
 * places, links or pages shift.
 */
#include "FavoriteIndex.h"

#include "FavoriteRecord.h"
#include "FileText.h"
#include "Store.h"
#include "TextFold.h"

#include <QFileInfo>
#include <cstring>

#include <algorithm>
#include <atomic>

namespace {
// Versions are unique across indexes: an index that takes another's place (read on a worker)
// never repeats a version a reader holds of the old one.
quint64 nextStamp() {
    // One counter for all indexes and threads; the first stamp given out is 1, so no stamp ever
    // equals the 0 a new index starts with.
    static std::atomic<quint64> stamp{0};
    return ++stamp;
}
} // namespace

void FavoriteIndex::read(const QString& path, const QStringList& categories) {
    clear();
    try {
        // The record count estimated from the file size sizes both vectors, and 64 bytes per
        // record start each text pool, so reading rarely reallocates.
        const qsizetype records = QFileInfo(path).size() / FavoriteRecord::Size;
        m_entries.reserve(size_t(records));
        m_bytes.reserve(size_t(records));
        m_text.reserve(records * 64);
        m_folded.reserve(records * 64);
        FavoriteRecord rec;
        // Deleted records are counted too, so a favorite's record number stays its position in the
        // file: with the first record deleted, the third is still 3, and entries stay sorted by
        // record number as change() needs.
        int count = 0;
        ReadFavoriteBlocks(path, [&](const char* block, qint64 n) {
            for (qint64 k = 0; k < n; ++k) {
                ++count;
                // A negative ID marks a deleted record: counted, but not held.
                if (FavoriteRecordView(block + k * FavoriteRecord::Size).id() < 0)
                    continue;
                std::memcpy(rec.data(), block + k * FavoriteRecord::Size, FavoriteRecord::Size);
                add(rec, count);
            }
        });
    } catch (...) {
        // Part of a file is no answer: nothing is found rather than some.
        clear();
        // Rethrown after clearing, so the caller learns of the failure while no partial index is
        // left behind.
        throw;
    }
    // clear() emptied the pages, so entryOf() gave every category page -1 during the read; this
    // places them all at once.
    setCategories(categories);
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
    // A reader holding a stamp from before the clear always sees a change.
    m_version = nextStamp();
    m_generation = nextStamp();
}

void FavoriteIndex::add(const FavoriteRecord& record, int recordNo) {
    const auto [entry, bytes] = entryOf(record, recordNo);
    m_entries.push_back(entry);
    m_bytes.push_back(bytes);
    // Appending keeps every earlier entry's place, link and page, so only the version moves.
    m_version = nextStamp();
}

void FavoriteIndex::change(const FavoriteRecord& record, int recordNo) {
    // Binary search by record number, which holds only because entries are kept in file order.
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), recordNo,
                                     [](const Entry& e, int n) { return e.recordNo < n; });
    // m_bytes runs parallel to m_entries, so the same offset addresses the same favorite.
    const auto bytesAt = m_bytes.begin() + (at - m_entries.begin());
    const bool held = at != m_entries.end() && at->recordNo == recordNo;
    if (record.id() < 0) {
        // Deleting a record the index never held changes nothing, and no stamp moves.
        if (!held)
            return;
        m_entries.erase(at);
        m_bytes.erase(bytesAt);
    } else {
        // The old texts stay in the pools, unused, until the file is read whole again.
        const auto [entry, bytes] = entryOf(record, recordNo);
        if (held) {
            // The link's text follows the name's in the shown pool.
            const auto link = [this](const Entry& e) {
                return QByteArrayView(m_text.constData() + e.text + e.length[0], e.length[1]);
            };
            // A favorite that keeps its link and its page keeps its place among the links.
            const bool linkStays = at->category == entry.category && link(*at) == link(entry);
            *at = entry;
            *bytesAt = bytes;
            // Same place, same link, same page: readers of the link table can keep it, so only the
            // version moves.
            if (linkStays) {
                m_version = nextStamp();
                return;
            }
        } else {
            // A new record goes to its sorted place rather than the end, which shifts later
            // positions and so moves the generation.
            m_entries.insert(at, entry);
            m_bytes.insert(bytesAt, bytes);
        }
    }
    m_version = nextStamp();
    m_generation = nextStamp();
}

std::pair<FavoriteIndex::Entry, FavoriteIndex::Bytes> FavoriteIndex::entryOf(const FavoriteRecord& record,
                                                                             int recordNo) {
    using F = FavoriteRecord::Field;
    const QByteArray category = record.bytes(F::Category);
    auto it = m_categoryIds.constFind(category);
    if (it == m_categoryIds.constEnd()) {
        // A new category takes the next ID, and m_pageOf grows with it, so page() can index any
        // category an entry holds.
        it = m_categoryIds.insert(category, int(m_categories.size()));
        m_categories.append(category);
        // Added after the pages were placed, as a favorite added since the last read: the first page of its name.
        const auto page = std::find_if(m_pages.cbegin(), m_pages.cend(),
                                       [&](const QString& caption) { return filetext::encode(caption) == category; });
        // While no pages are set (during a read) this finds nothing and gives -1.
        m_pageOf.append(page != m_pages.cend() ? int(page - m_pages.cbegin()) : -1);
    }
    // The entry points at the current ends of both pools; its three texts are appended one after
    // another, which lets foldedTexts() view them as one run.
    Entry e{record.id(), recordNo, *it, {}, {}, m_text.size(), m_folded.size()};
    const F fields[3] = {F::Name, F::Url, F::Comment};
    for (int f = 0; f < 3; ++f) {
        const int at = FavoriteRecord::offset(fields[f]);
        // The length byte is capped at the field's maximum: were that 40, a length byte of 200
        // would read 40 bytes.
        const int length =
            std::min<int>(static_cast<unsigned char>(record.data()[at]), FavoriteRecord::maxLength(fields[f]));
        const char* bytes = record.data() + at + 1;
        // Most names and links are plain ASCII: they are shown and compared without decoding.
        if (std::all_of(bytes, bytes + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            m_text.append(bytes, length);
            const qsizetype from = m_folded.size();
            m_folded.append(bytes, length);
            // Lower-casing A to Z keeps the length, so shown and folded lengths are equal.
            for (char* c = m_folded.data() + from; c != m_folded.data() + from + length; ++c)
                if (*c >= 'A' && *c <= 'Z')
                    *c = char(*c - 'A' + 'a');
            e.length[f] = e.foldedLength[f] = quint16(length);
            continue;
        }
        // UTF-8 is shown as it is; other bytes, from the Windows program, through its code page.
        const QByteArrayView view(bytes, length);
        // Invalid UTF-8 is decoded, then stored re-encoded as UTF-8 so text() can read every entry
        // the same way.
        const QString text = view.isValidUtf8() ? QString::fromUtf8(view) : filetext::decode(view.toByteArray());
        const QByteArray shown = view.isValidUtf8() ? view.toByteArray() : text.toUtf8();
        const QByteArray compared = foldForSearch(text).toUtf8();
        e.length[f] = quint16(shown.size());
        e.foldedLength[f] = quint16(compared.size());
        m_text += shown;
        m_folded += compared;
    }
    const char* folded = m_folded.constData() + e.folded;
    // The name's classes are a subset of all three texts', since all is the name's ORed with those
    // of link and comment.
    const quint64 name = byteClasses({folded, e.foldedLength[0]});
    return {e, {name, name | byteClasses({folded + e.foldedLength[0], size_t(e.foldedLength[1]) + e.foldedLength[2]})}};
}

void FavoriteIndex::setCategories(const QStringList& categories) {
    m_pages = categories;
    QHash<QByteArray, int> pageOfName;
    // Walking backwards lets an earlier caption overwrite a later one of the same name: the first
    // page wins, as in entryOf().
    for (int i = categories.size() - 1; i >= 0; --i)
        pageOfName.insert(filetext::encode(categories[i]), i);
    for (int c = 0; c < m_categories.size(); ++c)
        m_pageOf[c] = pageOfName.value(m_categories[c], -1);
    m_version = nextStamp();
    m_generation = nextStamp();
}

// Bits 0 to 25 are a to z, 26 to 35 the digits, and any other byte takes 36 plus the byte mod 28:
// 'c' sets bit 2, '7' bit 33, '-' (45) bit 53, byte 195 bit 63.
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
    // A favorite without a page shows its raw category field, decoded.
    return p >= 0 ? m_pages.value(p) : filetext::decode(m_categories[m_entries[i].category]);
}

QString FavoriteIndex::text(int i, int field) const {
    const Entry& e = m_entries[i];
    qsizetype at = e.text;
    // A field starts after the shown lengths of the fields before it.
    for (int f = 0; f < field; ++f)
        at += e.length[f];
    return QString::fromUtf8(m_text.constData() + at, e.length[field]);
}
