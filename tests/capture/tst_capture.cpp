/*
 * Qt Test cases that drive Pinlet's favorite editor, drop zone and main window against real files.
 * Each test writes Config.INI and Fav.Dat into a TestFolder, creates FakeDialogs and a PinletApp,
 * and takes the hidden main window from startHidden. It then opens editors through the window's
 * own handlers, while an EditorDriver answers each modal editor with the next step. Results are
 * checked as exact bytes of the two files, built with recordBytes and sliced into 628-byte
 * records. They are also checked as pages, button slots, menu actions and the message boxes
 * collected in FakeDialogs.
 */
#include "ButtonBox.h"
#include "ButtonLayout.h"
#include "EditorOpener.h"
#include "ProgramWindows.h"
#include "EditorDriver.h"
#include "FakeDialogs.h"
#include "FavButton.h"
#include "FileText.h"
#include "RecordBytes.h"
#include "ShortcutBytes.h"
#include "Store.h"
#include "TFrmEdtFav.h"
#include "TFrmFav.h"
#include "TFrmMain.h"
#include "TestFolder.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QtTest>

// The editor, the DropZone, drops, and Edit/Delete of favorites, on a temporary program folder.
class TestCapture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void editorControls();
    void legacyFilesKeepTheirBytes_data();
    void legacyFilesKeepTheirBytes();
    void downloadButtonRule_data();
    void downloadButtonRule();
    void categoryBoxCompletes();
    void enterInCategoryBoxAdds_data();
    void enterInCategoryBoxAdds();
    void addToExistingCategory();
    void addWithNewCategory();
    void addRefusesBeforeWriting_data();
    void addRefusesBeforeWriting();
    void confirmInPlace();
    void confirmMoves_data();
    void confirmMoves();
    void confirmRefusesEmptyCategory();
    void confirmAfterHotkeyEditorAdded();
    void cancelChangesNoByte();
    void duplicateLine_data();
    void duplicateLine();
    void duplicateLineFollowsChanges();
    void handOverClearedOnErrorPath();
    void editOpensOnTheFoundRecord();
    void deleteChangesFourBytes();
    void recordGoneBehindTheProgram();
    void threeFilesDroppedThreeEditors();
    void dropOnOpenEditor();
    void draggedWebLinkOnMainWindow();
    void dropZoneCreationAndMenu();
    void dropZoneFollowsCategories();
    void dropZoneAddToAndExit();
};

namespace {

// Three categories with a counter of 1 each and NewID 7, so the first favorite a test adds is
// expected as ID 7, button favoriteButton(7).
const QByteArray kConfig = "[Categories]\nNews=1\nWork=1\nMisc=1\n[FavID]\nNewID=7\n";

// Records are concatenated in the given order; with fixed-size records, record i starts at byte i
// * 628.
QByteArray favs(std::initializer_list<QByteArray> records) {
    QByteArray all;
    for (const auto& r : records)
        all += r;
    return all;
}

// Three News, one Work and one Misc favorite; the fifth record is ID 4 of Work.
QByteArray fiveRecords() {
    // Le Monde (ID 1) is built with the extra 'x' argument; the edit tests compare against a
    // record built the same way to see which bytes an edit leaves alone.
    return favs({recordBytes(0, "News", "BBC", "https://bbc.co.uk", "uk"),
                 recordBytes(1, "News", "Le Monde", "https://lemonde.fr", "fr", 'x'),
                 recordBytes(2, "News", "NZZ", "https://nzz.ch", "ch"),
                 recordBytes(3, "Misc", "Debian", "https://debian.org", ""),
                 recordBytes(4, "Work", "Qt docs", "https://doc.qt.io", "manual")});
}

// Returns the first top-level TFrmMain, or null when no run has created one yet.
TFrmMain* dropZone() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* z = qobject_cast<TFrmMain*>(w))
            return z;
    return nullptr;
}

// findChild searches the whole widget tree by object name; text, setEdits and click use the result
// without a check, so the named widget must exist.
template <class T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QLatin1String(name));
}

QString text(TFrmEdtFav* e, const char* name) {
    return child<QLineEdit>(e, name)->text();
}

void setEdits(TFrmEdtFav* e, const QString& name, const QString& url, const QString& comment, const QString& category) {
    child<QLineEdit>(e, "EdtName")->setText(name);
    child<QLineEdit>(e, "EdtUrl")->setText(url);
    child<QLineEdit>(e, "EdtComment")->setText(comment);
    child<QComboBox>(e, "CmbCate")->setEditText(category);
}

// mouseClick sends press and release at once, so the button's handler runs inside the calling
// editor step.
void click(TFrmEdtFav* e, const char* button) {
    QTest::mouseClick(child<QPushButton>(e, button), Qt::LeftButton);
}

// Opens an editor through the main window's own double-click on the box of page i.
void openAddEditor(TFrmFav& w, int page) {
    // The page is selected first because the editor preselects the active page's category;
    // editorControls opens on page 1 and expects Work. The tests read driver counts and files
    // right after this call, once the modal editor has closed.
    w.pageControl()->setCurrentIndex(page);
    w.SBOXdblClick(w.buttonBox(page));
}

// The favorite menu's item on a button, as the user picks it.
void pickFavoriteMenu(TFrmFav& w, qint32 id, const char* item) {
    FavButton* b = w.favoriteButton(id);
    QVERIFY(b);
    // The window is told which button the popup belongs to before the action, found by object
    // name, is triggered as if picked from that menu.
    w.setPopupComponent(b);
    w.findChild<QAction*>(QLatin1String(item))->trigger();
}

QByteArray record(const QByteArray& file, int index) {
    // Record index 1 is bytes 628 to 1255; an index past the end yields a short or empty array.
    return file.mid(index * 628, 628);
}

void dropOn(QWidget* target, QMimeData* data) {
    // The enter event must be accepted first; a widget that refuses it gets no drop. Both events
    // land at (5, 5) inside the target.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

QMimeData* fileDrag(const QStringList& paths) {
    // The caller owns the returned object; the tests hold it in a unique_ptr.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls.append(QUrl::fromLocalFile(p));
    data->setUrls(urls);
    return data;
}

} // namespace

void TestCapture::initTestCase() {
    // Both hooks are made no-ops so that the exit paths the tests trigger (N3Click, the Exit
    // action) do not end the test process.
    TFrmFav::setProcessExit([](int) {});
    TFrmMain::setQuit([] {});
}

void TestCapture::legacyFilesKeepTheirBytes_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("cateA");
    QTest::addColumn<QByteArray>("cateB"); // differs from cateA in one character
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<QStringList>("shown"); // cateA, cateB, name
    // Each row pairs raw bytes in a legacy code page with the text the window must show. cateA and
    // cateB differ in one character, so they make two pages.
    QTest::newRow("Windows-1252") << QByteArray("en_US.UTF-8") << QByteArray("Caf\xE9") << QByteArray("Caf\xE8")
                                  << QByteArray("R\xE9sum\xE9") << QByteArray("Cr\xE8me")
                                  << QStringList{"Caf\u00E9", "Caf\u00E8", "R\u00E9sum\u00E9"};
    QTest::newRow("GBK") << QByteArray("zh_CN.UTF-8") << QByteArray("\xD6\xD0\xCE\xC4") << QByteArray("\xD6\xD0\xB9\xFA")
                         << QByteArray("\xD0\xC2\xCE\xC5") << QByteArray("\xB1\xB8\xD7\xA2")
                         << QStringList{"\u4E2D\u6587", "\u4E2D\u56FD", "\u65B0\u95FB"};
}

