/*
 * Reads and writes the fields of a 628-byte record. FavoriteRecord's getters go through a
 * FavoriteRecordView over the record's own bytes, so both share one decoding of the little-endian
 * ID and the length-prefixed texts.
 */
#include "FavoriteRecord.h"

#include "FileText.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

qint32 FavoriteRecord::id() const { return FavoriteRecordView(data()).id(); }

void FavoriteRecord::setId(qint32 id) { qToLittleEndian<qint32>(id, m_bytes.data()); }

QByteArray FavoriteRecord::bytes(Field f) const { return view(f).toByteArray(); }

QByteArrayView FavoriteRecord::view(Field f) const { return FavoriteRecordView(data()).view(f); }

qint32 FavoriteRecordView::id() const { return qFromLittleEndian<qint32>(m_bytes); }

QByteArrayView FavoriteRecordView::view(FavoriteRecord::Field f) const {
    const int at = FavoriteRecord::offset(f);
    // Capping the length byte keeps a read inside its field: a Category length byte of 200 reads
    // 10 bytes.
    const int len = std::min<int>(m_bytes[at], FavoriteRecord::maxLength(f));
    return QByteArrayView(reinterpret_cast<const char*>(m_bytes) + at + 1, len);
}

QString FavoriteRecord::text(Field f) const { return filetext::decode(bytes(f)); }

void FavoriteRecord::setText(Field f, const QString& text) {
    // cut returns at most maxLength(f) bytes, so the copy below stays within the field.
    const QByteArray b = filetext::cut(text, maxLength(f));
    const int at = offset(f);
    // Bytes past the new length keep their old content.
    m_bytes[at] = static_cast<unsigned char>(b.size());
    std::memcpy(m_bytes.data() + at + 1, b.constData(), b.size());
}
