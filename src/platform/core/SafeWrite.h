#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>
#include <optional>

// A file replaced as a whole: the bytes go to a temporary file beside the target, which is
// renamed over the target only when every byte has reached it. A write that fails or falls
// short, a full disk included, makes commit() fail and leaves the target as it was.
//
// QSaveFile alone is not enough: with its buffer, the error of the last write can surface
// only while closing, where Qt 6.4's commit() does not look, and a cut file is renamed into
// place. Here every write goes straight to the file and is counted.
class SafeWrite {
public:
    explicit SafeWrite(const QString& target);
    ~SafeWrite() { cancel(); }
    SafeWrite(const SafeWrite&) = delete;
    SafeWrite& operator=(const SafeWrite&) = delete;

    bool open();
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& data) { return write(data.constData(), data.size()); }
    // The mode the file takes when it replaces the target.
    bool setPermissions(QFileDevice::Permissions mode);
    // Puts the file in place. False, with the target unchanged, when any write failed.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    QString errorString() const { return m_error; }

private:
    bool fail(const QString& why);

    QSaveFile m_file;
    qint64 m_written = 0;
    bool m_failed = false;
    QString m_error;
};

// Replaces path with data as a whole (see SafeWrite). False, with path unchanged, on any
// failure; error, when given, receives the reason.
bool saveFileAtomic(const QString& path, const QByteArray& data, QString* error = nullptr,
                    std::optional<QFileDevice::Permissions> mode = std::nullopt);