// Files of the Windows program, in its ANSI code page: start, an edit of the comment alone,
// a rename and an exit leave every byte that the user did not change as it was.
void TestCapture::legacyFilesKeepTheirBytes() {
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, cateA);
    QFETCH(QByteArray, cateB);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, comment);
    QFETCH(QStringList, shown);
    // LC_ALL is saved and set before the reset. The guard restores it and resets again on every
    // exit, including a failed check, so later tests read files under the old locale.
    const QByteArray oldLocale = qgetenv("LC_ALL");
    qputenv("LC_ALL", locale);
    filetext::resetForTesting();
    const auto restore = qScopeGuard([&] {
        qputenv("LC_ALL", oldLocale);
        filetext::resetForTesting();
    });
    TestFolder t;
    // CRLF line ends and raw, non-UTF-8 category names, as the Windows program left them.
    t.write("Config.INI", "[Categories]\r\n" + cateA + "=1\r\n" + cateB + "=1\r\n[FavID]\r\nNewID=5\r\n");
    const QByteArray recA = recordBytes(1, cateA, name, "https://a.example/", comment, 'x');
    const QByteArray recB = recordBytes(2, cateB, "b", "https://b.example/", comment);
    t.write("Fav.Dat", favs({recA, recB}));
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    QCOMPARE(w.pageControl()->count(), 2);
    QCOMPARE(w.pageCaption(0), shown[0]);
    QCOMPARE(w.pageCaption(1), shown[1]);
    // Pages follow the order of [Categories]: favorite 1 is on page 0 and favorite 2 on page 1.
    QCOMPARE(w.favoriteButton(1)->parentWidget(), w.buttonBox(0)->content());
    QCOMPARE(w.favoriteButton(2)->parentWidget(), w.buttonBox(1)->content());
    QVERIFY(w.favoriteButton(1)->hint().startsWith("Name:" + shown[2] + "\r\n"));
    // Starting rewrites only the counters, each from 1 to 2 for one favorite, and keeps the CRLF
    // ends and the raw name bytes.
    const QByteArray counted = "[Categories]\r\n" + cateA + "=2\r\n" + cateB + "=2\r\n[FavID]\r\nNewID=5\r\n";
    QCOMPARE(t.read("Config.INI"), counted);

    EditorDriver driver({[&](TFrmEdtFav* e) {
        QCOMPARE(text(e, "EdtName"), shown[2]);
        QCOMPARE(child<QComboBox>(e, "CmbCate")->currentText(), shown[0]);
        child<QLineEdit>(e, "EdtComment")->setText("new");
        click(e, "BtnEdt");
    }});
    pickFavoriteMenu(w, 1, "MenuEditFav");
    QCOMPARE(driver.opened, 1);
    QByteArray expected = recA;
    // The comment field starts at byte 527 with a length byte. Writing "new" changes exactly 4
    // bytes, 0x03 and three letters, and the rest of the old comment stays behind it.
    expected.replace(527, 4, QByteArray("\x03new", 4));
    QCOMPARE(record(t.read("Fav.Dat"), 0), expected);

    w.pageControl()->setCurrentIndex(1);
    d.inputAnswers = {"Neu"};
    // The answer queued in inputAnswers is what the rename asks for; page 1 is cateB.
    w.RenameCategory();
    QCOMPARE(t.read("Config.INI"), "[Categories]\r\n" + cateA + "=2\r\nNeu=2\r\n[FavID]\r\nNewID=5\r\n");
    QCOMPARE(record(t.read("Fav.Dat"), 0), expected);
    // Bytes past a text's length are left as they were.
    QByteArray renamed = recB;
    // The category field starts at byte 4. The old 4-byte name filled bytes 5 to 8; "\x03Neu"
    // rewrites bytes 4 to 7, and byte 8 keeps the old last character.
    renamed.replace(4, 4, QByteArray("\x03Neu", 4));
    QCOMPARE(record(t.read("Fav.Dat"), 1), renamed);

    w.N3Click();
    // The exit path appends a [Size] section after a blank line and leaves the category lines byte
    // for byte as the rename wrote them.
    QVERIFY(t.read("Config.INI").startsWith("[Categories]\r\n" + cateA + "=2\r\nNeu=2\r\n[FavID]\r\nNewID=5\r\n\r\n[Size]"));
}

