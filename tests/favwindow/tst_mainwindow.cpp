/*
 * Qt Test suite for the favorites main window TFrmFav, built through StandaloneMainWindow over a
 * TestFolder that holds Config.INI and Fav.Dat, with FakeDialogs and FakeShell recording every
 * dialog and shell call. Each test writes the files, builds a window, acts through buttons,
 * actions, mouse events or direct store calls, then checks the pages, buttons, emitted signals,
 * recorded dialogs and the exact bytes left in the files. init replaces process exit with a hook
 * that only stores the code in g_exitCode, so exit paths can be checked without ending the runner.
 * FakeReuse and LoggingShell write to one shared log, so OpenUrl's stored-switch steps and the
 * shell's open appear in a single call order.
 */
#include "ButtonBox.h"
#include "FakeDialogs.h"
#include "FakeShell.h"
#include "FavButton.h"
#include "MainWindowFixture.h"
#include "OpenUrl.h"
#include "RecordBytes.h"
#include "TFrmFav.h"
#include "TestFolder.h"

#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

// The main window at work: opening favorites, categories, window state and exit.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and before each data row, so every case starts
    // with a fresh exit hook.
    void init();
    void cleanup();

    void openUrlOrder_data();
    void openUrlOrder();
    void clickOpensOnceInEitherMode_data();
    void clickOpensOnceInEitherMode();
    void copyUrlCopiesTheLink();

    void newCategory();
    void newCategoryRefusals_data();
    void newCategoryRefusals();
    void newCategoryFromEditor();
    void renameKeepsPlaceAndRewritesRecords();
    void renameBothEntryPointsAgree();
    void renameCutShortIsFinishedAtStart();
    void renameRefusals_data();
    void renameRefusals();
    void deleteRenumbers();
    void deleteCancelAndMismatch();
    void followsTheStore();
    void rightPressSelectsTab();
    void doubleClickOutsideTheWindowsSurface_data();
    void doubleClickOutsideTheWindowsSurface();
    void emptyWindowSaysWhereToBegin();

    void closeSavesThreeKeysAndHides();
    void exitSavesFiveKeys();
    void sessionEndSavesNothing();
    void topMostToggles();
    void helpMenuOnAnyMouseButton_data();
    void helpMenuOnAnyMouseButton();
    void trayMenu();
    void markupShownAsText_data();
    void markupShownAsText();
};

namespace {

// The switch as a registry value would hold it, with every step recorded in order.
class FakeReuse : public WindowReuse {
public:
    // The four states the stored switch can be in: absent, 0, 1, or text that cannot be read as an
    // integer.
    enum class Stored { Missing, Zero, One, Text };
    Stored stored = Stored::One;
    // Not owned; openUrlOrder hands the same list to LoggingShell, so both objects' steps land in
    // one list in the order they happen.
    QStringList* log;
    explicit FakeReuse(QStringList* l) : log(l) {}
    bool valueExists() override {
        *log << "exists?";
        return stored != Stored::Missing;
    }
    // Text throws to model an unreadable value; Missing and Zero both read as 0.
    int read() override {
        *log << "read";
        if (stored == Stored::Text)
            throw std::runtime_error("not an integer");
        return stored == Stored::One ? 1 : 0;
    }
    // Any nonzero value is kept as One, so write(2) would read back as 1.
    void write(int v) override {
        *log << QString("write %1").arg(v);
        stored = v ? Stored::One : Stored::Zero;
    }
};

// Adds "open" to the shared log before delegating, so FakeShell still keeps its own list of calls.
class LoggingShell : public FakeShell {
public:
    QStringList* log;
    explicit LoggingShell(QStringList* l) : log(l) {}
    void openInNewWindow(const QString& link) override {
        *log << "open";
        FakeShell::openInNewWindow(link);
    }
};

// Joins record byte blocks in the given order into one Fav.Dat body; an empty list gives an empty
// array.
QByteArray records(std::initializer_list<QByteArray> list) {
    QByteArray all;
    for (const auto& r : list)
        all += r;
    return all;
}

// One entry per page in tab order, as "page name/button box name=caption", e.g.
// "TBST1/SBOX1=News", which shows whether names follow the page index after adds and deletes.
QStringList pageNames(TFrmFav& w) {
    QStringList out;
    for (int i = 0; i < w.pageControl()->count(); ++i)
        out << w.pageControl()->widget(i)->objectName() + "/" + w.buttonBox(i)->objectName() + "=" + w.pageCaption(i);
    return out;
}

// -1 means no exit was requested; init resets it before each case.
int g_exitCode = -1;

// The text a label shows, as a reader sees it.
QString shownText(const QLabel* label) {
    // Treated as rich when the format is RichText, or AutoText and Qt guesses markup; rich text is
    // parsed as HTML and reduced to plain text, so a label that rendered "<i>ab</i>" reads back as
    // "ab" and a raw-text comparison fails.
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}
} // namespace

