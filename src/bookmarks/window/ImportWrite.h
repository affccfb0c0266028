#pragma once

#include <QStringList>

class ImportPlan;
class FavoriteStore;

// The links of the favorites that are live, whatever their category: what an import compares with.
QStringList LiveFavoriteUrls();

// Writes an import through the store: missing categories are appended, then the favorites to
// Fav.Dat with new IDs, each in one batch that the windows follow. Nothing that exists is
// changed. Returns how many favorites were added; throws PinletError.
int WriteImport(const ImportPlan& plan, bool keepDuplicates, FavoriteStore& store);
