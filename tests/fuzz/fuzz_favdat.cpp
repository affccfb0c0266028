// Any bytes as Fav.Dat, read as the program reads it at start: every whole record through the
// store, each field decoded and shown as a button's caption and hint. Then
// the store's look-up by ID, its next ID and a category rename run on the same file.
#include "FavoriteStore.h"
#include "FavHint.h"
#include "FavoriteRecord.h"
#include "FileText.h"
#include "FuzzSupport.h"
#include "ProgramFolder.h"
#include "Store.h"

#include <QHash>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

using Field = FavoriteRecord::Field;
constexpr Field kFields[] = {Field::Category, Field::Name, Field::Url, Field::Comment};

qint32 idAt(const QByteArray& file, qsizetype record) {
    return qFromLittleEndian<qint32>(file.constData() + record * FavoriteRecord::Size);
}

// A field's bytes read straight from the file: the length byte, at most the field's room.
QByteArray fieldAt(const QByteArray& file, qsizetype record, Field f) {
    const qsizetype at = record * FavoriteRecord::Size + FavoriteRecord::offset(f);
    const int length = std::min<int>(static_cast<unsigned char>(file[at]), FavoriteRecord::maxLength(f));
    return file.mid(at + 1, length);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setProgramFolderForTesting(scratchFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    InputChoices choices(data, size);
    qputenv("PINLET_LEGACY_CODEPAGE", legacyCodePageFor(choices));
    filetext::resetForTesting();
    QFile::remove(ConfigPath());
    writeBytes(FavDataPath(), input);
    const qsizetype records = input.size() / FavoriteRecord::Size;

    // The load: whole records only, in file order, each field no longer than its room.
    qsizetype seen = 0;
    QList<QByteArray> encodedFields;
    ForEachFavorite([&](const FavoriteRecord& current) {
        FUZZ_CHECK(seen < records, "more records than the file holds");
        FUZZ_CHECK(current.id() == idAt(input, seen), QByteArray::number(seen));
        for (Field f : kFields) {
            const QByteArray bytes = current.bytes(f);
            FUZZ_CHECK(bytes == fieldAt(input, seen, f), QByteArray::number(seen) + ": " + hexOf(bytes));
            // What the text is written back as, taken before anything else is decoded.
            encodedFields.append(filetext::encode(current.text(f)));
        }
        const QString name = current.name();
        for (int captionBytes : {0, 1, 3, 10, 255}) {
            const QString caption = filetext::cutText(name, captionBytes);
            FUZZ_CHECK(filetext::encode(caption).size() <= std::max(captionBytes, 0),
                       hexOf(current.bytes(Field::Name)));
        }
        MakeFavHint(name, current.url(), current.comment());
        ++seen;
    });
    FUZZ_CHECK(seen == records, QByteArray::number(seen) + " of " + QByteArray::number(records));

    // A field nobody changed is written back as the bytes it was read from, unless another
    // field of the file spells the same text in other bytes.
    QHash<QString, QSet<QByteArray>> spellings;
    for (qsizetype r = 0; r < records; ++r)
        for (Field f : kFields)
            spellings[filetext::decode(fieldAt(input, r, f))].insert(fieldAt(input, r, f));
    for (qsizetype r = 0; r < records; ++r) {
        for (int k = 0; k < 4; ++k) {
            const QByteArray bytes = fieldAt(input, r, kFields[k]);
            const QByteArray& encoded = encodedFields[r * 4 + k];
            FUZZ_CHECK(encoded == bytes || spellings.value(filetext::decode(bytes)).size() > 1,
                       "record " + QByteArray::number(r) + " field " + QByteArray::number(k) + ": " + hexOf(bytes) +
                           " written back as " + hexOf(encoded));
        }
    }

    // Look-up by ID: the first record that has it, as the file and the store find it; a removed
    // one is no favorite for the store.
    FavoriteStore store;
    if (records > 0) {
        const qsizetype pick = qsizetype(choices.below(quint64(records)));
        const qint32 id = idAt(input, pick);
        qsizetype first = 0;
        while (idAt(input, first) != id)
            ++first;
        const FoundFavorite found = FindFavoriteById(id);
        FUZZ_CHECK(found.count == first + 1, QByteArray::number(id));
        FUZZ_CHECK(found.CurrentFavorite.id() == id, QByteArray::number(found.CurrentFavorite.id()));
        const FoundFavorite held = store.FindFavoriteById(id);
        FUZZ_CHECK(held.count == (id < 0 ? 0 : found.count), QByteArray::number(held.count));
    }

    // A new favorite's ID is never negative and never one a live record has.
    const int next = store.NextFavoriteID();
    FUZZ_CHECK(next >= 0, QByteArray::number(next));
    for (qsizetype r = 0; r < records; ++r)
        FUZZ_CHECK(idAt(input, r) != next,
                   "new ID " + QByteArray::number(next) + " is record " + QByteArray::number(r));

    // A category rename rewrites exactly the records of that category, and only their category.
    if (records > 0) {
        const qsizetype pick = qsizetype(choices.below(quint64(records)));
        FavoriteRecord picked;
        std::memcpy(picked.data(), input.constData() + pick * FavoriteRecord::Size, FavoriteRecord::Size);
        const QString oldName = picked.category();
        const QByteArray oldBytes = filetext::encode(oldName);
        const QString newName = QStringLiteral("Renamed");
        const int rewritten = RenameCategoryInRecords(oldName, newName);
        const QByteArray after = readBytes(FavDataPath());
        FUZZ_CHECK(after.size() == input.size(), QByteArray::number(after.size()));
        int expected = 0;
        for (qsizetype r = 0; r < records; ++r) {
            const qsizetype at = r * FavoriteRecord::Size;
            const QByteArray was = input.mid(at, FavoriteRecord::Size);
            const QByteArray now = after.mid(at, FavoriteRecord::Size);
            if (fieldAt(input, r, Field::Category) != oldBytes) {
                FUZZ_CHECK(now == was, "record " + QByteArray::number(r) + " changed");
                continue;
            }
            ++expected;
            const int cat = FavoriteRecord::offset(Field::Category);
            FUZZ_CHECK(now.left(cat) == was.left(cat) && now.mid(cat + 1 + 7) == was.mid(cat + 1 + 7) &&
                           now.mid(cat, 8) == "\x07Renamed",
                       "record " + QByteArray::number(r) + ": " + hexOf(now));
        }
        FUZZ_CHECK(rewritten == expected, QByteArray::number(rewritten) + " of " + QByteArray::number(expected));
        FUZZ_CHECK(after.mid(records * FavoriteRecord::Size) == input.mid(records * FavoriteRecord::Size),
                   "the part-record at the end changed");
    }
    return 0;
}
