#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: a check that stops the run (libFuzzer then keeps the input), a
// scratch folder, and choices drawn from the input itself so that every run of an input is the same.

[[noreturn]] inline void fuzzFail(const char* condition, const char* file, int line, const QByteArray& detail) {
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n%s\n", file, line, condition, detail.constData());
    std::fflush(stderr);
    std::abort();
}

// detail is evaluated only when the check fails.
#define FUZZ_CHECK(condition, detail)                                                                                  \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            fuzzFail(#condition, __FILE__, __LINE__, QByteArray(detail));                                              \
    } while (0)

// Bytes as hex, for messages.
inline QByteArray hexOf(const QByteArray& bytes) {
    return bytes.toHex(' ');
}

// A folder for the whole run (under $TMPDIR, which run.sh points at a RAM disk).
inline const QString& scratchFolder() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pinlet-fuzz-XXXXXX"));
    if (!dir.isValid())
        fuzzFail("scratch folder", __FILE__, __LINE__, QDir::tempPath().toLocal8Bit());
    static const QString path = dir.path() + u'/';
    return path;
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fuzzFail("write scratch file", __FILE__, __LINE__, path.toLocal8Bit());
}

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Choices drawn from the input: the same input always makes the same ones.
class InputChoices {
public:
    InputChoices(const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i)
            m_state = (m_state ^ data[i]) * 1099511628211ULL; // FNV-1a
    }
    // A number in [0, n); 0 when n is 0.
    quint64 below(quint64 n) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return n ? (m_state >> 17) % n : 0;
    }

private:
    quint64 m_state = 14695981039346656037ULL;
};

// The Windows code pages whose files the program is most likely to meet; multi-byte ones included.
inline QByteArray legacyCodePageFor(InputChoices& choices) {
    static const char* const pages[] = {"windows-1252", "GBK", "Shift_JIS", "Big5", "windows-1251", "windows-949"};
    return pages[choices.below(sizeof pages / sizeof *pages)];
}