void TestCapture::editorControls() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    bool checked = false;
    EditorDriver driver({[&](TFrmEdtFav* e) {
        // Every size and geometry below is an exact pixel value. BtnApd and BtnEdt share one
        // rectangle, and the mode decides which one shows.
        QCOMPARE(e->size(), QSize(513, 236));
        QCOMPARE(e->windowTitle(), QStringLiteral("Add a Favorite"));
        QVERIFY(e->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(e->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(e->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(child<QGroupBox>(e, "GroupBox1")->geometry(), QRect(8, 8, 489, 153));
        QCOMPARE(child<QLineEdit>(e, "EdtName")->geometry(), QRect(64, 28, 209, 21));
        QCOMPARE(child<QLineEdit>(e, "EdtUrl")->geometry(), QRect(64, 72, 409, 21));
        QCOMPARE(child<QLineEdit>(e, "EdtComment")->geometry(), QRect(64, 112, 409, 21));
        QCOMPARE(child<QComboBox>(e, "CmbCate")->geometry(), QRect(336, 27, 145, 21));
        QCOMPARE(child<QComboBox>(e, "CmbCate")->maxVisibleItems(), 15);
        QCOMPARE(child<QPushButton>(e, "BtnApd")->geometry(), QRect(141, 168, 75, 25));
        QCOMPARE(child<QPushButton>(e, "BtnEdt")->geometry(), QRect(141, 168, 75, 25));
        QCOMPARE(child<QPushButton>(e, "BtnCancel")->geometry(), QRect(269, 168, 75, 25));
        QCOMPARE(child<QPushButton>(e, "BtnDownload")->geometry().topLeft(), QPoint(376, 77));
        QCOMPARE(child<QPushButton>(e, "BtnDownload")->text(), QStringLiteral("Download Video"));
        QVERIFY(child<QPushButton>(e, "BtnApd")->isVisible());
        QVERIFY(child<QPushButton>(e, "BtnApd")->isDefault());
        QVERIFY(!child<QPushButton>(e, "BtnEdt")->isVisible());
        QCOMPARE(child<QPushButton>(e, "BtnCancel")->text(), QStringLiteral("Cancel"));
        // Labels name their fields, for keyboard and screen reader users.
        const QStringList labels = {"Name", "URL", "Comment", "Category"};
        for (const QString& l : labels) {
            QLabel* label = nullptr;
            for (QLabel* c : e->findChildren<QLabel*>())
                if (c->text() == l)
                    label = c;
            QVERIFY2(label && label->buddy(), qPrintable(l));
            QCOMPARE(label->buddy()->accessibleName(), l);
        }
        // Tab order: name, URL, comment, category, then the buttons.
        QWidget* f = child<QLineEdit>(e, "EdtName");
        QStringList order;
        // Four stops are collected, skipping widgets without Qt::TabFocus such as labels and the
        // group box, so only focusable fields count.
        for (int i = 0; i < 4; ++i) {
            order.append(f->objectName());
            f = f->nextInFocusChain();
            while (f && !(f->focusPolicy() & Qt::TabFocus))
                f = f->nextInFocusChain();
        }
        QCOMPARE(order, (QStringList{"EdtName", "EdtUrl", "EdtComment", "CmbCate"}));
        // The category of the active page is selected; fields start empty.
        QCOMPARE(child<QComboBox>(e, "CmbCate")->currentText(), QStringLiteral("Work"));
        // The box lists exactly the three categories of kConfig.
        QCOMPARE(child<QComboBox>(e, "CmbCate")->count(), 3);
        QCOMPARE(text(e, "EdtName"), QString());
        checked = true;
    }});
    openAddEditor(w, 1);
    QVERIFY(checked);
    QCOMPARE(driver.opened, 1);
}

void TestCapture::downloadButtonRule_data() {
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    // Per these rows, the button shows only when the link the editor opens with names youtube and
    // watch, in any letter case. Typing later only toggles enabled: a youtube link with a slash
    // enables it, and a host without a slash or another site disables it.
    QTest::newRow("video page") << QByteArray("https://www.youtube.com/watch?v=abc") << true
                                << "https://www.youtube.com/watch?v=abc&t=1" << true;
    QTest::newRow("any case") << QByteArray("HTTP://WWW.YOUTUBE.COM/WATCH?V=ABC") << true << "YouTube.com/x" << true;
    QTest::newRow("typing a link without a slash disables") << QByteArray("https://www.youtube.com/watch?v=abc")
                                                            << true << "www.youtube.com" << false;
    QTest::newRow("typing another site disables") << QByteArray("https://www.youtube.com/watch?v=abc") << true
                                                  << "https://example.org/watch" << false;
    QTest::newRow("site without watch") << QByteArray("https://www.youtube.com/") << false
                                        << "https://www.youtube.com/watch?v=abc" << true;
    QTest::newRow("other site") << QByteArray("https://example.org/watch") << false << "https://example.org/" << false;
}

void TestCapture::downloadButtonRule() {
    QFETCH(QByteArray, url);
    QFETCH(bool, shown);
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    TestFolder t;
    t.write("Config.INI", kConfig);
    t.write("Fav.Dat", recordBytes(0, "News", "Clip", url, ""));
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    QString opened;
    // What the editor sends out; the page itself has tests of its own.
    QObject::disconnect(wRun.editorOpener(), &EditorOpener::videoPageRequested, nullptr, nullptr);
    QObject::connect(wRun.editorOpener(), &EditorOpener::videoPageRequested, [&](const QString& u) { opened = u; });
    bool closed = false;
    EditorDriver driver({[&](TFrmEdtFav* e) {
        // Shown or not is decided as the editor shows, from the link it shows.
        QPushButton* button = child<QPushButton>(e, "BtnDownload");
        QCOMPARE(button->isVisible(), shown);
        // With the button shown the URL field ends at x 353 (64 + 289) instead of 473 (64 + 409),
        // leaving room for the button at x 376.
        QCOMPARE(child<QLineEdit>(e, "EdtUrl")->width(), shown ? 289 : 409);
        QCOMPARE(button->isEnabled(), url.toLower().contains("youtube."));
        // Typing only enables or disables it.
        child<QLineEdit>(e, "EdtUrl")->setText(typed);
        QCOMPARE(button->isVisible(), shown);
        QCOMPARE(button->isEnabled(), enabled);
        if (shown && enabled) {
            click(e, "BtnDownload");
            // Read right after the click: the download button is expected to close the editor by
            // itself.
            closed = !e->isVisible();
        }
    }});
    const QByteArray before = t.read("Fav.Dat");
    pickFavoriteMenu(w, 0, "MenuEditFav");
    QCOMPARE(opened, shown && enabled ? typed : QString());
    QCOMPARE(closed, shown && enabled);
    QCOMPARE(t.read("Fav.Dat"), before); // the editor closed as with Cancel
}

void TestCapture::categoryBoxCompletes() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    EditorDriver driver({[&](TFrmEdtFav* e) {
        QComboBox* box = child<QComboBox>(e, "CmbCate");
        // The box is emptied first so that only the typed letters count. Completion keeps the
        // typed "wO", appends the rest of "Work" and selects it, so the next key would replace
        // "rk".
        box->setEditText(QString());
        box->setFocus();
        QTest::keyClicks(box->lineEdit(), "wO");
        QCOMPARE(box->currentText(), QStringLiteral("wOrk"));
        QCOMPARE(box->lineEdit()->selectedText(), QStringLiteral("rk"));
    }});
    openAddEditor(w, 0);
}

void TestCapture::enterInCategoryBoxAdds_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<int>("page");
    // page is where the new button must land: Work 1, Misc 2, News 0, and a new name becomes page
    // 3.
    QTest::newRow("completed") << "wo" << QByteArray("Work") << 1;
    QTest::newRow("completed, other letter case") << "mI" << QByteArray("Misc") << 2;
    QTest::newRow("typed whole") << "News" << QByteArray("News") << 0;
    QTest::newRow("new name") << "Video" << QByteArray("Video") << 3;
}

void TestCapture::enterInCategoryBoxAdds() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, category);
    QFETCH(int, page);
    TestFolder t;
    t.write("Config.INI", kConfig);
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    EditorDriver driver({[&](TFrmEdtFav* e) {
        // The category is left empty here; only the letters typed into the box below fill it.
        setEdits(e, "Clip", "https://example.org/v", "", QString());
        QComboBox* box = child<QComboBox>(e, "CmbCate");
        box->setFocus();
        QTest::keyClicks(box, typed);
        // One Enter adds.
        QTest::keyClick(box, Qt::Key_Return);
    }});
    openAddEditor(w, 0);
    QCOMPARE(driver.opened, 1);
    QCOMPARE(driver.leftOpen, 0);
    // The saved category is the completed, existing spelling: "mI" is stored as Misc, and the ID
    // is 7 from NewID.
    QCOMPARE(t.read("Fav.Dat"), recordBytes(7, category, "Clip", "https://example.org/v", ""));
    FavButton* b = w.favoriteButton(7);
    QVERIFY(b);
    QCOMPARE(b->parentWidget(), w.buttonBox(page)->content());
    QCOMPARE(w.pageCaption(page), QString::fromUtf8(category));
}

void TestCapture::addToExistingCategory() {
    TestFolder t;
    t.write("Config.INI", kConfig + "[BtnConfig]\nCaptionLength=12\n");
    t.write("Fav.Dat", fiveRecords());
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    const QByteArray before = t.read("Fav.Dat");
    EditorDriver driver({[&](TFrmEdtFav* e) {
        // A name of 300 characters keeps 255, a comment of 150 keeps 100.
        setEdits(e, QString(300, u'n'), "https://example.org/", QString(150, u'c'), "News");
        click(e, "BtnApd");
    }});
    openAddEditor(w, 0);
    QCOMPARE(driver.leftOpen, 0);
    const QByteArray after = t.read("Fav.Dat");
    // Exactly one 628-byte record is appended, and every byte before it is unchanged.
    QCOMPARE(after.size(), before.size() + 628);
    QVERIFY(after.startsWith(before));
    // The cut lengths follow the field widths of a record: name 1 + 255 bytes, comment 1 + 100
    // bytes.
    QCOMPARE(record(after, 5),
             recordBytes(7, "News", QByteArray(255, 'n'), "https://example.org/", QByteArray(100, 'c')));
    const IniDocument ini = IniDocument::load(t.path("Config.INI"));
    // The ID was taken, so NewID moves from 7 to 8.
    QCOMPARE(ini.readInteger("FavID", "NewID", 0), 8);
    // Three News buttons before it: slot 4, and the counter moves on to 5.
    QCOMPARE(ini.readInteger("Categories", "News", 0), 5);
    FavButton* b = w.favoriteButton(7);
    QVERIFY(b);
    QCOMPARE(b->parentWidget(), w.buttonBox(0)->content());
    QCOMPARE(b->geometry(), ButtonLayout().slotRect(4));
}

