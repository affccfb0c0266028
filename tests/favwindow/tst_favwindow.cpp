/*
 * Builds the main window over a fresh program folder and checks what the start makes of it: each
 * case writes Config.INI and Fav.Dat bytes, builds a StandaloneMainWindow, then looks at pages,
 * button names, parents, geometry, captions, hints, dialogs shown and the settings left on disk.
 * Records come from recordBytes, and favs joins them into one file image in the given order.
 * Buttons of a page not yet shown are made later, so several cases show the window or switch tabs
 * before looking. The early-load case instead builds a plain TFrmFav and hands FormCreate a load
 * begun before it.
 */
#include "ButtonBox.h"
#include "ButtonLayout.h"
#include "IniFile.h"
#include "LoadPlan.h"
#include "FakeDialogs.h"
#include "FavButton.h"
#include "FavHint.h"
#include "MainWindowFixture.h"
#include "PinletError.h"
#include "RecordBytes.h"
#include "TFrmFav.h"
#include "TestFolder.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>
#include <cstring>
#include <optional>

#include <unistd.h>

class TestFavWindow : public QObject {
    Q_OBJECT
private slots:
    // QTest runs each slot as one test case in declared order; a slot ending in _data fills the
    // table its namesake reads with QFETCH, one run per row.
    void pagesFollowTheCategoryOrder();
    void noSettingsFile();
    void gridGeometry_data();
    void gridGeometry();
    void removedAndLongCategoryRecords();
    void eachRecordFindsThePageOfItsCategoryBytes_data();
    void eachRecordFindsThePageOfItsCategoryBytes();
    void captionAndHint();
    void repeatedIdIsReportedOnceAndLoadGoesOn_data();
    void repeatedIdIsReportedOnceAndLoadGoesOn();
    void waitingButtonsAreFoundByIdOnEveryPage();
    void brokenLayoutValues();
    void hugeLayoutValues();
    void readOnlySettingsStillShowFavorites();
    void extractUrl_data();
    void extractUrl();
    void linkKeptApartFromHint();
    void mouseMoveShowsLinkAndVideoItem_data();
    void mouseMoveShowsLinkAndVideoItem();
    void videoItemSendsTheFavoritesLink_data();
    void videoItemSendsTheFavoritesLink();
    void windowStateFromSettings();
    void buttonsOfAPageAppearWhenItShows();
    void aLongPageShowsItsTopAtOnceAndTheRestInOrder();
    void aLoadBegunBeforeTheWindowIsTakenOnlyWhenItFits_data();
    void aLoadBegunBeforeTheWindowIsTakenOnlyWhenItFits();
    void doubleClickInBoxSetsCategory();
};

