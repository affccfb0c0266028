#pragma once

#include "FavoriteSearch.h"

#include <QFrame>
#include <QPointer>

class FavoriteCatalog;
class FindResults;
class QLabel;
class QLineEdit;
class QListView;

// The find box over the main window's pages. What is typed lists the favorites of every
// category that match it, best first (FavoriteSearch); Up and Down move, Enter opens the
// chosen one, Esc closes the box and leaves everything as it was.
class FindBox : public QFrame {
    Q_OBJECT
public:
    // How many matches the list shows at most.
    static constexpr int kShown = 100;

    // The box lies over `over`, a child of parent like the box itself, and finds among favorites.
    FindBox(FavoriteCatalog& favorites, QWidget* over, QWidget* parent);

    // Whether the text of a key that reaches the window opens the box: printable, not a blank.
    static bool opensWith(const QString& text);
    // Shows the box (reading the favorites again when they changed) and adds typed to what it
    // holds; with nothing typed, selects what it holds.
    void open(const QString& typed);
    // Hides the box and gives the focus back to where it was.
    void dismiss();

    QLineEdit* edit() const { return m_edit; }
    QListView* list() const { return m_list; }
    FindResults* results() const { return m_results; }

signals:
    // The link of the favorite chosen, to open as its button would.
    void favoriteChosen(const QString& link);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void search();
    void choose(int row);
    void moveCurrent(int by);
    void place();

    QWidget* m_over;
    QLineEdit* m_edit = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_count = nullptr;
    FindResults* m_results = nullptr;
    FavoriteCatalog& m_favorites;
    FavoriteSearch m_search;
    QPointer<QWidget> m_focusBefore;
};