void TestMainWindow::init() {
    g_exitCode = -1;
    // Without this hook the exit action in exitSavesFiveKeys would end the test process.
    TFrmFav::setProcessExit([](int code) { g_exitCode = code; });
}

// Nothing to undo: each test's folder, fakes and window are locals destroyed when it returns.
void TestMainWindow::cleanup() {}

// Expected step orders: reuse mode only writes 1 and never opens; with the switch at 1 it checks,
// reads, writes 0, opens and writes 1 back; when missing it first writes 1 and then proceeds as
// with 1; when 0 or unreadable it opens without writing, leaving the value as it was.
void TestMainWindow::openUrlOrder_data() {
    QTest::addColumn<bool>("newWindow");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("storedAfter");
    using S = FakeReuse::Stored;
    QTest::newRow("reuse, was 0") << false << int(S::Zero) << QStringList{"write 1"} << int(S::One);
    QTest::newRow("new window, was 1")
        << true << int(S::One) << QStringList{"exists?", "read", "write 0", "open", "write 1"} << int(S::One);
    QTest::newRow("new window, missing")
        << true << int(S::Missing) << QStringList{"exists?", "write 1", "read", "write 0", "open", "write 1"}
        << int(S::One);
    QTest::newRow("new window, was 0") << true << int(S::Zero) << QStringList{"exists?", "read", "open"} << int(S::Zero);
    QTest::newRow("new window, stored as text")
        << true << int(S::Text) << QStringList{"exists?", "read", "open"} << int(S::Text);
}

void TestMainWindow::openUrlOrder() {
    QFETCH(bool, newWindow);
    QFETCH(int, stored);
    QFETCH(QStringList, steps);
    QFETCH(int, storedAfter);
    QStringList log;
    FakeReuse reuse(&log);
    // The enum travels through the data table as an int and is cast back here.
    reuse.stored = FakeReuse::Stored(stored);
    LoggingShell shell(&log);
    OpenUrl("https://example.org", newWindow, reuse, shell);
    QCOMPARE(log, steps);
    QCOMPARE(int(reuse.stored), storedAfter);
    // The shell is called exactly once in new-window mode and not at all in reuse mode.
    QCOMPARE(shell.calls.size(), newWindow ? 1 : 0);
}

// NewWindow is read from [BtnConfig]; only "1" yields a "new" call, while "0" and "2" both give
// "open". The query with & and = must reach the shell unchanged.
void TestMainWindow::clickOpensOnceInEitherMode_data() {
    QTest::addColumn<QByteArray>("newWindow");
    QTest::addColumn<QString>("call");
    QTest::newRow("reuse") << QByteArray("0") << "open https://example.org/a?b=1&c=2";
    QTest::newRow("NewWindow=2 counts as off") << QByteArray("2") << "open https://example.org/a?b=1&c=2";
    QTest::newRow("new window") << QByteArray("1") << "new https://example.org/a?b=1&c=2";
}

void TestMainWindow::clickOpensOnceInEitherMode() {
    QFETCH(QByteArray, newWindow);
    QFETCH(QString, call);
    TestFolder t;
    FakeShell shell;
    t.write("Config.INI", "[Categories]\nWork=1\n[BtnConfig]\nNewWindow=" + newWindow + "\n");
    // The favorite's name itself starts like a "Path:" line, yet the click must still carry the
    // stored URL.
    t.write("Fav.Dat", recordBytes(1, "Work", "Path: trick", "https://example.org/a?b=1&c=2", "CMT:x"));
    StandaloneMainWindow w;
    QTest::mouseClick(w.favoriteButton(1), Qt::LeftButton);
    QCOMPARE(shell.calls, QStringList{call});
}

void TestMainWindow::copyUrlCopiesTheLink() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nWork=1\n");
    t.write("Fav.Dat", recordBytes(1, "Work", "Home", "/home/me/notes.txt", ""));
    StandaloneMainWindow w;
    // Sets which button the context menu acts on before its action is triggered.
    w.setPopupComponent(w.favoriteButton(1));
    // MenuOpenUrl puts the link on the clipboard instead of opening it; a local file path is
    // copied as is.
    w.findChild<QAction*>("MenuOpenUrl")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString("/home/me/notes.txt"));
}