namespace {
// Delivers a hover move as the window system would to a widget with mouse tracking.
void hover(QWidget* w, QPoint pos) {
    // sendEvent handles the move at once, so the status bar and menu items can be checked on the
    // next line.
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QByteArray favs(std::initializer_list<QByteArray> records) {
    // File order is load order, so the order of this list decides which slot each button takes.
    QByteArray all;
    for (const auto& r : records)
        all += r;
    return all;
}
} // namespace

void TestFavWindow::pagesFollowTheCategoryOrder() {
    TestFolder t;
    // Keys are out of alphabetical order and carry different counters; the pages must still follow
    // the key order in the file.
    t.write("Config.INI", "[Categories]\nC=3\nA=5\nB=2\n");
    StandaloneMainWindow w;
    QTabWidget* pc = w.pageControl();
    QCOMPARE(pc->count(), 3);
    const QStringList names = {"C", "A", "B"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(pc->tabText(i), names[i]);
        // Page and box names follow the tab position, not the category name.
        QCOMPARE(pc->widget(i)->objectName(), QString("TBST%1").arg(i));
        QVERIFY(pc->widget(i)->findChild<ButtonBox*>(QString("SBOX%1").arg(i)));
    }
    // categoryList keeps the same order as the tabs.
    QCOMPARE(w.categoryList(), names);
    // Counters are reset at start.
    QCOMPARE(t.read("Config.INI"), QByteArray("[Categories]\nC=1\nA=1\nB=1\n"));
    QCOMPARE(w.windowTitle(), QString("Pinlet"));
}

void TestFavWindow::noSettingsFile() {
    TestFolder t;
    StandaloneMainWindow w;
    // With no Config.INI there are no categories, so no pages, and the window takes its default
    // size.
    QCOMPARE(w.pageControl()->count(), 0);
    QCOMPARE(w.size(), QSize(580, 390));
    // The start creates an empty Fav.Dat when none exists.
    QVERIFY(QFileInfo::exists(t.path("Fav.Dat")));
    QCOMPARE(QFileInfo(t.path("Fav.Dat")).size(), 0);
}

void TestFavWindow::gridGeometry_data() {
    QTest::addColumn<QByteArray>("btnConfig");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<QRect>>("rects");
    // Width is (CaptionLength+2)*7: the default 98 is a length of 12, and 4 gives 42. Left edge
    // and column step are B2BWidth and width+B2BWidth: 12 and 110 by default, 3 and 45 here. Top
    // and row step are B2BHeight and 30+B2BHeight: 6 and 36 by default, 10 and 40 here. Five fit a
    // row by default, so the sixth wraps.
    QTest::newRow("defaults") << QByteArray() << 6
                              << QList<QRect>{{12, 6, 98, 25},  {122, 6, 98, 25}, {232, 6, 98, 25},
                                              {342, 6, 98, 25}, {452, 6, 98, 25}, {12, 42, 98, 25}};
    QTest::newRow("two per line") << QByteArray("QuantityperLine=2\n") << 3
                                  << QList<QRect>{{12, 6, 98, 25}, {122, 6, 98, 25}, {12, 42, 98, 25}};
    QTest::newRow("gaps and length") << QByteArray("QuantityperLine=2\nCaptionLength=4\nB2BHeight=10\nB2BWidth=3\n") << 3
                                     << QList<QRect>{{3, 10, 42, 25}, {48, 10, 42, 25}, {3, 50, 42, 25}};
}

void TestFavWindow::gridGeometry() {
    QFETCH(QByteArray, btnConfig);
    QFETCH(int, count);
    QFETCH(QList<QRect>, rects);
    TestFolder t;
    // Work=9 does not carry over: the start resets the counter, so six buttons leave it at 7, not
    // 15.
    t.write("Config.INI", "[Categories]\nWork=9\n[BtnConfig]\n" + btnConfig);
    QByteArray file;
    for (int id = 0; id < count; ++id)
        file += recordBytes(id, "Work", "Favorite", "https://example.org", "");
    t.write("Fav.Dat", file);
    StandaloneMainWindow w;
    for (int id = 0; id < count; ++id) {
        FavButton* b = w.favoriteButton(id);
        QVERIFY(b);
        QCOMPARE(b->objectName(), QString("FavBtn%1").arg(id));
        // Every button sits in the content widget of the single page's ButtonBox, not on the page
        // itself.
        QCOMPARE(b->parentWidget(), w.buttonBox(0)->content());
        QCOMPARE(b->geometry(), rects[id]);
    }
    // The counter stands after the last slot taken, as one write per button would leave it.
    QVERIFY(t.read("Config.INI").contains(QByteArray("Work=%1").replace("%1", QByteArray::number(count + 1))));
    // One more button per row widens the window by the distance between two neighbours.
    QCOMPARE(w.buttonPitch(), rects[1].left() - rects[0].left());
}

void TestFavWindow::removedAndLongCategoryRecords() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nProgramming=1\nNews=1\n");
    // ID -1 is a removed record and gets no button; ID 0 is a real one and takes the first slot.
    t.write("Fav.Dat", favs({recordBytes(-1, "News", "gone", "u", ""), recordBytes(0, "News", "zero", "u", ""),
                             recordBytes(1, "Programmin", "lost", "u", ""), recordBytes(2, "news", "case", "u", "")}));
    StandaloneMainWindow w;
    QVERIFY(!w.favoriteButton(-1));
    QVERIFY(w.favoriteButton(0));
    QCOMPARE(w.favoriteButton(0)->geometry().topLeft(), QPoint(12, 6));
    QVERIFY(!w.favoriteButton(1)); // stored category cut to 10 bytes matches no page
    QVERIFY(!w.favoriteButton(2)); // categories match exactly, letter case included
    // Of the four records only ID 0 became a button.
    QCOMPARE(w.favoriteButtons().size(), 1);
}