void TestCapture::addWithNewCategory() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    t.write("Fav.Dat", fiveRecords());
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    EditorDriver driver({[&](TFrmEdtFav* e) {
        setEdits(e, "Clip", "https://example.org/v", "", "Video");
        click(e, "BtnApd");
    }});
    openAddEditor(w, 0);
    QCOMPARE(driver.leftOpen, 0);
    // A category typed in the box that no page has is created on Add, as page 3 after the three of
    // kConfig.
    QCOMPARE(w.pageControl()->count(), 4);
    QCOMPARE(w.pageCaption(3), QStringLiteral("Video"));
    QCOMPARE(w.categoryList().last(), QStringLiteral("Video"));
    // The drop zone's Add to menu gains an action for the new page, named after its index and
    // placed last.
    QAction* item = dropZone()->findChild<QAction*>("AddTo3");
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Video"));
    QCOMPARE(dropZone()->addToMenu()->actions().last(), item);
    FavButton* b = w.favoriteButton(7);
    QVERIFY(b);
    QCOMPARE(b->parentWidget(), w.buttonBox(3)->content());
    // First button of a new page: slot 1, with the category counter at 2.
    QCOMPARE(b->geometry(), ButtonLayout().slotRect(1));
    QCOMPARE(record(t.read("Fav.Dat"), 5), recordBytes(7, "Video", "Clip", "https://example.org/v", ""));
    QCOMPARE(IniDocument::load(t.path("Config.INI")).readInteger("Categories", "Video", 0), 2);
}

void TestCapture::addRefusesBeforeWriting_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("saved"); // empty: refused
    // Refused names: empty, longer than 10 bytes ("Newsletters" has 11), or with brackets that
    // would read as an INI section. A name differing from a category only in letter case is saved
    // with the existing spelling.
    QTest::newRow("empty box") << ""
                               << "";
    QTest::newRow("name over 10 bytes") << "Newsletters"
                                        << "";
    QTest::newRow("name the settings file cannot hold") << "[x]"
                                                        << "";
    QTest::newRow("other letter case: the existing spelling") << "wORK"
                                                              << "Work";
}

void TestCapture::addRefusesBeforeWriting() {
    QFETCH(QString, category);
    QFETCH(QString, saved);
    TestFolder t;
    t.write("Config.INI", kConfig);
    t.write("Fav.Dat", fiveRecords());
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    const QByteArray config = t.read("Config.INI");
    const QByteArray data = t.read("Fav.Dat");
    bool stayedOpen = false;
    EditorDriver driver({[&](TFrmEdtFav* e) {
        setEdits(e, "Name", "https://example.org/", "", category);
        click(e, "BtnApd");
        stayedOpen = e->isVisible();
    }});
    openAddEditor(w, 0);
    // A refusal leaves the editor open, shows one "Error" box, asks no question, and leaves both
    // files byte for byte as they were, with no new page.
    if (saved.isEmpty()) {
        QVERIFY(stayedOpen);
        QCOMPARE(d.boxes.size(), 1);
        QCOMPARE(d.boxes[0].caption, QStringLiteral("Error"));
        QVERIFY(d.inputCaptions.isEmpty()); // no question for a name either
        QCOMPARE(t.read("Config.INI"), config);
        QCOMPARE(t.read("Fav.Dat"), data);
        QCOMPARE(w.pageControl()->count(), 3);
    } else {
        QVERIFY(!stayedOpen);
        QVERIFY(d.boxes.isEmpty());
        // Record 5 is the new one; its category field is one length byte, then "Work", then zeros
        // up to the field's 11 bytes.
        QCOMPARE(record(t.read("Fav.Dat"), 5).mid(4, 11), QByteArray("\x04Work\0\0\0\0\0\0", 11));
        QCOMPARE(w.favoriteButton(7)->parentWidget(), w.buttonBox(1)->content());
        QCOMPARE(w.pageControl()->count(), 3);
    }
}

void TestCapture::confirmInPlace() {
    TestFolder t;
    t.write("Config.INI", kConfig + "[BtnConfig]\nCaptionLength=12\n");
    t.write("Fav.Dat", fiveRecords());
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    const QByteArray before = t.read("Fav.Dat");
    const QRect place = w.favoriteButton(1)->geometry();
    EditorDriver driver({[&](TFrmEdtFav* e) {
        QCOMPARE(e->windowTitle(), QStringLiteral("Edit"));
        QVERIFY(child<QPushButton>(e, "BtnEdt")->isVisible());
        QVERIFY(child<QPushButton>(e, "BtnEdt")->isDefault());
        QVERIFY(!child<QPushButton>(e, "BtnApd")->isVisible());
        QCOMPARE(text(e, "EdtName"), QStringLiteral("Le Monde"));
        QCOMPARE(text(e, "EdtUrl"), QStringLiteral("https://lemonde.fr"));
        QCOMPARE(text(e, "EdtComment"), QStringLiteral("fr"));
        QCOMPARE(child<QComboBox>(e, "CmbCate")->currentText(), QStringLiteral("News"));
        setEdits(e, "A long favorite name", "https://lemonde.fr/une", "quotidien", "News");
        click(e, "BtnEdt");
    }});
    pickFavoriteMenu(w, 1, "MenuEditFav");
    QCOMPARE(driver.opened, 1);
    QCOMPARE(driver.leftOpen, 0);
    FavButton* b = w.favoriteButton(1);
    // The caption shows only the first 10 characters of the new name.
    QCOMPARE(b->text(), QStringLiteral("A long fav"));
    QCOMPARE(b->hint(), QStringLiteral("Name:A long favorite name\r\nPath:https://lemonde.fr/une\r\nCMT:quotidien"));
    QCOMPARE(b->link(), QStringLiteral("https://lemonde.fr/une"));
    // An edit within the same category keeps the button where it was.
    QCOMPARE(b->geometry(), place);
    const QByteArray after = t.read("Fav.Dat");
    // The edit happens in place: same size, and records 0 and 2 onward are identical.
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.left(628), before.left(628));
    QCOMPARE(after.mid(2 * 628), before.mid(2 * 628));
    // Every field rewritten, the ID kept; bytes past each text keep what was there.
    QByteArray expected = recordBytes(1, "News", "A long favorite name", "https://lemonde.fr/une", "quotidien", 'x');
    const QByteArray got = record(after, 1);
    QCOMPARE(got.left(4), expected.left(4));
    // Offsets and lengths of each field's length byte plus its text: category at 4 (1 + 4), name
    // at 15 (1 + 20), URL at 271 (1 + 22), comment at 527 (1 + 9). The bytes after each text are
    // not compared.
    for (auto [offset, length] : {std::pair{4, 5}, {15, 21}, {271, 23}, {527, 10}})
        QCOMPARE(got.mid(offset, length), expected.mid(offset, length));
}

void TestCapture::confirmMoves_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("slot");
    // slot is the target page's next free slot: Misc already holds Debian in slot 1, and a new
    // Archive page starts at 1.
    QTest::newRow("existing category") << "Misc" << 2 << 2;
    QTest::newRow("new category") << "Archive" << 3 << 1;
}

void TestCapture::confirmMoves() {
    QFETCH(QString, target);
    QFETCH(int, page);
    QFETCH(int, slot);
    TestFolder t;
    t.write("Config.INI", kConfig);
    t.write("Fav.Dat", fiveRecords());
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    // NZZ's place is kept to check that moving Le Monde out of News does not shift the next
    // button.
    const QRect nextInNews = w.favoriteButton(2)->geometry();
    EditorDriver driver({[&](TFrmEdtFav* e) {
        child<QComboBox>(e, "CmbCate")->setEditText(target);
        click(e, "BtnEdt");
    }});
    pickFavoriteMenu(w, 1, "MenuEditFav");
    QCOMPARE(driver.leftOpen, 0);
    QCOMPARE(w.pageControl()->count(), page == 3 ? 4 : 3);
    QCOMPARE(w.pageCaption(page), target);
    FavButton* moved = w.favoriteButton(1);
    QVERIFY(moved);
    QCOMPARE(moved->parentWidget(), w.buttonBox(page)->content());
    QCOMPARE(moved->geometry(), ButtonLayout().slotRect(slot));
    // The old page keeps a gap: the next button stays where it was.
    QCOMPARE(w.favoriteButton(2)->geometry(), nextInNews);
    const QByteArray r = record(t.read("Fav.Dat"), 1);
    // The record stays at index 1 and keeps its little-endian ID 1.
    QCOMPARE(r.left(4), QByteArray("\x01\0\0\0", 4));
    // The category text starts at byte 5, right after its length byte.
    QCOMPARE(r.mid(5, target.size()), target.toUtf8());
    const IniDocument ini = IniDocument::load(t.path("Config.INI"));
    // A move takes no new ID, so NewID stays 7.
    QCOMPARE(ini.readInteger("FavID", "NewID", 0), 7);
    // The target's counter ends one past the slot just used.
    QCOMPARE(ini.readInteger("Categories", target, 0), slot + 1);
    if (page == 3)
        QVERIFY(dropZone()->findChild<QAction*>("AddTo3"));
}

