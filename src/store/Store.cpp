/*
 * Opens, changes and closes Config.INI and Fav.Dat within each call. Fav.Dat is handled as fixed
 * records of FavoriteRecord::Size bytes, whose positions and counts are record numbers: writes go
 * through changeFavData, which seeks to a 1-based record or to the end, and reads go through
 * readBlocks, which hands over up to 256 records per system call. A category rename saves the new
 * key together with a RenameCategory note, rewrites the matching records, and only then clears the
 * note, so that FinishInterruptedRename can complete a rename cut short at the next start.
 */
#include "Store.h"

#include "FileText.h"
#include "PinletError.h"
#include "ProductInfo.h"
#include "ProgramFolder.h"
#include "RecordFile.h"
#include "Settings.h"

#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <optional>

namespace {
// Writes records from the 1-based at on (at the end when none) by write.
void changeFavData(std::optional<int> at, const std::function<void(RecordFile& file)>& write) {
    RecordFile f(FavDataPath(), FavoriteRecord::Size);
    f.open();
    // The 1-based at becomes a 0-based record index (at 3 seeks to 2), while nullopt seeks to
    // size(), which is the end.
    f.seek(at ? qint64(*at) - 1 : f.size());
    write(f);
}
} // namespace

QString ConfigPath() { return dataFolder() + product::ConfigFileName; }

QString FavDataPath() { return dataFolder() + product::FavDataFileName; }

IniFile configFile() { return IniFile(ConfigPath()); }

void CreateFavDataWhenMissing() {
    if (!QFileInfo::exists(FavDataPath()))
        RecordFile::create(FavDataPath());
}

void AppendFavorite(const FavoriteRecord& CurrentFavorite) {
    changeFavData(std::nullopt, [&](RecordFile& f) {
        f.write(CurrentFavorite.data());
    });
}

void AppendFavorites(const std::vector<FavoriteRecord>& records) {
    changeFavData(std::nullopt, [&](RecordFile& f) {
        for (const FavoriteRecord& rec : records)
            f.write(rec.data());
    });
}

namespace {
// Visits the records from 1-based from on, at most howMany (all when negative), in blocks as
// they lie in memory: one system call for many records.
void readBlocks(const QString& path, int from, int howMany,
                const std::function<void(const char* records, qint64 n, int firstCount)>& visit) {
    RecordFile f(path, FavoriteRecord::Size);
    f.open();
    if (from > 1)
        f.seek(std::min<qint64>(from - 1, f.size()));
    constexpr qint64 kBlock = 256;
    // count starts at the real position, so numbering stays right even after the clamp.
    int count = int(f.position());
    qint64 left = howMany < 0 ? f.size() : howMany;
    // An edit reads one record: no buffer for 256.
    QByteArray block(std::clamp<qint64>(left, 1, kBlock) * FavoriteRecord::Size, Qt::Uninitialized);
    while (left > 0) {
        const qint64 n = f.readNextBlock(block.data(), std::min(kBlock, left));
        // The file can run out before left does, for instance when howMany asks for more records
        // than remain after from.
        if (n == 0)
            break;
        left -= n;
        // With from 1, the first block of 256 starts at count 1 and the next at 257.
        visit(block.constData(), n, count + 1);
        count += int(n);
    }
}

void readRecords(const QString& path, FavoriteRecord& into, const std::function<void(int count)>& visit, int from = 1,
                 int howMany = -1) {
    readBlocks(path, from, howMany, [&](const char* records, qint64 n, int firstCount) {
        for (qint64 k = 0; k < n; ++k) {
            // Every record is copied into the same into, so a visitor that keeps a reference sees
            // it overwritten by the next record.
            std::memcpy(into.data(), records + k * FavoriteRecord::Size, FavoriteRecord::Size);
            visit(firstCount + int(k));
        }
    });
}
} // namespace

void ReadFavoriteBlocks(const QString& path, const std::function<void(const char* records, qint64 n)>& visit) {
    readBlocks(path, 1, -1, [&](const char* records, qint64 n, int) { visit(records, n); });
}

void ForEachFavorite(const std::function<void(const FavoriteRecord& CurrentFavorite)>& visit) {
    FavoriteRecord rec;
    readRecords(FavDataPath(), rec, [&](int) { visit(rec); });
}

void ReadEveryFavorite(const std::function<void(const FavoriteRecord& record, int count)>& visit) {
    ReadFavoritesFrom(1, visit);
}

void ReadFavoritesFrom(int count, const std::function<void(const FavoriteRecord& record, int count)>& visit,
                       int howMany) {
    FavoriteRecord rec;
    readRecords(FavDataPath(), rec, [&](int n) { visit(rec, n); }, count, howMany);
}