void TestFavWindow::eachRecordFindsThePageOfItsCategoryBytes_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("favorites");
    QTest::addColumn<QList<int>>("pageOfId"); // by ID; -1: no button
    // Byte 4 becomes 200, the damaged length this row names; the expected page 1 shows the record
    // still lands on ABCDEFGHIJ.
    QByteArray damaged = recordBytes(1, "ABCDEFGHIJ", "n", "u", "");
    damaged[4] = char(200);
    // ID 0 has bytes past its category length and must still find page A; ID 2 fills all ten bytes
    // of the field.
    QTest::newRow("bytes past the length, a full field, a damaged length")
        << QByteArray("[Categories]\nA=1\nABCDEFGHIJ=1\n")
        << favs({recordBytes(0, "A", "n", "u", "", 'q'), damaged, recordBytes(2, "ABCDEFGHIJ", "n", "u", "", 'q')})
        << QList<int>{0, 1, 1};
    // The two pages differ only in the last byte of their names; ID 2's name shares the first
    // bytes of both but matches neither, so a prefix is no match.
    QTest::newRow("names in UTF-8 and one that differs in its last byte")
        << QByteArray("[Categories]\n\xC3\x9C""ber=1\n\xC3\x9C""bes=1\n")
        << favs({recordBytes(0, "\xC3\x9C""bes", "n", "u", ""), recordBytes(1, "\xC3\x9C""ber", "n", "u", ""),
                 recordBytes(2, "\xC3\x9C""be", "n", "u", "")})
        << QList<int>{1, 0, -1};
    // Enough names that some share a first guess at their place.
    QByteArray config = "[Categories]\n";
    QByteArray records;
    QList<int> pages;
    // ID n goes to category (n*7)%300, e.g. ID 43 goes to 301%300 = 1. Because 7 and 300 share no
    // factor, the 600 records reach every page exactly twice and out of order.
    for (int c = 0; c < 300; ++c)
        config += "Cat" + QByteArray::number(c) + "=1\n";
    for (int id = 0; id < 600; ++id) {
        records += recordBytes(id, "Cat" + QByteArray::number((id * 7) % 300), "n", "u", "");
        pages << (id * 7) % 300;
    }
    QTest::newRow("three hundred categories") << config << records << pages;
}

void TestFavWindow::eachRecordFindsThePageOfItsCategoryBytes() {
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, favorites);
    QFETCH(QList<int>, pageOfId);
    TestFolder t;
    t.write("Config.INI", config);
    t.write("Fav.Dat", favorites);
    StandaloneMainWindow w;
    // pageOfId is indexed by ID; the parent must be that page's box content, or null where no
    // button is expected.
    for (int id = 0; id < pageOfId.size(); ++id) {
        FavButton* b = w.favoriteButton(id);
        QCOMPARE(b ? b->parentWidget() : nullptr,
                 pageOfId[id] < 0 ? nullptr : static_cast<QWidget*>(w.buttonBox(pageOfId[id])->content()));
    }
}

void TestFavWindow::captionAndHint() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nWork=1\n");
    t.write("Fav.Dat", favs({recordBytes(5, "Work", "A favorite name of forty characters long", "https://a.example", "note"),
                             recordBytes(6, "Work", "Tom & Jerry", "/home/me", ""),
                             recordBytes(7, "Work", "Short", "u", "")}));
    StandaloneMainWindow w;
    FavButton* b = w.favoriteButton(5);
    // The caption is cut to the default length of 12 characters, while the hint keeps the full
    // name.
    QCOMPARE(b->text(), QString("A favorite n"));
    // Hint lines are Name:, Path: and CMT: joined by CRLF, the layout ExtractUrl parses below.
    QCOMPARE(b->hint(), QString("Name:A favorite name of forty characters long\r\nPath:https://a.example\r\nCMT:note"));
    QVERIFY(b->toolTip().contains("forty characters long"));
    QCOMPARE(w.favoriteButton(6)->text(), QString("Tom && Jerry")); // shown as written, no mnemonic
    QCOMPARE(w.favoriteButton(7)->text(), QString("Short"));
}

void TestFavWindow::repeatedIdIsReportedOnceAndLoadGoesOn_data() {
    QTest::addColumn<qint32>("id");
    QTest::addColumn<QByteArray>("otherCategory");
    QTest::newRow("small ID") << 3 << QByteArray("Work");
    // An ID far above the number of records must still be caught as a repeat.
    QTest::newRow("ID far above the count") << 2000000000 << QByteArray("Work");
    QTest::newRow("repeat on another page") << 3 << QByteArray("Home");
}

