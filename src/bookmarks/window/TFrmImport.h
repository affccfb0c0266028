#pragma once

#include "ImportPlan.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

// "Import Bookmarks": the user picks a source and sees, before anything is written, each
// category that will be created or filled with its number of links, and the links Pinlet
// has already, which are skipped unless kept. Import accepts the dialog; its owner writes.
class TFrmImport : public QDialog {
    Q_OBJECT
public:
    // categories and existingUrls: what Pinlet holds now, for the plan.
    TFrmImport(const QStringList& categories, const QStringList& existingUrls, QWidget* parent = nullptr);

    // Reads "firefox", "chromium" or a bookmark file from home and shows its plan. False, after
    // the standard error report naming the source, when it cannot be read; the preview is then empty.
    bool loadSource(const QString& source, const QString& home);

    const std::optional<ImportPlan>& plan() const { return m_plan; }
    bool keepDuplicates() const;
    QString sourceLabel() const { return m_sourceLabel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPlan();
    void loadChosenSource();

    QStringList m_categories;
    QStringList m_existingUrls;
    std::optional<ImportPlan> m_plan;
    QString m_sourceLabel;

    QComboBox* m_cmbSource = nullptr;
    QLineEdit* m_edtFile = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QPushButton* m_btnRead = nullptr;
    QLabel* m_lblSource = nullptr;
    QTreeWidget* m_treeCategories = nullptr;
    QLabel* m_lblDuplicates = nullptr;
    QListWidget* m_listDuplicates = nullptr;
    QCheckBox* m_chkKeep = nullptr;
    QLabel* m_lblLeftOut = nullptr;
    QPushButton* m_btnImport = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
