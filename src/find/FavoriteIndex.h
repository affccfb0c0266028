#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>
#include <vector>

class FavoriteRecord;

// The live favorites of Fav.Dat, held compactly for finding them by typing: each favorite's
// name, link and comment as shown and as the search compares them (foldForSearch), in two
// pools of UTF-8, and its category as the page that shows it.
class FavoriteIndex {
public:
    // Reads every live favorite of the favorites file at path and places each on the page of
    // categories (page captions, in order) whose name its record holds. It touches no shared
    // state, so another thread may call it. Throws PinletError when the file cannot be read,
    // leaving the index empty.
    void read(const QString& path, const QStringList& categories);
    // Forgets everything.
    void clear();
    // A favorite as a record holds it, past those held; read and tests add them this way.
    void add(const FavoriteRecord& record, int recordNo);
    // The record at recordNo as it is now in the file: changed, gone (a negative ID) or new.
    void change(const FavoriteRecord& record, int recordNo);
    // Places the favorites on these pages; a favorite whose category is none of them has no page.
    void setCategories(const QStringList& categories);
    const QStringList& pageCaptions() const { return m_pages; }

    // Every live favorite read, file order; those without a page too.
    int size() const { return int(m_entries.size()); }
    qint32 id(int i) const { return m_entries[i].id; }
    // The record's 1-based position in the file.
    int recordNo(int i) const { return m_entries[i].recordNo; }
    // The page showing the favorite, or -1.
    int page(int i) const { return m_pageOf[m_entries[size_t(i)].category]; }
    QString category(int i) const;
    QString name(int i) const { return text(i, 0); }
    QString url(int i) const { return text(i, 1); }
    QString comment(int i) const { return text(i, 2); }
    // The texts as the search compares them.
    std::string_view foldedName(int i) const {
        const Entry& e = m_entries[size_t(i)];
        return {m_folded.constData() + e.folded, e.foldedLength[0]};
    }
    std::string_view foldedUrl(int i) const {
        const Entry& e = m_entries[size_t(i)];
        return {m_folded.constData() + e.folded + e.foldedLength[0], e.foldedLength[1]};
    }
    std::string_view foldedComment(int i) const {
        const Entry& e = m_entries[size_t(i)];
        return {m_folded.constData() + e.folded + e.foldedLength[0] + e.foldedLength[1], e.foldedLength[2]};
    }
    // The three compared texts in one run, so that one look finds the query in any of them.
    std::string_view foldedTexts(int i) const {
        const Entry& e = m_entries[size_t(i)];
        return {m_folded.constData() + e.folded, size_t(e.foldedLength[0]) + e.foldedLength[1] + e.foldedLength[2]};
    }
    // The bytes each favorite's compared texts hold, as a set of 64 classes (byteClasses): the
    // name's, and all three texts'. A text that lacks a class of the query cannot hold it.
    quint64 nameBytes(int i) const { return m_bytes[size_t(i)].name; }
    quint64 textBytes(int i) const { return m_bytes[size_t(i)].all; }
    // Each ASCII letter and digit is a class of its own; other bytes share the other classes.
    static quint64 byteClasses(std::string_view text);
    static bool hasOwnClass(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
    // Moves on whenever what the index holds, or where it places it, changes.
    quint64 version() const { return m_version; }
    // Moves on when the index is emptied, a favorite comes or goes in its place or changes its
    // link or category, or favorites change pages; while it stays, favorites are only added at
    // the end, and those held keep their links and pages.
    quint64 generation() const { return m_generation; }

private:
    struct Entry {
        qint32 id;
        qint32 recordNo;
        qint32 category;
        quint16 length[3];
        quint16 foldedLength[3];
        qsizetype text;
        qsizetype folded;
    };
    struct Bytes {
        quint64 name;
        quint64 all;
    };
    // Appends the texts of a favorite to the pools and makes its entry.
    std::pair<Entry, Bytes> entryOf(const FavoriteRecord& record, int recordNo);
    QString text(int i, int field) const;

    std::vector<Entry> m_entries;
    // Apart from the entries, so that a search passes over every favorite in a few cache lines.
    std::vector<Bytes> m_bytes;
    QByteArray m_text;
    QByteArray m_folded;
    // Category fields as the records hold them, and the page of each.
    QList<QByteArray> m_categories;
    QHash<QByteArray, int> m_categoryIds;
    QList<int> m_pageOf;
    QStringList m_pages;
    quint64 m_version = 0;
    quint64 m_generation = 0;
};
