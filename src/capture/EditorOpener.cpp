#include "EditorOpener.h"

#include "TFrmEdtFav.h"
#include "TFrmFav.h"

EditorOpener::EditorOpener(TFrmFav* mainWindow, FavoriteCatalog& favorites, const QStringList& CategoryList,
                           QObject* parent)
    : QObject(parent), m_main(mainWindow), m_favorites(favorites), m_categoryList(CategoryList) {}

int EditorOpener::open(QWidget* owner, const EditorRequest& request) {
    QPointer<TFrmEdtFav> editor = new TFrmEdtFav(m_main, m_favorites, m_categoryList, owner);
    connect(editor, &TFrmEdtFav::videoPageRequested, this, &EditorOpener::videoPageRequested);
    static_cast<EditorRequest&>(*editor) = request;
    const int result = editor->exec();
    delete editor;
    return result;
}

void EditorOpener::openForDrop(QWidget* owner, const QList<DroppedItem>& items) {
    QPointer<QWidget> guard(owner);
    for (const DroppedItem& item : items) {
        if (!guard)
            return;
        EditorRequest request;
        request.DroppedFile = item.handOver();
        request.DroppedTitle = item.title;
        open(owner, request);
    }
}
