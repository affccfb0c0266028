/*
 * Reads and writes fixed-size records through a QFile, keeping position and size in records. Each
 * read and write first seeks to position times record size, and failures become PinletError
 * through throwFor and fail. open must come before any read or write; when the file is closed,
 * size is taken from the file's length.
 */
#include "RecordFile.h"

#include "PinletError.h"

#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

namespace {

[[noreturn]] void throwFor(const QFile& f) {
    switch (f.error()) {
    case QFileDevice::OpenError:
        // An open that fails on an existing file reads as denied access, and on a missing file as
        // not found.
        throw PinletError(QFileInfo::exists(f.fileName()) ? QStringLiteral("File access denied")
                                                          : QStringLiteral("File not found"));
    case QFileDevice::PermissionsError:
        throw PinletError(QStringLiteral("File access denied"));
    case QFileDevice::ResourceError:
        throw PinletError(QStringLiteral("Disk full"));
    case QFileDevice::ReadError:
        throw PinletError(QStringLiteral("I/O error 100"));
    case QFileDevice::WriteError:
        throw PinletError(QStringLiteral("I/O error 101"));
    default:
        throw PinletError(QStringLiteral("I/O error %1").arg(static_cast<int>(f.error())));
    }
}

} // namespace

RecordFile::RecordFile(QString path, int recordSize) : m_file(std::move(path)), m_recordSize(recordSize) {}

RecordFile::~RecordFile() { close(); }

void RecordFile::create(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throwFor(f);
}

void RecordFile::open() {
    if (!m_file.exists())
        throw PinletError(QStringLiteral("File not found"));
    if (!m_file.open(QIODevice::ReadWrite))
        throwFor(m_file);
    m_pos = 0;
    // A partial record at the end is not counted: 250 bytes of 100-byte records give a size of 2.
    m_size = m_file.size() / m_recordSize;
}

bool RecordFile::atEnd() const { return m_pos >= size(); }

qint64 RecordFile::size() const { return m_file.isOpen() ? m_size : m_file.size() / m_recordSize; }

void RecordFile::readNext(char* record) {
    if (m_pos >= size())
        throw PinletError(QStringLiteral("Read beyond end of file"));
    if (!m_file.seek(m_pos * m_recordSize) || m_file.read(record, m_recordSize) != m_recordSize)
        fail();
    ++m_pos;
}

qint64 RecordFile::readNextBlock(char* records, qint64 maxCount) {
    // Example: with 10 records, position 8 and maxCount 5, it reads 2 records and leaves the
    // position at 10.
    const qint64 count = std::min(maxCount, size() - m_pos);
    if (count <= 0)
        return 0;
    const qint64 bytes = count * m_recordSize;
    if (!m_file.seek(m_pos * m_recordSize) || m_file.read(records, bytes) != bytes)
        fail();
    m_pos += count;
    return count;
}

void RecordFile::seek(qint64 k) {
    // Seeking to size() is allowed: that is the position where write appends.
    if (k < 0 || k > size())
        throw PinletError(QStringLiteral("I/O error 131"));
    m_pos = k;
}

void RecordFile::write(const char* record) {
    // Each record is flushed at once, so it has gone to the system before the call returns.
    if (!m_file.seek(m_pos * m_recordSize) || m_file.write(record, m_recordSize) != m_recordSize || !m_file.flush())
        fail();
    ++m_pos;
    // A write at size() grows the file by one record; a write before that leaves the size as it
    // is.
    m_size = std::max(m_size, m_pos);
}

void RecordFile::close() {
    if (m_file.isOpen())
        m_file.close();
}

void RecordFile::fail() const {
    if (m_file.error() == QFileDevice::WriteError || m_file.error() == QFileDevice::ResourceError)
        throw PinletError(QStringLiteral("Disk full"));
    throwFor(m_file);
}

qint64 RecordFile::pageSize() {
    // Worked out once; 4096 when sysconf cannot tell.
    static const qint64 size = [] {
        const long n = ::sysconf(_SC_PAGESIZE);
        return n > 0 ? qint64(n) : qint64(4096);
    }();
    return size;
}
