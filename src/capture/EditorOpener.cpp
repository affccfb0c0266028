/*
 * Opens favorite editors on request: open makes one TFrmEdtFav, forwards its video-page signal,
 * copies the request into it, runs it modally and deletes it; openForDrop calls open once for each
 * dropped item.
 */
#include "EditorOpener.h"

#include "TFrmEdtFav.h"
#include "TFrmFav.h"

EditorOpener::EditorOpener(TFrmFav* mainWindow, FavoriteStore& store, FavoriteCatalog& favorites, QObject* parent)
    : QObject(parent), m_main(mainWindow), m_store(store), m_favorites(favorites) {}

int EditorOpener::open(QWidget* owner, const EditorRequest& request) {
    // Held in a QPointer because exec runs an event loop in which the owner, and with it the
    // editor, can be deleted; the delete then finds null and does nothing.
    QPointer<TFrmEdtFav> editor = new TFrmEdtFav(m_main, m_store, m_favorites, owner);
    connect(editor, &TFrmEdtFav::videoPageRequested, this, &EditorOpener::videoPageRequested);
    // Assigns only the EditorRequest base part of the editor, which is where the request's fields
    // live.
    static_cast<EditorRequest&>(*editor) = request;
    const int result = editor->exec();
    delete editor;
    return result;
}

void EditorOpener::openForDrop(QWidget* owner, const QList<DroppedItem>& items) {
    QPointer<QWidget> guard(owner);
    for (const DroppedItem& item : items) {
        // Stops when the owner was destroyed while an earlier editor was open.
        if (!guard)
            return;
        EditorRequest request;
        request.DroppedFile = item.handOver();
        request.DroppedTitle = item.title;
        open(owner, request);
    }
}
