/*
 * Provides the real widget message and input boxes behind the Dialogs seam and lets tests put
 * another implementation in their place. instance() returns the installed override when there is
 * one, else a WidgetDialogs created on first use. setInstance only stores the pointer, so an
 * override must outlive its use.
 */
#include "Dialogs.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace {
Dialogs* g_override = nullptr;
} // namespace

Dialogs& Dialogs::instance() {
    static WidgetDialogs real;
    return g_override ? *g_override : real;
}

void Dialogs::setInstance(Dialogs* dialogs) { g_override = dialogs; }

// Maps the seam's icon and button choices onto QMessageBox and maps its result back onto the
// Answer numbers. Any result other than Ok, Yes or No comes back as Cancel.
int WidgetDialogs::messageBox(QWidget* owner, const QString& text, const QString& caption, Icon icon,
                              Buttons buttons) {
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    // Texts quote names, links and paths: "<i>x</i>" must show as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    // With no owner, the box is made application-modal so that it blocks every window of the
    // program.
    if (!owner)
        box.setWindowModality(Qt::ApplicationModal);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Ok;
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Cancel;
    }
}

QString WidgetDialogs::inputBox(QWidget* owner, const QString& caption, const QString& prompt, const QString& def) {
    QInputDialog dlg(owner);
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    // The prompt can quote user text, so its label shows plain text, as the message box does.
    if (auto* label = dlg.findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    dlg.setTextValue(def);
    dlg.setInputMode(QInputDialog::TextInput);
    if (auto* edit = dlg.findChild<QLineEdit*>()) {
        edit->setMaxLength(255);
        edit->selectAll();
    }
    // Cancel or closing returns def unchanged, so an OK on unchanged text looks the same to the
    // caller.
    return dlg.exec() == QDialog::Accepted ? dlg.textValue() : def;
}
