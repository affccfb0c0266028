/*
 * Shows error texts through the Dialogs seam under a caption that can be changed at run time. Each
 * text is given a closing full stop, and a PinletError is shown by its own text.
 */
#include "ErrorReport.h"

#include "Dialogs.h"
#include "PinletError.h"

#include <QApplication>

namespace {
QString& caption() {
    static QString c = QStringLiteral("Pinlet");
    return c;
}
} // namespace

void setErrorReportCaption(const QString& text) { caption() = text; }

QString errorReportCaption() { return caption(); }

void showErrorReport(const QString& text) {
    QString t = text;
    if (!t.endsWith(u'.'))
        t += u'.';
    Dialogs::instance().messageBox(QApplication::activeWindow(), t, caption(), Dialogs::Icon::Error,
                                   Dialogs::Buttons::Ok);
}

void showErrorReport(const std::exception& error) {
    // A PinletError carries its own QString text; other exceptions give what(), decoded from the
    // local 8-bit encoding.
    if (const auto* p = dynamic_cast<const PinletError*>(&error))
        showErrorReport(p->text());
    else
        showErrorReport(QString::fromLocal8Bit(error.what()));
}