void TestMainWindow::newCategory() {
    TestFolder t;
    FakeDialogs dialogs;
    // Work=4 with no favorites: start-up rewrites each count as one plus the live favorites filed
    // under that exact name, so the file ends with Work=1.
    t.write("Config.INI", "[Categories]\nWork=4\n[Size]\nWidth=600\n");
    QStringList added;
    StandaloneMainWindow w;
    // Records each categoryAdded signal as "index name"; the new category must arrive once, at
    // index 1.
    QObject::connect(&w.store, &FavoriteStore::categoryAdded, [&](int i, const QString& n) { added << QString("%1 %2").arg(i).arg(n); });
    dialogs.inputAnswers = {"News"};
    w.findChild<QToolButton*>("SBtnNewCate")->click();
    QCOMPARE(dialogs.inputCaptions, QStringList{"New Category"});
    QCOMPARE(pageNames(w), QStringList({"TBST0/SBOX0=Work", "TBST1/SBOX1=News"}));
    QCOMPARE(w.pageControl()->currentIndex(), 0); // the new page is not made active
    QCOMPARE(w.categoryList(), QStringList({"Work", "News"}));
    QCOMPARE(added, QStringList{"1 News"});
    // The new key goes at the end of [Categories], and the [Size] section after it is kept byte
    // for byte.
    QCOMPARE(t.read("Config.INI"), QByteArray("[Categories]\nWork=1\nNews=1\n[Size]\nWidth=600\n"));
}

// A null answer stands for Cancel and must show no box. The name check ignores letter case; both
// length rows expect "too long": an 11-letter name and a 10-character name with two accented
// letters. The remaining rows hold characters that carry meaning in INI syntax, or blanks at
// either end.
void TestMainWindow::newCategoryRefusals_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancel") << QString() << QString();
    QTest::newRow("exists in another case") << "work" << "Category Existed";
    QTest::newRow("11 bytes") << "Programming" << "too long";
    QTest::newRow("10 bytes of accents") << QString("Caf\u00e9s \u00e0 go") << "too long";
    QTest::newRow("equals sign") << "a=b" << "cannot be used";
    QTest::newRow("bracket") << "[x" << "cannot be used";
    QTest::newRow("closing bracket") << "x]" << "cannot be used";
    QTest::newRow("line break") << "a\nb" << "cannot be used";
    QTest::newRow("semicolon first") << ";x" << "cannot be used";
    QTest::newRow("blank at the end") << "x " << "cannot be used";
    QTest::newRow("blank at the start") << " x" << "cannot be used";
}

void TestMainWindow::newCategoryRefusals() {
    QFETCH(QString, answer);
    QFETCH(QString, message);
    TestFolder t;
    FakeDialogs dialogs;
    t.write("Config.INI", "[Categories]\nWork=4\n");
    StandaloneMainWindow w;
    const QByteArray before = t.read("Config.INI");
    dialogs.inputAnswers = {answer};
    // SBtnNewCateClick returns false on every refusal, and no page or file byte may change.
    QVERIFY(!w.SBtnNewCateClick());
    QCOMPARE(w.pageControl()->count(), 1);
    QCOMPARE(t.read("Config.INI"), before);
    if (message.isEmpty()) {
        QVERIFY(dialogs.boxes.isEmpty());
    } else {
        QCOMPARE(dialogs.boxes.size(), 1);
        // Only part of the message is matched; the full text is printed if the check fails.
        QVERIFY2(dialogs.boxes[0].text.contains(message), qPrintable(dialogs.boxes[0].text));
        QCOMPARE(dialogs.boxes[0].caption, QString("Error"));
        QCOMPARE(dialogs.boxes[0].icon, Dialogs::Icon::Warning);
        QVERIFY(!dialogs.boxes[0].owned);
    }
}

// Given a name, SBtnNewCateClick skips the input dialog, and a duplicate that differs only in case
// is refused silently, with no box.
void TestMainWindow::newCategoryFromEditor() {
    TestFolder t;
    FakeDialogs dialogs;
    t.write("Config.INI", "[Categories]\nWork=1\n");
    StandaloneMainWindow w;
    QVERIFY(!w.SBtnNewCateClick("WORK"));
    QVERIFY(dialogs.boxes.isEmpty());
    QVERIFY(dialogs.inputCaptions.isEmpty());
    QVERIFY(w.SBtnNewCateClick("Music"));
    QCOMPARE(pageNames(w).last(), QString("TBST1/SBOX1=Music"));
    QVERIFY(dialogs.inputCaptions.isEmpty());
}

