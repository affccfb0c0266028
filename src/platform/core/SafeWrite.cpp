#include "SafeWrite.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

SafeWrite::SafeWrite(const QString& target) : m_file(target) {
    // Writing straight into the target when no temporary file can be made would cut it.
    m_file.setDirectWriteFallback(false);
}

bool SafeWrite::fail(const QString& why) {
    if (!m_failed)
        m_error = why;
    m_failed = true;
    return false;
}

bool SafeWrite::open() {
    m_written = 0;
    m_failed = false;
    m_error.clear();
    // Unbuffered: a write that fails, fails here, where it is seen.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(m_file.errorString());
    return true;
}

bool SafeWrite::write(const char* data, qint64 size) {
    if (m_failed || !m_file.isOpen())
        return fail(m_error.isEmpty() ? QStringLiteral("The file is not open") : m_error);
    // A full disk first shortens a write and only fails the next one, which tells why.
    while (size > 0) {
        const qint64 n = m_file.write(data, size);
        if (n <= 0)
            return fail(m_file.errorString());
        data += n;
        size -= n;
        m_written += n;
    }
    return true;
}

bool SafeWrite::setPermissions(QFileDevice::Permissions mode) {
    if (m_failed || !m_file.isOpen())
        return false;
    return m_file.setPermissions(mode) || fail(m_file.errorString());
}

bool SafeWrite::commit() {
    if (!m_file.isOpen())
        return fail(m_error.isEmpty() ? QStringLiteral("The file is not open") : m_error);
    // The file must hold every byte, on the disk, before it takes the target's place.
    if (m_file.size() != m_written)
        fail(QStringLiteral("Only %1 of %2 bytes were written").arg(m_file.size()).arg(m_written));
    else if (::fsync(m_file.handle()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (m_failed) {
        cancel();
        return false;
    }
    return m_file.commit() || fail(m_file.errorString());
}

void SafeWrite::cancel() {
    if (!m_file.isOpen())
        return;
    m_file.cancelWriting();
    m_file.commit(); // removes the temporary file
}

bool saveFileAtomic(const QString& path, const QByteArray& data, QString* error,
                    std::optional<QFileDevice::Permissions> mode) {
    SafeWrite file(path);
    const bool ok = file.open() && file.write(data) && (!mode || file.setPermissions(*mode)) && file.commit();
    if (!ok) {
        file.cancel();
        if (error)
            *error = file.errorString();
    }
    return ok;
}
