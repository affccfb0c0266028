#pragma once

#include "EditorRequest.h"
#include "FavoriteRecord.h"

#include <QDialog>
#include <QPointer>

class FavoriteCatalog;
class FavoriteStore;
class FrontPage;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class TFrmFav;

// The favorite editor: adds a favorite (add mode) or changes one in place (edit mode).
// Made for one use by its opener, shown modally and destroyed when it closes.
// The dialog's state (EditMode, RecordNo, FavID, CurrentFavorite, DroppedFile, DroppedTitle) is
// the request it was opened for, set by the opener before showing.
class TFrmEdtFav : public QDialog, public EditorRequest {
    Q_OBJECT
public:
    // mainWindow receives the new or moved buttons; favorites tell which ones a link repeats;
    // owner is the opening window.
    TFrmEdtFav(TFrmFav* mainWindow, FavoriteStore& store, FavoriteCatalog& favorites, QWidget* owner);

    void FormCreate();
    void FormShow();
    void BtnApdClick();
    void BtnEdtClick();
    void BtnCancelClick();
    void BtnDownloadClick();
    void EdtUrlChange();
    // Files or links dropped on the open dialog; the last one's values remain.
    void DropOnEditor(const QMimeData* data);

signals:
    // "Download Video": the download page for this link.
    void videoPageRequested(const QString& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createControls();
    void setFields(const QString& name, const QString& comment, const QString& url);
    // The category box's choice; false (after telling the user) when it cannot be saved.
    // A new category of that name; false when the name is refused (after saying why).
    bool createCategory(const QString& name);
    bool takeCategory(QString& name, int& position);
    // Says, below the URL field, which favorite already has the link typed there.
    void showDuplicate();
    // Whether the video button is there, and the URL field's width beside it.
    void placeVideoButton();
    // The browser's address, arrived after the editor showed: it goes into the URL field unless
    // the user typed there or dropped something since.
    void takeBrowserAddress(const QString& address);

    QPointer<TFrmFav> m_main;
    QGroupBox* m_groupBox = nullptr;
    QLineEdit* m_edtName = nullptr;
    QLineEdit* m_edtUrl = nullptr;
    QLineEdit* m_edtComment = nullptr;
    QComboBox* m_cmbCate = nullptr;
    QPushButton* m_btnApd = nullptr;
    QPushButton* m_btnEdt = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnDownload = nullptr;
    QLabel* m_lblDuplicate = nullptr;
    bool m_shown = false;
    bool m_urlEdited = false;
    // Add was pressed while the page's address was on its way: it is done once the address is there.
    bool m_addWhenAddressComes = false;
    QPointer<FrontPage> m_frontPage;
    FavoriteStore& m_store;
    FavoriteCatalog& m_favorites;
    const QStringList& m_categoryList;
};