void TestCapture::confirmRefusesEmptyCategory() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    // A record whose category is no page any more (a name cut to 10 bytes in an older run).
    t.write("Fav.Dat", fiveRecords() + recordBytes(5, "Newsletter", "Old", "https://old.test", ""));
    // The second write replaces the first; the run starts with kConfig plus an empty [X] section.
    t.write("Config.INI", kConfig + "[X]\n");
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    const QByteArray data = t.read("Fav.Dat");
    // Its button exists nowhere; Edit through the request the menu would send.
    bool stayedOpen = false;
    EditorDriver driver({[&](TFrmEdtFav* e) {
        QCOMPARE(child<QComboBox>(e, "CmbCate")->currentText(), QString());
        click(e, "BtnEdt");
        stayedOpen = e->isVisible();
    }});
    // found.count is the record's 1-based position: ID 5 is the sixth record. The request is built
    // as the menu would build it and sent through the window's own signal.
    const FoundFavorite found = FindFavoriteById(5);
    QCOMPARE(found.count, 6);
    EditorRequest request;
    request.EditMode = true;
    request.RecordNo = found.count;
    request.FavID = 5;
    request.CurrentFavorite = found.CurrentFavorite;
    emit w.editorRequested(request);
    // The editor showed an empty category, and Edit with it is refused: the editor stays open, one
    // box appears, and Fav.Dat is unchanged.
    QVERIFY(stayedOpen);
    QCOMPARE(d.boxes.size(), 1);
    QCOMPARE(t.read("Fav.Dat"), data);
}

void TestCapture::confirmAfterHotkeyEditorAdded() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    t.write("Fav.Dat", fiveRecords());
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    const QRect place = w.favoriteButton(1)->geometry();
    EditorDriver driver;
    driver.steps = {[&](TFrmEdtFav* e) {
                        // Ctrl+D while editing: a second editor adds a favorite to Work.
                        w.hotykey();
                        child<QLineEdit>(e, "EdtName")->setText("Le Monde FR");
                        click(e, "BtnEdt");
                    },
                    [&](TFrmEdtFav* e) {
                        setEdits(e, "Added", "https://added.test", "", "Work");
                        click(e, "BtnApd");
                    }};
    pickFavoriteMenu(w, 1, "MenuEditFav");
    QCOMPARE(driver.opened, 2);
    QCOMPARE(driver.leftOpen, 0);
    // The edited favorite stays in News, in its place, with its own bytes.
    FavButton* b = w.favoriteButton(1);
    QCOMPARE(b->parentWidget(), w.buttonBox(0)->content());
    QCOMPARE(b->geometry(), place);
    // Ten characters of "Le Monde FR", as in confirmInPlace.
    QCOMPARE(b->text(), QStringLiteral("Le Monde F"));
    // Only the name changes; the ID, category, link, comment and the 'x' bytes stay those of the
    // original record, even though a record was added meanwhile.
    QCOMPARE(record(t.read("Fav.Dat"), 1), recordBytes(1, "News", "Le Monde FR", "https://lemonde.fr", "fr", 'x'));
    QCOMPARE(w.favoriteButton(7)->parentWidget(), w.buttonBox(1)->content());
}

void TestCapture::duplicateLine_data() {
    QTest::addColumn<qint32>("editId"); // -1: add mode
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("line"); // empty: no line
    const QString bbc = "This link is already saved in \u201CNews\u201D as \u201CBBC\u201D.";
    QTest::newRow("same link") << -1 << "https://bbc.co.uk" << bbc;
    // The rows show what counts as the same link: scheme and host case, the default port 443 and a
    // trailing slash are ignored, while another path or port is a different link.
    QTest::newRow("host case, default port, slash") << -1 << "HTTPS://BBC.co.UK:443/" << bbc;
    QTest::newRow("other path") << -1 << "https://bbc.co.uk/sport" << QString();
    QTest::newRow("other port") << -1 << "https://bbc.co.uk:8443" << QString();
    QTest::newRow("saved twice") << -1 << "https://nzz.ch"
                                 << "This link is already saved in \u201CNews\u201D as \u201CNZZ\u201D, and once more.";
    QTest::newRow("a name is shown as typed")
        << -1 << "https://bold.example/"
        << "This link is already saved in \u201CWork\u201D as \u201C<b>Bold</b>\u201D.";
    // Removed records (ID -1) and records whose category has no page are not reported.
    QTest::newRow("removed favorite") << -1 << "https://removed.example/" << QString();
    QTest::newRow("category without a page") << -1 << "https://orphan.example/" << QString();
    // In edit mode the favorite being edited does not count, but another favorite with the same
    // link does.
    QTest::newRow("the edited favorite itself") << 0 << "https://bbc.co.uk/" << QString();
    QTest::newRow("another favorite's link in edit mode") << 1 << "https://bbc.co.uk/" << bbc;
    // ID 8 is a video link, so the editor opens with the download button; the line must still fit
    // without covering it.
    QTest::newRow("beside the video button")
        << 8 << "https://doc.qt.io" << "This link is already saved in \u201CWork\u201D as \u201CQt docs\u201D.";
}

