#pragma once

#include "FavoriteRecord.h"

#include <QString>

// What a favorite editor is opened for: a favorite to change in place (EditMode, at RecordNo,
// with FavID, as CurrentFavorite held it when it was found), or a new one, filled from a dropped
// item when DroppedFile is not empty.
struct EditorRequest {
    bool EditMode = false;
    int RecordNo = 0;
    qint32 FavID = 0;
    FavoriteRecord CurrentFavorite;
    // The dropped item's local path or web link.
    QString DroppedFile;
    // The title a dragged web link carried; empty for files.
    QString DroppedTitle;
};
