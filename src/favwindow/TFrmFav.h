#pragma once

#include "EditorRequest.h"
#include "FavoriteCatalog.h"
#include "FavoriteRecord.h"
#include "LoadPlan.h"
#include "SlotCounters.h"

#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <future>
#include <optional>

class ButtonBox;
class FavoriteStore;
class FindBox;
struct CategoryProblem;
class IniDocument;
class MainWindowHost;
class QMimeData;
struct PendingButton;
class FavButton;
class QMenu;
class QTabWidget;
class QTimer;
class QToolButton;
class QAction;
class QSystemTrayIcon;

// The main window: one tab page per category, each with a box of favorite buttons. It changes
// categories and favorites through the store and shows them as the store announces them. What
// it needs of other windows it asks for by its signals; its owner connects them and then runs
// FormCreate. Without a host it stands alone: no DropZone, and it takes no drops.
class TFrmFav : public QMainWindow {
    Q_OBJECT
public:
    // favorites: the store's favorites as the find box looks them up.
    TFrmFav(FavoriteStore& store, FavoriteCatalog& favorites, MainWindowHost* host = nullptr, QWidget* parent = nullptr);
    ~TFrmFav() override;

    // In-memory settings, read at start and changed by the options dialog's OK: whether
    // favorites open in a new browser window, and the category chosen last for adding.
    bool NewWindowMode = false;
    int CurrentCategoryIndex = 0;

    QTabWidget* pageControl() const { return m_pageControl; }
    ButtonBox* buttonBox(int position) const;
    // The button of a favorite, made now if its page has not been shown yet; null when none.
    FavButton* favoriteButton(qint32 id);
    QList<FavButton*> favoriteButtons();
    bool hasFavoriteButton(qint32 id) const { return m_buttons.contains(id) || pendingIds().contains(id); }

    // Creation sequence of the window. A load begun before the window was built is taken when it
    // fits what the start found; otherwise the favorites are read now.
    void FormCreate(EarlyLoad early = {});
    // Builds the page "TBST"+i with its box "SBOX"+i as the last tab.
    void BuildCategoryPage(int i, bool atStartUp);
    void LoadFavoriteButtons();
    // The button of CurrentFavorite on page i, in the category's next slot. During a load the
    // button of a page not yet shown is only noted (null is returned) and made when it shows.
    FavButton* AddFavoriteButton(int i, const FavoriteRecord& CurrentFavorite);
    // The buttons of many new favorites (page, record) at once, as a load makes them: the
    // counters are read and written once, and a page not yet shown makes its buttons when it shows.
    void AddFavoriteButtons(const QList<QPair<int, FavoriteRecord>>& buttons);
    void FavBtnMouseMove(QWidget* sender);
    void SBOXdblClick(QWidget* sender);
    // Destroys every favorite button (and only those).
    void DestroyFavoriteButtons();
    // Lays every favorite button out anew with the layout the settings file holds now, closing
    // the gaps removed favorites left, and shows the active page again.
    void RelayoutButtons();

    // The position number that ends a component name, such as 3 of "SBOX3"; -1 when none.
    static int PositionFromName(const QString& name, const QString& prefix);
    // The category name shown by page i.
    QString pageCaption(int i) const;

    // Opening favorites.
    void FavBtnClick(FavButton* sender);
    // Opens a favorite's link as a click on its button does, in the mode the options set.
    void OpenFavorite(const QString& link);
    void MenuOpenUrlClick();
    // Edit and Delete of the favorite menu, on the button it was opened for.
    void MenuEditFavClick();
    void MenuRemoveFavClick();
    // The same for the favorite with this ID, whether or not its button exists yet.
    void EditFavorite(qint32 id);
    void RemoveFavorite(qint32 id);
    // The find box over the pages: a printable key that no control takes, or Ctrl+F, opens it.
    FindBox* findBox() const { return m_findBox; }
    // The category names in page order, as the store holds them.
    const QStringList& categoryList() const { return m_categoryList; }
    // The hotkey was pressed: an add-mode editor.
    void hotykey();
    // The favorite button on which the favorite menu was opened last.
    QWidget* popupComponent() const { return m_popupComponent; }
    void setPopupComponent(QWidget* w) { m_popupComponent = w; }
    // "Download video": the download page for the link of the favorite under the menu.
    void Youtube1Click();

    // Categories.
    // New category: asks for the name, or takes PresetCategoryName when it is not empty (and then
    // says nothing when the name exists). Returns CategoryCreated: whether this call made one.
    bool SBtnNewCateClick(const QString& PresetCategoryName = QString());
    void SBtnRemoveCateClick();
    void Edit1Click();
    void RenameCategory();
    void PageControl1MouseDown(Qt::MouseButton button, const QPoint& tabBarPos);
    void ShowDropZone1Click();

