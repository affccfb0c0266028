#include "ShortcutFile.h"

#include "BoundedRead.h"

#include <QtEndian>

// liblnk declares its file-IO-handle functions only for builds that use libbfio (later
// versions bundle their own copy and hide them otherwise).
#ifndef HAVE_LIBBFIO
#define HAVE_LIBBFIO 1
#endif
#include <libbfio.h>
#include <liblnk.h>

namespace {

// A shortcut is a few kilobytes; nothing larger is read.
constexpr qint64 kMaxShortcutFile = 1 << 20;

using SizeGetter = int (*)(liblnk_file_t*, size_t*, liblnk_error_t**);
using TextGetter = int (*)(liblnk_file_t*, uint8_t*, size_t, liblnk_error_t**);

std::optional<QString> readText(liblnk_file_t* file, SizeGetter getSize, TextGetter getText) {
    liblnk_error_t* error = nullptr;
    size_t size = 0;
    std::optional<QString> result;
    if (getSize(file, &size, &error) == 1 && size > 1 && size <= size_t(kMaxShortcutFile)) {
        QByteArray buffer(static_cast<qsizetype>(size), '\0');
        if (getText(file, reinterpret_cast<uint8_t*>(buffer.data()), size, &error) == 1) {
            const QString text = QString::fromUtf8(buffer.constData());
            if (!text.isEmpty())
                result = text;
        }
    }
    if (error)
        liblnk_error_free(&error);
    return result;
}

quint32 u32(const QByteArray& b, qint64 at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray& b, qint64 at) { return qFromLittleEndian<quint16>(b.constData() + at); }

} // namespace

// liblnk trusts some size fields (a LinkInfo of 2 GB in a file of 145 bytes makes it allocate
// that much): every size the layout declares must fit in the file it sits in.
bool ShortcutSizesAgree(const QByteArray& b) {
    const qint64 len = b.size();
    if (len < 76 || u32(b, 0) != 0x4C)
        return false;
    const quint32 flags = u32(b, 20);
    qint64 at = 76;
    if (flags & 0x1) { // HasLinkTargetIDList
        if (at + 2 > len)
            return false;
        at += 2 + u16(b, at);
        if (at > len)
            return false;
    }
    if (flags & 0x2) { // HasLinkInfo
        if (at + 28 > len)
            return false;
        const qint64 size = u32(b, at);
        const qint64 headerSize = u32(b, at + 4);
        if (size < 28 || size > len - at || headerSize > size)
            return false;
        for (int field : {12, 16, 20, 24}) { // VolumeID, LocalBasePath, network link, suffix offsets
            const qint64 offset = u32(b, at + field);
            if (offset >= size)
                return false;
        }
        for (int field : {12, 20}) { // blocks that begin with their own size
            const qint64 offset = u32(b, at + field);
            if (offset == 0)
                continue;
            if (offset + 4 > size || u32(b, at + offset) > size - offset)
                return false;
        }
        at += size;
    }
    const int unitSize = (flags & 0x80) ? 2 : 1; // IsUnicode
    for (quint32 stringFlag : {0x4u, 0x8u, 0x10u, 0x20u, 0x40u}) {
        if (!(flags & stringFlag))
            continue;
        if (at + 2 > len)
            return false;
        at += 2 + qint64(u16(b, at)) * unitSize;
        if (at > len)
            return false;
    }
    // Extra data blocks, up to the terminal block (a size below 4).
    while (at + 4 <= len) {
        const qint64 size = u32(b, at);
        if (size < 4)
            return true;
        if (size > len - at)
            return false;
        at += size;
    }
    return at == len;
}

std::optional<QString> ShortcutTarget(const QString& path) {
    auto bytes = readRegularFile(path, kMaxShortcutFile);
    if (!bytes || !ShortcutSizesAgree(*bytes))
        return std::nullopt;
    libbfio_handle_t* range = nullptr;
    libbfio_error_t* rangeError = nullptr;
    if (libbfio_memory_range_initialize(&range, &rangeError) != 1 ||
        libbfio_memory_range_set(range, reinterpret_cast<uint8_t*>(bytes->data()), size_t(bytes->size()),
                                 &rangeError) != 1) {
        if (rangeError)
            libbfio_error_free(&rangeError);
        if (range)
            libbfio_handle_free(&range, nullptr);
        return std::nullopt;
    }
    liblnk_file_t* file = nullptr;
    liblnk_error_t* error = nullptr;
    std::optional<QString> result;
    if (liblnk_file_initialize(&file, &error) == 1) {
        if (liblnk_file_open_file_io_handle(file, range, LIBLNK_OPEN_READ, &error) == 1) {
            result = readText(file, liblnk_file_get_utf8_local_path_size, liblnk_file_get_utf8_local_path);
            if (!result)
                result = readText(file, liblnk_file_get_utf8_network_path_size, liblnk_file_get_utf8_network_path);
            if (!result)
                result = readText(file, liblnk_file_get_utf8_relative_path_size, liblnk_file_get_utf8_relative_path);
            liblnk_file_close(file, &error);
        }
        liblnk_file_free(&file, nullptr);
    }
    if (error)
        liblnk_error_free(&error);
    libbfio_handle_free(&range, nullptr);
    return result;
}
