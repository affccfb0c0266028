/*
 * Runs the link check over the favorites with a page and lists the dead ones. startCheck rereads
 * the catalog and records each favorite in m_items in the order handed to the checker, so the
 * index that checked() gives maps back into that list. Progress and the end of a check update the
 * bar and the summary. Store changes rewrite or drop rows through refreshRows. Open, Edit and
 * Delete only emit signals carrying the row's link or favorite id for the owner to carry out.
 */
#include "LinkCheckWindow.h"

#include "ErrorReport.h"
#include "FavoriteCatalog.h"
#include "FavoriteStore.h"
#include "LinkChecker.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Each row keeps its favorite's id under this role in the name column. Edit, delete and refresh
// find the favorite by this id, not by the row's text.
constexpr int kIdRole = Qt::UserRole;

QPushButton* makeButton(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

LinkCheckWindow::LinkCheckWindow(FavoriteStore& store, FavoriteCatalog& favorites, QWidget* parent)
    : QWidget(parent, Qt::Window), m_favorites(favorites) {
    // The list follows edits and removals, whichever window made them.
    const auto follow = [this] { refreshRows(); };
    // Any such change rereads the whole catalog, unless the list is empty, in which case
    // refreshRows returns at once.
    connect(&store, &FavoriteStore::favoriteChanged, this, follow);
    connect(&store, &FavoriteStore::favoriteRemoved, this, follow);
    connect(&store, &FavoriteStore::favoritesReloaded, this, follow);
    connect(&store, &FavoriteStore::categoryRenamed, this, follow);
    connect(&store, &FavoriteStore::categoryRemoved, this, follow);
    connect(&store, &FavoriteStore::categoriesReloaded, this, follow);
    setObjectName(QStringLiteral("FrmCheckLinks"));
    setWindowTitle(QStringLiteral("Check Links"));
    resize(760, 440);
    m_checker = new LinkChecker(this);

    auto* layout = new QVBoxLayout(this);
    auto* intro =
        new QLabel(QStringLiteral("Asks the site of each web link whether its page is still there (one request "
                                  "per link, a few at a time) and looks whether each local file or folder "
                                  "still exists. Nothing is sent before you press Start."),
                   this);
    intro->setObjectName(QStringLiteral("LblIntro"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* run = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("PrgCheck"));
    m_progress->setAccessibleName(QStringLiteral("Progress of the check"));
    // A 0..1 range at 0 shows an empty bar before any check; a 0..0 range would turn it into a
    // busy indicator.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    run->addWidget(m_progress, 1);
    m_btnStart = makeButton("BtnStart", QStringLiteral("&Start"), this);
    m_btnStop = makeButton("BtnStop", QStringLiteral("S&top"), this);
    run->addWidget(m_btnStart);
    run->addWidget(m_btnStop);
    layout->addLayout(run);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("LblSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    layout->addWidget(m_summary);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("LstDead"));
    m_list->setAccessibleName(QStringLiteral("Dead links"));
    m_list->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Category"), QStringLiteral("Link"), QStringLiteral("Reason")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->header()->resizeSection(NameColumn, 180);
    m_list->header()->resizeSection(CategoryColumn, 100);
    m_list->header()->resizeSection(LinkColumn, 260);
    // Sorting stays on, so each dead row added later takes its sorted place by category.
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(CategoryColumn, Qt::AscendingOrder);
    layout->addWidget(m_list, 1);

    auto* actions = new QHBoxLayout;
    m_btnOpen = makeButton("BtnOpen", QStringLiteral("&Open"), this);
    m_btnEdit = makeButton("BtnEdit", QStringLiteral("&Edit\u2026"), this);
    m_btnDelete = makeButton("BtnDelete", QStringLiteral("&Delete"), this);
    auto* close = makeButton("BtnClose", QStringLiteral("&Close"), this);
    actions->addWidget(m_btnOpen);
    actions->addWidget(m_btnEdit);
    actions->addWidget(m_btnDelete);
    actions->addStretch(1);
    actions->addWidget(close);
    layout->addLayout(actions);

    connect(m_btnStart, &QPushButton::clicked, this, &LinkCheckWindow::startCheck);
    connect(m_btnStop, &QPushButton::clicked, this, &LinkCheckWindow::stopCheck);
    connect(m_btnOpen, &QPushButton::clicked, this, &LinkCheckWindow::openSelected);
    connect(m_btnEdit, &QPushButton::clicked, this, &LinkCheckWindow::editSelected);
    connect(m_btnDelete, &QPushButton::clicked, this, &LinkCheckWindow::deleteSelected);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { openSelected(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &LinkCheckWindow::updateButtons);
    connect(m_checker, &LinkChecker::checked, this, &LinkCheckWindow::checked);
    connect(m_checker, &LinkChecker::progress, this, [this](int done, int total) {
        // A total of 0 would make the bar a busy indicator, so the range is at least 1.
        m_progress->setRange(0, std::max(total, 1));
        m_progress->setValue(done);
        showSummary(true, false);
    });
    connect(m_checker, &LinkChecker::finished, this, &LinkCheckWindow::ended);
    m_summary->setText(QStringLiteral("Press Start to check the links of all favorites."));
    updateButtons();
}

LinkCheckWindow::~LinkCheckWindow() = default;

void LinkCheckWindow::showWindow() {
    show();
    raise();
    activateWindow();
}

// A press while a check runs is ignored.
void LinkCheckWindow::startCheck() {
    if (m_checker->isRunning())
        return;
    // When runGuarded returns false, nothing is cleared and no check starts.
    const bool read = runGuarded([this] { m_favorites.refresh(); });
    if (!read)
        return;
    m_list->clear();
    m_items.clear();
    m_dead = 0;
    m_notChecked = 0;
    QStringList links;
    const FavoriteIndex& index = m_favorites.index();
    // m_items grows in step with links, so a checker index is a position in m_items.
    for (int i = 0; i < index.size(); ++i) {
        if (index.page(i) < 0)
            continue;
        m_items.append({index.id(i), index.name(i), index.category(i), index.url(i)});
        links.append(m_items.last().link);
    }
    m_progress->setValue(0);
    // start can already emit checked for links of other kinds, so the buttons are set before it.
    // The second call reflects isRunning after start.
    updateButtons();
    m_checker->start(links);
    updateButtons();
}

void LinkCheckWindow::stopCheck() {
    m_checker->stop();
}

void LinkCheckWindow::checked(int index, const LinkCheckResult& result) {
    // NotChecked results only count toward the summary. Results other than Dead add no row.
    if (result.state == LinkCheckResult::State::NotChecked) {
        ++m_notChecked;
        return;
    }
    if (result.state != LinkCheckResult::State::Dead)
        return;
    ++m_dead;
    // The row keeps the favorite's id, and the link as it was when the check started.
    const Item& item = m_items.at(index);
    auto* row = new QTreeWidgetItem;
    row->setData(NameColumn, kIdRole, item.id);
    setRow(row, item.name, item.category, item.link, result.reason);
    m_list->addTopLevelItem(row);
    // The first dead row becomes current, and so selected, which lets the buttons act on it
    // without a click.
    if (!m_list->currentItem())
        m_list->setCurrentItem(row);
}

void LinkCheckWindow::setRow(QTreeWidgetItem* row, const QString& name, const QString& category, const QString& link,
                             const QString& reason) {
    row->setText(NameColumn, name);
    row->setText(CategoryColumn, category);
    row->setText(LinkColumn, link);
    row->setText(ReasonColumn, reason);
    row->setToolTip(LinkColumn, link);
    // Reads the whole row as one phrase, such as "Docs, in Work, <link>: <reason>".
    row->setData(NameColumn, Qt::AccessibleTextRole,
                 name + QStringLiteral(", in ") + category + QStringLiteral(", ") + link + QStringLiteral(": ") +
                     reason);
}

void LinkCheckWindow::ended(bool stopped) {
    // A stopped check shows how far it got. A finished one fills the bar, even when the range was
    // forced from 0 to 1.
    m_progress->setValue(stopped ? m_checker->done() : m_progress->maximum());
    showSummary(false, stopped);
    updateButtons();
}

void LinkCheckWindow::showSummary(bool running, bool stopped) {
    const QLocale locale;
    // Counts other than 1 go through the locale for digit grouping.
    const QString dead =
        m_dead == 1 ? QStringLiteral("1 dead") : QStringLiteral("%1 dead").arg(locale.toString(m_dead));
    QString text;
    if (running)
        text = QStringLiteral("Checked %1 of %2 links: %3 so far.")
                   .arg(locale.toString(m_checker->done()), locale.toString(m_checker->total()), dead);
    else if (stopped)
        text = QStringLiteral("Stopped after %1 of %2 links: %3.")
                   .arg(locale.toString(m_checker->done()), locale.toString(m_checker->total()), dead);
    else
        text = QStringLiteral("Checked %1 links: %2.").arg(locale.toString(m_checker->total()), dead);
    // Links the checker did not check are mentioned only when there are some.
    if (m_notChecked > 0)
        text +=
            QStringLiteral(" %1 not checked (neither web links nor local paths).").arg(locale.toString(m_notChecked));
    m_summary->setText(text);
}

QTreeWidgetItem* LinkCheckWindow::selectedRow() const {
    const QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    // Falls back to the current item when nothing is selected.
    return rows.isEmpty() ? m_list->currentItem() : rows.first();
}

void LinkCheckWindow::openSelected() {
    if (QTreeWidgetItem* row = selectedRow())
        emit openRequested(row->text(LinkColumn));
}

void LinkCheckWindow::editSelected() {
    QTreeWidgetItem* row = selectedRow();
    if (!row)
        return;
    // The editor is modal: when the signal returns, the edit is done or cancelled.
    emit editRequested(row->data(NameColumn, kIdRole).toInt());
}

void LinkCheckWindow::deleteSelected() {
    QTreeWidgetItem* row = selectedRow();
    if (!row)
        return;
    // Removal is left to the owner. The row goes once refreshRows no longer finds the id among the
    // favorites with a page.
    emit removeRequested(row->data(NameColumn, kIdRole).toInt());
}

void LinkCheckWindow::refreshRows() {
    // With no rows there is nothing to update, so the catalog is not reread. A failed reread
    // leaves the rows as they are.
    if (m_list->topLevelItemCount() == 0 || !runGuarded([this] { m_favorites.refresh(); }))
        return;
    const FavoriteIndex& index = m_favorites.index();
    QHash<qint32, int> shown;
    // Walking backwards makes the earliest position win for an id that appears twice, because the
    // later insert overwrites.
    for (int i = index.size() - 1; i >= 0; --i)
        if (index.page(i) >= 0)
            shown.insert(index.id(i), i);
    // Rows are visited backwards so that deleting one does not shift those still to come.
    for (int r = m_list->topLevelItemCount() - 1; r >= 0; --r) {
        QTreeWidgetItem* row = m_list->topLevelItem(r);
        const auto it = shown.constFind(row->data(NameColumn, kIdRole).toInt());
        if (it == shown.constEnd()) {
            // A favorite that is gone or has no page loses its row. Deleting the item takes it out
            // of the tree.
            delete row;
            continue;
        }
        const int i = *it;
        const QString link = index.url(i);
        // The check's reason stands only while the link is unchanged; a changed link gets a note
        // instead. Name and category always follow the store.
        const QString reason =
            link == row->text(LinkColumn) ? row->text(ReasonColumn) : QStringLiteral("Link changed since the check");
        setRow(row, index.name(i), index.category(i), link, reason);
    }
    updateButtons();
}

void LinkCheckWindow::updateButtons() {
    const bool running = m_checker->isRunning();
    m_btnStart->setEnabled(!running);
    m_btnStop->setEnabled(running);
    const bool chosen = selectedRow() != nullptr;
    m_btnOpen->setEnabled(chosen);
    m_btnEdit->setEnabled(chosen);
    m_btnDelete->setEnabled(chosen);
}

void LinkCheckWindow::closeEvent(QCloseEvent* event) {
    // Nothing goes on behind a closed window.
    m_checker->stop();
    QWidget::closeEvent(event);
}
