/*
 * Builds and links the program's windows: start creates the main favorites window, the editor
 * opener, the about box, the help menu and the video page. It then routes the signals of the main
 * window, help menu, hotkey and link check window to methods that open editors, the DropZone,
 * options, import and export. handleRequest maps requests from other copies, or from the command
 * line at start, onto those same methods. start must come first, since most methods return at once
 * while m_main is null. Work on favorites goes through runGuarded, and a false result ends the
 * method before its report.
 */
#include "PinletApp.h"

#include "BookmarkExport.h"
#include "Dialogs.h"
#include "EditorOpener.h"
#include "ErrorReport.h"
#include "GlobalHotkey.h"
#include "HelpMenu.h"
#include "ImportWrite.h"
#include "InstanceRequest.h"
#include "LinkCheckWindow.h"
#include "FrontPage.h"
#include "LinkSources.h"
#include "ProductInfo.h"
#include "TFrmAbout.h"
#include "TFrmFav.h"
#include "TFrmImport.h"
#include "TFrmMain.h"
#include "TFrmSetup.h"
#include "TYoutb.h"
#include "ToolWindow.h"
#include "UpdateCheck.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>

PinletApp::PinletApp(QObject* parent) : QObject(parent) {}

// m_main goes last, since the editor opener and the DropZone were built with a pointer to it.
PinletApp::~PinletApp() {
    // The DropZone and the hotkey refer to the main window: they end before it.
    delete m_dropZone;
    delete m_hotkey;
    m_linkCheck.reset();
    m_videoPage.reset();
    m_aboutBox.reset();
    m_editors.reset();
    m_main.reset();
}

TFrmMain* PinletApp::dropZone() const { return m_dropZone; }

HelpMenu* PinletApp::helpMenu() const { return m_helpMenu; }

GlobalHotkey* PinletApp::hotkey() const { return m_hotkey; }

// The EarlyLoad begun here is handed to FormCreate, which takes over the reading.
void PinletApp::start(bool startHidden) {
    // Reading many favorites takes longer than building the windows: it begins first.
    EarlyLoad early = EarlyLoad::begin();
    m_main = std::make_unique<TFrmFav>(m_store, m_favorites, this);
    // The editor opener is built with the main window, so it must come after it.
    m_editors = std::make_unique<EditorOpener>(m_main.get(), m_store, m_favorites);
    connect(m_editors.get(), &EditorOpener::videoPageRequested, this, &PinletApp::openVideoPage);
    // Connections are made before FormCreate, so any signal the main window sends while being
    // created reaches these handlers.
    connectMainWindow();
    m_main->FormCreate(std::move(early));
    if (!startHidden)
        m_main->show();
    // Hidden until "About"; the video page until a link is sent to it.
    m_aboutBox = std::make_unique<TFrmAbout>();
    m_helpMenu = new HelpMenu(m_main.get(), m_aboutBox.get());
    connect(m_helpMenu, &HelpMenu::importBookmarksRequested, this, [this] { importBookmarks(QString()); });
    connect(m_helpMenu, &HelpMenu::exportBookmarksRequested, this, [this] { exportBookmarks(QString()); });
    connect(m_helpMenu, &HelpMenu::checkLinksRequested, this, &PinletApp::openLinkCheck);
    m_videoPage = std::make_unique<TYoutb>();
}

