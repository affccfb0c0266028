#include "EditorOpener.h"

#include "AppState.h"
#include "TFrmEdtFav.h"
#include "TFrmFav.h"

#include <QScopeGuard>

EditorOpener::EditorOpener(TFrmFav* mainWindow, FavoriteCatalog& favorites, QObject* parent)
    : QObject(parent), m_main(mainWindow), m_favorites(favorites) {}

int EditorOpener::open(QWidget* owner, bool editMode, int recordNo, qint32 favId, const QString& droppedTitle) {
    const auto clear = qScopeGuard([] { appState().DroppedFile.clear(); });
    QPointer<TFrmEdtFav> editor = new TFrmEdtFav(m_main, m_favorites, owner);
    connect(editor, &TFrmEdtFav::videoPageRequested, this, &EditorOpener::videoPageRequested);
    editor->EditMode = editMode;
    editor->RecordNo = recordNo;
    editor->FavID = favId;
    editor->DroppedTitle = droppedTitle;
    const int result = editor->exec();
    delete editor;
    return result;
}

void EditorOpener::openForDrop(QWidget* owner, const QList<DroppedItem>& items) {
    QPointer<QWidget> guard(owner);
    for (const DroppedItem& item : items) {
        if (!guard)
            return;
        appState().DroppedFile = item.handOver();
        open(owner, false, 0, 0, item.title);
    }
}
