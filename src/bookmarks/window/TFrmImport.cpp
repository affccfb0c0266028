/*
 * A dialog that previews a bookmark import before anything is written. The constructor builds and
 * lays out the widgets, and every visible state then comes from showPlan, which redraws the tree,
 * the duplicate list, the labels and the Import button from m_plan and the keep check box.
 * loadSource, called directly or through loadChosenSource from Browse, Read or Return in the file
 * field, clears the plan, selects the matching source entry, reads the source and builds a new
 * plan against the categories and links given at construction. Toggling the keep box only redraws
 * the plan and does not rebuild it; Import just accepts, leaving plan() and keepDuplicates() for
 * the owner.
 */
#include "TFrmImport.h"

#include "BookmarkSources.h"
#include "ErrorReport.h"
#include "WindowButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the widget, so each member is created and named in one
// statement.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

TFrmImport::TFrmImport(const QStringList& categories, const QStringList& existingUrls, QWidget* parent)
    : QDialog(parent), m_categories(categories), m_existingUrls(existingUrls) {
    setObjectName(QStringLiteral("FrmImport"));
    setWindowTitle(QStringLiteral("Import Bookmarks"));
    resize(520, 460);

    // The item data is the source key; the HTML entry has empty data, which is how fileChosen and
    // loadChosenSource tell a file from a browser. It must stay last, because loadSource falls
    // back to count() - 1 for any source that is not a key.
    m_cmbSource = named(new QComboBox(this), "CmbSource");
    m_cmbSource->addItem(QStringLiteral("Firefox"), QStringLiteral("firefox"));
    m_cmbSource->addItem(QStringLiteral("Chromium, Chrome, Brave, Edge, Vivaldi"), QStringLiteral("chromium"));
    m_cmbSource->addItem(QStringLiteral("Bookmark file (HTML)"), QString());
    m_edtFile = named(new QLineEdit(this), "EdtFile");
    m_btnBrowse = named(new QPushButton(QStringLiteral("Browse…"), this), "BtnBrowse");
    m_btnRead = named(new QPushButton(QStringLiteral("Read"), this), "BtnRead");
    m_lblSource = named(new QLabel(this), "LblSource");
    // Plain text, so a path or a label read from a bookmark source is never taken for rich text by
    // QLabel's automatic detection.
    m_lblSource->setTextFormat(Qt::PlainText);
    m_lblSource->setWordWrap(true);
    m_treeCategories = named(new QTreeWidget(this), "TreeCategories");
    // The unlabelled third column shows whether the category already exists or is new, as set in
    // showPlan.
    m_treeCategories->setHeaderLabels({QStringLiteral("Category"), QStringLiteral("Links"), QString()});
    m_treeCategories->setRootIsDecorated(false);
    m_treeCategories->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_lblDuplicates = named(new QLabel(this), "LblDuplicates");
    m_lblDuplicates->setTextFormat(Qt::PlainText);
    m_listDuplicates = named(new QListWidget(this), "ListDuplicates");
    m_listDuplicates->setMaximumHeight(110);
    m_chkKeep = named(new QCheckBox(QStringLiteral("Import these links all the same"), this), "ChkKeepDuplicates");
    m_lblLeftOut = named(new QLabel(this), "LblLeftOut");
    m_lblLeftOut->setTextFormat(Qt::PlainText);
    m_btnImport = named(new QPushButton(QStringLiteral("Import"), this), "BtnImport");
    m_btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "BtnCancel");
    // Return anywhere in the dialog then presses Import, which showPlan enables only when there is
    // something to import.
    m_btnImport->setDefault(true);

    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(m_cmbSource);
    sourceRow->addWidget(m_edtFile, 1);
    sourceRow->addWidget(m_btnBrowse);
    sourceRow->addWidget(m_btnRead);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnImport);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sourceRow);
    layout->addWidget(m_lblSource);
    layout->addWidget(m_treeCategories, 1);
    layout->addWidget(m_lblDuplicates);
    layout->addWidget(m_listDuplicates);
    layout->addWidget(m_chkKeep);
    layout->addWidget(m_lblLeftOut);
    layout->addLayout(buttons);

    // The file field and Browse are usable only while the file entry, the one without a key, is
    // selected.
    const auto fileChosen = [this] {
        const bool file = m_cmbSource->currentData().toString().isEmpty();
        m_edtFile->setEnabled(file);
        m_btnBrowse->setEnabled(file);
    };
    connect(m_cmbSource, &QComboBox::currentIndexChanged, this, fileChosen);
    // Run once here so that the first entry, Firefox, starts with the file controls disabled.
    fileChosen();
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, QStringLiteral("Bookmark file"), QDir::homePath(),
                                         QStringLiteral("Bookmark files (*.html *.htm);;All files (*)"));
        if (!path.isEmpty()) {
            m_edtFile->setText(path);
            // Choosing a file reads it at once; a cancelled dialog returns an empty path and
            // changes nothing.
            loadChosenSource();
        }
    });
    connect(m_btnRead, &QPushButton::clicked, this, [this] { loadChosenSource(); });
    connect(m_edtFile, &QLineEdit::returnPressed, this, [this] { loadChosenSource(); });
    // Keeping duplicates changes only counts and the Import total, so the plan is redrawn, not
    // read again.
    connect(m_chkKeep, &QCheckBox::toggled, this, [this] { showPlan(); });
    connect(m_btnImport, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // With no plan yet, this shows the prompt and disables both Import and the keep box.
    showPlan();
}