// Renames the middle of three categories. Only records whose category matches "News" exactly are
// rewritten; the "news" record must stay byte-identical, and the deleted record (id -1) is renamed
// too, though only its first 15 bytes are compared.
void TestMainWindow::renameKeepsPlaceAndRewritesRecords() {
    TestFolder t;
    FakeDialogs dialogs;
    t.write("Config.INI", "[Categories]\nC=3\nNews=5\nB=2\n");
    const QByteArray other = recordBytes(2, "news", "b", "u", "", 'q');
    t.write("Fav.Dat", records({recordBytes(1, "News", "a", "u", "", 'q'), other, recordBytes(-1, "News", "gone", "u", "")}));
    StandaloneMainWindow w;
    w.pageControl()->setCurrentIndex(1);
    dialogs.inputAnswers = {"Headlines"};
    w.RenameCategory();
    QCOMPARE(dialogs.inputCaptions, QStringList{"Edit"});
    // The input dialog offers the current name as its default.
    QCOMPARE(dialogs.inputDefaults, QStringList{"News"});
    // Start-up counted News up to 2 (one live favorite); the key keeps that value and its place.
    QCOMPARE(t.read("Config.INI"), QByteArray("[Categories]\nC=1\nHeadlines=2\nB=1\n"));
    QCOMPARE(w.categoryList(), QStringList({"C", "Headlines", "B"}));
    QCOMPARE(pageNames(w)[1], QString("TBST1/SBOX1=Headlines"));
    const QByteArray bytes = t.read("Fav.Dat");
    // The test reads Fav.Dat as consecutive 628-byte records and checks each slice in turn.
    QCOMPARE(bytes.mid(0, 628), recordBytes(1, "Headlines", "a", "u", "", 'q'));
    QCOMPARE(bytes.mid(628, 628), other);
    QCOMPARE(bytes.mid(2 * 628, 15), recordBytes(-1, "Headlines", "gone", "u", "").left(15));
}

void TestMainWindow::renameCutShortIsFinishedAtStart() {
    // Killed after the key and its note were written, before every record was rewritten.
    TestFolder t;
    // The [RenameCategory] note names the rename still to finish; start-up must carry it out, put
    // favorite 2 on the Headlines page, drop the note and its blank line, and recount C=2 and
    // Headlines=3.
    t.write("Config.INI", "[Categories]\nC=1\nHeadlines=3\n\n[RenameCategory]\nFrom=News\nTo=Headlines\n");
    t.write("Fav.Dat", records({recordBytes(1, "Headlines", "a", "u", ""), recordBytes(2, "News", "b", "u", ""),
                                recordBytes(3, "C", "c", "u", "")}));
    StandaloneMainWindow w;
    QCOMPARE(pageNames(w), QStringList({"TBST0/SBOX0=C", "TBST1/SBOX1=Headlines"}));
    QVERIFY(w.favoriteButton(1) && w.favoriteButton(2) && w.favoriteButton(3));
    QCOMPARE(w.favoriteButton(2)->parentWidget(), w.buttonBox(1)->content());
    QCOMPARE(t.read("Config.INI"), QByteArray("[Categories]\nC=2\nHeadlines=3\n"));
    // The category bytes of the second record must now hold the new name.
    QCOMPARE(t.read("Fav.Dat").mid(628 + 4, 10), QByteArray("\x09Headlines"));
}

void TestMainWindow::renameBothEntryPointsAgree() {
    // The same checks run twice with a fresh folder and window: entry 0 triggers the Edit1 action
    // on page 1, entry 1 clicks tab 1 and then double-clicks it, and both must give identical
    // results.
    for (int entry = 0; entry < 2; ++entry) {
        TestFolder t;
        FakeDialogs dialogs;
        t.write("Config.INI", "[Categories]\nA=1\nB=1\n");
        QStringList renamed;
        StandaloneMainWindow w;
        QObject::connect(&w.store, &FavoriteStore::categoryRenamed,
                         [&](int i, const QString& n) { renamed << QString("%1 %2").arg(i).arg(n); });
        // Shown so the tab bar has real tab rectangles to click on.
        w.show();
        QTabBar* bar = w.pageControl()->tabBar();
        dialogs.inputAnswers = {"Z"};
        if (entry == 0) {
            w.pageControl()->setCurrentIndex(1);
            w.findChild<QAction*>("Edit1")->trigger();
        } else {
            const QPoint p = bar->tabRect(1).center();
            // The single click makes tab 1 current, so the double-click renames that page.
            QTest::mouseClick(bar, Qt::LeftButton, {}, p);
            QTest::mouseDClick(bar, Qt::LeftButton, {}, p);
        }
        QCOMPARE(w.categoryList(), QStringList({"A", "Z"}));
        QCOMPARE(w.pageControl()->tabText(1), QString("Z"));
        QCOMPARE(renamed, QStringList{"1 Z"});
        QCOMPARE(t.read("Config.INI"), QByteArray("[Categories]\nA=1\nZ=1\n"));
    }
}

// The existing name is "work". Giving the same name or an empty one is a quiet no-op; changing
// only the case, hitting another category regardless of case, a name that is too long, or an "="
// each bring one message box.
void TestMainWindow::renameRefusals_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("message");
    QTest::newRow("cancel or same") << "work" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letter case only") << "Work" << true;
    QTest::newRow("another category") << "MUSIC" << true;
    QTest::newRow("too long") << "Programming" << true;
    QTest::newRow("equals sign") << "x=y" << true;
}