// The editor says which favorite already has the link typed, without moving any field, and
// still adds.
void TestCapture::duplicateLine() {
    QFETCH(qint32, editId);
    QFETCH(QString, url);
    QFETCH(QString, line);
    TestFolder t;
    t.write("Config.INI", kConfig);
    t.write("Fav.Dat", fiveRecords() + recordBytes(5, "Work", "<b>Bold</b>", "https://bold.example", "") +
                           recordBytes(6, "Gone", "Orphan", "https://orphan.example/", "") +
                           recordBytes(-1, "News", "Removed", "https://removed.example/", "") +
                           recordBytes(8, "Work", "Clip", "https://www.youtube.com/watch?v=abc", "") +
                           recordBytes(9, "Misc", "NZZ again", "https://NZZ.ch/", ""));
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    // Read now: the first editor of a run would show the line only once a worker has read them.
    wRun.favorites().refresh();
    bool checked = false;
    EditorDriver driver({[&](TFrmEdtFav* e) {
        auto* label = child<QLabel>(e, "LblDuplicate");
        QVERIFY(label);
        QLineEdit* edit = child<QLineEdit>(e, "EdtUrl");
        const QRect urlPlace = edit->geometry();
        edit->setText(url);
        // The label shows exactly when the row expects a line.
        QCOMPARE(label->isVisible(), !line.isEmpty());
        if (!line.isEmpty()) {
            QCOMPARE(label->accessibleName(), line);
            // Plain text, so "<b>Bold</b>" appears as typed. The full line is the accessible name;
            // the shown text, less its last character, must begin the full line, so a shortened
            // text passes as well as the whole line.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(line.startsWith(label->text().chopped(1)));
            // In the gap below the URL field: every field keeps its place.
            QCOMPARE(edit->geometry(), urlPlace);
            QCOMPARE(child<QLineEdit>(e, "EdtComment")->geometry(), QRect(64, 112, 409, 21));
            for (const char* name : {"EdtUrl", "EdtComment", "EdtName", "CmbCate", "BtnDownload"}) {
                QWidget* other = child<QWidget>(e, name);
                // Each visible field's rectangle must not overlap the label's.
                QVERIFY2(!other->isVisible() || !label->geometry().intersects(other->geometry()), name);
            }
            QVERIFY(child<QGroupBox>(e, "GroupBox1")->contentsRect().contains(label->geometry()));
        }
        // It follows the field.
        edit->setText("https://elsewhere.example/");
        QVERIFY(!label->isVisible());
        edit->setText(url);
        QCOMPARE(label->isVisible(), !line.isEmpty());
        checked = true;
        if (editId < 0) {
            // In add mode the duplicate is saved anyway, under another name, in Work.
            setEdits(e, "Again", url, "", "Work");
            click(e, "BtnApd");
        }
    }});
    const int before = t.read("Fav.Dat").size();
    if (editId < 0)
        openAddEditor(w, 0);
    else
        pickFavoriteMenu(w, editId, "MenuEditFav");
    QVERIFY(checked);
    if (editId < 0) {
        // The same link may be saved again.
        QCOMPARE(driver.leftOpen, 0);
        QCOMPARE(t.read("Fav.Dat").size(), before + 628);
        // The file already holds ten records, so before / 628 = 10 is the new record's index. Its
        // ID is 10, one past the highest ID 9 in the file, although kConfig says NewID=7.
        QCOMPARE(record(t.read("Fav.Dat"), before / 628), recordBytes(10, "Work", "Again", url.toUtf8(), ""));
    }
}

// The editors of a run share what they know of the favorites: each one still sees what was
// written since the last one read the file, by this run or behind its back.
void TestCapture::duplicateLineFollowsChanges() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    t.write("Fav.Dat", fiveRecords());
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    wRun.favorites().refresh();
    const auto saved = [](const QString& category, const QString& name) {
        return QStringLiteral("This link is already saved in \u201C%1\u201D as \u201C%2\u201D.").arg(category, name);
    };
    const auto lineIn = [](TFrmEdtFav* e) {
        auto* label = child<QLabel>(e, "LblDuplicate");
        return label->isVisible() ? label->accessibleName() : QString();
    };
    // The line of an add editor opened on the first page, given url; the editor is then cancelled.
    // After another program wrote the file, the favorites are read again on another thread and
    // the line follows.
    const auto lineFor = [&](const QString& url, bool readAgain = false) {
        // Stays "no editor" when no editor step ran, so a missing editor fails the comparison
        // instead of matching an empty line.
        QString line = QStringLiteral("no editor");
        EditorDriver driver({[&](TFrmEdtFav* e) {
            child<QLineEdit>(e, "EdtUrl")->setText(url);
            if (readAgain)
                QVERIFY(QTest::qWaitFor([&] { return !lineIn(e).isEmpty(); }, 5000));
            line = lineIn(e);
        }});
        openAddEditor(w, 0);
        return line;
    };
    QCOMPARE(lineFor("https://doc.qt.io"), saved("Work", "Qt docs"));
    QCOMPARE(lineFor("https://added.test"), QString());
    {
        EditorDriver add({[&](TFrmEdtFav* e) {
            setEdits(e, "Added", "https://added.test", "", "Misc");
            click(e, "BtnApd");
        }});
        openAddEditor(w, 0);
    }
    // A favorite added in this run is known to the very next editor without a wait.
    QCOMPARE(lineFor("https://added.test"), saved("Misc", "Added"));
    // Edited in place: the file keeps its size, and here its time too, as within one tick of the clock.
    {
        // The time is taken before the edit and written back after it, so the file ends with its
        // old size and modification time; it is opened ReadWrite for setFileTime.
        const QDateTime time = QFileInfo(t.path("Fav.Dat")).lastModified();
        EditorDriver edit({[&](TFrmEdtFav* e) {
            child<QLineEdit>(e, "EdtName")->setText("Qt manual");
            click(e, "BtnEdt");
        }});
        pickFavoriteMenu(w, 4, "MenuEditFav");
        QFile file(t.path("Fav.Dat"));
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    // Setting the time back is itself a change another program made: the line may follow a new read.
    QCOMPARE(lineFor("https://doc.qt.io", true), saved("Work", "Qt manual"));
    // Removing BBC makes its link unknown again.
    w.RemoveFavorite(0);
    QCOMPARE(lineFor("https://bbc.co.uk"), QString());
    // Renaming Work to Job, and the line names the new category.
    w.pageControl()->setCurrentIndex(1);
    d.inputAnswers = {"Job"};
    w.RenameCategory();
    QCOMPARE(lineFor("https://doc.qt.io"), saved("Job", "Qt manual"));
    // Removing page 2 (Misc) drops the line for "Added", which was saved there.
    w.pageControl()->setCurrentIndex(2);
    w.SBtnRemoveCateClick();
    QCOMPARE(lineFor("https://added.test"), QString());
    // A record appended behind the program's back is found only after a new read, hence the wait.
    t.write("Fav.Dat", t.read("Fav.Dat") + recordBytes(20, "Job", "Later", "https://later.example/", ""));
    QCOMPARE(lineFor("https://later.example", true), saved("Job", "Later"));
    // An editor left open while Ctrl+D adds the link knows of it when the link is typed again.
    QString before, after;
    EditorDriver nested({[&](TFrmEdtFav* e) {
                             QLineEdit* url = child<QLineEdit>(e, "EdtUrl");
                             url->setText("https://nested.test");
                             before = lineIn(e);
                             // The second editor's step adds the link inside this call, and
                             // "after" must already see it. The field is cleared before the same
                             // link is typed again, so the second setText is a real change of its
                             // text.
                             w.hotykey();
                             url->clear();
                             url->setText("https://nested.test");
                             after = lineIn(e);
                         },
                         [&](TFrmEdtFav* e) {
                             setEdits(e, "Nested", "https://nested.test", "", "News");
                             click(e, "BtnApd");
                         }});
    openAddEditor(w, 0);
    QCOMPARE(nested.opened, 2);
    QCOMPARE(before, QString());
    QCOMPARE(after, saved("News", "Nested"));
}

void TestCapture::cancelChangesNoByte() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    t.write("Fav.Dat", fiveRecords());
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    const QByteArray config = t.read("Config.INI");
    const QByteArray data = t.read("Fav.Dat");
    // New values in every field, including a category no page has, then Cancel.
    auto changeAllAndCancel = [&](TFrmEdtFav* e) {
        setEdits(e, "changed", "https://changed.test", "changed", "Brand new");
        click(e, "BtnCancel");
    };
    // The same step serves the add editor and the edit editor, opened one after the other.
    EditorDriver driver({changeAllAndCancel, changeAllAndCancel});
    openAddEditor(w, 0);
    pickFavoriteMenu(w, 4, "MenuEditFav");
    QCOMPARE(driver.opened, 2);
    QCOMPARE(driver.leftOpen, 0);
    QCOMPARE(t.read("Config.INI"), config);
    QCOMPARE(t.read("Fav.Dat"), data);
    // Cancel creates no page for the typed category, and neither file changes.
    QCOMPARE(w.pageControl()->count(), 3);
}