void TestFavWindow::repeatedIdIsReportedOnceAndLoadGoesOn() {
    QFETCH(qint32, id);
    QFETCH(QByteArray, otherCategory);
    TestFolder t;
    FakeDialogs dialogs;
    t.write("Config.INI", "[Categories]\nWork=1\nHome=1\n");
    t.write("Fav.Dat", favs({recordBytes(id, "Work", "first", "u1", ""), recordBytes(id, otherCategory, "again", "u2", ""),
                             recordBytes(id, "Work", "third", "u3", ""), recordBytes(4, "Work", "after", "u4", "")}));
    StandaloneMainWindow w;
    // Three records share one ID, yet one box appears: the first keeps the button and both later
    // records are skipped.
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes[0].text, QString("A component named FavBtn%1 already exists.").arg(id));
    QCOMPARE(w.favoriteButton(id)->text(), QString("first"));
    QVERIFY(w.favoriteButton(4));
    // ID 4 takes the second slot, so the skipped repeats took no slot of their own.
    QCOMPARE(w.favoriteButton(4)->geometry().topLeft(), QPoint(122, 6));
    QCOMPARE(w.favoriteButtons().size(), 2);
}

// The buttons of pages not shown yet are made only when asked for; until then an ID of theirs
// is still taken, and each is made on its own page.
void TestFavWindow::waitingButtonsAreFoundByIdOnEveryPage() {
    TestFolder t;
    FakeDialogs dialogs;
    t.write("Config.INI", "[Categories]\nA=1\nB=1\nC=1\n");
    t.write("Fav.Dat", favs({recordBytes(1, "A", "a", "u", ""), recordBytes(2, "B", "b", "u", ""),
                             recordBytes(3, "C", "c", "u", ""), recordBytes(4, "B", "b2", "u", "")}));
    StandaloneMainWindow w;
    w.show();
    // Page B has not shown yet, so ID 4 is still waiting; it counts as present, while an ID no
    // record holds does not.
    QVERIFY(w.hasFavoriteButton(4));
    QVERIFY(!w.hasFavoriteButton(5));
    FavButton* b = w.favoriteButton(4);
    QVERIFY(b);
    // Once asked for, ID 4 is made on page B's box, second on that page after ID 2.
    QCOMPARE(b->parentWidget(), w.buttonBox(1)->content());
    QCOMPARE(b->geometry().topLeft(), QPoint(122, 6));
    // A new favorite with an ID a waiting button holds is refused, as for a made one.
    FavoriteRecord repeated;
    // Built from raw bytes like a loaded record; ID 3 belongs to the button still waiting on page
    // C.
    std::memcpy(repeated.data(), recordBytes(3, "A", "x", "u", "").constData(), FavoriteRecord::Size);
    QVERIFY_THROWS_EXCEPTION(PinletError, w.AddFavoriteButton(0, repeated));
    // Showing page C makes its buttons, and ID 3 lands in that page's box.
    w.pageControl()->setCurrentIndex(2);
    QCOMPARE(w.favoriteButton(3)->parentWidget(), w.buttonBox(2)->content());
    QCOMPARE(w.favoriteButtons().size(), 4);
}

void TestFavWindow::brokenLayoutValues() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nWork=1\n[BtnConfig]\nQuantityperLine=0\nCaptionLength=-3\n");
    t.write("Fav.Dat", favs({recordBytes(1, "Work", "a", "u", ""), recordBytes(2, "Work", "b", "u", "")}));
    StandaloneMainWindow w;
    // Zero per line counts as one, so ID 2 wraps to the next row; the negative caption length
    // counts as zero, giving width (0+2)*7 = 14 and an empty caption.
    QCOMPARE(w.favoriteButton(1)->geometry(), QRect(12, 6, 14, 25));
    QCOMPARE(w.favoriteButton(2)->geometry(), QRect(12, 42, 14, 25));
    QCOMPARE(w.favoriteButton(1)->text(), QString());
}

