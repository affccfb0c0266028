/*
 * Builds the DropZone window: a 48-pixel picture whose mouse events this widget filters, a context
 * menu, and an "Add to" submenu that mirrors the store's category list. The store's add, rename,
 * remove and reload signals patch or rebuild that submenu so that the number in each item's object
 * name equals its position, which AddToMenuClick turns back into a page of the main window. Every
 * user-triggered handler runs through runGuarded. Double-clicks and drops wait for a zero-time
 * timer before an editor opens. The exit action calls a replaceable static function.
 */
#include "TFrmMain.h"

#include "DropZoneImage.h"
#include "EditorOpener.h"
#include "ErrorReport.h"
#include "FavoriteStore.h"
#include "LinkSources.h"
#include "Store.h"
#include "TFrmFav.h"
#include "ToolWindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// The quit action lives in a function-local static, so it exists from first use and setQuit can
// replace it before any window is built; every TFrmMain shares the one copy.
std::function<void()>& quitFunction() {
    // exit(), not quit(): quit() first closes the windows, and the main window refuses (it hides to the tray).
    static std::function<void()> f = [] { QCoreApplication::exit(0); };
    return f;
}
} // namespace

void TFrmMain::setQuit(std::function<void()> quit) {
    quitFunction() = std::move(quit);
}

// m_categoryList is a reference bound to what store.categories() yields; fillAddTo reads the
// categories through it each time it rebuilds the submenu.
TFrmMain::TFrmMain(TFrmFav* mainWindow, EditorOpener& editors, FavoriteStore& store)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_main(mainWindow),
      m_editors(&editors), m_categoryList(store.categories()) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("DropZone"));
    setAccessibleName(QStringLiteral("DropZone"));

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setPixmap(DropZonePicture());
    m_image->setFixedSize(48, 48);
    m_image->setAccessibleName(QStringLiteral("DropZone"));
    m_image->installEventFilter(this);
    // Hidden until the main window has placed the DropZone.
    m_image->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_image);

    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action calls its handler through a member pointer wrapped in runGuarded, the same path
    // the double-click and drop handlers take.
    auto add = [this](const char* name, const QString& text, void (TFrmMain::*handler)()) {
        QAction* a = m_popupMenu1->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    QAction* showFav = add("ShowFav", QStringLiteral("&Main Window"), &TFrmMain::ShowFavClick);
    // QMenu draws its default action in bold.
    m_popupMenu1->setDefaultAction(showFav);
    m_addTo = m_popupMenu1->addMenu(QStringLiteral("Add to"));
    m_addTo->setObjectName(QStringLiteral("AddToMenu"));
    m_addTo->menuAction()->setObjectName(QStringLiteral("AddTo"));
    m_popupMenu1->addSeparator()->setObjectName(QStringLiteral("N2"));
    add("Hide1", QStringLiteral("&Hide DropZone"), &TFrmMain::Hide1Click);
    m_popupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    add("Exit", QStringLiteral("&Exit"), &TFrmMain::ExitClick);

    connect(&store, &FavoriteStore::categoryAdded, this, &TFrmMain::itemAdded);
    connect(&store, &FavoriteStore::categoryRenamed, this, &TFrmMain::itemRenamed);
    connect(&store, &FavoriteStore::categoryRemoved, this, &TFrmMain::itemRemoved);
    // A reload rebuilds the whole submenu from m_categoryList, while an add, rename or remove
    // changes one item by its position.
    connect(&store, &FavoriteStore::categoriesReloaded, this, &TFrmMain::fillAddTo);
    FormCreate();
}

void TFrmMain::FormCreate() {
    m_image->setToolTip(QStringLiteral("DoubleClick to add favorites"));
    m_image->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_image, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popupMenu1->popup(m_image->mapToGlobal(pos)); });
    setFixedSize(48, 48);
    fillAddTo();
    setAcceptDrops(true);
}

void TFrmMain::fillAddTo() {
    // Deleting a QAction removes it from its menu, so the submenu is empty before refilling. Items
    // are made in list order, so item i is named "AddTo" + i.
    qDeleteAll(m_addTo->actions());
    for (int i = 0; i < m_categoryList.size(); ++i)
        makeAddToItem(i, m_categoryList[i]);
}

void TFrmMain::FormShow() {
    KeepOutOfTaskbar(this);
}

void TFrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

QAction* TFrmMain::makeAddToItem(int position, const QString& name) {
    // Doubling "&" shows a category named "A&B" as written instead of making B a mnemonic; data()
    // keeps the unescaped name.
    auto* item = new QAction(QString(name).replace(u'&', QStringLiteral("&&")), m_addTo);
    item->setObjectName(QStringLiteral("AddTo") + QString::number(position));
    item->setData(name);
    connect(item, &QAction::triggered, this, [this, item] { runGuarded([this, item] { AddToMenuClick(item); }); });
    const QList<QAction*> items = m_addTo->actions();
    // Inserts before the item now at position, or appends when position is at or past the end.
    // With three items, position 1 goes before the old second item and position 5 goes last.
    m_addTo->insertAction(position < items.size() ? items[position] : nullptr, item);
    return item;
}

