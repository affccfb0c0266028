#pragma once

#include "FavoriteRecord.h"

#include <QString>
#include <QStringList>

// The hand-over state that the windows share. One object for the run; tests start each case
// from a fresh one with resetAppState().
struct AppState {
    FavoriteRecord CurrentFavorite;
    QStringList CategoryList;
    QString DroppedFile;
    QString PresetCategoryName;
    bool CategoryCreated = false;
    QString VideoUrl;
    bool NewWindowMode = false;
    int CurrentCategoryIndex = 0;
};

AppState& appState();
void resetAppState();
