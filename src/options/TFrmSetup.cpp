/*
 * Builds the options dialog at fixed coordinates, fills it from the settings file and the
 * autostart entry, and on OK checks the four layout boxes before anything is written. The
 * constructor creates the widgets first, then FormCreate loads the layout and new-window flag into
 * them and keeps the parsed box values in m_old; each non-spontaneous show reloads the hotkey
 * flag. Button1Click parses and range-checks the boxes, saves the layout, active page and
 * new-window mode, lays out the main window's buttons anew only when the values changed, sets or
 * clears autostart, saves the hotkey flag and emits hotKeyChanged. The main window is held by a
 * QPointer, and every use of it checks for null first.
 */
#include "TFrmSetup.h"

#include "Autostart.h"
#include "Dialogs.h"
#include "ErrorReport.h"
#include "Settings.h"
#include "Store.h"
#include "TFrmFav.h"
#include "WindowButtons.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>

namespace {

// The inside of a 393 x 286 window with a dialog frame and a caption.
constexpr QSize kClientSize(387, 259);

// Placed by its top-left corner and sized to its text in the dialog's font, so its width, and with
// it the room check in addEdit, depends on that font.
QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int x, int y, const QString& hint = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
    l->adjustSize();
    l->setToolTip(hint);
    return l;
}

// Every box is 35 x 21 at the given spot; the label becomes its buddy, so the label's mnemonic
// focuses the box, and the label's text names the box for screen readers.
QLineEdit* addEdit(QWidget* parent, const char* name, int x, int y, const QString& hint, QLabel* label) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, 35, 21);
    e->setToolTip(hint);
    label->setBuddy(e);
    e->setAccessibleName(label->text());
    // Fonts wider than the dialog was drawn for must not run a label into its box.
    const int room = x - 4 - label->x();
    // Example: a label at x 25, 90 pixels wide, before a box at x 113 has room 113 - 4 - 25 = 84;
    // since 90 > 84 it moves to max(4, 113 - 4 - 90) = 19 and ends 4 pixels before the box, never
    // further left than 4.
    if (label->width() > room)
        label->move(std::max(4, x - 4 - label->width()), label->y());
    return e;
}

// The given width and 17 pixels are minimums; the box grows to its size hint, and the label after
// the hotkey box is placed from this resulting width.
QCheckBox* addCheck(QWidget* parent, const char* name, const QString& text, int x, int y, int w, const QString& hint) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(x, y, std::max(w, c->sizeHint().width()), std::max(17, c->sizeHint().height()));
    c->setToolTip(hint);
    return c;
}

} // namespace

// The widgets must exist before FormCreate writes into them, so createControls comes first.
TFrmSetup::TFrmSetup(TFrmFav* mainWindow) : QDialog(nullptr), m_main(mainWindow) {
    setObjectName(QStringLiteral("FrmSetup"));
    createControls();
    runGuarded([this] { FormCreate(); });
}

