#pragma once

#include "IniFile.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "FavoriteRecord.h"

// Operations on Config.INI and Fav.Dat. A record read is handed back (CurrentFavorite), a record
// to write is handed in. Files are opened and closed inside each operation.
QString ConfigPath();
QString FavDataPath();
IniFile configFile();

// Creates an empty Fav.Dat when there is none.
void CreateFavDataWhenMissing();
// Writes CurrentFavorite as a new last record (a trailing part-record is overwritten).
void AppendFavorite(const FavoriteRecord& CurrentFavorite);
// Writes the records one after the other as new last records, in one opening of the file.
void AppendFavorites(const std::vector<FavoriteRecord>& records);
// Reads every whole record in order and hands each to visit.
void ForEachFavorite(const std::function<void(const FavoriteRecord& CurrentFavorite)>& visit);
// The same with the record's 1-based position, count.
void ReadEveryFavorite(const std::function<void(const FavoriteRecord& record, int count)>& visit);
// The same from the record at 1-based count on, at most howMany of them (all when negative).
void ReadFavoritesFrom(int count, const std::function<void(const FavoriteRecord& record, int count)>& visit,
                       int howMany = -1);
// Every whole record of the file at path in order, a block of n records at a time as they lie in
// memory (FavoriteRecord::Size bytes each, valid during the call): for a reader of many records
// that needs no copy of each. It touches no shared state, so another thread may call it.
void ReadFavoriteBlocks(const QString& path, const std::function<void(const char* records, qint64 n)>& visit);
// A record found in Fav.Dat: its 1-based position (0 when none was found) and the record.
struct FoundFavorite {
    int count = 0;
    FavoriteRecord CurrentFavorite;
};
// Finds the first record with this ID, reading the file up to it.
FoundFavorite FindFavoriteById(qint32 id);
// Writes CurrentFavorite over the record at 1-based count.
void OverwriteFavorite(int count, const FavoriteRecord& CurrentFavorite);
// Gives every record whose Category is exactly oldName (removed ones too) the category
// newName, in place. Returns how many records were rewritten. finishing: a rename that was cut
// short is finished, and a record whose rewrite the cut tore (see RecordFile::pageSize) is
// taken as one of oldName too.
int RenameCategoryInRecords(const QString& oldName, const QString& newName, bool finishing = false);

// The [Categories] key names in file order (a name repeated in another letter case counts once).
void ReadCategories(QStringList& list);
// The same from a document already read.
void ReadCategories(const IniDocument& doc, QStringList& list);
// Writes 1 under every name of CategoryList, in one write of the file.
void WriteCategories(const QStringList& CategoryList);
// What WriteCategories writes, on a document in memory.
void ResetSlotCounters(IniDocument& doc, const QStringList& categories);
// Renames a key in place, keeping its value and its position. valueKind: 0 Boolean, 1 integer,
// 2 text, 3 date, 4 time, 5 date and time, other floating point. The section is rebuilt in
// memory and the file written once, so a failure leaves the file as it was.
bool RenameIniKey(const QString& path, const QString& section, const QString& oldKey, int valueKind,
                  const QString& newKey);
// The same on a document in memory; false leaves doc as it was.
bool RenameIniKeyIn(IniDocument& doc, const QString& section, const QString& oldKey, int valueKind,
                    const QString& newKey);
// Renames a category in Config.INI and in every record of Fav.Dat, so that a kill at any moment
// loses no favorite from view: the key and a note naming the rename are written at once, the
// records are rewritten, then the note goes. Throws PinletError when a write fails.
void RenameCategoryInStore(const QString& oldName, const QString& newName);
// At start: finishes a rename that a note says was cut short. True when there was one.
bool FinishInterruptedRename();
// Whether a category field is one that the rewrite of a record from oldName to newName left
// torn, at the first split bytes of the field (the bytes before a page boundary written, those
// after it not).
bool TornCategoryRewrite(QByteArrayView field, int split, const QByteArray& oldName, const QByteArray& newName);
// Whether a note says that a rename was cut short (FinishInterruptedRename has work to do).
bool RenameWaitsToFinish(const IniDocument& doc);