void PinletApp::connectMainWindow() {
    TFrmFav* main = m_main.get();
    connect(main, &TFrmFav::dropZoneRequested, this, &PinletApp::makeDropZone);
    connect(main, &TFrmFav::dropZonePlaced, this, [this](QPoint topLeft) {
        if (m_dropZone) {
            m_dropZone->move(topLeft);
            m_dropZone->image()->show();
        }
    });
    connect(main, &TFrmFav::showDropZoneRequested, this, [this] {
        if (m_dropZone) {
            m_dropZone->show();
            m_dropZone->raise();
        }
    });
    connect(main, &TFrmFav::editorRequested, this,
            [this](const EditorRequest& request) { m_editors->open(m_main.get(), request); });
    // The dropped items are read from the MIME data at once; the deferred call captures that list
    // by value, not the QMimeData pointer.
    connect(main, &TFrmFav::dataDropped, this, [this](const QMimeData* data) {
        const QList<DroppedItem> items = DroppedItems(data);
        // The drag ends first; the editors then open one after the other.
        QTimer::singleShot(0, m_main.get(),
                           [this, items] { runGuarded([&] { m_editors->openForDrop(m_main.get(), items); }); });
    });
    connect(main, &TFrmFav::optionsRequested, this, &PinletApp::openOptions);
    connect(main, &TFrmFav::helpMenuRequested, this, [this](QPoint globalPos) {
        if (m_helpMenu)
            m_helpMenu->popup(globalPos);
    });
    connect(main, &TFrmFav::videoPageRequested, this, &PinletApp::openVideoPage);
    connect(main, &TFrmFav::hotKeyRequested, this, [this] { setHotKey(true); });
    connect(main, &TFrmFav::shownByProgram, this,
            [this] { UpdateTrigger(m_main.get(), ShortDateText(QLocale(), QDate::currentDate())); });
}

// Any earlier DropZone is deleted, so at most one exists at a time.
void PinletApp::makeDropZone() {
    delete m_dropZone;
    m_dropZone = new TFrmMain(m_main.get(), *m_editors, m_store);
    m_dropZone->show();
}