void TFrmSetup::createControls() {
    // Set before any child is created, so every adjustSize and size hint below is measured in the
    // menu font.
    setFont(QApplication::font("QMenu"));

    auto* group2 = new QGroupBox(QStringLiteral("Button Config"), this);
    group2->setObjectName(QStringLiteral("GroupBox2"));
    group2->setGeometry(16, 8, 353, 97);
    const QString perLineHint = QStringLiteral("Set how many buttons per line");
    const QString xHint = QStringLiteral("Set the X distance between near two buttons");
    const QString yHint = QStringLiteral("Set the Y distance between near two buttons");
    QLabel* label1 = addLabel(group2, "Label1", QStringLiteral("QtyPerLine"), 32, 32, perLineHint);
    m_edtPerLine = addEdit(group2, "EdtPerLine", 112, 28, perLineHint, label1);
    QLabel* label2 = addLabel(group2, "Label2", QStringLiteral("CaptionLength"), 25, 64,
                              QStringLiteral("Set button caption length,e.g.if enter 12,only 12 letters can be displayed."));
    m_edtWidth = addEdit(group2, "EdtWidth", 113, 60,
                         QStringLiteral("Set button caption length,e.g.if enter 12,Caption will be 12 byte long"), label2);
    addLabel(group2, "Label6", QStringLiteral("Byte"), 154, 64);
    QLabel* label3 = addLabel(group2, "Label3", QStringLiteral("X distance"), 200, 32, xHint);
    m_edtHtoH = addEdit(group2, "EdtHtoH", 265, 28, xHint, label3);
    addLabel(group2, "Label7", QStringLiteral("px"), 314, 32);
    QLabel* label4 = addLabel(group2, "Label4", QStringLiteral("Y distance"), 201, 64, yHint);
    m_edtWtoW = addEdit(group2, "EdtWtoW", 266, 60, yHint, label4);
    addLabel(group2, "Label8", QStringLiteral("px"), 315, 64);
    // Labels are placed by their tops as the edits are; centre them on the edits' text instead.
    for (QLabel* l : group2->findChildren<QLabel*>())
        l->move(l->x(), l->y() - (l->height() - 13) / 2);

    auto* group1 = new QGroupBox(QStringLiteral("General"), this);
    group1->setObjectName(QStringLiteral("GroupBox1"));
    group1->setGeometry(16, 112, 353, 97);
    m_checkBox1 = addCheck(group1, "CheckBox1", QStringLiteral("Open in New Window"), 32, 23, 281,
                           QStringLiteral("If checked,Favorites will be opened in new window,else in old window"));
    m_checkBox2 = addCheck(group1, "CheckBox2", QStringLiteral("Start Pinlet on windows startup"), 32, 45, 265,
                           QStringLiteral("If checked,Pinlet will be loaded automatically on windows startup."));
    m_checkBox3 = addCheck(group1, "CheckBox3", QStringLiteral("Enable Hotkey(Ctrl+D)"), 32, 67, 145,
                           QStringLiteral("If checked,Hotkey(Ctrl+D) can be used to add favorites"));
    // After the check box as wide as its caption came out in this font, to the group's edge.
    m_assignedKey = new QLabel(group1);
    m_assignedKey->setObjectName(QStringLiteral("AssignedKey"));
    // Example: the hotkey box at x 32 and 145 wide has right() 176, so the label starts at 181 and
    // gets 353 - 181 - 6 = 166 pixels; std::max keeps the width from going negative when the box
    // fills the group.
    const int keyX = m_checkBox3->geometry().right() + 5;
    m_assignedKey->setGeometry(keyX, m_checkBox3->y(), std::max(0, group1->width() - keyX - 6), m_checkBox3->height());
    // Plain text, so the trigger string the desktop reports is shown as it is and never read as
    // markup.
    m_assignedKey->setTextFormat(Qt::PlainText);
    // Stays hidden until setAssignedTrigger receives a non-empty trigger.
    m_assignedKey->hide();

    m_button1 = new QPushButton(QStringLiteral("OK"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button1->setGeometry(168, 216, 75, 25);
    m_button2 = new QPushButton(QStringLiteral("Cancel"), this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    m_button2->setGeometry(272, 216, 75, 25);
    // Neither button answers Enter.
    for (QPushButton* b : {m_button1, m_button2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // OK runs inside runGuarded as FormCreate and FormShow do; Cancel only rejects.
    connect(m_button1, &QPushButton::clicked, this, [this] { runGuarded([this] { Button1Click(); }); });
    connect(m_button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // Tab moves through the four boxes, then OK and Cancel, then the three check boxes, rather
    // than in creation order.
    QWidget::setTabOrder(m_edtPerLine, m_edtWidth);
    QWidget::setTabOrder(m_edtWidth, m_edtHtoH);
    QWidget::setTabOrder(m_edtHtoH, m_edtWtoW);
    QWidget::setTabOrder(m_edtWtoW, m_button1);
    QWidget::setTabOrder(m_button1, m_button2);
    QWidget::setTabOrder(m_button2, m_checkBox1);
    QWidget::setTabOrder(m_checkBox1, m_checkBox2);
    QWidget::setTabOrder(m_checkBox2, m_checkBox3);
}

// The text is set even for an empty trigger; only its visibility depends on emptiness.
void TFrmSetup::setAssignedTrigger(const QString& trigger) {
    m_assignedKey->setText(QStringLiteral("(desktop: %1)").arg(trigger));
    m_assignedKey->setVisible(!trigger.isEmpty());
}

void TFrmSetup::FormCreate() {
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientSize);
    // Centres on the primary screen's available area; without a screen the dialog keeps its
    // position.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The layout and new-window mode come from the settings file, autostart from the entry on disk
    // that starts this executable.
    const IniDocument ini = configFile().load();
    const ButtonLayout layout = settings::layout(ini);
    m_edtPerLine->setText(QString::number(layout.quantityPerLine));
    m_edtWidth->setText(QString::number(layout.captionLength));
    m_edtHtoH->setText(QString::number(layout.b2bHeight));
    m_edtWtoW->setText(QString::number(layout.b2bWidth));
    m_checkBox1->setChecked(settings::newWindow(ini));
    m_checkBox2->setChecked(autostart::isEnabledFor(executablePath()));
    // Parsed back from the texts just written by QString::number, so m_old equals what the boxes
    // show and the comparison in Button1Click sees only the user's edits.
    m_old = ParseSetupValues(boxTexts());
}

void TFrmSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OfferCloseBoxOnly(this);
    // Spontaneous shows, such as un-minimizing, skip FormShow, so the hotkey box is reloaded from
    // the file only when the program itself shows the dialog.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TFrmSetup::FormShow() {
    m_checkBox3->setChecked(settings::hotKey(configFile().load()));
}

// The order matches SetupRangeProblem::box and the boxes array in Button1Click.
QStringList TFrmSetup::boxTexts() const {
    return {m_edtPerLine->text(), m_edtWidth->text(), m_edtHtoH->text(), m_edtWtoW->text()};
}

QString TFrmSetup::executablePath() { return QCoreApplication::applicationFilePath(); }

void TFrmSetup::Button1Click() {
    // Every value is checked before anything is written, so that a refused value leaves the
    // settings and the buttons as they were.
    const SetupValues now = ParseSetupValues(boxTexts());
    // A non-integer text already threw from ParseSetupValues above, so it too leaves everything
    // unwritten; for a range problem the offending box, indexed 0..3, gets focus with its text
    // selected for retyping.
    if (const auto problem = SetupRangeCheck(now)) {
        Dialogs::instance().messageBox(this, problem->message, QStringLiteral("Options"), Dialogs::Icon::Warning,
                                       Dialogs::Buttons::Ok);
        QLineEdit* boxes[] = {m_edtPerLine, m_edtWidth, m_edtHtoH, m_edtWtoW};
        boxes[problem->box]->setFocus();
        boxes[problem->box]->selectAll();
        return;
    }

    // Layout, active page (the main window's current category, or 0 without one) and new-window
    // mode go into a single save.
    const IniFile file = configFile();
    IniDocument ini = file.load();
    settings::setLayout(ini, now);
    settings::setActivePage(ini, m_main ? m_main->CurrentCategoryIndex : 0);
    if (m_main)
        m_main->NewWindowMode = m_checkBox1->isChecked();
    settings::setNewWindow(ini, m_checkBox1->isChecked());
    file.save(ini);

    // The width follows the new layout even when a later step fails.
    struct WidthAdjust {
        TFrmSetup* dialog;
        SetupValues before, after;
        // Runs whenever Button1Click leaves after this point, whether through accept or an
        // exception from the relayout, autostart or hotkey steps, and after MyReSet, so
        // buttonPitch is the pitch of the buttons just laid out.
        ~WidthAdjust() {
            TFrmFav* main = dialog->m_main;
            if (!main)
                return;
            // Example: with the caption length unchanged and quantityPerLine going from 5 to 6,
            // the width grows by one pitch.
            main->resize(AdjustedMainWidth(main->width(), main->buttonPitch(), before, after), main->height());
        }
    } widthAdjust{this, m_old, now};

    // Buttons are laid out anew only when some value differs from what the dialog opened with.
    if (!(now == m_old))
        MyReSet();
    // The entry is written to start the executable with /min; the result of enable is not used.
    if (m_checkBox2->isChecked())
        autostart::enable(executablePath(), QStringLiteral("/min"));
    else
        autostart::disable();
    const bool hotKey = m_checkBox3->isChecked();
    // Loaded again rather than reusing ini, so this save starts from the file as the first save
    // left it.
    IniDocument hotKeyIni = file.load();
    settings::setHotKey(hotKeyIni, hotKey);
    file.save(hotKeyIni);
    // Emitted only after the flag is saved, and before the dialog closes.
    emit hotKeyChanged(hotKey);
    accept();
}

void TFrmSetup::Button2Click() { reject(); }

// Does nothing once the main window is gone.
void TFrmSetup::MyReSet() {
    if (m_main)
        m_main->RelayoutButtons();
}
