#pragma once

#include "FavoriteCatalog.h"
#include "FavoriteStore.h"
#include "MainWindowHost.h"
#include "TFrmFav.h"

// The main window made as the program makes it, on the test's program folder, standing alone:
// no DropZone, no drops. A test that listens to what the window asks of others connects to a
// plain TFrmFav first and runs FormCreate itself.
struct OwnStore {
    FavoriteStore store;
    FavoriteCatalog favorites{store};
};
class StandaloneMainWindow : public OwnStore, public TFrmFav {
public:
    explicit StandaloneMainWindow(MainWindowHost* host = nullptr) : TFrmFav(store, favorites, host) { FormCreate(); }
};

// Answers the main window's questions as a test sets them.
struct FakeMainWindowHost : MainWindowHost {
    std::optional<QPoint> dropZone;
    bool takesDrops = false;
    std::optional<QPoint> dropZonePosition() const override { return dropZone; }
    bool acceptsDrop(const QMimeData*) const override { return takesDrops; }
};
