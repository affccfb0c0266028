#pragma once

#include "EditorRequest.h"
#include "LinkSources.h"

#include <QList>
#include <QObject>
#include <QPointer>

class FavoriteCatalog;
class FavoriteStore;
class QWidget;
class TFrmFav;

// Opens favorite editors for the main window, modally, each destroyed when it closes, and
// passes their requests for the video page on. Its editors look repeated links up in favorites.
class EditorOpener : public QObject {
    Q_OBJECT
public:
    EditorOpener(TFrmFav* mainWindow, FavoriteStore& store, FavoriteCatalog& favorites, QObject* parent = nullptr);

    // An editor owned by owner, for what request asks.
    int open(QWidget* owner, const EditorRequest& request = {});
    // One add-mode editor per dropped item, one after the other; cancelling one goes on with the next.
    void openForDrop(QWidget* owner, const QList<DroppedItem>& items);

signals:
    void videoPageRequested(const QString& url);

private:
    QPointer<TFrmFav> m_main;
    FavoriteStore& m_store;
    FavoriteCatalog& m_favorites;
};