    // Window state, tray and exit.
    // Saves size and active page and hides the window to the tray; false when saving failed.
    bool FormCloseQuery();
    void N3Click();
    // The desktop session ends (or SIGTERM/SIGINT): the loop ends and nothing is saved.
    void EndSession();
    void TuopanClick();
    void ShowMainWindow();
    void HideMainWindow();
    void ShowTaskbarButton();
    void BitBtn1Click();
    void FormDblClick();
    void SBtnSetupClick();
    // Whatever mouse button was released at posInButton, with the cursor at cursorPos on the
    // screen: the Help menu at the button's lower-left corner.
    void SBtnAboutMouseUp(const QPoint& posInButton, const QPoint& cursorPos);
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }
    // Width plus gap of the buttons laid out last: how far one more button per row widens the
    // window. 0 until the first button.
    int buttonPitch() const { return m_buttonPitch; }
    // The five [Size] keys that an Exit saves.
    void SaveExitState();
    // How "&Exit" of the tray ends the process (tests replace it).
    static void setProcessExit(std::function<void(int)> exitFunction);

signals:
    // A step of FormCreate, once the categories are read: the DropZone is made now.
    void dropZoneRequested();
    // The DropZone goes to its saved place and shows its picture.
    void dropZonePlaced(QPoint topLeft);
    void showDropZoneRequested();
    // A favorite editor: add mode, or edit mode on a record found in the file.
    void editorRequested(const EditorRequest& request);
    // Files or links were dropped on the window; data lives only while the signal is handled.
    void dataDropped(const QMimeData* data);
    void optionsRequested();
    void helpMenuRequested(QPoint globalPos);
    void videoPageRequested(const QString& url);
    // The settings ask for Ctrl+D at start.
    void hotKeyRequested();
    // The window was shown by the program (not by the window system): time for the update check.
    void shownByProgram();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createControls();
    void createMenus();
    void createTray();
    void renumberPages(int from);
    // What the store announces.
    void pageAdded(int i);
    void pageRenamed(int i, const QString& name);
    void pageRemoved(int i);
    void favoriteChanged(const FavoriteRecord& before, const FavoriteRecord& after);
    void rebuildPages();
    void placeFirstStartHint();
    // [Size] keys in their order: Height, Width, then Top and Right when a DropZone place is
    // given, then CateID.
    void writeWindowState(IniDocument& doc, std::optional<QPoint> dropZone) const;
    // Says what went wrong (an existing name only when sayExists); false when nothing did.
    bool refused(const CategoryProblem& problem, bool sayExists);
    // Runs addButtons with the slot counters kept in memory, then writes them once (when save).
    void countingSlotsOnce(const std::function<void()>& addButtons, bool save);
    void registerButton(FavButton* button);
    FavButton* makeButton(qint32 id, const QString& name, const QString& url, const QString& comment, int captionBytes,
                          const QRect& rect, ButtonBox* box);
    void materialize(ButtonBox* box);
    // A load into pages that are all built, hidden and empty can be planned on another thread.
    bool canPlanLoad() const;
    std::future<LoadPlan> startLoadPlan(SlotCounters counters) const;
    void applyLoadPlan(LoadPlan plan);
    void materializePart(ButtonBox* box, int bottom, int count);
    void materializeInSight(ButtonBox* box);
    void fillShownPage();

    FavoriteStore& m_store;
    const QStringList& m_categoryList;
    MainWindowHost* m_host = nullptr;
    FavoriteCatalog& m_favorites;
    QTabWidget* m_pageControl = nullptr;
    FindBox* m_findBox = nullptr;
    QLabel* m_firstStartHint = nullptr; // where to begin, while there is no category
    QToolButton* m_sbtnAbout = nullptr;
    QToolButton* m_sbtnSetup = nullptr;
    QToolButton* m_sbtnNewCate = nullptr;
    QToolButton* m_sbtnRemoveCate = nullptr;
    QToolButton* m_bitBtn1 = nullptr;
    QToolButton* m_bitBtn2 = nullptr;
    QMenu* m_popupMenu1 = nullptr;
    QMenu* m_popupMenu3 = nullptr;
    QMenu* m_popupMenu4 = nullptr;
    QMenu* m_popupMenu2 = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QAction* m_youtube1 = nullptr;
    QAction* m_n1 = nullptr;
    QHash<qint32, FavButton*> m_buttons;
    // The page of each waiting button by ID; built from the pages when first needed after a
    // planned load (m_pendingIndexed false until then).
    QHash<qint32, ButtonBox*>& pendingIds() const;
    mutable QHash<qint32, ButtonBox*> m_pendingIds;
    mutable bool m_pendingIndexed = true;
    // Makes the rest of the shown page's waiting buttons, a part at each idle moment.
    QTimer* m_fillTimer = nullptr;
    QPointer<QWidget> m_popupComponent;

    // The counters of the load that runs; buttons added at other times count in the file.
    std::optional<SlotCounters> m_load;
    // The boxes by position during that load: no search of the page per favorite.
    QList<ButtonBox*> m_loadBoxes;
    bool m_duplicateReported = false;
    // The first write of the start failed: the load does not report the same failure again.
    bool m_startWriteFailed = false;
    // Where the DropZone was placed at start, for an Exit without a DropZone window.
    QPoint m_dropZonePos;
    int m_buttonPitch = 0;
};
