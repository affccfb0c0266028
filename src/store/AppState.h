#pragma once

#include "FavoriteRecord.h"

#include <QString>
#include <QStringList>

// The hand-over state that the windows share. One object for the run; tests start each case
// from a fresh one with resetAppState().
struct AppState {
    QStringList CategoryList;
};

AppState& appState();
void resetAppState();