FoundFavorite FindFavoriteById(qint32 id) {
    RecordFile f(FavDataPath(), FavoriteRecord::Size);
    f.open();
    FoundFavorite found;
    int count = 0;
    // Reading stops at the first match, and later records with the same ID are never seen.
    while (!f.atEnd()) {
        f.readNext(found.CurrentFavorite.data());
        ++count;
        if (found.CurrentFavorite.id() == id) {
            found.count = count;
            return found;
        }
    }
    // On a miss, an empty FoundFavorite is returned rather than the last record read, so count 0
    // comes with a default record.
    return {};
}

void OverwriteFavorite(int count, const FavoriteRecord& CurrentFavorite) {
    changeFavData(count, [&](RecordFile& f) {
        f.write(CurrentFavorite.data());
    });
}

bool TornCategoryRewrite(QByteArrayView field, int split, const QByteArray& oldName, const QByteArray& newName) {
    constexpr int kField = 1 + FavoriteRecord::maxLength(FavoriteRecord::Field::Category);
    // kField counts the length byte and the longest text. A split outside 1 to kField-1, or a name
    // too long for the field, cannot describe a torn write.
    if (field.size() != kField || split < 1 || split >= kField || oldName.size() >= kField ||
        newName.size() >= kField)
        return false;
    // Before the split the new length byte and text, after it the old text, wherever they say anything.
    if (static_cast<unsigned char>(field[0]) != newName.size())
        return false;
    // The new bytes are checked only up to the split and the new name's length. For example, old
    // "Work", new "Home" and split 3 give the field 4,'H','o','r','k', which passes here and in
    // the next loop.
    for (int p = 1; p < split && p <= newName.size(); ++p)
        if (field[p] != newName[p - 1])
            return false;
    // From the split on, the bytes must still be those of the old text, as far as the old name
    // reaches.
    for (int p = split; p <= oldName.size() && p < kField; ++p)
        if (field[p] != oldName[p - 1])
            return false;
    // Already whole under the new name: nothing torn.
    return field.sliced(1, newName.size()) != newName;
}

int RenameCategoryInRecords(const QString& oldName, const QString& newName, bool finishing) {
    const QByteArray old = filetext::encode(oldName);
    const QByteArray renamed = filetext::encode(newName);
    constexpr int kAt = FavoriteRecord::offset(FavoriteRecord::Field::Category);
    constexpr int kField = 1 + FavoriteRecord::maxLength(FavoriteRecord::Field::Category);
    const qint64 page = RecordFile::pageSize();
    RecordFile f(FavDataPath(), FavoriteRecord::Size);
    f.open();
    FavoriteRecord rec;
    int rewritten = 0;
    while (!f.atEnd()) {
        const qint64 k = f.position();
        f.readNext(rec.data());
        // The comparison is byte for byte on the encoded names, so a record reading "work" is not
        // renamed when oldName is "Work".
        bool rename = rec.bytes(FavoriteRecord::Field::Category) == old;
        if (!rename && finishing) {
            // A kill during the record's write leaves the pages before a boundary written and
            // those after it not: one inside the category field leaves a name that is neither.
            const qint64 field = k * FavoriteRecord::Size + kAt;
            // This is the number of field bytes before the next page boundary: with a page of 4096
            // and the field at offset 4090, split is 6, and split < kField means the boundary
            // falls inside the field.
            const int split = int(page - field % page);
            rename = split < kField &&
                     TornCategoryRewrite(QByteArrayView(rec.data() + kAt, kField), split, old, renamed);
        }
        if (rename) {
            rec.setCategory(newName);
            // readNext moved past the record, so the write must seek back to k, or it would
            // overwrite the following record.
            f.seek(k);
            f.write(rec.data());
            ++rewritten;
        }
    }
    return rewritten;
}

void ReadCategories(QStringList& list) { ReadCategories(configFile().load(), list); }

// Names are deduplicated by case folding, and the first spelling wins: "Work" and then "work" give
// only "Work".
void ReadCategories(const IniDocument& doc, QStringList& list) {
    list.clear();
    QSet<QString> seen;
    for (const QString& key : doc.keys(settings::kCategories)) {
        const QString folded = key.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        list.append(key);
    }
}

void ResetSlotCounters(IniDocument& doc, const QStringList& categories) {
    for (const QString& name : categories)
        settings::setSlotCounter(doc, name, 1);
}

// The whole document is loaded and saved, so other sections remain, and keys in [Categories] that
// are not in CategoryList keep their values.
void WriteCategories(const QStringList& CategoryList) {
    const IniFile ini = configFile();
    IniDocument doc = ini.load();
    ResetSlotCounters(doc, CategoryList);
    ini.save(doc);
}