void TFrmImport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after the base handler on every show, so the window buttons are set each time the
    // dialog appears.
    OfferCloseBoxOnly(this);
}

bool TFrmImport::keepDuplicates() const {
    return m_chkKeep->isChecked();
}

void TFrmImport::loadChosenSource() {
    const QString key = m_cmbSource->currentData().toString();
    // A browser key is used as it stands; a file path is trimmed, and an empty field reads
    // nothing, leaving the current plan in place.
    const QString source = key.isEmpty() ? m_edtFile->text().trimmed() : key;
    if (!source.isEmpty())
        loadSource(source, QDir::homePath());
}

bool TFrmImport::loadSource(const QString& source, const QString& home) {
    // Cleared first, so a failed read leaves an empty preview rather than the previous source's
    // plan.
    m_plan.reset();
    m_sourceLabel = source;
    // Matched in lower case, so "Firefox" or "CHROMIUM" select the browser entries; any other
    // string, such as "/home/u/b.html", gets -1 and is treated as a file, selecting the last entry
    // and filling the field. The index change also runs fileChosen.
    const int index = m_cmbSource->findData(source.toLower());
    if (index >= 0) {
        m_cmbSource->setCurrentIndex(index);
    } else {
        m_cmbSource->setCurrentIndex(m_cmbSource->count() - 1);
        m_edtFile->setText(source);
    }
    // The label stays the raw source string unless the read succeeds; when reading or planning
    // fails, ok is false and m_plan stays empty.
    const bool ok = runGuarded([&] {
        bookmarksources::SourceRead read = bookmarksources::readSource(source, home);
        m_sourceLabel = read.label;
        m_plan = ImportPlan::make(read.tree, m_categories, m_existingUrls);
    });
    // Runs whether or not the read worked, so the preview always matches m_plan.
    showPlan();
    // What the user does next is to confirm; Return then imports from anywhere in the window.
    if (m_btnImport->isEnabled())
        m_btnImport->setFocus();
    return ok;
}

void TFrmImport::showPlan() {
    // Both views are emptied on every call, so repeated calls, as from the keep box, do not pile
    // up rows.
    m_treeCategories->clear();
    m_listDuplicates->clear();
    const bool keep = keepDuplicates();
    if (!m_plan) {
        m_lblSource->setText(QStringLiteral("Choose where the bookmarks come from."));
        m_lblDuplicates->clear();
        m_lblLeftOut->clear();
        m_chkKeep->setEnabled(false);
        m_btnImport->setEnabled(false);
        return;
    }
    m_lblSource->setText(QStringLiteral("From: ") + m_sourceLabel);
    for (const PlannedCategory& c : m_plan->categories()) {
        // Duplicates count only when kept: a category with 5 new links and 2 duplicates shows 5,
        // or 7 with the box checked.
        const int n = int(c.links.size()) + (keep ? int(c.duplicates.size()) : 0);
        auto* item = new QTreeWidgetItem(m_treeCategories);
        item->setText(0, c.name);
        item->setText(1, QString::number(n));
        item->setText(2, c.exists ? QStringLiteral("add to existing") : QStringLiteral("new"));
        // Duplicates are listed whether or not they are kept, so the user sees which links the
        // check box concerns.
        for (const PlannedLink& l : c.duplicates)
            m_listDuplicates->addItem(c.name + QStringLiteral(": ") + l.name + QStringLiteral(" — ") + l.url);
    }
    const int duplicates = m_plan->duplicateCount();
    m_lblDuplicates->setText(duplicates == 0
                                 ? QStringLiteral("No link is in Pinlet already.")
                                 : QStringLiteral("%1 links are in Pinlet already and are skipped:").arg(duplicates));
    m_listDuplicates->setVisible(duplicates > 0);
    m_chkKeep->setVisible(duplicates > 0);
    m_chkKeep->setEnabled(duplicates > 0);
    const int refused = m_plan->refusedCount();
    m_lblLeftOut->setText(refused == 0 ? QString()
                                       : QStringLiteral("%1 bookmarks are neither web links nor local paths and are "
                                                        "left out.")
                                             .arg(refused));
    // The total comes from the plan for the current keep setting; at zero the button is disabled,
    // so an empty import cannot be accepted through it.
    const int total = m_plan->linkCount(keep);
    m_btnImport->setEnabled(total > 0);
    m_btnImport->setText(QStringLiteral("Import %1").arg(total));
}