// An insert or delete shifts positions: removing item 1 of AddTo0..AddTo3 leaves AddTo0, AddTo2,
// AddTo3, which this renames to AddTo0..AddTo2 so each name again matches its index.
void TFrmMain::renumberItems() {
    const QList<QAction*> items = m_addTo->actions();
    for (int i = 0; i < items.size(); ++i)
        items[i]->setObjectName(QStringLiteral("AddTo") + QString::number(i));
}

void TFrmMain::itemAdded(int position, const QString& name) {
    makeAddToItem(position, name);
    renumberItems();
}

void TFrmMain::itemRenamed(int position, const QString& name) {
    // value() yields null for a position out of range, so a rename for an unknown position changes
    // nothing.
    if (QAction* item = m_addTo->actions().value(position)) {
        item->setText(QString(name).replace(u'&', QStringLiteral("&&")));
        item->setData(name);
    }
}

void TFrmMain::itemRemoved(int position) {
    // An out-of-range position gives null, and deleting null does nothing; the renumbering still
    // runs.
    delete m_addTo->actions().value(position);
    renumberItems();
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    // Only the picture's events are handled here; other watched objects go to the default filter.
    if (watched != m_image)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Clearing the press and drag state keeps mouse moves after the double-click from
            // dragging the window.
            m_pressPos.reset();
            m_dragOffset.reset();
            // Out of the mouse handler, so the modal editor does not run inside it.
            QTimer::singleShot(0, this, [this] { runGuarded([this] { Image1DblClick(); }); });
            return true;
        }
        break;
    case QEvent::MouseButtonPress: {
        // Image1MouseDown: dragging the picture moves the window. The move starts once the
        // mouse has travelled a little, so that a double-click still reaches the picture.
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            break;
        // Consuming the press keeps the label from handling it; the window moves only once the
        // mouse travels.
        m_pressPos = me->globalPosition().toPoint();
        m_dragOffset.reset();
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!m_pressPos || !(me->buttons() & Qt::LeftButton))
            break;
        const QPoint global = me->globalPosition().toPoint();
        if (!m_dragOffset) {
            // Below the platform's drag distance the press still counts as a click, so the move is
            // swallowed and the window stays put.
            if ((global - *m_pressPos).manhattanLength() < QApplication::startDragDistance())
                return true;
            QWindow* window = windowHandle();
            // startSystemMove hands the drag to the window manager, which then tracks the mouse
            // itself. When it refuses and canPlaceOwnWindows() is false, the drag is dropped
            // instead. Either way the press is forgotten, so later moves in this press do nothing.
            if ((window && window->startSystemMove()) || !canPlaceOwnWindows()) {
                m_pressPos.reset();
                return true;
            }
            // No window manager that moves windows (a bare X server): follow the mouse here.
            m_dragOffset = *m_pressPos - frameGeometry().topLeft();
        }
        // m_dragOffset is the cursor's offset from the frame's top-left at the press. Pressed at
        // (110,210) with the frame at (100,200), the offset is (10,10), so the cursor at (300,400)
        // puts the frame at (290,390).
        move(global - *m_dragOffset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Release ends any drag, and the event still goes on to the default filter.
        m_pressPos.reset();
        m_dragOffset.reset();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmMain::Image1DblClick() {
    // Both members are QPointers, so if either object has been destroyed the double-click does
    // nothing.
    if (m_main && m_editors)
        m_editors->open(this);
}

void TFrmMain::AddToMenuClick(QAction* item) {
    // The page index comes from the object name, which renumberItems keeps equal to the item's
    // position; a negative result ends the click.
    const int i = TFrmFav::PositionFromName(item->objectName(), QStringLiteral("AddTo"));
    if (!m_main || !m_editors || i < 0)
        return;
    m_main->pageControl()->setCurrentIndex(i);
    m_editors->open(this);
}

void TFrmMain::ShowFavClick() {
    if (m_main)
        m_main->ShowMainWindow();
}

void TFrmMain::Hide1Click() {
    hide();
}

void TFrmMain::ExitClick() {
    // The main window's state is saved before the quit function runs, because exit() does not
    // close the windows first.
    if (m_main)
        m_main->SaveExitState();
    quitFunction()();
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
    // Accepting only drags that yield at least one dropped item lets the cursor show a refusal for
    // anything else.
    if (!DroppedItems(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent* event) {
    // The items are read out now and captured by value, because the event's mime data lasts only
    // as long as the event.
    const QList<DroppedItem> items = DroppedItems(event->mimeData());
    event->acceptProposedAction();
    // The drag ends first; the editors then open one after the other.
    QTimer::singleShot(0, this, [this, items] { runGuarded([&] {
            if (m_editors)
                m_editors->openForDrop(this, items);
        }); });
}
