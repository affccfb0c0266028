/*
 * Fills the favorite window's hook table with lambdas that tie the main window to the drop zone,
 * the global hotkey and the favorite editors. The drop zone and the hotkey live in function-local
 * static QPointers, which turn null when their objects are deleted; each hook checks for that
 * first, so a hook that needs one of them does nothing until createDropZone or registerHotKey has
 * run.
 */
#include "CaptureHooks.h"

#include "AppState.h"
#include "EditorOpening.h"
#include "ErrorReport.h"
#include "FavWindowHooks.h"
#include "GlobalHotkey.h"
#include "LinkSources.h"
#include "TFrmFav.h"
#include "TFrmMain.h"

#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace {

// A function-local static, created on first use and reset to null by QPointer when the window is
// deleted.
QPointer<TFrmMain>& dropZone() {
    static QPointer<TFrmMain> window;
    return window;
}

QPointer<GlobalHotkey>& hotkey() {
    static QPointer<GlobalHotkey> key;
    return key;
}

} // namespace

void installCaptureHooks() {
    FavWindowHooks& h = favWindowHooks();
    h.createDropZone = [](TFrmFav* main) {
        // Deleting the earlier zone first keeps at most one drop zone; on a null pointer the
        // delete does nothing.
        delete dropZone();
        auto* zone = new TFrmMain(main);
        dropZone() = zone;
        // The DropZone lives as long as the main window.
        QObject::connect(main, &QObject::destroyed, zone, [zone] { delete zone; });
        zone->show();
    };
    h.dropZoneItemAdded = [](int position, const QString& name) {
        if (dropZone())
            dropZone()->itemAdded(position, name);
    };
    h.dropZoneItemRenamed = [](int position, const QString& name) {
        if (dropZone())
            dropZone()->itemRenamed(position, name);
    };
    h.dropZoneItemRemoved = [](int position) {
        if (dropZone())
            dropZone()->itemRemoved(position);
    };
    h.showDropZone = [] {
        if (dropZone()) {
            dropZone()->show();
            dropZone()->raise();
        }
    };
    h.dropZoneGeometry = [] { return dropZone() ? dropZone()->frameGeometry() : QRect(); };
    h.placeDropZone = [](int top, int left) {
        if (dropZone())
            dropZone()->move(left, top);
    };
    h.showDropZoneImage = [] {
        if (dropZone())
            dropZone()->image()->show();
    };
    h.openEditor = [](TFrmFav* main, bool editMode, int recordNo, qint32 favId) {
        OpenFavoriteEditor(main, main, editMode, recordNo, favId);
    };
    h.registerHotKey = [](TFrmFav* main) {
        if (!hotkey()) {
            // Made once: release hands the object to main as its parent, and when main deletes it
            // the QPointer turns null, so a later call makes a new one.
            hotkey() = createGlobalHotkey().release();
            hotkey()->setParent(main);
            QObject::connect(hotkey(), &GlobalHotkey::activated, main,
                             [main] { runGuarded([main] { main->hotykey(); }); });
        }
        // A key that another program holds is not reported: Ctrl+D then simply stays theirs.
        hotkey()->registerKey();
    };
    h.releaseHotKey = [] {
        if (hotkey())
            hotkey()->unregisterKey();
    };
    // A drop is accepted only when DroppedItems finds at least one item in it.
    h.acceptsDrop = [](const QMimeData* data) { return !DroppedItems(data).isEmpty(); };
    h.dataDropped = [](const QMimeData* data, TFrmFav* main) {
        const QList<DroppedItem> items = DroppedItems(data);
        // The drag ends first; the editors then open one after the other.
        QTimer::singleShot(0, main, [main, items] { runGuarded([&] { OpenEditorsForDrop(main, main, items); }); });
    };
}
