#pragma once

#include <QStringList>

class ImportPlan;
class TFrmFav;

// The links of the favorites that are live, whatever their category: what an import compares with.
QStringList LiveFavoriteUrls();

// Writes an import through the store and the main window: missing categories are appended as
// new pages, the favorites appended to Fav.Dat with new IDs, and their buttons made at once.
// Nothing that exists is changed. Returns how many favorites were added; throws PinletError.
int WriteImport(const ImportPlan& plan, bool keepDuplicates, TFrmFav& main);
