#pragma once

#include "FavoriteCatalog.h"
#include "FavoriteStore.h"
#include "MainWindowHost.h"

#include <QObject>
#include <QPointer>
#include <memory>

class EditorOpener;
class GlobalHotkey;
class HelpMenu;
struct InstanceRequest;
class LinkCheckWindow;
class TFrmAbout;
class TFrmFav;
class TFrmMain;
class TYoutb;

// The program's composition root: it owns every window and service of a run and is the one
// place where they are connected. A window asks for another by a signal; this class answers.
class PinletApp : public QObject, public MainWindowHost {
    Q_OBJECT
public:
    explicit PinletApp(QObject* parent = nullptr);
    ~PinletApp() override;

    // Makes the windows in their order (main window with its DropZone, about box, video page)
    // and shows the main window unless the run starts hidden in the tray.
    void start(bool startHidden);

    TFrmFav* mainWindow() const { return m_main.get(); }
    TFrmMain* dropZone() const;
    TFrmAbout* aboutBox() const { return m_aboutBox.get(); }
    TYoutb* videoPage() const { return m_videoPage.get(); }
    HelpMenu* helpMenu() const;
    GlobalHotkey* hotkey() const;
    EditorOpener* editorOpener() const { return m_editors.get(); }
    FavoriteStore& store() { return m_store; }
    FavoriteCatalog& favorites() { return m_favorites; }
    // The link check's window; null until "Check Links…" first asks for it.
    LinkCheckWindow* linkCheck() const { return m_linkCheck.get(); }

    // A second start asked this copy to come to the front.
    void restore();
    // Ctrl+D: from the options dialog (and at start when the settings ask for it).
    void setHotKey(bool on);
    // Ctrl+D, also asked for by the command line (a desktop's own shortcut runs it): the editor
    // for the front-most browser page, whose window is read before the editor takes the focus;
    // its address follows into the editor when the browser gives it. heldAlready:
    // the page was read before (HoldFrontBrowser) and is not to be read again.
    void addFrontPage(bool heldAlready = false);
    void openOptions();
    void openVideoPage(const QString& VideoUrl);
    // The one place for a request of a later copy or of this copy's command line: restore,
    // add the front page, import or export. atStart: it came on this copy's own command line, so
    // the front page was read before the windows came up and the window stays as the start left it.
    void handleRequest(const InstanceRequest& request, bool atStart = false);
    // The import preview for source ("firefox", "chromium", a file; empty: the user picks),
    // then the import when the user confirms.
    void importBookmarks(const QString& source);
    // Every live favorite to a bookmark file at path (empty: the user picks).
    void exportBookmarks(const QString& path);
    void openLinkCheck();

    std::optional<QPoint> dropZonePosition() const override;
    bool acceptsDrop(const QMimeData* data) const override;

private:
    void makeDropZone();
    void tellHotkeyUnavailable();
    void connectMainWindow();

    // Declared first so that they go last: every window follows the store, and the other
    // windows refer to the main window.
    FavoriteStore m_store;
    FavoriteCatalog m_favorites{m_store};
    std::unique_ptr<TFrmFav> m_main;
    std::unique_ptr<EditorOpener> m_editors;
    std::unique_ptr<TFrmAbout> m_aboutBox;
    std::unique_ptr<TYoutb> m_videoPage;
    std::unique_ptr<LinkCheckWindow> m_linkCheck;
    QPointer<TFrmMain> m_dropZone;
    QPointer<HelpMenu> m_helpMenu;
    QPointer<GlobalHotkey> m_hotkey;
    bool m_hotkeyNoticeShown = false;
};