void TestFavWindow::hugeLayoutValues() {
    // Hand-edited values at the top of the integer range: laid out as the largest sane ones,
    // and a counter at the top neither wraps nor overflows.
    TestFolder t;
    t.write("Config.INI", "[Categories]\nWork=2147483647\n[BtnConfig]\nQuantityperLine=2147483647\n"
                          "CaptionLength=2147483647\nB2BHeight=2147483600\nB2BWidth=2147483600\n");
    t.write("Fav.Dat", favs({recordBytes(1, "Work", "a", "u", ""), recordBytes(2, "Work", "b", "u", "")}));
    StandaloneMainWindow w;
    const QRect a = w.favoriteButton(1)->geometry();
    const QRect b = w.favoriteButton(2)->geometry();
    // The caption length is held to ButtonLayout::maxCaptionLength, so the width is that limit's
    // (n+2)*7.
    QCOMPARE(a.width(), (ButtonLayout::maxCaptionLength + 2) * 7);
    QVERIFY(a.left() >= 0 && a.top() >= 0 && b.left() >= 0 && b.top() >= 0);
    // Even with huge gaps every edge stays between 0 and the largest widget size.
    QVERIFY(a.right() <= QWIDGETSIZE_MAX && b.bottom() <= QWIDGETSIZE_MAX);
    // The counter edited while the program runs: the next button takes the last slot there is.
    IniFile ini(t.path("Config.INI"));
    // The counter is rewritten on disk after the start; the check below shows AddFavoriteButton
    // takes its slot from the stored value.
    ini.writeInteger("Categories", "Work", 2147483647);
    FavoriteRecord third;
    third.setId(3);
    third.setCategory("Work");
    const QRect c = w.AddFavoriteButton(0, third)->geometry();
    QVERIFY(c.left() >= 0 && c.top() >= 0 && c.bottom() <= QWIDGETSIZE_MAX);
    // A stored counter of INT_MAX is held to maxSlot, and the counter is left one past it instead
    // of wrapping negative.
    QCOMPARE(ini.readInteger("Categories", "Work", 0), ButtonLayout::maxSlot + 1);
}

