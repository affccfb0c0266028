/*
 * Shows the favorites as buttons on one tab page per category, with a tool bar, menus, a tray icon
 * and a find box. At start FormCreate builds the pages while a LoadPlan is read on another thread,
 * then gives each page's ButtonBox its waiting buttons; these become widgets only when their page
 * comes in sight or a button is asked for by ID. Later changes come as FavoriteStore signals that
 * add, change or remove single buttons, or rebuild every page.
 */
#include "TFrmFav.h"

#include "AppIcon.h"
#include "ButtonBox.h"
#include "CategoryName.h"
#include "CategoryStore.h"
#include "Dialogs.h"
#include "ErrorReport.h"
#include "FavButton.h"
#include "FavHint.h"
#include "FavoriteStore.h"
#include "FileText.h"
#include "FindBox.h"
#include "LoadPlan.h"
#include "MainWindowHost.h"
#include "OpenUrl.h"
#include "PinletError.h"
#include "ProcessExit.h"
#include "ProductInfo.h"
#include "Settings.h"
#include "Shell.h"
#include "SlotCounters.h"
#include "Store.h"
#include "Utf8.h"
#include "WindowReuse.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <climits>

namespace {

// Hints show after the mouse rests 200 ms on a control.
class HintTimingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Only the hint's wake-up delay is replaced; every other style hint is answered by the base
    // style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 200;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QIcon themedIcon(const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
}

// Kept for the whole run and first set to exitAtOnce; setProcessExit replaces it, and N3Click
// calls whatever it holds after saving the exit state.
std::function<void(int)>& processExit() {
    static std::function<void(int)> f = [](int code) { exitAtOnce(code); };
    return f;
}

// An edited favorite's button shows the first ten bytes of its name.
constexpr int kEditCaptionBytes = 10;

// Zero without a primary screen. The DropZone's place is stored as a distance from the right edge:
// on a 1920-pixel screen a stored 200 gives x = 1720, and writeWindowState turns 1720 back into
// 200.
int screenWidth() {
    const QScreen* screen = QApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

} // namespace

// The fill timer is single-shot with no interval, so each start runs fillShownPage once when the
// event loop next has nothing to do. The controls, menus and tray are made before the store's
// signals are connected, so that their handlers find the page control and menus in place.
TFrmFav::TFrmFav(FavoriteStore& store, FavoriteCatalog& favorites, MainWindowHost* host, QWidget* parent)
    : QMainWindow(parent), m_store(store), m_categoryList(store.categories()), m_host(host), m_favorites(favorites) {
    setObjectName(QStringLiteral("FrmFav"));
    setWindowIcon(PinletIcon());
    m_fillTimer = new QTimer(this);
    m_fillTimer->setSingleShot(true);
    m_fillTimer->setInterval(0);
    connect(m_fillTimer, &QTimer::timeout, this, &TFrmFav::fillShownPage);
    createControls();
    createMenus();
    createTray();
    connect(&store, &FavoriteStore::categoryAdded, this, [this](int i) { pageAdded(i); });
    connect(&store, &FavoriteStore::categoryRenamed, this, &TFrmFav::pageRenamed);
    connect(&store, &FavoriteStore::categoryRemoved, this, &TFrmFav::pageRemoved);
    connect(&store, &FavoriteStore::favoriteAdded, this, [this](int, const FavoriteRecord& record) {
        // pageOf gives a negative page when the record has none to show on; then no button is
        // made.
        if (const int page = m_store.pageOf(record); page >= 0)
            AddFavoriteButton(page, record);
    });
    connect(&store, &FavoriteStore::favoritesAdded, this, [this](int, const std::vector<FavoriteRecord>& records) {
        // The whole batch is gathered first so that AddFavoriteButtons reads and writes the slot
        // counters once for all of it.
        QList<QPair<int, FavoriteRecord>> buttons;
        buttons.reserve(qsizetype(records.size()));
        for (const FavoriteRecord& record : records)
            if (const int page = m_store.pageOf(record); page >= 0)
                buttons.append({page, record});
        AddFavoriteButtons(buttons);
    });
    connect(&store, &FavoriteStore::favoriteChanged, this,
            [this](int, const FavoriteRecord& before, const FavoriteRecord& after) { favoriteChanged(before, after); });
    // favoriteButton first makes the button if it still waits, so the delete also removes a
    // waiting favorite; with no button it yields null, which delete ignores.
    connect(&store, &FavoriteStore::favoriteRemoved, this,
            [this](int, const FavoriteRecord& before) { delete favoriteButton(before.id()); });
    connect(&store, &FavoriteStore::favoritesReloaded, this, &TFrmFav::RelayoutButtons);
    connect(&store, &FavoriteStore::categoriesReloaded, this, &TFrmFav::rebuildPages);
}

void TFrmFav::setProcessExit(std::function<void(int)> exitFunction) { processExit() = std::move(exitFunction); }

TFrmFav::~TFrmFav() {
    // Pages, boxes and buttons report their end to members of this window: end them first,
    // with this window's filter gone, so that it never sees a tab widget half destroyed.
    QTabWidget* pages = std::exchange(m_pageControl, nullptr);
    // Each box that ends looks for its waiting buttons among these: with nothing left to look
    // through, an exit with 100,000 waiting favorites does not scan them once per page.
    m_pendingIds.clear();
    // Marked as indexed, so pendingIds never builds the cleared table again from the boxes as they
    // end.
    m_pendingIndexed = true;
    pages->tabBar()->removeEventFilter(this);
    pages->removeEventFilter(this);
    delete pages;
}