void TestCapture::handOverClearedOnErrorPath() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    // Fav.Dat cannot be written: Add fails after the new category was made.
    QFile::remove(t.path("Fav.Dat"));
    QDir(t.dir.path()).mkdir("Fav.Dat");
    const QString dropped = t.path("Example.url");
    t.write("Example.url", "[InternetShortcut]\nURL=https://example.org/\n");
    bool stayedOpen = false;
    EditorDriver driver({[&](TFrmEdtFav* e) {
        QCOMPARE(text(e, "EdtUrl"), QStringLiteral("https://example.org/"));
        child<QComboBox>(e, "CmbCate")->setEditText("Fresh");
        click(e, "BtnApd");
        stayedOpen = e->isVisible();
    }});
    EditorRequest request;
    request.DroppedFile = dropped;
    // The editor is opened from a dropped .url file, whose URL fills EdtUrl.
    wRun.editorOpener()->open(&w, request);
    QVERIFY(stayedOpen);
    QCOMPARE(d.boxes.size(), 1);
    // One box, captioned Pinlet, and the editor stays open after the failed Add.
    QCOMPARE(d.boxes[0].caption, QStringLiteral("Pinlet"));
}

void TestCapture::editOpensOnTheFoundRecord() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    // Two records with ID 4: the first one (the fifth record) wins.
    t.write("Fav.Dat", fiveRecords() + recordBytes(4, "Work", "Second", "https://second.test", ""));
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    int recordNo = 0;
    qint32 favId = -2;
    EditorDriver driver({[&](TFrmEdtFav* e) {
        // RecordNo is the 1-based position of the record found: the first record with ID 4 is the
        // fifth, so 5.
        recordNo = e->RecordNo;
        favId = e->FavID;
        QCOMPARE(text(e, "EdtName"), QStringLiteral("Qt docs"));
        QCOMPARE(text(e, "EdtUrl"), QStringLiteral("https://doc.qt.io"));
        QCOMPARE(text(e, "EdtComment"), QStringLiteral("manual"));
        // Index 1 in the category box is Work.
        QCOMPARE(child<QComboBox>(e, "CmbCate")->currentIndex(), 1);
    }});
    pickFavoriteMenu(w, 4, "MenuEditFav");
    QCOMPARE(recordNo, 5);
    QCOMPARE(favId, 4);
}

void TestCapture::deleteChangesFourBytes() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    t.write("Fav.Dat", fiveRecords());
    FakeDialogs d;
    const QByteArray before = t.read("Fav.Dat");
    {
        PinletApp wRun;
        TFrmFav& w = startHidden(wRun);
        const QByteArray config = t.read("Config.INI");
        // Removing asks no question and marks the record as deleted in Fav.Dat without rewriting
        // the others.
        pickFavoriteMenu(w, 1, "MenuRemoveFav");
        QVERIFY(!w.hasFavoriteButton(1));
        QVERIFY(d.boxes.isEmpty()); // no question asked
        QCOMPARE(t.read("Config.INI"), config);
    }
    QByteArray expected = before;
    // Only the 4 ID bytes of record 1 (bytes 628 to 631) become 0xFF, which reads as ID -1; the
    // rest of the file is byte for byte the same. The first run is closed before the file is
    // compared.
    expected.replace(628, 4, QByteArray(4, '\xff'));
    QCOMPARE(t.read("Fav.Dat"), expected);
    // At the next start the favorite is gone and the others close up.
    PinletApp againRun;
    TFrmFav& again = startHidden(againRun);
    QVERIFY(!again.hasFavoriteButton(1));
    // At the next start the removed record is skipped, so NZZ moves up from slot 3 to slot 2.
    QCOMPARE(again.favoriteButton(2)->geometry(), ButtonLayout().slotRect(2));
}

void TestCapture::recordGoneBehindTheProgram() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    t.write("Fav.Dat", fiveRecords());
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    // Another file without ID 3 takes the place of Fav.Dat.
    const QByteArray other = favs({recordBytes(0, "News", "BBC", "https://bbc.co.uk", "uk")});
    // The running program still shows favorite 3, but the file on disk no longer has it.
    t.write("Fav.Dat", other);
    EditorDriver driver;
    pickFavoriteMenu(w, 3, "MenuEditFav");
    pickFavoriteMenu(w, 3, "MenuRemoveFav");
    QCOMPARE(driver.opened, 0);
    QCOMPARE(d.boxes.size(), 2);
    // Edit reports with an Error icon and a full-width colon in its text; Remove reports with a
    // Warning icon. Neither box has an owner window.
    QCOMPARE(d.boxes[0].text, QStringLiteral("ERROR\uFF1AFile not found"));
    QCOMPARE(d.boxes[0].caption, QStringLiteral("ERROR"));
    QCOMPARE(d.boxes[0].icon, Dialogs::Icon::Error);
    QVERIFY(!d.boxes[0].owned);
    QCOMPARE(d.boxes[1].text, QStringLiteral("File not found"));
    QCOMPARE(d.boxes[1].caption, QStringLiteral("Error"));
    QCOMPARE(d.boxes[1].icon, Dialogs::Icon::Warning);
    QVERIFY(!d.boxes[1].owned);
    QCOMPARE(t.read("Fav.Dat"), other);
    // Both failures leave the file and the button as they were.
    QVERIFY(w.favoriteButton(3));
}

void TestCapture::threeFilesDroppedThreeEditors() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    FakeDialogs d;
    PinletApp wRun;
    startHidden(wRun);
    t.write("Example.url", "[InternetShortcut]\nURL=https://example.org/\n");
    // A .lnk shortcut, a .url file and a folder in one drop each open an editor of their own.
    t.write("app.lnk", shortcutBytes("C:\\Tools\\app.exe"));
    QDir(t.dir.path()).mkdir("Folder");
    QStringList seen;
    auto record = [&](TFrmEdtFav* e) {
        seen.append(text(e, "EdtName") + u'|' + text(e, "EdtComment") + u'|' + text(e, "EdtUrl"));
        click(e, "BtnCancel");
    };
    EditorDriver driver({record, record, record});
    std::unique_ptr<QMimeData> data(fileDrag({t.path("Example.url"), t.path("app.lnk"), t.path("Folder")}));
    dropOn(dropZone(), data.get());
    // Editors for a drop open after the drop event returns, so the test waits up to 20 seconds for
    // all three.
    QVERIFY(QTest::qWaitFor([&] { return seen.size() == 3; }, 20000));
    // Name and comment are the file name. The URL comes from the .url file, from the shortcut's
    // target, or is the folder's own path.
    QCOMPARE(seen, (QStringList{"Example.url|Example.url|https://example.org/", "app.lnk|app.lnk|C:\\Tools\\app.exe",
                                "Folder|Folder|" + t.path("Folder")}));
}

void TestCapture::dropOnOpenEditor() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    t.write("First.url", "[InternetShortcut]\nURL=https://first.test/\n");
    t.write("Second.url", "[InternetShortcut]\nURL=https://www.youtube.com/watch?v=x\n");
    EditorDriver driver({[&](TFrmEdtFav* e) {
        child<QComboBox>(e, "CmbCate")->setEditText("Misc");
        std::unique_ptr<QMimeData> data(fileDrag({t.path("First.url"), t.path("Second.url")}));
        // Dropping two files on an open editor fills the fields from the last file and leaves the
        // category as set.
        dropOn(e, data.get());
        QCOMPARE(text(e, "EdtName"), QStringLiteral("Second.url"));
        QCOMPARE(text(e, "EdtComment"), QStringLiteral("Second.url"));
        QCOMPARE(text(e, "EdtUrl"), QStringLiteral("https://www.youtube.com/watch?v=x"));
        QCOMPARE(child<QComboBox>(e, "CmbCate")->currentText(), QStringLiteral("Misc"));
        // The new link enables the video button; whether it is there was decided at show.
        QVERIFY(!child<QPushButton>(e, "BtnDownload")->isVisible());
        QVERIFY(child<QPushButton>(e, "BtnDownload")->isEnabled());
    }});
    openAddEditor(w, 0);
    QCOMPARE(driver.opened, 1);
}