void TestFavWindow::readOnlySettingsStillShowFavorites() {
    TestFolder t;
    const QByteArray config = "[Categories]\nWork=1\nHome=1\n";
    t.write("Config.INI", config);
    t.write("Fav.Dat", favs({recordBytes(1, "Work", "a", "u", ""), recordBytes(2, "Home", "b", "u", "")}));
    // Config.INI is read-only for everyone: the start must still build pages and buttons, report
    // the write failure once and leave the file's bytes unchanged.
    QFile::setPermissions(t.path("Config.INI"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // Permission bits do not bind root: as root the window is made under another user's rights.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        QFile::setPermissions(t.path("Fav.Dat"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                                     QFile::WriteOther);
        // The folder stays writable, so the files are not looked for elsewhere.
        QFile::setPermissions(t.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        // The group is changed before the user, since once the effective user is no longer root
        // setegid would be refused.
        QCOMPARE(::setegid(65534), 0);
        QCOMPARE(::seteuid(65534), 0);
    }
    FakeDialogs d;
    // std::optional lets the window be built while the lower rights are in force and still live
    // for the checks after root is back.
    std::optional<StandaloneMainWindow> w;
    w.emplace();
    if (asRoot) {
        // The user goes back first, because root rights are needed to set the group again.
        QCOMPARE(::seteuid(0), 0);
        QCOMPARE(::setegid(0), 0);
    }
    QCOMPARE(w->pageControl()->count(), 2);
    QVERIFY(w->favoriteButton(1));
    QVERIFY(w->favoriteButton(2));
    QCOMPARE(d.boxes.size(), 1);
    QCOMPARE(d.boxes[0].text, "Unable to write to " + t.path("Config.INI") + ".");
    QCOMPARE(t.read("Config.INI"), config);
}

void TestFavWindow::extractUrl_data() {
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("url");
    // ExtractUrl returns the text after the first Path: up to the first CMT:, the CRLF included;
    // either marker missing gives an empty string.
    QTest::newRow("built hint") << MakeFavHint("n", "https://x", "c") << "https://x\r\n";
    QTest::newRow("no Path:") << "Name:n\r\nCMT:c" << "";
    QTest::newRow("no CMT:") << "Name:n\r\nPath:https://x" << "";
    QTest::newRow("name with Path:") << MakeFavHint("Path:p", "https://x", "c") << "p\r\nPath:https://x\r\n";
    QTest::newRow("link with CMT:") << MakeFavHint("n", "https://x/CMT:y", "c") << "https://x/";
    QTest::newRow("empty") << "" << "";
}

void TestFavWindow::extractUrl() {
    QFETCH(QString, hint);
    QFETCH(QString, url);
    QCOMPARE(ExtractUrl(hint), url);
}

void TestFavWindow::linkKeptApartFromHint() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nWork=1\n");
    t.write("Fav.Dat", favs({recordBytes(1, "Work", "Path: odd", "https://x.example/a", ""),
                             recordBytes(2, "Work", "n", "https://y.example/CMT:b", "")}));
    StandaloneMainWindow w;
    // link() is kept apart from the hint, so names and links holding Path: or CMT: come back
    // whole, unlike ExtractUrl's results above.
    QCOMPARE(w.favoriteButton(1)->link(), QString("https://x.example/a"));
    QCOMPARE(w.favoriteButton(2)->link(), QString("https://y.example/CMT:b"));
}

void TestFavWindow::mouseMoveShowsLinkAndVideoItem_data() {
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<bool>("video");
    // The rows show the video item needs both youtube. and watch, in any letter case; a local path
    // with watch alone does not show it.
    QTest::newRow("video") << QByteArray("https://www.youtube.com/watch?v=1") << true;
    QTest::newRow("letter case") << QByteArray("HTTP://WWW.YOUTUBE.COM/WATCH?V=1") << true;
    QTest::newRow("no watch") << QByteArray("https://www.youtube.com/channel/x") << false;
    QTest::newRow("no youtube.") << QByteArray("https://example.com/watch") << false;
    QTest::newRow("local path") << QByteArray("/home/me/watch") << false;
}

void TestFavWindow::mouseMoveShowsLinkAndVideoItem() {
    QFETCH(QByteArray, url);
    QFETCH(bool, video);
    TestFolder t;
    t.write("Config.INI", "[Categories]\nWork=1\n");
    t.write("Fav.Dat", recordBytes(1, "Work", "n", url, ""));
    StandaloneMainWindow w;
    w.show();
    FavButton* b = w.favoriteButton(1);
    // The menu items are found by object name: Youtube1 is the video item and N1 is checked as
    // shown for every link.
    QAction* youtube = w.findChild<QAction*>("Youtube1");
    QAction* n1 = w.findChild<QAction*>("N1");
    hover(b, QPoint(5, 5));
    // The status bar shows the hovered button's link, decoded as UTF-8.
    QCOMPARE(w.statusBar()->currentMessage(), QString::fromUtf8(url));
    QCOMPARE(youtube->isVisible(), video);
    QVERIFY(n1->isVisible());
    // Onto the empty part of the box: the panel clears and the item hides.
    hover(w.buttonBox(0)->content(), QPoint(300, 200));
    QCOMPARE(w.statusBar()->currentMessage(), QString());
    QVERIFY(!youtube->isVisible());
}

void TestFavWindow::videoItemSendsTheFavoritesLink_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("url");
    // With Path: in the name or CMT: in the link, a link read back from the hint would come out
    // different; the link sent must equal the stored one.
    QTest::newRow("plain name") << QByteArray("clip") << QByteArray("https://www.youtube.com/watch?v=a&t=1");
    QTest::newRow("name with Path:") << QByteArray("My Path: clip") << QByteArray("http://www.youtube.com/watch?v=b");
    QTest::newRow("link with CMT:") << QByteArray("clip") << QByteArray("https://youtube.com/watch?v=c&CMT:d");
}

void TestFavWindow::videoItemSendsTheFavoritesLink() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, url);
    TestFolder t;
    t.write("Config.INI", "[Categories]\nWork=1\n");
    t.write("Fav.Dat", recordBytes(1, "Work", name, url, "note"));
    QStringList sent;
    StandaloneMainWindow w;
    // Every link the window asks to show as a video page is collected here.
    QObject::connect(&w, &TFrmFav::videoPageRequested, [&](const QString& u) { sent.append(u); });
    FavButton* b = w.favoriteButton(1);
    // The item shows for this link, and the same link is what it sends.
    w.FavBtnMouseMove(b);
    QVERIFY(w.findChild<QAction*>("Youtube1")->isVisible());
    // The popup component is the button the menu counts as opened on; the item sends that button's
    // link.
    w.setPopupComponent(b);
    w.findChild<QAction*>("Youtube1")->trigger();
    QCOMPARE(sent, QStringList{QString::fromUtf8(url)});
}

