#include "FakeDialogs.h"
#include "FakeShell.h"
#include "FavButton.h"
#include "FindBox.h"
#include "FindResults.h"
#include "MainWindowFixture.h"
#include "RecordBytes.h"
#include "Store.h"
#include "TFrmFav.h"
#include "TestFolder.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// The find box of the main window, driven by keys as a user drives it.
class TestFindBox : public QObject {
    Q_OBJECT
private slots:
    void typingOpensTheBox();
    void keysTheWindowUsesStayItsOwn();
    void enterOpensAsTheButtonWould_data();
    void enterOpensAsTheButtonWould();
    void escLeavesEverythingAsItWas();
    void listFollowsChanges();
};

namespace {

// Two pages; "Caf\xC3\xA9" is UTF-8 for an e with an acute accent.
void writeFavorites(const TestFolder& t, const QByteArray& newWindow = "0") {
    t.write("Config.INI", "[Categories]\nNews=1\nWork=1\n[BtnConfig]\nNewWindow=" + newWindow + "\n");
    t.write("Fav.Dat", recordBytes(0, "News", "BBC", "https://bbc.co.uk", "") +
                           recordBytes(1, "Work", "Decafe shop", "https://shop.example/", "") +
                           recordBytes(2, "News", "Caf\xC3\xA9 du Monde", "https://monde.example/", "") +
                           recordBytes(3, "Work", "Tea", "https://tea.example/cafe", "") +
                           recordBytes(-1, "News", "Cafe removed", "https://removed.example/", ""));
}

QStringList listed(const FindBox* box) {
    QStringList out;
    for (int i = 0; i < box->results()->rowCount(); ++i)
        out << box->results()->row(i).name + " | " + box->results()->row(i).category + " | " +
                   box->results()->row(i).link;
    return out;
}

int currentRow(const FindBox* box) {
    return box->list()->currentIndex().row();
}

// The main window shown and active, with the focus on the first button of its first page.
FavButton* showWithButtonFocused(TFrmFav& w) {
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        return nullptr;
    FavButton* b = w.favoriteButton(0);
    b->setFocus(Qt::TabFocusReason);
    return b;
}

} // namespace