void TestMainWindow::renameRefusals() {
    QFETCH(QString, answer);
    QFETCH(bool, message);
    TestFolder t;
    FakeDialogs dialogs;
    t.write("Config.INI", "[Categories]\nwork=1\nMusic=1\n");
    t.write("Fav.Dat", recordBytes(1, "work", "a", "u", ""));
    StandaloneMainWindow w;
    const QByteArray ini = t.read("Config.INI");
    const QByteArray dat = t.read("Fav.Dat");
    dialogs.inputAnswers = {answer};
    // Acts on page 0, the current page after start-up; every row must leave both files
    // byte-identical and the list and tab text unchanged.
    w.RenameCategory();
    QCOMPARE(dialogs.boxes.size(), message ? 1 : 0);
    QCOMPARE(t.read("Config.INI"), ini);
    QCOMPARE(t.read("Fav.Dat"), dat);
    QCOMPARE(w.categoryList(), QStringList({"work", "Music"}));
    QCOMPARE(w.pageControl()->tabText(0), QString("work"));
}

void TestMainWindow::deleteRenumbers() {
    TestFolder t;
    FakeDialogs dialogs;
    t.write("Config.INI", "[Categories]\nA=1\nB=1\nC=1\nD=1\n");
    const QByteArray dat = records({recordBytes(1, "B", "b", "u", ""), recordBytes(2, "D", "d", "u", "")});
    t.write("Fav.Dat", dat);
    QStringList removed;
    StandaloneMainWindow w;
    QObject::connect(&w.store, &FavoriteStore::categoryRemoved, [&](int i) { removed << QString::number(i); });
    w.pageControl()->setCurrentIndex(1);
    // Deletes B at index 1 after the OkCancel confirmation; later pages are renumbered, so C
    // becomes TBST1/SBOX1.
    w.SBtnRemoveCateClick();
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes[0].text, QString("Delete Category [B] ?"));
    QCOMPARE(dialogs.boxes[0].caption, QString("Delete Confirmation"));
    QCOMPARE(dialogs.boxes[0].buttons, Dialogs::Buttons::OkCancel);
    QCOMPARE(pageNames(w), QStringList({"TBST0/SBOX0=A", "TBST1/SBOX1=C", "TBST2/SBOX2=D"}));
    QCOMPARE(w.pageControl()->currentIndex(), 1); // the page that followed
    QVERIFY(!w.favoriteButton(1));
    QVERIFY(w.favoriteButton(2));
    QCOMPARE(removed, QStringList{"1"});
    // The favorite in B loses its button, but Fav.Dat is not rewritten; D=2 in Config.INI comes
    // from the start-up recount.
    QCOMPARE(t.read("Fav.Dat"), dat);
    QCOMPARE(t.read("Config.INI"), QByteArray("[Categories]\nA=1\nC=1\nD=2\n"));
    dialogs.inputAnswers = {"E"};
    w.SBtnNewCateClick();
    // The new page is named from the next index, TBST3/SBOX3.
    QCOMPARE(pageNames(w).last(), QString("TBST3/SBOX3=E"));
    // Deleting the last page makes the first one active; the only page leaves none.
    w.pageControl()->setCurrentIndex(3);
    w.SBtnRemoveCateClick();
    QCOMPARE(w.pageControl()->currentIndex(), 0);
    // Empties the window one page at a time; one more call afterwards must do nothing, leaving
    // just the section header.
    while (w.pageControl()->count() > 0)
        w.SBtnRemoveCateClick();
    QCOMPARE(w.categoryList(), QStringList());
    w.SBtnRemoveCateClick(); // nothing left: nothing happens
    QCOMPARE(t.read("Config.INI"), QByteArray("[Categories]\n"));
}

void TestMainWindow::deleteCancelAndMismatch() {
    TestFolder t;
    FakeDialogs dialogs;
    t.write("Config.INI", "[Categories]\nA=1\nB=1\n");
    StandaloneMainWindow w;
    const QByteArray before = t.read("Config.INI");
    // A Cancel answer to the confirmation leaves both pages and the file untouched.
    dialogs.boxAnswers = {Dialogs::Cancel};
    w.SBtnRemoveCateClick();
    QCOMPARE(w.pageControl()->count(), 2);
    QCOMPARE(t.read("Config.INI"), before);
    // A page whose caption is not its category's name.
    w.pageControl()->widget(0)->setProperty("caption", "Other");
    w.SBtnRemoveCateClick();
    // A mismatch between caption and category refuses the delete with an Error-icon box and keeps
    // both pages.
    QCOMPARE(dialogs.boxes.last().text, QString::fromUtf8("Error\xEF\xBC\x81" "Can not continue"));
    QCOMPARE(dialogs.boxes.last().icon, Dialogs::Icon::Error);
    QCOMPARE(w.pageControl()->count(), 2);
}

