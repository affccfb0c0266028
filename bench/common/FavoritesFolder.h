/*
 * Writes a benchmark program folder. writeFolder creates a Config.INI naming categories
 * Cat0..Cat99 and a Fav.Dat of fixed-size records built by record(). Each record holds a
 * little-endian ID followed by three length-prefixed text fields at fixed offsets. Favorite i gets
 * ID i and category Cat(i % 100).
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstring>

// A program folder for the benchmarks: Config.INI with the categories Cat0..Cat99 and a Fav.Dat
// of `favorites` records spread over them, written byte by byte apart from the program's code.
namespace benchfiles {

constexpr int kRecord = 628;
constexpr int kNameAt = 15;

inline QByteArray record(qint32 id, const QByteArray& category, const QByteArray& name, const QByteArray& url) {
    // The record starts zero-filled, so every byte no field writes stays zero.
    QByteArray r(kRecord, '\0');
    qToLittleEndian<qint32>(id, r.data());
    auto field = [&](int at, const QByteArray& text) {
        // A one-byte length comes first, then the text. For example, "Cat7" puts 4 at offset 4 and
        // its text at offsets 5 to 8.
        r[at] = char(text.size());
        std::memcpy(r.data() + at + 1, text.constData(), size_t(text.size()));
    };
    field(4, category);
    field(kNameAt, name);
    field(271, url);
    return r;
}

inline void writeFolder(const QString& dir, int favorites) {
    QByteArray ini = "[Categories]\n";
    for (int c = 0; c < 100; ++c)
        ini += "Cat" + QByteArray::number(c) + "=1\n";
    QFile f(dir + "/Config.INI");
    if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size())
        qFatal("%s: %s", qPrintable(f.fileName()), qPrintable(f.errorString()));
    QFile d(dir + "/Fav.Dat");
    if (!d.open(QIODevice::WriteOnly))
        qFatal("%s: %s", qPrintable(d.fileName()), qPrintable(d.errorString()));
    QByteArray all;
    // Reserving the whole size up front avoids regrowth: 100,000 favorites come to 62,800,000
    // bytes.
    all.reserve(qsizetype(favorites) * kRecord);
    for (int i = 0; i < favorites; ++i)
        all += record(i, "Cat" + QByteArray::number(i % 100), "Favorite number " + QByteArray::number(i),
                      "https://example.org/page/" + QByteArray::number(i));
    // The file is written in one call, and a short write is fatal.
    if (d.write(all) != all.size())
        qFatal("%s: %s", qPrintable(d.fileName()), qPrintable(d.errorString()));
}

} // namespace benchfiles
