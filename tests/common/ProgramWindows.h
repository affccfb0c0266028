#pragma once

#include "PinletApp.h"
#include "TFrmFav.h"

// Starts the windows of a whole run, wired as the program wires them (DropZone, editors,
// options, help, video page), with the main window hidden, and gives the main window.
inline TFrmFav& startHidden(PinletApp& app) {
    app.start(true);
    return *app.mainWindow();
}
