#include "TFrmEdtFav.h"

#include "Dialogs.h"
#include "EditorRules.h"
#include "ErrorReport.h"
#include "FavButton.h"
#include "FavHint.h"
#include "FavoriteCatalog.h"
#include "FavoriteStore.h"
#include "FrontPage.h"
#include "LinkSources.h"
#include "Store.h"
#include "TFrmFav.h"
#include "WindowButtons.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

namespace {
constexpr int kWidth = 513;
// A label ends just before its field and sits on the field's middle, whatever the font's width.
void placeLabel(QLabel* label, QWidget* field, int left) {
    label->adjustSize();
    const QRect f = field->geometry();
    const int x = std::max(left, f.x() - label->width() - 4);
    label->move(std::min(x, f.x() - label->width() - 1), f.y() + (f.height() - label->height()) / 2);
}
constexpr int kHeight = 236;
constexpr QRect kDuplicateLine(64, 93, 409, 19);
} // namespace

TFrmEdtFav::TFrmEdtFav(TFrmFav* mainWindow, FavoriteStore& store, FavoriteCatalog& favorites, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint),
      m_main(mainWindow), m_store(store), m_favorites(favorites), m_categoryList(store.categories()) {
    setObjectName(QStringLiteral("FrmEdtFav"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    createControls();
    // The favorites are read on another thread the first time: the line follows when they are.
    connect(&favorites, &FavoriteCatalog::ready, this, &TFrmEdtFav::showDuplicate);
    FormCreate();
}

void TFrmEdtFav::createControls() {
    m_groupBox = new QGroupBox(this);
    m_groupBox->setObjectName(QStringLiteral("GroupBox1"));
    m_groupBox->setGeometry(8, 8, 489, 153);

    auto field = [this](const char* name, const QString& label, QPoint labelAt, QRect place) {
        auto* edit = new QLineEdit(m_groupBox);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(place);
        auto* l = new QLabel(label, m_groupBox);
        l->setObjectName(QStringLiteral("Lbl") + QLatin1String(name).mid(3));
        placeLabel(l, edit, labelAt.x());
        l->setBuddy(edit);
        edit->setAccessibleName(label);
        return edit;
    };
    m_edtName = field("EdtName", QStringLiteral("Name"), {24, 32}, {64, 28, 209, 21});
    m_edtUrl = field("EdtUrl", QStringLiteral("URL"), {28, 76}, {64, 72, 289, 21});
    m_edtComment = field("EdtComment", QStringLiteral("Comment"), {8, 116}, {64, 112, 409, 21});

    m_cmbCate = new QComboBox(m_groupBox);
    m_cmbCate->setObjectName(QStringLiteral("CmbCate"));
    m_cmbCate->setEditable(true);
    m_cmbCate->setInsertPolicy(QComboBox::NoInsert);
    m_cmbCate->setMaxVisibleItems(15);
    m_cmbCate->setGeometry(336, 27, 145, 21);
    m_cmbCate->setAccessibleName(QStringLiteral("Category"));
    // Typed text completes inline to the first category that begins with it, in any letter case.
    m_cmbCate->completer()->setCompletionMode(QCompleter::InlineCompletion);
    m_cmbCate->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // Keys reach the box, which hands them to its line edit.
    m_cmbCate->installEventFilter(this);
    m_cmbCate->lineEdit()->installEventFilter(this);
    auto* lblCate = new QLabel(QStringLiteral("Category"), m_groupBox);
    lblCate->setObjectName(QStringLiteral("LblCate"));
    placeLabel(lblCate, m_cmbCate, 288);
    lblCate->setBuddy(m_cmbCate);

    // In the gap between the URL and the comment fields, so that no field moves.
    m_lblDuplicate = new QLabel(m_groupBox);
    m_lblDuplicate->setObjectName(QStringLiteral("LblDuplicate"));
    m_lblDuplicate->setTextFormat(Qt::PlainText);
    m_lblDuplicate->setGeometry(kDuplicateLine);
    m_lblDuplicate->hide();

    m_btnDownload = new QPushButton(QStringLiteral("Download Video"), m_groupBox);
    m_btnDownload->setObjectName(QStringLiteral("BtnDownload"));
    m_btnDownload->setGeometry(376, 77, 105, 25);
    m_btnDownload->setAutoDefault(false);

    auto button = [this](const char* name, const QString& text, QRect place) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(place);
        return b;
    };
    m_btnApd = button("BtnApd", QStringLiteral("Add"), {141, 168, 75, 25});
    m_btnEdt = button("BtnEdt", QStringLiteral("Confirm"), {141, 168, 75, 25});
    m_btnCancel = button("BtnCancel", QStringLiteral("Cancel"), {269, 168, 75, 25});

    setTabOrder(m_edtName, m_edtUrl);
    setTabOrder(m_edtUrl, m_edtComment);
    setTabOrder(m_edtComment, m_cmbCate);
    setTabOrder(m_cmbCate, m_btnApd);
    setTabOrder(m_btnApd, m_btnEdt);
    setTabOrder(m_btnEdt, m_btnCancel);
    setTabOrder(m_btnCancel, m_btnDownload);

    connect(m_btnApd, &QPushButton::clicked, this, [this] { runGuarded([this] { BtnApdClick(); }); });
    connect(m_btnEdt, &QPushButton::clicked, this, [this] { runGuarded([this] { BtnEdtClick(); }); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(m_btnDownload, &QPushButton::clicked, this, [this] { BtnDownloadClick(); });
    connect(m_edtUrl, &QLineEdit::textChanged, this, [this] { EdtUrlChange(); });
    connect(m_edtUrl, &QLineEdit::textChanged, this, &TFrmEdtFav::showDuplicate);
    connect(m_edtUrl, &QLineEdit::textEdited, this, [this] { m_urlEdited = true; });
}

void TFrmEdtFav::FormCreate() {
    setFont(QApplication::font("QMenu"));
    setFixedSize(kWidth, kHeight);
    const QScreen* screen = QApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(kWidth, kHeight);
    std::optional<QPoint> at;
    if (m_main)
        at = EditorPosition(m_main->frameGeometry().top(), m_main->frameGeometry().height(), screenSize, size());
    move(at ? *at : QPoint((screenSize.width() - kWidth) / 2, (screenSize.height() - kHeight) / 2));
    setAcceptDrops(true);
}

void TFrmEdtFav::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OfferCloseBoxOnly(this);
    if (m_shown)
        return;
    m_shown = true;
    runGuarded([this] { FormShow(); });
}

void TFrmEdtFav::setFields(const QString& name, const QString& comment, const QString& url) {
    m_edtName->setText(name);
    m_edtComment->setText(comment);
    m_edtUrl->setText(url);
}

void TFrmEdtFav::FormShow() {
    const QString& dropped = DroppedFile;
    m_btnEdt->setVisible(EditMode);
    m_btnApd->setVisible(!EditMode);
    setWindowTitle(EditMode ? QStringLiteral("Edit") : QStringLiteral("Add a Favorite"));
    m_cmbCate->clear();
    // Categories another program added or removed meanwhile are in the list. A settings file
    // that cannot be read now is said when the favorite is saved.
    try {
        m_store.checkCategories();
    } catch (const std::exception&) {
    }
    m_cmbCate->addItems(m_categoryList);
    m_cmbCate->setCurrentIndex(-1);
    if (!EditMode) {
        m_edtComment->clear();
        m_edtUrl->clear();
        m_btnApd->setDefault(true);
        // A dropped item fills every field: the browser in front is not asked then.
        if (dropped.isEmpty()) {
            m_frontPage = TakeFrontPage(this);
            const EditorFields browser = m_frontPage->fields();
            setFields(browser.name, browser.comment, browser.url);
            connect(m_frontPage, &FrontPage::addressChanged, this, &TFrmEdtFav::takeBrowserAddress);
            connect(m_frontPage, &FrontPage::finished, this, [this] {
                if (std::exchange(m_addWhenAddressComes, false))
                    runGuarded([this] { BtnApdClick(); });
            });
        }
        const int page = m_main ? m_main->pageControl()->currentIndex() : -1;
        m_cmbCate->setCurrentIndex(page < m_cmbCate->count() ? page : -1);
        if (m_main)
            m_main->ShowMainWindow();
        if (!dropped.isEmpty()) {
            const EditorFields file = FieldsFromDrop(dropped, DroppedTitle);
            setFields(file.name, file.comment, file.url);
            m_urlEdited = true;
        }
    } else {
        m_btnEdt->setDefault(true);
        const FavoriteRecord& rec = CurrentFavorite;
        int found = -1;
        for (int i = 0; i < m_categoryList.size() && found < 0; ++i)
            if (m_categoryList[i].compare(rec.category(), Qt::CaseInsensitive) == 0)
                found = i;
        m_cmbCate->setCurrentIndex(found);
        if (found < 0)
            m_cmbCate->setEditText(QString());
        setFields(rec.name(), rec.comment(), rec.url());
    }
    placeVideoButton();
    showDuplicate();
    // Shown over the main window that was just raised.
    raise();
    activateWindow();
}

void TFrmEdtFav::placeVideoButton() {
    // Whether the video button is there is decided as the editor shows (and when the browser's
    // address arrives later); typing only enables or disables it.
    const bool video = IsVideoLink(m_edtUrl->text());
    m_btnDownload->setVisible(video);
    m_edtUrl->resize(EditorUrlFieldWidth(video), m_edtUrl->height());
    EdtUrlChange();
    // Beside the video button the line ends where the button begins.
    m_lblDuplicate->resize(video ? m_btnDownload->x() - kDuplicateLine.x() - 4 : kDuplicateLine.width(),
                           kDuplicateLine.height());
}

void TFrmEdtFav::takeBrowserAddress(const QString& address) {
    if (m_urlEdited || EditMode || address.isEmpty())
        return;
    m_edtUrl->setText(address);
    placeVideoButton();
    showDuplicate();
    if (std::exchange(m_addWhenAddressComes, false))
        runGuarded([this] { BtnApdClick(); });
}

bool TFrmEdtFav::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_cmbCate || watched == m_cmbCate->lineEdit()) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QLineEdit* edit = m_cmbCate->lineEdit();
        // Enter takes the completed name and presses the default button at once; left to the
        // line edit, the first Enter would only end the completion.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && edit->hasSelectedText()) {
            edit->deselect();
            edit->end(false);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmEdtFav::EdtUrlChange() { m_btnDownload->setEnabled(CanDownloadVideo(m_edtUrl->text())); }

void TFrmEdtFav::showDuplicate() {
    QList<int> same;
    try {
        // Without waiting for a first read of many favorites: the line comes when they are read.
        if (m_favorites.refreshSoon())
            same = m_favorites.links().favoritesWith(m_edtUrl->text());
    } catch (const std::exception&) {
        // Only a hint: a file that cannot be read now says so when the favorite is saved.
    }
    const FavoriteIndex& index = m_favorites.index();
    // The favorite being edited does not repeat itself.
    if (EditMode)
        same.removeIf([&](int i) { return index.id(i) == FavID; });
    if (same.isEmpty()) {
        m_lblDuplicate->hide();
        return;
    }
    const int first = same.first();
    QString text = QStringLiteral("This link is already saved in \u201C%1\u201D as \u201C%2\u201D")
                       .arg(index.category(first), index.name(first));
    if (same.size() == 2)
        text += QStringLiteral(", and once more");
    else if (same.size() > 2)
        text += QStringLiteral(", and %1 more times").arg(same.size() - 1);
    text += u'.';
    m_lblDuplicate->setText(m_lblDuplicate->fontMetrics().elidedText(text, Qt::ElideRight, m_lblDuplicate->width()));
    m_lblDuplicate->setToolTip(PlainToolTip(text));
    m_lblDuplicate->setAccessibleName(text);
    m_lblDuplicate->show();
}

void TFrmEdtFav::BtnDownloadClick() {
    emit videoPageRequested(m_edtUrl->text());
    // Nothing is saved: the editor closes as with Cancel.
    reject();
}

bool TFrmEdtFav::takeCategory(QString& name, int& position) {
    const CategoryChoice choice = ChooseCategory(m_cmbCate->currentText(), m_categoryList);
    if (!choice.problem.isEmpty()) {
        Dialogs::instance().messageBox(this, choice.problem, QStringLiteral("Error"), Dialogs::Icon::Warning,
                                       Dialogs::Buttons::Ok);
        m_cmbCate->setFocus();
        return false;
    }
    name = choice.name;
    position = choice.position;
    return true;
}

void TFrmEdtFav::BtnApdClick() {
    // Enter pressed at once after Ctrl+D must not save the page without its address.
    if (m_frontPage && !m_frontPage->isFinished() && !m_urlEdited && m_edtUrl->text().isEmpty()) {
        m_addWhenAddressComes = true;
        return;
    }
    QString category;
    int position = -1;
    if (!m_main || !takeCategory(category, position))
        return;
    if (position < 0 && !createCategory(category))
        return;
    FavoriteRecord rec;
    rec.setId(m_store.NextFavoriteID());
    rec.setCategory(category);
    rec.setName(m_edtName->text());
    rec.setUrl(m_edtUrl->text());
    rec.setComment(m_edtComment->text());
    // Its button comes as the store announces it.
    m_store.AppendFavorite(rec);
    accept();
}

void TFrmEdtFav::BtnEdtClick() {
    QString category;
    int position = -1;
    if (!m_main || !takeCategory(category, position))
        return;
    const QString old = CurrentFavorite.category();
    FavoriteRecord edited = CurrentFavorite;
    edited.setId(FavID);
    edited.setCategory(category);
    edited.setName(m_edtName->text());
    edited.setUrl(m_edtUrl->text());
    edited.setComment(m_edtComment->text());
    const bool moved = edited.category() != old;
    // The page exists before the record names it: a failure in between loses no favorite.
    if (moved && position < 0 && !createCategory(category))
        return;
    m_store.OverwriteFavorite(RecordNo, edited);
    accept();
}

bool TFrmEdtFav::createCategory(const QString& name) {
    // A name taken meanwhile (in another letter case) is the page the favorite goes to.
    const CategoryProblem problem = m_store.AddCategory(name);
    if (problem.ok() || problem.kind == CategoryProblem::Exists)
        return true;
    Dialogs::instance().messageBox(nullptr, problem.text, QStringLiteral("Error"), Dialogs::Icon::Warning,
                                   Dialogs::Buttons::Ok);
    return false;
}

void TFrmEdtFav::BtnCancelClick() {
    reject();
}

void TFrmEdtFav::DropOnEditor(const QMimeData* data) {
    for (const DroppedItem& item : DroppedItems(data)) {
        const EditorFields f = FieldsFromDrop(item.handOver(), item.title);
        setFields(f.name, f.comment, f.url);
        m_urlEdited = true;
    }
}

void TFrmEdtFav::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedItems(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFrmEdtFav::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    runGuarded([&] { DropOnEditor(event->mimeData()); });
}
