#pragma once

#include "LinkCheckResult.h"

#include <QList>
#include <QWidget>

class FavoriteCatalog;
class FavoriteStore;
class LinkChecker;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Check Links": checks the link of every favorite on a page when the user starts it, shows
// how far it got, and lists the dead ones with their category and the reason. From the list a
// favorite is opened, edited or deleted by the main window's own operations, asked for by signals.
class LinkCheckWindow : public QWidget {
    Q_OBJECT
public:
    LinkCheckWindow(FavoriteStore& store, FavoriteCatalog& favorites, QWidget* parent = nullptr);
    ~LinkCheckWindow() override;

    LinkChecker* checker() const { return m_checker; }
    QTreeWidget* deadList() const { return m_list; }

    // Shows the window in front; it checks nothing until Start.
    void showWindow();
    void startCheck();
    void stopCheck();
    // On the selected dead favorite.
    void openSelected();
    void editSelected();
    void deleteSelected();

    enum Column { NameColumn, CategoryColumn, LinkColumn, ReasonColumn };

signals:
    void openRequested(const QString& link);
    void editRequested(qint32 id);
    void removeRequested(qint32 id);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Item {
        qint32 id;
        QString name;
        QString category;
        QString link;
    };
    void checked(int index, const LinkCheckResult& result);
    void ended(bool stopped);
    void showSummary(bool running, bool stopped);
    // After the store announced a change: each row shows its favorite as the file now holds it,
    // or goes.
    void refreshRows();
    void setRow(QTreeWidgetItem* row, const QString& name, const QString& category, const QString& link,
                const QString& reason);
    QTreeWidgetItem* selectedRow() const;
    void updateButtons();

    LinkChecker* m_checker = nullptr;
    FavoriteCatalog& m_favorites;
    QList<Item> m_items;
    int m_dead = 0;
    int m_notChecked = 0;
    QLabel* m_summary = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_btnStart = nullptr;
    QPushButton* m_btnStop = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_btnOpen = nullptr;
    QPushButton* m_btnEdit = nullptr;
    QPushButton* m_btnDelete = nullptr;
};