namespace {

// The value as the kind writes it back, or nothing when it does not convert.
std::optional<QString> convertValue(const QString& value, int kind) {
    // Date and time checks use the default locale, so the same text can convert on one system and
    // fail on another.
    const QLocale locale;
    switch (kind) {
    case 0: {
        const auto v = parseIniInteger(unquotedIniValue(value));
        if (!v)
            return std::nullopt;
        // Any nonzero integer becomes 1, so "5" is written back as "1".
        return QString::number(*v != 0 ? 1 : 0);
    }
    case 1: {
        const auto v = parseIniInteger(unquotedIniValue(value));
        if (!v)
            return std::nullopt;
        return QString::number(*v);
    }
    case 2:
        return value;
    case 3:
        if (!locale.toDate(value, QLocale::ShortFormat).isValid())
            return std::nullopt;
        return value;
    case 4:
        if (!locale.toTime(value, QLocale::ShortFormat).isValid() &&
            !locale.toTime(value, QLocale::LongFormat).isValid())
            return std::nullopt;
        return value;
    case 5:
        if (!locale.toDateTime(value, QLocale::ShortFormat).isValid())
            return std::nullopt;
        return value;
    default: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        // Up to 15 significant digits are kept: "0.50" is written back as "0.5".
        return QString::number(d, 'g', 15);
    }
    }
}

} // namespace

bool RenameIniKey(const QString& path, const QString& section, const QString& oldKey, int valueKind,
                  const QString& newKey) {
    // A missing file returns false and no file is created.
    if (!QFileInfo::exists(path))
        return false;
    const IniFile ini(path);
    IniDocument doc = ini.load();
    if (!RenameIniKeyIn(doc, section, oldKey, valueKind, newKey))
        return false;
    try {
        // A failed save becomes false instead of an exception.
        ini.save(doc);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool RenameIniKeyIn(IniDocument& doc, const QString& section, const QString& oldKey, int valueKind,
                    const QString& newKey) {
    if (!doc.sectionExists(section))
        return false;
    auto pairs = doc.pairs(section);
    bool found = false;
    // Every value in the section is converted, not only the renamed key's, so one unconvertible
    // value anywhere fails the rename. Only the first key that matches regardless of case is
    // renamed.
    for (auto& [key, value] : pairs) {
        if (!found && key.compare(oldKey, Qt::CaseInsensitive) == 0) {
            key = newKey;
            found = true;
        }
        const auto converted = convertValue(value, valueKind);
        if (!converted)
            return false;
        value = *converted;
    }
    if (!found)
        return false;
    // pairs is a working list that is put into doc only here, so every earlier return leaves doc
    // as it was.
    doc.replaceSection(section, pairs);
    return true;
}

namespace {
// While a category is renamed, this section names it: a rename cut short (a crash, a kill)
// is finished at the next start, so that no favorite stays under a name no page has.
const QString kRenameNote = QStringLiteral("RenameCategory");

void clearRenameNote() {
    const IniFile ini = configFile();
    IniDocument doc = ini.load();
    doc.eraseSection(kRenameNote);
    ini.save(doc);
}
} // namespace

void RenameCategoryInStore(const QString& oldName, const QString& newName) {
    const IniFile ini = configFile();
    IniDocument doc = ini.load();
    // Conversion fails when any value in the section is not an integer, for example "Misc=abc".
    // The renamed key then moves to the end with the integer read from it, which is 1 when it is
    // unreadable.
    if (!RenameIniKeyIn(doc, settings::kCategories, oldName, 1, newName)) {
        // A value that does not convert: the key goes, and comes back at the end of the section.
        const int v = doc.readInteger(settings::kCategories, oldName, 1);
        doc.deleteKey(settings::kCategories, oldName);
        doc.setInteger(settings::kCategories, newName, v);
    }
    // The key's new name and the note in one write: either both are in the file or neither.
    doc.eraseSection(kRenameNote);
    doc.setValue(kRenameNote, QStringLiteral("From"), oldName);
    doc.setValue(kRenameNote, QStringLiteral("To"), newName);
    ini.save(doc);
    // The note is cleared only once every record has been rewritten, so a kill before that leaves
    // the note for FinishInterruptedRename to act on.
    RenameCategoryInRecords(oldName, newName);
    clearRenameNote();
}

bool RenameWaitsToFinish(const IniDocument& doc) { return doc.sectionExists(kRenameNote); }

bool FinishInterruptedRename() {
    const IniDocument doc = configFile().load();
    if (!doc.sectionExists(kRenameNote))
        return false;
    const QString from = doc.readString(kRenameNote, QStringLiteral("From"), QString());
    const QString to = doc.readString(kRenameNote, QStringLiteral("To"), QString());
    // With an empty name or no Fav.Dat, no records are rewritten, yet the note is still cleared
    // and true is returned.
    if (!from.isEmpty() && !to.isEmpty() && QFileInfo::exists(FavDataPath()))
        RenameCategoryInRecords(from, to, true);
    clearRenameNote();
    return true;
}