void TestFavWindow::windowStateFromSettings() {
    TestFolder t;
    // [Size] gives the window size, and CateID gives the page shown first, which is also kept in
    // CurrentCategoryIndex.
    t.write("Config.INI", "[Categories]\nA=1\nB=1\nC=1\n[Size]\nWidth=700\nHeight=450\nCateID=2\n");
    StandaloneMainWindow w;
    QCOMPARE(w.size(), QSize(700, 450));
    QCOMPARE(w.pageControl()->currentIndex(), 2);
    QCOMPARE(w.CurrentCategoryIndex, 2);
}

void TestFavWindow::buttonsOfAPageAppearWhenItShows() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nA=1\nB=1\n");
    t.write("Fav.Dat", favs({recordBytes(1, "A", "a", "u", ""), recordBytes(2, "B", "b", "u", "")}));
    StandaloneMainWindow w;
    w.show();
    // Page A shows at start, so its button already exists and is visible.
    QVERIFY(w.findChild<FavButton*>("FavBtn1"));
    QVERIFY(w.findChild<FavButton*>("FavBtn1")->isVisible());
    // Switching to page B makes FavBtn2, which takes the first slot of that page.
    w.pageControl()->setCurrentIndex(1);
    FavButton* b = w.findChild<FavButton*>("FavBtn2");
    QVERIFY(b);
    QVERIFY(b->isVisible());
    QCOMPARE(b->parentWidget(), w.buttonBox(1)->content());
    QCOMPARE(b->geometry(), QRect(12, 6, 98, 25));
}

void TestFavWindow::aLongPageShowsItsTopAtOnceAndTheRestInOrder() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nLong=1\nOther=1\n");
    // 600 buttons on one page, more than are made before the first show; ID 7 sits alone on page
    // Other.
    constexpr int kCount = 600;
    QByteArray file;
    for (int id = 0; id < kCount; ++id)
        file += recordBytes(id, id == 7 ? "Other" : "Long", "F" + QByteArray::number(id), "https://example.org", "");
    t.write("Fav.Dat", file);
    StandaloneMainWindow w;
    w.show();
    auto button = [&](int id) { return w.findChild<FavButton*>(QString("FavBtn%1").arg(id)); };
    // The first rows are there as the window shows, before any event is handled.
    QVERIFY(button(0) && button(0)->isVisible());
    QVERIFY(button(30) && button(30)->isVisible());
    // The last button is not made yet when the window first shows.
    QVERIFY(!button(kCount - 1));
    // The rest follow while the window is idle; the other page waits until it shows.
    QTRY_VERIFY(button(kCount - 1) && button(kCount - 1)->isVisible());
    // Page Other has not shown, so ID 7 is not made even once the long page is complete.
    QVERIFY(!button(7));
    QWidget* content = w.buttonBox(0)->content();
    // Made in their order: Tab walks them as they stand in the file.
    for (int id = 0; id < kCount - 1; ++id) {
        // ID 7 is on the other page, so in the Tab chain 6 is followed by 8.
        const int next = id + 1 == 7 ? 8 : id + 1;
        if (id == 7)
            continue;
        QVERIFY2(button(id) && button(id)->parentWidget() == content, qPrintable(QString::number(id)));
        QCOMPARE(button(id)->nextInFocusChain(), button(next));
    }
    const ButtonLayout layout;
    QCOMPARE(button(kCount - 1)->geometry(), layout.slotRect(kCount - 1));
    // Buttons made late still grow the content, so the last row lies inside it.
    QVERIFY(content->minimumHeight() > button(kCount - 1)->geometry().bottom());
    w.pageControl()->setCurrentIndex(1);
    QVERIFY(button(7) && button(7)->isVisible());
}