// Pages and buttons come from what the store announces, whoever asked it: an import, or
// another program that changed the files.
void TestMainWindow::followsTheStore() {
    TestFolder t;
    FakeDialogs dialogs;
    t.write("Config.INI", "[Categories]\nA=1\n");
    t.write("Fav.Dat", records({recordBytes(1, "A", "a", "u", "")}));
    StandaloneMainWindow w;
    // The window is never called here; page B and its button must appear from the store's signals
    // alone.
    QVERIFY(w.store.AddCategories({"B"}).ok());
    FavoriteRecord r;
    r.setId(w.store.NextFavoriteID());
    r.setCategory("B");
    r.setName("b");
    r.setUrl("https://b.example/");
    w.store.AppendFavorite(r);
    QCOMPARE(pageNames(w), QStringList({"TBST0/SBOX0=A", "TBST1/SBOX1=B"}));
    QVERIFY(w.favoriteButton(r.id()));
    QCOMPARE(w.favoriteButton(r.id())->parentWidget(), w.buttonBox(1)->content());
    FoundFavorite found = w.store.FindFavoriteById(r.id());
    found.CurrentFavorite.setCategory("A");
    // Overwriting the record with category A must move its button into page 0's box.
    w.store.OverwriteFavorite(found.count, found.CurrentFavorite);
    QCOMPARE(w.favoriteButton(r.id())->parentWidget(), w.buttonBox(0)->content());
    t.write("Config.INI", "[Categories]\nA=1\nB=1\nC=1\n");
    t.write("Fav.Dat", t.read("Fav.Dat") + recordBytes(40, "C", "c", "u", ""));
    // After both files are rewritten from outside, checkFiles reloads them: page C and button 40
    // appear, the earlier buttons survive, and no dialog is shown.
    w.store.checkFiles();
    QCOMPARE(pageNames(w), QStringList({"TBST0/SBOX0=A", "TBST1/SBOX1=B", "TBST2/SBOX2=C"}));
    QVERIFY(w.favoriteButton(1));
    QVERIFY(w.favoriteButton(r.id()));
    QCOMPARE(w.favoriteButton(40)->parentWidget(), w.buttonBox(2)->content());
    QVERIFY(dialogs.boxes.isEmpty());
}

void TestMainWindow::rightPressSelectsTab() {
    TestFolder t;
    FakeDialogs dialogs;
    t.write("Config.INI", "[Categories]\nA=1\nB=1\nC=1\n");
    StandaloneMainWindow w;
    w.show();
    QTabBar* bar = w.pageControl()->tabBar();
    // A right press alone, before any release, must make tab 2 current.
    QTest::mousePress(bar, Qt::RightButton, {}, bar->tabRect(2).center());
    QCOMPARE(w.pageControl()->currentIndex(), 2);
    QTest::mouseRelease(bar, Qt::RightButton, {}, bar->tabRect(2).center());
    // A right press on the bar's empty area past the tabs keeps the current tab.
    QTest::mousePress(bar, Qt::RightButton, {}, QPoint(bar->width() - 2, 2));
    QCOMPARE(w.pageControl()->currentIndex(), 2);
}

// Double-clicks on the tool bar, the status bar or an empty page control ask nothing.
void TestMainWindow::doubleClickOutsideTheWindowsSurface_data() {
    QTest::addColumn<QByteArray>("categories");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("tool bar") << QByteArray("A=1\n") << "ToolBar1" << QStringList();
    QTest::newRow("status bar") << QByteArray("A=1\n") << "StatusBar1" << QStringList();
    QTest::newRow("page control without pages") << QByteArray() << "PageControl1" << QStringList();
    // With a page, the page control's own double-click renames the active category.
    QTest::newRow("page control with a page") << QByteArray("A=1\n") << "PageControl1" << QStringList{"Edit"};
}

void TestMainWindow::doubleClickOutsideTheWindowsSurface() {
    QFETCH(QByteArray, categories);
    QFETCH(QString, target);
    QFETCH(QStringList, asked);
    TestFolder t;
    FakeDialogs dialogs;
    t.write("Config.INI", "[Categories]\n" + categories);
    StandaloneMainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* widget = w.findChild<QWidget*>(target);
    QVERIFY(widget);
    // Near the right end of the control: clear of its buttons, its tabs and the size grip.
    QTest::mouseDClick(widget, Qt::LeftButton, {}, QPoint(widget->width() - 30, 3));
    QCOMPARE(dialogs.inputCaptions, asked);
    // In every row the double-click never adds or removes a page.
    QCOMPARE(w.pageControl()->count(), categories.isEmpty() ? 0 : 1);
}