void TestCapture::draggedWebLinkOnMainWindow() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    EditorDriver driver({[&](TFrmEdtFav* e) {
        QCOMPARE(text(e, "EdtName"), QStringLiteral("Example page"));
        QCOMPARE(text(e, "EdtComment"), QStringLiteral("Example page"));
        QCOMPARE(text(e, "EdtUrl"), QStringLiteral("https://example.org/page"));
        click(e, "BtnApd");
    }});
    QMimeData data;
    data.setUrls({QUrl("https://example.org/page")});
    // The URL and the page title are separated by a newline in this format; the title fills name
    // and comment.
    data.setData("_NETSCAPE_URL", "https://example.org/page\nExample page");
    w.pageControl()->setCurrentIndex(2);
    dropOn(&w, &data);
    // The editor opens after the drop returns; the new button lands on the page that was current,
    // page 2.
    QVERIFY(QTest::qWaitFor([&] { return driver.opened == 1 && w.hasFavoriteButton(7); }, 20000));
    QCOMPARE(w.favoriteButton(7)->parentWidget(), w.buttonBox(2)->content());
    // Nothing else is taken: a plain text drag is refused.
    QMimeData plain;
    plain.setText("just words");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    QVERIFY(!enter.isAccepted());
}

void TestCapture::dropZoneCreationAndMenu() {
    {
        // No settings file: default place, empty "Add to".
        TestFolder t;
        FakeDialogs d;
        PinletApp wRun;
        startHidden(wRun);
        TFrmMain* z = dropZone();
        QVERIFY(z);
        // With no settings the zone sits at x = screen width - 240, y = 39.
        QCOMPARE(z->pos(), QPoint(QApplication::primaryScreen()->geometry().width() - 240, 39));
        QVERIFY(z->addToMenu()->actions().isEmpty());
    }
    TestFolder t;
    t.write("Config.INI", kConfig + "[Size]\nTop=300\nRight=280\n");
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    TFrmMain* z = dropZone();
    QVERIFY(z);
    QVERIFY(z->isVisible());
    QCOMPARE(z->size(), QSize(48, 48));
    QVERIFY(z->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(z->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE((z->windowFlags() & Qt::WindowType_Mask), Qt::Tool);
    // Right is the distance from the screen's right edge to the zone's left edge: with Right=280
    // on a 1920-pixel screen, x = 1640.
    QCOMPARE(z->pos(), QPoint(QApplication::primaryScreen()->geometry().width() - 280, 300));
    QVERIFY(z->image()->isVisible());
    QCOMPARE(z->image()->toolTip(), QStringLiteral("DoubleClick to add favorites"));
    QVERIFY(!z->image()->accessibleName().isEmpty());
    QCOMPARE(z->image()->pixmap().size(), QSize(48, 48));
    QStringList menu;
    for (QAction* a : z->popupMenu()->actions())
        menu.append(a->objectName() + u'=' + (a->isSeparator() ? QStringLiteral("-") : a->text()));
    // Object names and texts in menu order; separators show as "-".
    QCOMPARE(menu, (QStringList{"ShowFav=&Main Window", "AddTo=Add to", "N2=-", "Hide1=&Hide DropZone", "N1=-",
                                "Exit=&Exit"}));
    QCOMPARE(z->popupMenu()->defaultAction()->objectName(), QStringLiteral("ShowFav"));
    QStringList items;
    for (QAction* a : z->addToMenu()->actions())
        items.append(a->objectName() + u'=' + a->text());
    // One Add to action per category, named AddTo plus its page index.
    QCOMPARE(items, (QStringList{"AddTo0=News", "AddTo1=Work", "AddTo2=Misc"}));
    QCOMPARE(w.categoryList(), (QStringList{"News", "Work", "Misc"}));
    // Hide, and back at the same place from the tray menu.
    const QPoint place = z->pos();
    z->findChild<QAction*>("Hide1")->trigger();
    QVERIFY(!z->isVisible());
    // The tray menu's item brings the zone back at the place it had when hidden.
    w.ShowDropZone1Click();
    QVERIFY(z->isVisible());
    QCOMPARE(z->pos(), place);
}

void TestCapture::dropZoneFollowsCategories() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    TFrmMain* z = dropZone();
    // Queued answers feed the input questions of the next calls: Video is added as page 3.
    d.inputAnswers = {"Video"};
    w.SBtnNewCateClick();
    w.pageControl()->setCurrentIndex(0);
    // Removing News shifts the pages, so index 1 is now Misc, which the edit renames to Things.
    w.SBtnRemoveCateClick();
    w.pageControl()->setCurrentIndex(1);
    d.inputAnswers = {"Things"};
    w.Edit1Click();
    QStringList items;
    for (QAction* a : z->addToMenu()->actions())
        items.append(a->objectName() + u'=' + a->text());
    // Actions are renumbered from 0 after the removal: Work, Things, Video.
    QCOMPARE(items, (QStringList{"AddTo0=Work", "AddTo1=Things", "AddTo2=Video"}));
}

void TestCapture::dropZoneAddToAndExit() {
    TestFolder t;
    t.write("Config.INI", kConfig);
    FakeDialogs d;
    PinletApp wRun;
    TFrmFav& w = startHidden(wRun);
    w.resize(600, 420);
    TFrmMain* z = dropZone();
    QString selected;
    EditorDriver driver({[&](TFrmEdtFav* e) { selected = child<QComboBox>(e, "CmbCate")->currentText(); },
                         [&](TFrmEdtFav* e) { QCOMPARE(e->windowTitle(), QStringLiteral("Add a Favorite")); }});
    // Add to on page 2 opens an editor with Misc selected and makes page 2 current in the main
    // window.
    z->findChild<QAction*>("AddTo2")->trigger();
    QCOMPARE(driver.opened, 1);
    QCOMPARE(selected, QStringLiteral("Misc"));
    QCOMPARE(w.pageControl()->currentIndex(), 2);
    // A double-click on the picture opens an empty editor, and does not move the window.
    const QPoint place = z->pos();
    // (24, 24) is the centre of the 48x48 picture; the editor opens after the click returns, hence
    // the wait.
    QTest::mouseDClick(z->image(), Qt::LeftButton, Qt::NoModifier, QPoint(24, 24));
    QVERIFY(QTest::qWaitFor([&] { return driver.opened == 2; }, 10000));
    QCOMPARE(z->pos(), place);

    z->move(1000, 300);
    bool quit = false;
    // The quit hook is swapped only around Exit, so the test sees that Exit asked to quit, and
    // then set back to a no-op for later tests.
    TFrmMain::setQuit([&] { quit = true; });
    z->findChild<QAction*>("Exit")->trigger();
    TFrmMain::setQuit([] {});
    QVERIFY(quit);
    const IniDocument ini = IniDocument::load(t.path("Config.INI"));
    // Exit writes [Size] with these keys in this order. Top and Right describe the zone: Right =
    // screen width - 1000, so 920 on a 1920-pixel screen. CateID is the current page 2, and Width
    // is the main window's width of 600.
    QCOMPARE(ini.keys("Size"), (QStringList{"Height", "Width", "Top", "Right", "CateID"}));
    QCOMPARE(ini.readInteger("Size", "Top", 0), 300);
    QCOMPARE(ini.readInteger("Size", "Right", 0), QApplication::primaryScreen()->geometry().width() - 1000);
    QCOMPARE(ini.readInteger("Size", "CateID", 0), 2);
    QCOMPARE(ini.readInteger("Size", "Width", 0), w.width());
}

QTEST_MAIN(TestCapture)
#include "tst_capture.moc"