void TFrmFav::createControls() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setFixedHeight(60);
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, bar);
    auto makeButton = [&](const char* name, const QString& text, const QIcon& icon) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setIcon(icon);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    m_sbtnAbout = makeButton("SBtnAbout", QStringLiteral("Help"), themedIcon("help-contents", QStyle::SP_DialogHelpButton));
    m_sbtnSetup = makeButton("SBtnSetup", QStringLiteral("Options"),
                             themedIcon("preferences-system", QStyle::SP_FileDialogDetailedView));
    m_sbtnNewCate = makeButton("SBtnNewCate", QStringLiteral("New"), themedIcon("folder-new", QStyle::SP_FileDialogNewFolder));
    m_sbtnRemoveCate = makeButton("SBtnRemoveCate", QStringLiteral("Delete"), themedIcon("edit-delete", QStyle::SP_TrashIcon));
    m_bitBtn1 = makeButton("BitBtn1", QStringLiteral("TopMost"), themedIcon("go-top", QStyle::SP_TitleBarShadeButton));
    m_bitBtn2 = makeButton("BitBtn2", QStringLiteral("DC"), QIcon());
    m_bitBtn2->setEnabled(false);
    // The bar's last action is the one addWidget made for the DC button; hiding it keeps that
    // button out of the bar.
    bar->actions().last()->setVisible(false);
    connect(m_sbtnNewCate, &QToolButton::clicked, this, [this] { runGuarded([this] { SBtnNewCateClick(); }); });
    connect(m_sbtnRemoveCate, &QToolButton::clicked, this, [this] { runGuarded([this] { SBtnRemoveCateClick(); }); });
    connect(m_bitBtn1, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
    connect(m_sbtnSetup, &QToolButton::clicked, this, [this] { runGuarded([this] { SBtnSetupClick(); }); });
    // The Help menu opens when any mouse button is released over it (see eventFilter), and on
    // a press by keyboard or assistive tools, at the button's lower-left corner.
    m_sbtnAbout->installEventFilter(this);
    // No position in the button is given, so the menu's corner is the button's top-left plus its
    // height: a button at global (10, 40) that is 50 high gives (10, 90).
    connect(m_sbtnAbout, &QToolButton::clicked, this,
            [this] { SBtnAboutMouseUp(QPoint(0, 0), m_sbtnAbout->mapToGlobal(QPoint(0, 0))); });

    m_pageControl = new QTabWidget(this);
    m_pageControl->setObjectName(QStringLiteral("PageControl1"));
    m_pageControl->setDocumentMode(true);
    m_pageControl->setUsesScrollButtons(true);
    // A right click on the tab widget brings up the category menu; the pages built at start refuse
    // context menus, so a right click in their body never reaches it.
    m_pageControl->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pageControl, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popupMenu4->popup(m_pageControl->mapToGlobal(pos)); });
    // The tab bar is watched for right presses and double clicks, and the page control for resizes
    // and double clicks; see eventFilter.
    m_pageControl->tabBar()->installEventFilter(this);
    m_pageControl->installEventFilter(this);
    setCentralWidget(m_pageControl);

    // A newcomer's empty window says where to begin. It is part of the page control's surface:
    // clicks go through it as they would without it.
    m_firstStartHint = new QLabel(
        QStringLiteral("There are no categories yet.\n\n"
                       "Click \"New\" in the tool bar to make one, then double-click its page to add a "
                       "favorite, or press Ctrl+D in your browser.\n\n"
                       "\"Import Bookmarks\u2026\" in the Help menu brings in your browser's bookmarks."),
        m_pageControl);
    m_firstStartHint->setObjectName(QStringLiteral("FirstStartHint"));
    m_firstStartHint->setTextFormat(Qt::PlainText);
    m_firstStartHint->setWordWrap(true);
    m_firstStartHint->setAlignment(Qt::AlignCenter);
    m_firstStartHint->setForegroundRole(QPalette::PlaceholderText);
    m_firstStartHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_firstStartHint->hide();
    connect(m_pageControl, &QTabWidget::currentChanged, this, [this] { placeFirstStartHint(); });

    // The find box searches the catalog and opens its choice the same way a click on a button
    // would.
    m_findBox = new FindBox(m_favorites, m_pageControl, this);
    connect(m_findBox, &FindBox::favoriteChosen, this, &TFrmFav::OpenFavorite);
    auto* find = new QAction(this);
    find->setObjectName(QStringLiteral("FindFavorite"));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    find->setShortcutContext(Qt::WindowShortcut);
    addAction(find);
    connect(find, &QAction::triggered, this, [this] { m_findBox->open(QString()); });

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(status);
}