void PinletApp::restore() {
    if (!m_main)
        return;
    m_main->ShowMainWindow();
    // A modal dialog of this copy is its last active window: it comes to the front.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

// Turning the key off unregisters it but keeps the object. Turning it on creates the object once,
// with this as its Qt parent, and registers the key on every call.
void PinletApp::setHotKey(bool on) {
    if (!on) {
        if (m_hotkey)
            m_hotkey->unregisterKey();
        return;
    }
    if (!m_hotkey) {
        m_hotkey = createGlobalHotkey().release();
        m_hotkey->setParent(this);
        connect(m_hotkey, &GlobalHotkey::activated, this, [this] { addFrontPage(); });
        connect(m_hotkey, &GlobalHotkey::unavailable, this, &PinletApp::tellHotkeyUnavailable);
    }
    // A key that another program holds is not reported: Ctrl+D then simply stays theirs.
    m_hotkey->registerKey();
}

// heldAlready is true for a request at start, which skips HoldFrontBrowser before the main
// window's hotykey runs.
void PinletApp::addFrontPage(bool heldAlready) {
    if (!m_main)
        return;
    if (!heldAlready)
        HoldFrontBrowser(2000);
    runGuarded([this] { m_main->hotykey(); });
}

// Where the desktop gives no global key, the user learns once, without a dialog in the way,
// what to use instead.
void PinletApp::tellHotkeyUnavailable() {
    // The flag holds for the life of this object, so the notice shows at most once.
    if (m_hotkeyNoticeShown)
        return;
    m_hotkeyNoticeShown = true;
    // The notice is non-modal and deletes itself on close, so no pointer to it is kept.
    auto* notice = new QMessageBox(QMessageBox::Information, product::Name,
                                   QStringLiteral("This desktop did not give Pinlet the key Ctrl+D.\n\n"
                                                  "To add the page of the browser in front as a favorite, bind the "
                                                  "command \"pinlet --add-front-page\" to a key in your desktop's "
                                                  "keyboard settings, or drop a link or a file on the DropZone."),
                                   QMessageBox::Ok);
    notice->setObjectName(QStringLiteral("hotkeyNotice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setWindowModality(Qt::NonModal);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();
}

// While the modal dialog runs, its hotKeyChanged signal turns the hotkey on or off at once through
// setHotKey.
void PinletApp::openOptions() {
    TFrmSetup dialog(m_main.get());
    if (m_hotkey)
        dialog.setAssignedTrigger(m_hotkey->assignedTrigger());
    connect(&dialog, &TFrmSetup::hotKeyChanged, this, &PinletApp::setHotKey);
    dialog.exec();
}

void PinletApp::openVideoPage(const QString& VideoUrl) {
    if (m_videoPage)
        m_videoPage->showPage(VideoUrl);
}

// A front-page request at start skips the hold, and an import or export from a later copy first
// brings the window up.
void PinletApp::handleRequest(const InstanceRequest& request, bool atStart) {
    switch (request.kind) {
    case InstanceRequest::Kind::AddFrontPage:
        addFrontPage(atStart);
        return;
    case InstanceRequest::Kind::Import:
    case InstanceRequest::Kind::Export:
        // Asked by a later copy, the window comes up with the preview or the report.
        if (!atStart)
            restore();
        if (request.kind == InstanceRequest::Kind::Import)
            importBookmarks(request.argument);
        else
            exportBookmarks(request.argument);
        return;
    case InstanceRequest::Kind::Restore:
        restore();
        return;
    }
}

// Existing URLs are read first, so the preview can tell which links are already present. With an
// empty source, nothing is loaded before the dialog runs.
void PinletApp::importBookmarks(const QString& source) {
    if (!m_main)
        return;
    QStringList existing;
    if (!runGuarded([&] { existing = LiveFavoriteUrls(); }))
        return;
    TFrmImport dialog(m_store.categories(), existing, m_main.get());
    // A source that cannot be read has been reported; nothing is offered, nothing added.
    if (!source.isEmpty() && !dialog.loadSource(source, QDir::homePath()))
        return;
    // Nothing is written unless the dialog was accepted and a plan exists.
    if (dialog.exec() != QDialog::Accepted || !dialog.plan())
        return;
    int added = 0;
    if (!runGuarded([&] { added = WriteImport(*dialog.plan(), dialog.keepDuplicates(), m_store); }))
        return;
    Dialogs::instance().messageBox(
        m_main.get(),
        QStringLiteral("%1 favorites were imported from %2.").arg(QString::number(added), dialog.sourceLabel()),
        QStringLiteral("Import Bookmarks"), Dialogs::Icon::Information, Dialogs::Buttons::Ok);
}

// An empty path opens a save dialog proposing pinlet-bookmarks.html in the home folder; cancelling
// it returns an empty name and ends the export.
void PinletApp::exportBookmarks(const QString& path) {
    if (!m_main)
        return;
    QString target = path;
    if (target.isEmpty())
        target = QFileDialog::getSaveFileName(m_main.get(), QStringLiteral("Export Bookmarks"),
                                              QDir::homePath() + QStringLiteral("/pinlet-bookmarks.html"),
                                              QStringLiteral("Bookmark files (*.html *.htm)"));
    if (target.isEmpty())
        return;
    int written = 0;
    if (!runGuarded([&] { written = bookmarkexport::exportFavorites(target, m_store.categories()); }))
        return;
    Dialogs::instance().messageBox(
        m_main.get(), QStringLiteral("%1 favorites were written to %2.").arg(QString::number(written), target),
        QStringLiteral("Export Bookmarks"), Dialogs::Icon::Information, Dialogs::Buttons::Ok);
}

// The window is made and connected once, then reused, so later calls neither duplicate connections
// nor lose its state.
void PinletApp::openLinkCheck() {
    if (!m_linkCheck) {
        m_linkCheck = std::make_unique<LinkCheckWindow>(m_store, m_favorites);
        LinkCheckWindow* check = m_linkCheck.get();
        // Each favorite of the list is opened, edited and deleted as its button's menu does it.
        connect(check, &LinkCheckWindow::openRequested, this, [this](const QString& link) {
            if (m_main)
                m_main->OpenFavorite(link);
        });
        connect(check, &LinkCheckWindow::editRequested, this, [this](qint32 id) {
            if (m_main)
                runGuarded([&] { m_main->EditFavorite(id); });
        });
        connect(check, &LinkCheckWindow::removeRequested, this, [this](qint32 id) {
            if (m_main)
                runGuarded([&] { m_main->RemoveFavorite(id); });
        });
    }
    m_linkCheck->showWindow();
}

// An empty result also comes when no DropZone exists.
std::optional<QPoint> PinletApp::dropZonePosition() const {
    // Where a Wayland compositor put it is not known here, and could not be asked for again:
    // the saved place stays as it was.
    if (!m_dropZone || !canPlaceOwnWindows())
        return std::nullopt;
    return m_dropZone->frameGeometry().topLeft();
}

// A drop is accepted when it yields at least one item.
bool PinletApp::acceptsDrop(const QMimeData* data) const { return !DroppedItems(data).isEmpty(); }