// A newcomer's window has no category: it says where to begin until there is one, and the hint
// never stands between the user and the window.
void TestMainWindow::emptyWindowSaysWhereToBegin() {
    TestFolder t;
    FakeDialogs dialogs;
    StandaloneMainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* hint = w.findChild<QLabel*>("FirstStartHint");
    QVERIFY(hint);
    QVERIFY(hint->isVisible());
    QVERIFY(hint->text().contains("\"New\""));
    QVERIFY(hint->text().contains("\"Import Bookmarks\u2026\" in the Help menu"));
    // Plain text, so a name or markup is never rendered; it sits inside the page control and lets
    // mouse events pass through to what lies beneath.
    QCOMPARE(hint->textFormat(), Qt::PlainText);
    QVERIFY(w.pageControl()->rect().contains(hint->geometry()));
    QVERIFY(hint->testAttribute(Qt::WA_TransparentForMouseEvents));

    dialogs.inputAnswers = {"Work"};
    w.SBtnNewCateClick();
    QCOMPARE(w.pageControl()->count(), 1);
    // Hidden once a category exists, and shown again when the last one is deleted.
    QVERIFY(!hint->isVisible());
    w.SBtnRemoveCateClick();
    QCOMPARE(w.pageControl()->count(), 0);
    QVERIFY(hint->isVisible());
}

// Closing hides the window without exiting; it appends Height, Width and CateID to [Size] after
// the existing Top and Right, which stay untouched.
void TestMainWindow::closeSavesThreeKeysAndHides() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nA=1\nB=1\nC=1\n[Size]\nTop=100\nRight=300\n");
    StandaloneMainWindow w;
    w.show();
    w.resize(640, 420);
    w.pageControl()->setCurrentIndex(2);
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(t.read("Config.INI"),
             QByteArray("[Categories]\nA=1\nB=1\nC=1\n[Size]\nTop=100\nRight=300\nHeight=420\nWidth=640\nCateID=2\n"));
    QCOMPARE(g_exitCode, -1);
}

void TestMainWindow::exitSavesFiveKeys() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nA=1\nB=1\n");
    FakeMainWindowHost host;
    host.dropZone = QPoint(1000, 300);
    // The host supplies the drop zone position, which exit saves in place of the window's own
    // position.
    StandaloneMainWindow w(&host);
    w.resize(600, 400);
    w.pageControl()->setCurrentIndex(1);
    w.findChild<QAction*>("N3")->trigger();
    QCOMPARE(g_exitCode, 0);
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    // Exit writes a new [Size] section after a blank line with five keys: Top is the drop zone's
    // y, and Right is screen width minus its x, so on a 1920-pixel screen x=1000 gives Right=920;
    // CateID is the current page.
    QCOMPARE(t.read("Config.INI"), QByteArray("[Categories]\nA=1\nB=1\n\n[Size]\nHeight=400\nWidth=600\nTop=300\nRight=") +
                                       QByteArray::number(screenWidth - 1000) + "\nCateID=1\n");
}

void TestMainWindow::sessionEndSavesNothing() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nA=1\n[Size]\nWidth=700\n");
    StandaloneMainWindow w;
    w.show();
    const QByteArray before = t.read("Config.INI");
    // Runs once the event loop has started; ending the session must quit the loop with 0, write
    // nothing and never call the exit hook.
    QTimer::singleShot(0, &w, [&w] { w.EndSession(); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(t.read("Config.INI"), before);
    QCOMPARE(g_exitCode, -1);
}

void TestMainWindow::topMostToggles() {
    TestFolder t;
    StandaloneMainWindow w;
    w.show();
    auto* b = w.findChild<QToolButton*>("BitBtn1");
    QCOMPARE(b->text(), QString("TopMost"));
    // Each click swaps the caption between TopMost and Normal and toggles the stay-on-top flag.
    b->click();
    QCOMPARE(b->text(), QString("Normal"));
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags change, so this checks that the window is shown again.
    QVERIFY(w.isVisible());
    b->click();
    QCOMPARE(b->text(), QString("TopMost"));
    QVERIFY(!(w.windowFlags() & Qt::WindowStaysOnTopHint));
}

void TestMainWindow::helpMenuOnAnyMouseButton_data() {
    QTest::addColumn<int>("button"); // Qt::NoButton: the keyboard's space bar
    QTest::addColumn<bool>("overButton");
    QTest::addColumn<bool>("shown");
    // Any mouse button released over Help shows the menu, as does the space bar; a release off the
    // button shows nothing.
    QTest::newRow("left") << int(Qt::LeftButton) << true << true;
    QTest::newRow("right") << int(Qt::RightButton) << true << true;
    QTest::newRow("middle") << int(Qt::MiddleButton) << true << true;
    QTest::newRow("released off the button") << int(Qt::LeftButton) << false << false;
    QTest::newRow("space bar") << int(Qt::NoButton) << true << true;
}

void TestMainWindow::helpMenuOnAnyMouseButton() {
    QFETCH(int, button);
    QFETCH(bool, overButton);
    QFETCH(bool, shown);
    TestFolder t;
    QList<QPoint> popups;
    StandaloneMainWindow w;
    // Collects every helpMenuRequested point, so a menu shown twice would fail the comparison.
    QObject::connect(&w, &TFrmFav::helpMenuRequested, [&](QPoint at) { popups.append(at); });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* help = w.findChild<QToolButton*>("SBtnAbout");
    QCOMPARE(help->text(), QString("Help"));
    const auto b = Qt::MouseButton(button);
    if (b == Qt::NoButton) {
        help->setFocus();
        QTest::keyClick(help, Qt::Key_Space);
    } else {
        // Pressed at the horizontal centre and a third of the way down; the off-button release
        // lands 20 pixels past the right edge.
        const QPoint in(help->width() / 2, help->height() / 3);
        QTest::mousePress(help, b, {}, in);
        QTest::mouseRelease(help, b, {}, overButton ? in : QPoint(help->width() + 20, in.y()));
    }
    // Once, with its top-left corner at the button's lower-left corner.
    const QList<QPoint> expected{help->mapToGlobal(QPoint(0, help->height()))};
    QCOMPARE(popups, shown ? expected : QList<QPoint>());
    // The button must not be left looking pressed after the menu is requested.
    QVERIFY(!help->isDown());
}

void TestMainWindow::trayMenu() {
    TestFolder t;
    StandaloneMainWindow w;
    QSystemTrayIcon* tray = w.trayIcon();
    QVERIFY(tray);
    QCOMPARE(tray->objectName(), QString("CoolTrayIcon1"));
    QStringList items;
    for (QAction* a : tray->contextMenu()->actions())
        items << a->objectName() + "=" + a->text();
    // Three actions in this order, with their & mnemonics.
    QCOMPARE(items, QStringList({"N5=&Show MainForm", "ShowDropZone1=Show &DropZone", "N3=&Exit"}));
    QVERIFY(!w.isVisible());
    // Emitting the signal directly acts like a click on the tray icon, which must show the hidden
    // window.
    emit tray->activated(QSystemTrayIcon::Trigger);
    QVERIFY(w.isVisible());
    bool dropZoneShown = false;
    QObject::connect(&w, &TFrmFav::showDropZoneRequested, [&] { dropZoneShown = true; });
    w.findChild<QAction*>("ShowDropZone1")->trigger();
    QVERIFY(dropZoneShown);
}

// Each name carries markup: italics, an image, an entity. The box row uses the name as the
// category so it reaches the delete confirmation.
void TestMainWindow::markupShownAsText_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("name");
    QTest::newRow("hint, italics") << "hint" << "<i>ab</i>";
    QTest::newRow("hint, image") << "hint" << "<img src=\"big.png\">";
    QTest::newRow("hint, entity") << "hint" << "Tom &amp; <b>Jerry</b>";
    QTest::newRow("delete confirmation") << "box" << "<i>ab</i>";
}