void TestFavWindow::aLoadBegunBeforeTheWindowIsTakenOnlyWhenItFits_data() {
    QTest::addColumn<QByteArray>("configBefore");
    QTest::addColumn<QByteArray>("configAtStart"); // empty: as before
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("pageOf4"); // -1: no favorites file
    QTest::addColumn<QPoint>("placeOf3");
    // Button 3's place under the default layout, the expected place in most rows.
    const QPoint third = ButtonLayout{}.slotRect(3).topLeft();
    QTest::newRow("nothing changed") << QByteArray("[Categories]\nA=1\nD=1\n") << QByteArray()
                                     << QStringList{"A", "D"} << 1 << third;
    QTest::newRow("a category added") << QByteArray("[Categories]\nA=1\n") << QByteArray("[Categories]\nA=1\nD=1\n")
                                      << QStringList{"A", "D"} << 1 << third;
    QTest::newRow("the layout changed")
        << QByteArray("[Categories]\nA=1\nD=1\n")
        << QByteArray("[BtnConfig]\nQuantityperLine=1\n\n[Categories]\nA=1\nD=1\n") << QStringList{"A", "D"} << 1
        << ButtonLayout{1, 12, 6, 12}.slotRect(3).topLeft();
    // The key already has its new name; the records still carry the old one until the start
    // finishes the rename.
    QTest::newRow("no favorites file yet") << QByteArray("[Categories]\nA=1\nD=1\n") << QByteArray()
                                           << QStringList{"A", "D"} << -1 << QPoint();
    // The records name D while the settings already name E with a rename pending; ID 4 must end on
    // page 1, E.
    QTest::newRow("a rename to finish") << QByteArray("[Categories]\nA=1\nE=1\n\n[RenameCategory]\nFrom=D\nTo=E\n")
                                        << QByteArray() << QStringList{"A", "E"} << 1 << third;
}

void TestFavWindow::aLoadBegunBeforeTheWindowIsTakenOnlyWhenItFits() {
    QFETCH(QByteArray, configBefore);
    QFETCH(QByteArray, configAtStart);
    QFETCH(QStringList, captions);
    QFETCH(int, pageOf4);
    QFETCH(QPoint, placeOf3);
    TestFolder t;
    FakeDialogs dialogs;
    t.write("Config.INI", configBefore);
    if (pageOf4 >= 0)
        t.write("Fav.Dat", favs({recordBytes(1, "A", "a", "u", ""), recordBytes(2, "A", "b", "u", ""),
                                 recordBytes(3, "A", "c", "u", ""), recordBytes(4, "D", "d", "u", "")}));
    // The load begins before the window exists, and the settings may be rewritten after it;
    // FormCreate receives it and must take it only if it still fits.
    EarlyLoad early = EarlyLoad::begin();
    if (!configAtStart.isEmpty())
        t.write("Config.INI", configAtStart);
    // A plain TFrmFav over its own store, because the early load has to go to FormCreate, which
    // StandaloneMainWindow calls with no argument.
    OwnStore own;
    TFrmFav w(own.store, own.favorites);
    w.FormCreate(std::move(early));
    w.show();
    QStringList shown;
    for (int i = 0; i < w.pageControl()->count(); ++i)
        shown << w.pageControl()->tabText(i);
    QCOMPARE(shown, captions);
    // The start went on to its end, with nothing to report: the window takes drops only then.
    QVERIFY(dialogs.boxes.isEmpty());
    QVERIFY(w.acceptDrops());
    if (pageOf4 < 0) {
        // With no favorites file there are no buttons at all.
        QCOMPARE(w.favoriteButtons().size(), 0);
        return;
    }
    QVERIFY(w.favoriteButton(3));
    QCOMPARE(w.favoriteButton(3)->geometry().topLeft(), placeOf3);
    QVERIFY(w.favoriteButton(4));
    QCOMPARE(w.favoriteButton(4)->parentWidget(), w.buttonBox(pageOf4)->content());
}

void TestFavWindow::doubleClickInBoxSetsCategory() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nA=1\nB=1\nC=1\n");
    StandaloneMainWindow w;
    w.show();
    w.pageControl()->setCurrentIndex(1);
    // No favorites exist, so no button is hit and the double click reaches the box content of page
    // B itself.
    QTest::mouseDClick(w.buttonBox(1)->content(), Qt::LeftButton, {}, QPoint(200, 150));
    QCOMPARE(w.CurrentCategoryIndex, 1);
}

// QTEST_MAIN makes the application object and runs every slot; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestFavWindow)
#include "tst_favwindow.moc"
