/*
 * Builds the Help popup. Four items open the help file, a support mail, the updater or the about
 * box. A separator follows, then three items that only emit signals for the owner to act on.
 */
#include "HelpMenu.h"

#include "ProductSite.h"
#include "ProgramFolder.h"
#include "Shell.h"
#include "TFrmAbout.h"
#include "UpdateCheck.h"

HelpMenu::HelpMenu(QWidget* parent, TFrmAbout* aboutBox) : QMenu(parent), m_aboutBox(aboutBox) {
    setObjectName(QStringLiteral("PopupHelp"));
    // Each item gets an object name so it can be found by name. The menu is the connection's
    // context, so the handlers stop running once the menu is destroyed.
    auto add = [this](const char* name, const QString& text, auto handler) {
        QAction* a = addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
    };
    add("Contents1", QStringLiteral("Contents"), [] { Contents1Click(); });
    add("Update1", QStringLiteral("Contact"), [] { Update1Click(); });
    add("CheckforUpdates1", QStringLiteral("Check for Updates"), [] { CheckforUpdates1Click(); });
    add("About1", QStringLiteral("About"), [this] { About1Click(); });
    // Pinlet's own additions follow the four items, after one separator.
    addSeparator()->setObjectName(QStringLiteral("SepExtras"));
    add("ImportBookmarks1", QStringLiteral("Import Bookmarks\u2026"), [this] { emit importBookmarksRequested(); });
    add("ExportBookmarks1", QStringLiteral("Export Bookmarks\u2026"), [this] { emit exportBookmarksRequested(); });
    add("CheckLinks1", QStringLiteral("Check Links\u2026"), [this] { emit checkLinksRequested(); });
}

QString HelpMenu::helpFilePath() { return programFolder() + QStringLiteral("Pinlet.html"); }

void HelpMenu::Contents1Click() { Shell::instance().open(helpFilePath()); }

void HelpMenu::Update1Click() { Shell::instance().open(QStringLiteral("mailto:") + supportMail()); }

void HelpMenu::CheckforUpdates1Click() { LaunchUpdater(); }

// The box is held by a QPointer, so once it has been destroyed this item does nothing.
void HelpMenu::About1Click() {
    if (m_aboutBox)
        m_aboutBox->showBox();
}