void TestFindBox::typingOpensTheBox() {
    TestFolder t;
    writeFavorites(t);
    FakeShell shell;
    StandaloneMainWindow w;
    FavButton* focused = showWithButtonFocused(w);
    QVERIFY(focused);
    FindBox* box = w.findBox();
    QVERIFY(!box->isVisible());
    // A letter typed on a button goes to the window, which opens the box with it.
    QTest::keyClick(focused, Qt::Key_C);
    QVERIFY(box->isVisible());
    QCOMPARE(box->edit()->text(), QString("c"));
    QCOMPARE(QApplication::focusWidget(), box->edit());
    QVERIFY(box->geometry().intersects(w.pageControl()->geometry()));
    QTest::keyClicks(box->edit(), "AF\u00C9");
    QCOMPARE(box->edit()->text(), QString("cAF\u00C9")); // the first letter stays
    // Accents and letter case do not count; names by word start first, then inside, then links.
    QCOMPARE(listed(box),
             (QStringList{"Caf\u00E9 du Monde | News | https://monde.example/",
                          "Decafe shop | Work | https://shop.example/", "Tea | Work | https://tea.example/cafe"}));
    QCOMPARE(currentRow(box), 0);
    QCOMPARE(box->findChild<QLabel*>("LblFindCount")->text(), QString("3 favorites"));
    // For a screen reader: the field, the list and each of its items have names.
    QCOMPARE(box->edit()->accessibleName(), QString("Find a favorite"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box->list());
    QVERIFY(list);
    QCOMPARE(list->text(QAccessible::Name), QString("Favorites found"));
    QAccessibleInterface* item = list->child(0);
    QVERIFY(item);
    QCOMPARE(item->text(QAccessible::Name), QString("Caf\u00E9 du Monde, in News, https://monde.example/"));
    // Up and Down move within the list and stop at its ends.
    QTest::keyClick(box->edit(), Qt::Key_Down);
    QTest::keyClick(box->edit(), Qt::Key_Down);
    QTest::keyClick(box->edit(), Qt::Key_Down);
    QCOMPARE(currentRow(box), 2);
    QTest::keyClick(box->edit(), Qt::Key_Up);
    QCOMPARE(currentRow(box), 1);
    QTest::keyClicks(box->edit(), "xyz");
    QCOMPARE(box->results()->rowCount(), 0);
    QCOMPARE(box->findChild<QLabel*>("LblFindCount")->text(), QString("No favorite matches"));
    // Enter with nothing listed opens nothing and leaves the box open.
    QTest::keyClick(box->edit(), Qt::Key_Return);
    QVERIFY(box->isVisible());
    QVERIFY(shell.calls.isEmpty());
}

void TestFindBox::keysTheWindowUsesStayItsOwn() {
    TestFolder t;
    writeFavorites(t);
    FakeShell shell;
    StandaloneMainWindow w;
    FavButton* focused = showWithButtonFocused(w);
    QVERIFY(focused);
    FindBox* box = w.findBox();
    // Space presses the button.
    QTest::keyClick(focused, Qt::Key_Space);
    QCOMPARE(shell.calls, QStringList{"open https://bbc.co.uk"});
    QVERIFY(!box->isVisible());
    // The arrows move between the tabs.
    QTabBar* tabs = w.pageControl()->tabBar();
    tabs->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs, Qt::Key_Right);
    QCOMPARE(w.pageControl()->currentIndex(), 1);
    QVERIFY(!box->isVisible());
    // Keys with Ctrl or Alt are shortcuts, not text.
    QTest::keyClick(tabs, Qt::Key_B, Qt::AltModifier);
    QVERIFY(!box->isVisible());
    // Ctrl+F opens the box empty.
    QTest::keyClick(tabs, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(box->isVisible());
    QCOMPARE(box->edit()->text(), QString());
    QCOMPARE(box->results()->rowCount(), 0);
}

void TestFindBox::enterOpensAsTheButtonWould_data() {
    QTest::addColumn<QByteArray>("newWindow");
    QTest::addColumn<QString>("call");
    QTest::newRow("reuse") << QByteArray("0") << "open https://shop.example/";
    QTest::newRow("new window") << QByteArray("1") << "new https://shop.example/";
}

void TestFindBox::enterOpensAsTheButtonWould() {
    QFETCH(QByteArray, newWindow);
    QFETCH(QString, call);
    TestFolder t;
    writeFavorites(t, newWindow);
    FakeShell shell;
    StandaloneMainWindow w;
    FavButton* focused = showWithButtonFocused(w);
    QVERIFY(focused);
    FindBox* box = w.findBox();
    QTest::keyClicks(focused, "cafe");
    QTest::keyClick(box->edit(), Qt::Key_Down);
    QTest::keyClick(box->edit(), Qt::Key_Return);
    QCOMPARE(shell.calls, QStringList{call});
    QVERIFY(!box->isVisible());
    QCOMPARE(QApplication::focusWidget(), focused);
    // The same as a click on that favorite's button.
    QTest::mouseClick(w.favoriteButton(1), Qt::LeftButton);
    QCOMPARE(shell.calls, (QStringList{call, call}));
}

void TestFindBox::escLeavesEverythingAsItWas() {
    TestFolder t;
    writeFavorites(t);
    FakeShell shell;
    StandaloneMainWindow w;
    FavButton* focused = showWithButtonFocused(w);
    QVERIFY(focused);
    w.pageControl()->setCurrentIndex(0);
    const QByteArray config = t.read("Config.INI");
    const QByteArray favorites = t.read("Fav.Dat");
    FindBox* box = w.findBox();
    QTest::keyClicks(focused, "tea");
    QVERIFY(box->isVisible());
    QTest::keyClick(box->edit(), Qt::Key_Down);
    QTest::keyClick(box->list(), Qt::Key_Escape); // also from the list
    QVERIFY(!box->isVisible());
    // Nothing of the closed list stays on the accessibility tree as if it showed.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box->list());
    QVERIFY(list);
    QCOMPARE(list->childCount(), 0);
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(w.pageControl()->currentIndex(), 0);
    QVERIFY(shell.calls.isEmpty());
    QCOMPARE(t.read("Config.INI"), config);
    QCOMPARE(t.read("Fav.Dat"), favorites);
    // It opens anew with nothing of the last search.
    QTest::keyClick(focused, Qt::Key_B);
    QCOMPARE(box->edit()->text(), QString("b"));
    QTest::keyClick(box->edit(), Qt::Key_Escape);
    QVERIFY(!box->isVisible());
    QCOMPARE(QApplication::focusWidget(), focused);
}

void TestFindBox::listFollowsChanges() {
    TestFolder t;
    writeFavorites(t);
    FakeShell shell;
    FakeDialogs dialogs;
    StandaloneMainWindow w;
    FavButton* focused = showWithButtonFocused(w);
    QVERIFY(focused);
    FindBox* box = w.findBox();
    // Typed on the tabs: the buttons come and go.
    QTabBar* tabs = w.pageControl()->tabBar();
    auto find = [&](const char* text) {
        tabs->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(tabs, text);
        const QStringList found = listed(box);
        QTest::keyClick(box->edit(), Qt::Key_Escape);
        return found;
    };
    QCOMPARE(find("tea").size(), 1);
    // Deleted, the favorite is gone from the list.
    w.RemoveFavorite(3);
    QVERIFY(find("tea").isEmpty());
    // A renamed page's favorites show its new name.
    w.pageControl()->setCurrentIndex(0);
    dialogs.inputAnswers = {"Press"};
    w.RenameCategory();
    QCOMPARE(find("bbc"), QStringList{"BBC | Press | https://bbc.co.uk"});
    // A deleted page takes its favorites out of the list.
    w.pageControl()->setCurrentIndex(0);
    w.SBtnRemoveCateClick();
    QVERIFY(find("bbc").isEmpty());
}

QTEST_MAIN(TestFindBox)
#include "tst_findbox.moc"