void TFrmFav::createMenus() {
    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto addItem = [](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    connect(addItem(m_popupMenu1, "MenuOpenUrl", QStringLiteral("Copy URL")), &QAction::triggered, this,
            [this] { MenuOpenUrlClick(); });
    // The separator and the video item are kept because FavBtnMouseMove shows or hides them for
    // each button before the menu opens.
    m_n1 = m_popupMenu1->addSeparator();
    m_n1->setObjectName(QStringLiteral("N1"));
    m_youtube1 = addItem(m_popupMenu1, "Youtube1", QStringLiteral("Download video"));
    connect(m_youtube1, &QAction::triggered, this, [this] { runGuarded([this] { Youtube1Click(); }); });
    m_popupMenu1->addSeparator()->setObjectName(QStringLiteral("N4"));
    connect(addItem(m_popupMenu1, "MenuEditFav", QStringLiteral("Edit")), &QAction::triggered, this,
            [this] { runGuarded([this] { MenuEditFavClick(); }); });
    connect(addItem(m_popupMenu1, "MenuRemoveFav", QStringLiteral("Delete")), &QAction::triggered, this,
            [this] { runGuarded([this] { MenuRemoveFavClick(); }); });

    m_popupMenu3 = new QMenu(this);
    m_popupMenu3->setObjectName(QStringLiteral("PopupMenu3"));

    m_popupMenu4 = new QMenu(this);
    m_popupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    connect(addItem(m_popupMenu4, "Edit1", QStringLiteral("&Edit")), &QAction::triggered, this,
            [this] { runGuarded([this] { Edit1Click(); }); });
    connect(addItem(m_popupMenu4, "Delete1", QStringLiteral("&Delete")), &QAction::triggered, this,
            [this] { runGuarded([this] { SBtnRemoveCateClick(); }); });
}

void TFrmFav::createTray() {
    m_popupMenu2 = new QMenu(this);
    m_popupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* n5 = m_popupMenu2->addAction(QStringLiteral("&Show MainForm"));
    n5->setObjectName(QStringLiteral("N5"));
    connect(n5, &QAction::triggered, this, [this] { TuopanClick(); });
    QAction* showDropZone = m_popupMenu2->addAction(QStringLiteral("Show &DropZone"));
    showDropZone->setObjectName(QStringLiteral("ShowDropZone1"));
    connect(showDropZone, &QAction::triggered, this, [this] { ShowDropZone1Click(); });
    QAction* n3 = m_popupMenu2->addAction(QStringLiteral("&Exit"));
    n3->setObjectName(QStringLiteral("N3"));
    connect(n3, &QAction::triggered, this, [this] { runGuarded([this] { N3Click(); }); });

    // Shown for the whole run. Where no tray exists yet, Qt shows the icon once one appears;
    // until then a second start or the DropZone brings the window back.
    m_trayIcon = new QSystemTrayIcon(PinletIcon(), this);
    m_trayIcon->setObjectName(QStringLiteral("CoolTrayIcon1"));
    m_trayIcon->setToolTip(product::Name);
    m_trayIcon->setContextMenu(m_popupMenu2);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            TuopanClick();
    });
    m_trayIcon->show();
}

void TFrmFav::FormCreate(EarlyLoad early) {
    // Order matters: the store is loaded and the slot counters are reset before the counters are
    // read, the plan's thread runs while the pages are built, and the buttons go into pages that
    // already exist.
    runGuarded([&] {
        QApplication::setStyle(new HintTimingStyle);
        runGuarded([this] { m_store.load(); });
        emit dropZoneRequested();
        setWindowTitle(product::Name);
        NewWindowMode = settings::newWindow(configFile().load());
        resize(580, 390);
        // Centred for the default size first; it is sized and centred again below, once the stored
        // window size is read.
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        // A settings file that cannot be written (read-only) is said once; the favorites still show.
        m_startWriteFailed = !runGuarded([&] { m_store.ResetSlotCounters(); });
        // The favorites are read on another thread while the pages are built.
        SlotCounters counters(configFile().load(), m_categoryList);
        std::future<LoadPlan> plan =
            early.fits(m_categoryList, counters) ? early.take() : startLoadPlan(std::move(counters));
        for (int i = 0; i < m_categoryList.size(); ++i)
            BuildCategoryPage(i, true);
        // The plan needs empty, hidden pages matching the category list. If that no longer holds,
        // the plan is not used and the favorites are read again one by one.
        if (canPlanLoad())
            applyLoadPlan(plan.get());
        else
            LoadFavoriteButtons();
        // From here on, loads save their counters again; only the start's own writes are skipped
        // after a failure.
        m_startWriteFailed = false;
        placeFirstStartHint();
        setAcceptDrops(true);
        const IniDocument ini = configFile().load();
        resize(settings::windowSize(ini));
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        const int cate = settings::activePage(ini);
        // An index out of range is not shown, but CurrentCategoryIndex keeps it; RelayoutButtons
        // checks the range again before using it.
        if (cate >= 0 && cate < m_pageControl->count())
            m_pageControl->setCurrentIndex(cate);
        CurrentCategoryIndex = cate;
        m_dropZonePos = QPoint(screenWidth() - settings::dropZoneRight(ini), settings::dropZoneTop(ini));
        emit dropZonePlaced(m_dropZonePos);
        if (settings::hotKey(ini))
            emit hotKeyRequested();
        // Once the pages are read: the two reads of Fav.Dat do not share the second processor.
        m_store.prepare();
    });
}

// Appends the tab for category i with its ButtonBox at the end of the page control, so i is
// expected to be the next position.
void TFrmFav::BuildCategoryPage(int i, bool atStartUp) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TBST") + QString::number(i));
    // Pages of the start carry an empty menu: a right click in their body shows nothing.
    if (atStartUp)
        page->setContextMenuPolicy(Qt::PreventContextMenu);
    auto* box = new ButtonBox(i, page);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    connect(box, &ButtonBox::mouseMoved, this, &TFrmFav::FavBtnMouseMove);
    connect(box, &ButtonBox::doubleClicked, this, &TFrmFav::SBOXdblClick);
    connect(box, &ButtonBox::sightWithPending, this, &TFrmFav::materializeInSight);
    connect(box, &QObject::destroyed, this, [this, box] {
        // Only a built table needs the box's entries removed; an unbuilt one is later made from
        // the boxes that still exist. The scan touches every entry, so each box that ends costs a
        // pass over the whole table.
        if (m_pendingIndexed)
            for (auto it = m_pendingIds.begin(); it != m_pendingIds.end();)
                it = it.value() == box ? m_pendingIds.erase(it) : std::next(it);
    });
    const QString caption = m_categoryList.value(i);
    page->setProperty("caption", caption);
    page->setAccessibleName(caption);
    m_pageControl->addTab(page, PlainButtonText(caption));
}

QString TFrmFav::pageCaption(int i) const {
    const QWidget* page = m_pageControl->widget(i);
    return page ? page->property("caption").toString() : QString();
}

