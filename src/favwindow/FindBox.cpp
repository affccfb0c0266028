/*
 * Implements the find overlay, which lies over another widget and is moved or resized with it. It
 * filters the keys of its line edit and list. open() refreshes the catalog, places and shows the
 * box, and starts search(), which takes up to kShown best matches into FindResults and sets the
 * count label. Choosing a row dismisses the box, restoring the focus saved at open, and only then
 * emits the link. Focus moving to a widget outside the box hides it, and hiding empties the list.
 */
#include "FindBox.h"

#include "ErrorReport.h"
#include "FavoriteCatalog.h"
#include "FindResults.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QVBoxLayout>

namespace {
// kMargin is the inset from each side of the covered widget; kHeight is the tallest the box may
// be.
constexpr int kMargin = 8;
constexpr int kHeight = 320;
} // namespace

FindBox::FindBox(FavoriteCatalog& favorites, QWidget* over, QWidget* parent)
    : QFrame(parent), m_over(over), m_favorites(favorites), m_search(favorites.index()) {
    setObjectName(QStringLiteral("FindBox"));
    setAccessibleName(QStringLiteral("Find a favorite"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("EdtFind"));
    m_edit->setAccessibleName(QStringLiteral("Find a favorite"));
    m_edit->setPlaceholderText(QStringLiteral("Name, link or comment"));
    m_edit->setClearButtonEnabled(true);
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit);

    m_results = new FindResults(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("LstFound"));
    m_list->setAccessibleName(QStringLiteral("Favorites found"));
    m_list->setModel(m_results);
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->installEventFilter(this);
    layout->addWidget(m_list, 1);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("LblFindCount"));
    m_count->setTextFormat(Qt::PlainText);
    layout->addWidget(m_count);

    connect(m_edit, &QLineEdit::textChanged, this, &FindBox::search);
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
    // Leaving the box for another control closes it, leaving the focus where it went.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // now is null when the focus leaves the application, which keeps the box open.
        if (isVisible() && now && now != this && !isAncestorOf(now))
            hide();
    });
    m_over->installEventFilter(this);
    hide();
}

bool FindBox::opensWith(const QString& text) {
    // "a" or "é" opens the box, while a space or a tab does not; a text of several characters
    // opens it only if every one is printable.
    if (text.isEmpty() || text.at(0).isSpace())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

void FindBox::open(const QString& typed) {
    if (!isVisible()) {
        // The widget that had the focus is saved in a QPointer, which becomes null if that widget
        // is deleted before dismiss.
        m_focusBefore = window()->focusWidget();
        // A file that cannot be read is reported; the box still opens, listing nothing.
        runGuarded([this] { m_favorites.refresh(); });
        place();
        show();
        raise();
        // A changed text searches by itself; the same text searches anew, for the index may have moved on.
        if (m_edit->text() == typed)
            search();
        else
            m_edit->setText(typed);
    } else if (typed.isEmpty()) {
        // Opening an already open box with no text selects what it holds, so the next key replaces
        // it.
        m_edit->selectAll();
    } else {
        // The typed text is inserted at the cursor, adding to what the box already holds.
        m_edit->insert(typed);
    }
    // Not a shortcut's focus: the line edit would select the typed letter, and the next key
    // would replace it.
    m_edit->setFocus(Qt::OtherFocusReason);
}

void FindBox::dismiss() {
    const QPointer<QWidget> back = m_focusBefore;
    hide();
    // When the saved widget is gone, the focus that hiding moved to another control is cleared.
    if (back)
        back->setFocus(Qt::OtherFocusReason);
    else if (QWidget* taken = window()->focusWidget())
        taken->clearFocus();
}

void FindBox::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // The rows of a closed box would still tell screen readers they are showing; open()
    // searches again.
    m_results->setRows({});
}

void FindBox::search() {
    // best holds catalog indices in rank order, at most kShown of them.
    const QList<int> best = m_search.find(m_edit->text(), kShown);
    QList<FindResults::Row> rows;
    rows.reserve(best.size());
    const FavoriteIndex& index = m_favorites.index();
    for (int i : best)
        rows.append({index.name(i), index.category(i), index.url(i)});
    m_results->setRows(std::move(rows));
    // The first row is made current so Enter opens the best match without any arrow key.
    if (m_results->rowCount() > 0)
        m_list->setCurrentIndex(m_results->index(0));
    const int found = m_search.matchCount();
    const QLocale locale;
    // found counts all matches, not only the shown ones: 250 matches with kShown 100 reads "The
    // best 100 of 250 favorites".
    if (m_edit->text().trimmed().isEmpty())
        m_count->setText(QStringLiteral("Type part of a name, link or comment"));
    else if (found == 0)
        m_count->setText(QStringLiteral("No favorite matches"));
    else if (found == 1)
        m_count->setText(QStringLiteral("1 favorite"));
    else if (found <= kShown)
        m_count->setText(QStringLiteral("%1 favorites").arg(locale.toString(found)));
    else
        m_count->setText(QStringLiteral("The best %1 of %2 favorites").arg(kShown).arg(locale.toString(found)));
}

void FindBox::choose(int row) {
    if (row < 0 || row >= m_results->rowCount())
        return;
    // The link is copied before dismiss, because hiding empties the rows through hideEvent and a
    // reference into them would dangle.
    const QString link = m_results->row(row).link;
    dismiss();
    emit favoriteChosen(link);
}

void FindBox::moveCurrent(int by) {
    const int rows = m_results->rowCount();
    if (rows == 0)
        return;
    // With no current row, now becomes -by so either key lands on row 0: Down gives -1+1 = 0 and
    // Up gives 1-1 = 0.
    const int now = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -by;
    m_list->setCurrentIndex(m_results->index(std::clamp(now + by, 0, rows - 1)));
}

void FindBox::place() {
    const QRect area = m_over->geometry();
    // The width is at least 120 and the height between 80 and kHeight. Over a 500x200 area the box
    // is 484x184; over 500x1000 it is 484x320.
    setGeometry(area.x() + kMargin, area.y() + kMargin, std::max(area.width() - 2 * kMargin, 120),
                std::clamp(area.height() - 2 * kMargin, 80, kHeight));
}

bool FindBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_over) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            place();
        // Returning false lets the covered widget still get its own move and resize events.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Esc closes the box from both the edit and the list.
    if (key->key() == Qt::Key_Escape) {
        dismiss();
        return true;
    }
    if (watched != m_edit)
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
        moveCurrent(-1);
        return true;
    case Qt::Key_Down:
        moveCurrent(1);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Page keys are forwarded to the list so they page through it while the focus stays in the
        // edit.
        QApplication::sendEvent(m_list, event);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no current row Enter tries row 0, and choose ignores that when the list is empty.
        choose(m_list->currentIndex().isValid() ? m_list->currentIndex().row() : 0);
        return true;
    default:
        return false;
    }
}
