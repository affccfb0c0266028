#pragma once

#include <QByteArray>
#include <QString>
#include <array>

// One 628-byte record of Fav.Dat, packed and little-endian:
//   0 ID (int32, negative = removed) | 4 Category (1+10) | 15 Name (1+255) | 271 Url (1+255) | 527 Comment (1+100)
// Each text is a length byte and its bytes: UTF-8, or what an older file holds (see FileText). Bytes past a text's length are not significant
// and are left as they were, as the program has always done.
class FavoriteRecord {
public:
    static constexpr int Size = 628;
    enum class Field { Category, Name, Url, Comment };
    static constexpr int offset(Field f) {
        return f == Field::Category ? 4 : f == Field::Name ? 15 : f == Field::Url ? 271 : 527;
    }
    static constexpr int maxLength(Field f) {
        return f == Field::Category ? 10 : f == Field::Comment ? 100 : 255;
    }

    qint32 id() const;
    void setId(qint32 id);

    // The stored bytes of a field; a damaged length byte above the field's maximum reads as it.
    QByteArray bytes(Field f) const;
    // The same bytes, without a copy: valid while the record is unchanged.
    QByteArrayView view(Field f) const;
    QString text(Field f) const;
    // Stores the first maxLength(f) bytes of text, never splitting a character. A text read from
    // bytes in another code page is stored as those bytes again.
    void setText(Field f, const QString& text);

    QString category() const { return text(Field::Category); }
    QString name() const { return text(Field::Name); }
    QString url() const { return text(Field::Url); }
    QString comment() const { return text(Field::Comment); }
    void setCategory(const QString& t) { setText(Field::Category, t); }
    void setName(const QString& t) { setText(Field::Name, t); }
    void setUrl(const QString& t) { setText(Field::Url, t); }
    void setComment(const QString& t) { setText(Field::Comment, t); }

    char* data() { return reinterpret_cast<char*>(m_bytes.data()); }
    const char* data() const { return reinterpret_cast<const char*>(m_bytes.data()); }
    void clear() { m_bytes.fill(0); }

private:
    std::array<unsigned char, Size> m_bytes{};
};

// A record read where it lies, without a copy: valid while the bytes under it are.
class FavoriteRecordView {
public:
    explicit FavoriteRecordView(const char* bytes) : m_bytes(reinterpret_cast<const unsigned char*>(bytes)) {}
    qint32 id() const;
    QByteArrayView view(FavoriteRecord::Field f) const;

private:
    const unsigned char* m_bytes;
};