ButtonBox* TFrmFav::buttonBox(int position) const {
    // The page of that position holds its box as a direct child: no search by name per button.
    QWidget* page = m_pageControl ? m_pageControl->widget(position) : nullptr;
    return page ? page->findChild<ButtonBox*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Built on first need: every box is walked once, and each waiting ID is put in with its box.
// Afterwards it is kept current by inserts in AddFavoriteButton and by removals in materializePart
// and the box's destroyed handler.
QHash<qint32, ButtonBox*>& TFrmFav::pendingIds() const {
    if (!m_pendingIndexed && m_pageControl) {
        m_pendingIndexed = true;
        for (int i = 0; i < m_pageControl->count(); ++i)
            if (ButtonBox* box = buttonBox(i))
                box->forEachPendingId([&](qint32 id) { m_pendingIds.insert(id, box); });
    }
    return m_pendingIds;
}

// A waiting button makes all of its page's waiting buttons, so that m_buttons then holds it; an
// unknown ID gives null.
FavButton* TFrmFav::favoriteButton(qint32 id) {
    if (ButtonBox* box = pendingIds().value(id))
        materialize(box);
    return m_buttons.value(id);
}

QList<FavButton*> TFrmFav::favoriteButtons() {
    for (int i = 0; i < m_pageControl->count(); ++i)
        if (ButtonBox* box = buttonBox(i); box && box->hasPending())
            materialize(box);
    return m_buttons.values();
}

void TFrmFav::materialize(ButtonBox* box) { materializePart(box, INT_MAX, INT_MAX); }

void TFrmFav::materializePart(ButtonBox* box, int bottom, int count) {
    // takePending hands over the waiting buttons up to that bottom, at most count of them. Each
    // becomes a shown widget with its texts decoded from the record's bytes, and it leaves the ID
    // table.
    box->takePending(bottom, count, [&](const PendingButton& p, const PendingButtons& pending) {
        if (m_pendingIndexed)
            m_pendingIds.remove(p.id);
        makeButton(p.id, filetext::decode(pending.text(p, 0).toByteArray()),
                   filetext::decode(pending.text(p, 1).toByteArray()),
                   filetext::decode(pending.text(p, 2).toByteArray()), p.captionBytes, p.rect, box)
            ->show();
    });
}

void TFrmFav::materializeInSight(ButtonBox* box) {
    // The buttons in sight at once; the rest of the page in small parts while the window is
    // idle, in their order (which is the order of the focus chain). A page of thousands made
    // at once would hold the window back for a long moment.
    materializePart(box, box->bottomInSight(), INT_MAX);
    if (box->hasPending())
        m_fillTimer->start();
}

// Makes up to 100 waiting buttons of the current page per idle turn, and starts the timer again
// while any still wait: 2,350 waiting buttons take 24 turns, 23 of 100 and one of 50. A hidden or
// filled page ends it.
void TFrmFav::fillShownPage() {
    constexpr int kPart = 100;
    ButtonBox* box = buttonBox(m_pageControl->currentIndex());
    if (!box || !box->isVisible() || !box->hasPending())
        return;
    materializePart(box, INT_MAX, kPart);
    if (box->hasPending())
        m_fillTimer->start();
}

// The caption shows only the first captionBytes of the name; without a box, the button belongs to
// the window itself.
FavButton* TFrmFav::makeButton(qint32 id, const QString& name, const QString& url, const QString& comment,
                               int captionBytes, const QRect& rect, ButtonBox* box) {
    auto* button = new FavButton(id, filetext::cutText(name, captionBytes), MakeFavHint(name, url, comment), url,
                                 box ? box->content() : this);
    button->setGeometry(rect);
    registerButton(button);
    return button;
}

bool TFrmFav::canPlanLoad() const {
    // A plan fits only a window with nothing in it yet: no buttons, no waiting IDs, one page per
    // category, and every box hidden and empty. The reason is that the plan gives each box its
    // whole page as waiting buttons.
    if (!m_buttons.isEmpty() || !pendingIds().isEmpty() || m_pageControl->count() != m_categoryList.size())
        return false;
    for (int i = 0; i < m_pageControl->count(); ++i) {
        const ButtonBox* box = buttonBox(i);
        if (!box || box->isVisible() || box->hasPending())
            return false;
    }
    return true;
}

std::future<LoadPlan> TFrmFav::startLoadPlan(SlotCounters counters) const {
    // The counters as the load begins, read by the caller: the plan's thread touches no shared state.
    return std::async(std::launch::async, planLoad, FavDataPath(), m_categoryList, std::move(counters));
}

// Hands each page its waiting buttons and sizes each box to the room its page needs; pages past
// the plan's list get nothing.
void TFrmFav::applyLoadPlan(LoadPlan plan) {
    QList<ButtonBox*> boxes;
    for (int i = 0; i < m_pageControl->count(); ++i)
        boxes.append(buttonBox(i));
    // The IDs of the waiting buttons are looked up only when first asked for (most starts never
    // ask): their table would cost the start a hash insertion per favorite.
    m_pendingIndexed = false;
    for (int i = 0; i < boxes.size() && i < plan.pages.size(); ++i) {
        boxes[i]->setPending(std::move(plan.pages[i]));
        // An empty extent means the page has no button, so the box keeps its size.
        if (!plan.extents[i].isEmpty())
            boxes[i]->fitButton(QRect(QPoint(0, 0), plan.extents[i]), 0, 0);
    }
    const ButtonLayout& layout = plan.counters.layout();
    // The pitch is a slot's width plus the gap between buttons, set only when a button was placed.
    if (plan.placedCount > 0)
        m_buttonPitch = layout.buttonWidth() + layout.effectiveB2BWidth();
    // A damaged file with a repeated ID: said once; the rest are shown.
    if (plan.repeatedId)
        showErrorReport(QStringLiteral("A component named %1 already exists").arg(plan.repeatedName));
    const IniFile ini = configFile();
    IniDocument doc = ini.load();
    // The counters after the plan are written back, and saved only when writeTo returns true and
    // the start's earlier write did not fail.
    if (plan.counters.writeTo(doc) && !m_startWriteFailed)
        ini.save(doc);
}

void TFrmFav::LoadFavoriteButtons() {
    // The plan's read runs on another thread but is waited for at once; it is used only while the
    // window is still empty.
    if (canPlanLoad()) {
        applyLoadPlan(startLoadPlan(SlotCounters(configFile().load(), m_categoryList)).get());
        return;
    }
    // One lookup per record finds its pages by the category's stored bytes, instead of a
    // comparison with every tab.
    const QHash<QByteArray, QList<int>> pages = pagesByCategory(m_categoryList, m_pageControl->count());
    countingSlotsOnce(
        [&] {
            ForEachFavorite([&](const FavoriteRecord& rec) {
                if (rec.id() < 0)
                    return;
                const auto it = pages.constFind(rec.bytes(FavoriteRecord::Field::Category));
                if (it == pages.constEnd())
                    return;
                // Each page whose caption has those bytes gets the record, in page order.
                for (int i : *it)
                    AddFavoriteButton(i, rec);
            });
        },
        !m_startWriteFailed);
}

void TFrmFav::AddFavoriteButtons(const QList<QPair<int, FavoriteRecord>>& buttons) {
    countingSlotsOnce(
        [&] {
            for (const auto& [page, record] : buttons)
                AddFavoriteButton(page, record);
        },
        true);
}

// Runs addButtons with one set of slot counters. While m_load is set, AddFavoriteButton takes
// slots from it instead of from the store. The boxes are gathered once and hold their extent until
// the guard releases it, also on a throw. A throw drops the counters unwritten and goes on up;
// otherwise they are written back once.
void TFrmFav::countingSlotsOnce(const std::function<void()>& addButtons, bool save) {
    const IniFile ini = configFile();
    m_load.emplace(ini.load(), m_categoryList);
    m_loadBoxes.clear();
    for (int i = 0; i < m_pageControl->count(); ++i)
        m_loadBoxes.append(buttonBox(i));
    for (ButtonBox* box : std::as_const(m_loadBoxes))
        if (box)
            box->holdExtent();
    const auto release = qScopeGuard([this] {
        for (ButtonBox* box : std::as_const(m_loadBoxes))
            if (box)
                box->releaseExtent();
        m_loadBoxes.clear();
    });
    m_duplicateReported = false;
    try {
        addButtons();
    } catch (...) {
        m_load.reset();
        throw;
    }
    // Moved out before the reset, so a later AddFavoriteButton takes slots from the store again.
    const SlotCounters done = std::move(*m_load);
    m_load.reset();
    IniDocument doc = ini.load();
    // The document is read afresh, and saved only when writeTo returns true and save was asked
    // for.
    if (done.writeTo(doc) && save)
        ini.save(doc);
}

// Puts one favorite on page i at its next slot. It returns null both when the button waits for its
// page and when a duplicate is skipped, so a null result alone does not tell which happened.
FavButton* TFrmFav::AddFavoriteButton(int i, const FavoriteRecord& CurrentFavorite) {
    const FavoriteRecord& rec = CurrentFavorite;
    const qint32 id = rec.id();
    if (hasFavoriteButton(id)) {
        const QString name = QStringLiteral("FavBtn") + QString::number(id);
        if (m_load) {
            // A damaged file with a repeated ID: say so once and go on with the rest.
            if (!m_duplicateReported) {
                m_duplicateReported = true;
                showErrorReport(QStringLiteral("A component named %1 already exists").arg(name));
            }
            return nullptr;
        }
        throw PinletError(QStringLiteral("A component named %1 already exists").arg(name));
    }
    int n;
    ButtonLayout layout;
    ButtonBox* box;
    // Inside a load, the load's counters give the slot when they cover page i; otherwise the store
    // takes it and fills in the layout.
    if (m_load && m_load->holds(i)) {
        n = m_load->take(i);
        layout = m_load->layout();
        // The box comes from the list gathered at the load's start, so there is no search per
        // button.
        box = i < m_loadBoxes.size() ? m_loadBoxes[i] : buttonBox(i);
    } else {
        n = m_store.TakeSlot(i, &layout);
        box = buttonBox(i);
    }
    m_buttonPitch = layout.buttonWidth() + layout.effectiveB2BWidth();

    const QRect rect = layout.slotRect(n);
    const int captionBytes = layout.effectiveCaptionLength();
    if (!box) {
        // No box of that position: the button exists, but nowhere to be seen.
        FavButton* button = makeButton(id, rec.name(), rec.url(), rec.comment(), captionBytes, rect, nullptr);
        button->hide();
        return button;
    }
    box->fitButton(rect, layout.effectiveB2BWidth(), layout.effectiveB2BHeight());
    // Only during a load, and only on a hidden page, is the button left waiting as its record's
    // raw bytes; pendingIds builds the table first if needed, so the insert lands in a whole
    // table.
    if (m_load && !box->isVisible()) {
        using F = FavoriteRecord::Field;
        box->addPending(id, captionBytes, rect, rec.view(F::Name), rec.view(F::Url), rec.view(F::Comment));
        pendingIds().insert(id, box);
        return nullptr;
    }
    FavButton* button = makeButton(id, rec.name(), rec.url(), rec.comment(), captionBytes, rect, box);
    button->show();
    return button;
}

// Every made button is entered by ID. Its destroyed handler removes the entry only while the entry
// still points at this button, so a newer button with the same ID keeps its own.
void TFrmFav::registerButton(FavButton* button) {
    const qint32 id = button->favoriteId();
    m_buttons.insert(id, button);
    connect(button, &QObject::destroyed, this, [this, id, button] {
        if (m_buttons.value(id) == button)
            m_buttons.remove(id);
    });
    connect(button, &FavButton::mouseMoved, this, &TFrmFav::FavBtnMouseMove);
    connect(button, &QPushButton::clicked, this, [this, button] { FavBtnClick(button); });
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    // The right-clicked button is remembered for the menu's actions, and the menu items are set
    // for it before the menu pops up.
    connect(button, &QWidget::customContextMenuRequested, this, [this, button](const QPoint& pos) {
        m_popupComponent = button;
        FavBtnMouseMove(button);
        m_popupMenu1->popup(button->mapToGlobal(pos));
    });
}

// The list is copied and the table cleared before the deletes, so their destroyed handlers find
// nothing to remove; each box's extent is then reset.
void TFrmFav::DestroyFavoriteButtons() {
    const auto buttons = m_buttons.values();
    m_buttons.clear();
    m_pendingIds.clear();
    m_pendingIndexed = true;
    qDeleteAll(buttons);
    for (int i = 0; i < m_pageControl->count(); ++i)
        if (ButtonBox* box = buttonBox(i))
            box->resetExtent();
}

// Rebuilds every button from the file with fresh slot counters, with the page control hidden
// meanwhile; the remembered page is shown again if it still exists.
void TFrmFav::RelayoutButtons() {
    m_pageControl->hide();
    // The page control comes back whatever happens to the rebuild.
    const auto showAgain = qScopeGuard([this] { m_pageControl->show(); });
    DestroyFavoriteButtons();
    m_store.ResetSlotCounters();
    LoadFavoriteButtons();
    m_pageControl->show();
    const int i = CurrentCategoryIndex;
    if (i >= 0 && i < m_pageControl->count())
        m_pageControl->setCurrentIndex(i);
}

// The status line shows the hint's URL without line breaks; the video item shows only for a video
// link, and a sender that is not a FavButton gives an empty message.
void TFrmFav::FavBtnMouseMove(QWidget* sender) {
    const auto* button = qobject_cast<FavButton*>(sender);
    const QString u = button ? ExtractUrl(button->hint()) : QString();
    statusBar()->showMessage(QString(u).remove(QStringLiteral("\r\n")));
    m_youtube1->setVisible(IsVideoLink(button ? button->link() : QString()));
    m_n1->setVisible(true);
}

void TFrmFav::Youtube1Click() {
    const auto* b = qobject_cast<FavButton*>(m_popupComponent.data());
    if (!b)
        return;
    // The link the button keeps, which also decided that the item shows: read back from the
    // hint, a name containing "Path:" would send part of the name.
    emit videoPageRequested(b->link());
}

// The page number comes from the box's name, SBOX followed by its position; a name without that
// prefix or number gives -1.
void TFrmFav::SBOXdblClick(QWidget* sender) {
    CurrentCategoryIndex = PositionFromName(sender->objectName(), QStringLiteral("SBOX"));
    emit editorRequested({});
}

// The number after the prefix, or -1: "FavBtn12" with "FavBtn" gives 12, while "FavBtn" alone or
// "Item12" gives -1.
int TFrmFav::PositionFromName(const QString& name, const QString& prefix) {
    if (!name.startsWith(prefix))
        return -1;
    bool ok = false;
    const int v = name.mid(prefix.size()).toInt(&ok);
    return ok ? v : -1;
}

// ---- Opening favorites

void TFrmFav::FavBtnClick(FavButton* sender) { OpenFavorite(sender->link()); }

// In new-window mode OpenUrl alone opens it; otherwise OpenUrl is asked without a new window, and
// the shell then opens the URL as well.
void TFrmFav::OpenFavorite(const QString& url) {
    // Opening never reports a failure.
    try {
        if (NewWindowMode) {
            OpenUrl(url, true, WindowReuse::instance(), Shell::instance());
        } else {
            OpenUrl(url, false, WindowReuse::instance(), Shell::instance());
            Shell::instance().open(url);
        }
    } catch (const std::exception&) {
    }
}

void TFrmFav::MenuOpenUrlClick() {
    if (const auto* b = qobject_cast<FavButton*>(m_popupComponent.data()))
        QApplication::clipboard()->setText(b->link());
}

// ---- Editing and removing favorites

void TFrmFav::MenuEditFavClick() {
    const auto* button = qobject_cast<FavButton*>(m_popupComponent.data());
    if (!button)
        return;
    // The ID is read back from the button's name, FavBtn followed by the ID; it is -1 when the
    // name does not match.
    EditFavorite(PositionFromName(button->objectName(), QStringLiteral("FavBtn")));
}

void TFrmFav::EditFavorite(qint32 id) {
    // A count of zero means no record has that ID; otherwise the count goes to the editor as
    // RecordNo.
    const FoundFavorite found = m_store.FindFavoriteById(id);
    if (found.count == 0) {
        Dialogs::instance().messageBox(nullptr, QStringLiteral("ERROR\uFF1AFile not found"), QStringLiteral("ERROR"),
                                       Dialogs::Icon::Error, Dialogs::Buttons::Ok);
        return;
    }
    EditorRequest request;
    request.EditMode = true;
    request.RecordNo = found.count;
    request.FavID = id;
    request.CurrentFavorite = found.CurrentFavorite;
    emit editorRequested(request);
}

void TFrmFav::MenuRemoveFavClick() {
    const auto* button = qobject_cast<FavButton*>(m_popupComponent.data());
    if (!button)
        return;
    RemoveFavorite(PositionFromName(button->objectName(), QStringLiteral("FavBtn")));
}

void TFrmFav::RemoveFavorite(qint32 id) {
    // Its button goes as the store announces the removal.
    if (!m_store.RemoveFavorite(id))
        Dialogs::instance().messageBox(nullptr, QStringLiteral("File not found"), QStringLiteral("Error"),
                                       Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
}

void TFrmFav::favoriteChanged(const FavoriteRecord& before, const FavoriteRecord& after) {
    // A button still waiting for its page is made first, so that it never shows later.
    FavButton* button = favoriteButton(before.id());
    // Same ID and same category bytes: the button stays where it is and takes the new hint, the
    // new link, and the new caption cut to ten bytes.
    if (after.id() == before.id() && after.bytes(FavoriteRecord::Field::Category) ==
                                         before.bytes(FavoriteRecord::Field::Category)) {
        if (button)
            button->setFavorite(filetext::cutText(after.name(), kEditCaptionBytes),
                                MakeFavHint(after.name(), after.url(), after.comment()), after.url());
        return;
    }
    // Otherwise the old button goes, and a new one is placed at the next slot of the new
    // category's page; a negative new ID gets none.
    delete button;
    if (const int page = after.id() >= 0 ? m_store.pageOf(after) : -1; page >= 0)
        AddFavoriteButton(page, after);
}

void TFrmFav::hotykey() {
    emit editorRequested({});
}

void TFrmFav::dragEnterEvent(QDragEnterEvent* event) {
    // Only data the host accepts starts a drop; without a host, nothing is accepted.
    if (m_host && m_host->acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
}

void TFrmFav::dropEvent(QDropEvent* event) {
    // Any drop reaching here passed dragEnterEvent's check; the data goes out by signal.
    event->acceptProposedAction();
    emit dataDropped(event->mimeData());
}

// ---- Categories

bool TFrmFav::refused(const CategoryProblem& problem, bool sayExists) {
    if (problem.ok())
        return false;
    if (problem.kind != CategoryProblem::Exists || sayExists)
        Dialogs::instance().messageBox(nullptr, problem.text, QStringLiteral("Error"), Dialogs::Icon::Warning,
                                       Dialogs::Buttons::Ok);
    return true;
}

bool TFrmFav::SBtnNewCateClick(const QString& PresetCategoryName) {
    // Returns true only when the store took the new category; an empty name gives false.
    const bool preset = !PresetCategoryName.isEmpty();
    const QString name = preset
                             ? PresetCategoryName
                             : Dialogs::instance().inputBox(this, QStringLiteral("New Category"), QString(), QString());
    // A preset name that exists already is taken as it is, without a word. The page comes as
    // the store announces the category.
    return !name.isEmpty() && !refused(m_store.AddCategory(name), !preset);
}

void TFrmFav::pageAdded(int i) { BuildCategoryPage(i, false); }

void TFrmFav::Edit1Click() { RenameCategory(); }

void TFrmFav::RenameCategory() {
    const int i = m_pageControl->currentIndex();
    if (i < 0)
        return;
    const QString oldName = pageCaption(i);
    const QString newName = Dialogs::instance().inputBox(this, QStringLiteral("Edit"), QString(), oldName);
    // The same name, Cancel, or an empty name: nothing to do.
    if (newName == oldName || newName.isEmpty())
        return;
    // The files first: a failed write leaves the window as it was.
    refused(m_store.RenameCategory(i, newName), true);
}

void TFrmFav::pageRenamed(int i, const QString& name) {
    QWidget* page = m_pageControl->widget(i);
    if (!page)
        return;
    page->setProperty("caption", name);
    page->setAccessibleName(name);
    m_pageControl->setTabText(i, PlainButtonText(name));
}

void TFrmFav::SBtnRemoveCateClick() {
    if (m_pageControl->count() == 0)
        return;
    const int i = m_pageControl->currentIndex();
    const QString caption = pageCaption(i);
    // The page's caption must still match the store's list at that position; a mismatch stops
    // before anything is removed.
    if (m_categoryList.value(i) != caption) {
        Dialogs::instance().messageBox(nullptr, QStringLiteral("Error\uFF01Can not continue"), QStringLiteral("Error"),
                                       Dialogs::Icon::Error, Dialogs::Buttons::Ok);
        return;
    }
    if (Dialogs::instance().messageBox(this, QStringLiteral("Delete Category [") + caption + QStringLiteral("] ?"),
                                       QStringLiteral("Delete Confirmation"), Dialogs::Icon::Warning,
                                       Dialogs::Buttons::OkCancel) != Dialogs::Ok)
        return;
    // The page goes as the store announces it, also when the settings file cannot be written.
    m_store.RemoveCategory(i);
}

// removeTab does not delete the page, so it is deleted here. Removing page 2 of 4 keeps index 2
// current, which is now the old page 3; removing page 3 of 4, the last, makes page 0 current.
void TFrmFav::pageRemoved(int i) {
    QWidget* page = m_pageControl->widget(i);
    if (!page)
        return;
    m_pageControl->removeTab(i);
    delete page;
    // The page after it becomes active; after the last one, the first.
    if (m_pageControl->count() > 0)
        m_pageControl->setCurrentIndex(i < m_pageControl->count() ? i : 0);
    // The pages after it move down by one, so their names are renumbered from i.
    renumberPages(i);
}

void TFrmFav::rebuildPages() {
    // Another program changed the categories: the pages are made again from the store's list.
    const int current = m_pageControl->currentIndex();
    // Buttons go before pages, so the ID table is already empty when the boxes end. The page at
    // the old current index is shown again if it still exists.
    DestroyFavoriteButtons();
    while (m_pageControl->count() > 0) {
        QWidget* page = m_pageControl->widget(0);
        m_pageControl->removeTab(0);
        delete page;
    }
    for (int i = 0; i < m_categoryList.size(); ++i)
        BuildCategoryPage(i, false);
    m_store.ResetSlotCounters();
    LoadFavoriteButtons();
    if (current >= 0 && current < m_pageControl->count())
        m_pageControl->setCurrentIndex(current);
}

// Names follow positions, so that PositionFromName on a box's SBOX name gives its present page.
void TFrmFav::renumberPages(int from) {
    for (int k = from; k < m_pageControl->count(); ++k) {
        QWidget* page = m_pageControl->widget(k);
        page->setObjectName(QStringLiteral("TBST") + QString::number(k));
        if (auto* box = page->findChild<ButtonBox*>())
            box->setObjectName(QStringLiteral("SBOX") + QString::number(k));
    }
}

// A right press on a tab makes it current before any menu shows; a press outside every tab (tabAt
// gives -1) changes nothing.
void TFrmFav::PageControl1MouseDown(Qt::MouseButton button, const QPoint& tabBarPos) {
    if (button != Qt::RightButton)
        return;
    const int tab = m_pageControl->tabBar()->tabAt(tabBarPos);
    if (tab >= 0)
        m_pageControl->setCurrentIndex(tab);
}

void TFrmFav::ShowDropZone1Click() { emit showDropZoneRequested(); }

void TFrmFav::placeFirstStartHint() {
    // currentChanged comes when the first page arrives and when the last one goes.
    const bool empty = m_pageControl->count() == 0;
    if (empty) {
        const int margin = fontMetrics().height() * 2;
        m_firstStartHint->setGeometry(m_pageControl->rect().adjusted(margin, margin, -margin, -margin));
    }
    m_firstStartHint->setVisible(empty);
}

bool TFrmFav::eventFilter(QObject* watched, QEvent* event) {
    // A release inside the About button opens the Help menu; returning false lets the button still
    // see the release.
    if (watched == m_sbtnAbout && event->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        if (m_sbtnAbout->rect().contains(pos)) {
            // Up first: the button then ends the press without a click of its own.
            m_sbtnAbout->setDown(false);
            SBtnAboutMouseUp(pos, me->globalPosition().toPoint());
        }
        return false;
    }
    QTabBar* bar = m_pageControl ? m_pageControl->tabBar() : nullptr;
    if (watched == bar && event->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(event);
        PageControl1MouseDown(me->button(), me->position().toPoint());
    }
    if (watched == m_pageControl && event->type() == QEvent::Resize)
        placeFirstStartHint();
    // A left double click on the tab bar or the page body renames the current category, and the
    // click goes no further.
    if ((watched == bar || watched == m_pageControl) && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_pageControl->currentIndex() >= 0) {
        runGuarded([this] { RenameCategory(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Window state, tray and exit

bool TFrmFav::FormCloseQuery() {
    const bool saved = runGuarded([this] {
        const IniFile ini = configFile();
        IniDocument doc = ini.load();
        writeWindowState(doc, std::nullopt);
        ini.save(doc);
    });
    if (saved)
        HideMainWindow();
    return false;
}

void TFrmFav::closeEvent(QCloseEvent* event) {
    event->ignore();
    FormCloseQuery();
}

// The DropZone's place comes from the host; it falls back to the one placed at start when there is
// no host or the host cannot say.
void TFrmFav::SaveExitState() {
    const QPoint dz = (m_host ? m_host->dropZonePosition() : std::nullopt).value_or(m_dropZonePos);
    const IniFile ini = configFile();
    IniDocument doc = ini.load();
    writeWindowState(doc, dz);
    ini.save(doc);
}

void TFrmFav::writeWindowState(IniDocument& doc, std::optional<QPoint> dropZone) const {
    settings::setWindowSize(doc, size());
    if (dropZone)
        settings::setDropZonePlace(doc, dropZone->y(), screenWidth() - dropZone->x());
    settings::setActivePage(doc, m_pageControl->currentIndex());
}

void TFrmFav::N3Click() {
    SaveExitState();
    processExit()(0);
}

void TFrmFav::EndSession() { QCoreApplication::exit(0); }

void TFrmFav::TuopanClick() { ShowMainWindow(); }

void TFrmFav::ShowMainWindow() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TFrmFav::HideMainWindow() { hide(); }

// A visible top-level window has its taskbar entry: nothing more to do here.
void TFrmFav::ShowTaskbarButton() {}

void TFrmFav::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only shows made by the program go on; one from the window system, such as a restore, emits
    // nothing.
    if (event->spontaneous())
        return;
    ShowTaskbarButton();
    emit shownByProgram();
}

void TFrmFav::BitBtn1Click() {
    // The button's text holds the state: while it reads "TopMost" a click turns staying on top on
    // and the text to "Normal", and the next click turns it off again.
    const bool toTop = m_bitBtn1->text() == QLatin1String("TopMost");
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, toTop);
    if (visible)
        show(); // changing the flags hides a window
    m_bitBtn1->setText(toTop ? QStringLiteral("Normal") : QStringLiteral("TopMost"));
}

void TFrmFav::mouseDoubleClickEvent(QMouseEvent* event) {
    QMainWindow::mouseDoubleClickEvent(event);
    // Double-clicks that the bars and the page control leave unhandled come up to here too;
    // only one on the window's own surface asks for a category.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint()))
        FormDblClick();
}

void TFrmFav::keyPressEvent(QKeyEvent* event) {
    // Only keys that no control took come here: a letter on a button or a tab, never Space or
    // the arrows they use.
    const Qt::KeyboardModifiers held =
        event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (held == Qt::NoModifier && FindBox::opensWith(event->text())) {
        m_findBox->open(event->text());
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TFrmFav::FormDblClick() { runGuarded([this] { SBtnNewCateClick(); }); }

void TFrmFav::SBtnSetupClick() { emit optionsRequested(); }

// posInButton is subtracted from the cursor to get the button's top-left, then the button's height
// is added: a release at (30, 12) in the button, with the cursor at (130, 72) and a height of 50,
// gives (100, 110).
void TFrmFav::SBtnAboutMouseUp(const QPoint& posInButton, const QPoint& cursorPos) {
    const QPoint corner = cursorPos - posInButton + QPoint(0, m_sbtnAbout->height());
    emit helpMenuRequested(corner);
}
