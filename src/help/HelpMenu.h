#pragma once

#include <QMenu>
#include <QPointer>

class TFrmAbout;

// The Help popup of the main window's toolbar: help file, mail to support, updater, about box;
// after a separator, the link check.
class HelpMenu : public QMenu {
    Q_OBJECT
public:
    // aboutBox is the box "About" shows; it outlives the menu.
    HelpMenu(QWidget* parent, TFrmAbout* aboutBox);

    TFrmAbout* aboutBox() const { return m_aboutBox; }

    // The user guide in the program folder, whatever the current folder is.
    static QString helpFilePath();
    static void Contents1Click();
    static void Update1Click();
    static void CheckforUpdates1Click();
    void About1Click();

signals:
    void importBookmarksRequested();
    void exportBookmarksRequested();
    // "Check Links…": the window that checks the favorites' links.
    void checkLinksRequested();

private:
    QPointer<TFrmAbout> m_aboutBox;
};