void TestMainWindow::markupShownAsText() {
    QFETCH(QString, where);
    QFETCH(QString, name);
    TestFolder t;
    // A picture large enough to show in the size of anything that loaded it.
    QImage picture(240, 240, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(t.path("big.png")));
    // Points the image at the real file, so rendering the text as rich text would load the
    // 240-pixel picture and make the label taller.
    const QString named = QString(name).replace("big.png", QUrl::fromLocalFile(t.path("big.png")).toString());
    const QByteArray category = where == "box" ? named.toUtf8() : QByteArray("Work");
    t.write("Config.INI", "[Categories]\n" + category + "=1\n");
    t.write("Fav.Dat", recordBytes(1, category, named.toUtf8(), "https://example.org/", "note"));
    StandaloneMainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QString shown;
    int height = 0;
    QString expected;
    if (where == "hint") {
        FavButton* b = w.favoriteButton(1);
        QVERIFY(b);
        const QPoint at(5, 5);
        // Sends the tooltip event straight to the button, then polls for Qt's visible tooltip
        // label among the top-level widgets.
        QHelpEvent tip(QEvent::ToolTip, at, b->mapToGlobal(at));
        QApplication::sendEvent(b, &tip);
        QLabel* label = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "qtooltip_label" && top->isVisible())
                    label = qobject_cast<QLabel*>(top);
            return label != nullptr;
        }));
        shown = shownText(label);
        height = label->sizeHint().height();
        // Three lines with no space after each colon, the name kept exactly as written.
        expected = "Name:" + named + "\nPath:https://example.org/\nCMT:note";
        // Hidden so the tooltip does not carry over into later rows.
        QToolTip::hideText();
    } else {
        // The real message box, answered with Cancel once it shows.
        QTimer poll;
        // SBtnRemoveCateClick blocks inside the box's own modal loop, so this 10 ms timer fires
        // within that loop, reads the label once the box is active and then rejects it as Cancel.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            shown = shownText(label);
            height = label->sizeHint().height();
            box->reject();
        });
        poll.start(10);
        w.SBtnRemoveCateClick();
        expected = "Delete Category [" + named + "] ?";
        QCOMPARE(w.pageControl()->count(), 1); // cancelled
    }
    QCOMPARE(shown, expected);
    // A label that loaded the picture would be at least 240 pixels tall.
    QVERIFY2(height < 240, "the picture named in the text was loaded");
}

// Creates the application and runs every private slot; the moc include is required because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
