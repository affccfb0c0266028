/*
 * Tests the options dialog TFrmSetup against a StandaloneMainWindow built on a per-test TestFolder
 * holding Config.INI and Fav.Dat. Each test writes those files, builds the main window, opens the
 * dialog, edits its boxes and check boxes, then ends it with OK (a mouse click on Button1 or a
 * direct Button1Click call) or Cancel (Button2). It then checks the bytes written to Config.INI,
 * the main window's width, its button geometry and the autostart desktop entry. init and cleanup
 * give every test its own XDG_CONFIG_HOME. Data-driven tests pair a _data method that adds rows
 * with a method that reads them through QFETCH.
 */
#include "Autostart.h"
#include "DesktopEntry.h"
#include "FakeDialogs.h"
#include "FavButton.h"
#include "MainWindowFixture.h"
#include "RecordBytes.h"
#include "SetupValues.h"
#include "TFrmFav.h"
#include "TFrmSetup.h"
#include "TestFolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// The options dialog on a temporary program folder, with the main window it lays out.
class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultsWithoutSettings();
    void okWithoutChanges();
    void layoutChange_data();
    void layoutChange();
    void rebuildClosesGapsAndActivatesCurrentPage();
    void refusedValuesWriteNothing_data();
    void refusedValuesWriteNothing();
    void cancelWritesNothing();
    void autostartDetection_data();
    void autostartDetection();
    void autostartWrittenAndDeleted();
    void autostartEntryOfEarlierVersionsIsReplaced_data();
    void autostartEntryOfEarlierVersionsIsReplaced();
    void autostartPathWithBlanks();
    void newWindowAndHotKey();
    void desktopKeyShownBesideHotKey();

private:
    // Owns the temporary configuration home; reset in init deletes the previous test's directory,
    // so each test begins with an empty folder.
    QScopedPointer<QTemporaryDir> m_configHome;
};

namespace {
// Builds Fav.Dat contents: records with ids 1 to count, all in one category, each URL ending in
// its id. favorites(2) gives two records, ids 1 and 2; a count of 0 gives an empty array.
QByteArray favorites(int count, const QByteArray& category = "Work") {
    QByteArray all;
    for (int id = 1; id <= count; ++id)
        all += recordBytes(id, category, "Favorite", "https://example.org/" + QByteArray::number(id), "");
    return all;
}

// Finds a named descendant of type T. qFatal stops the whole run when the name is missing, so a
// renamed widget fails loudly instead of dereferencing null.
template <class T>
T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

// Shorthand for the dialog's line edits, looked up by object name.
QLineEdit* box(TFrmSetup& d, const QString& name) {
    return child<QLineEdit>(d, name.toLatin1().constData());
}
} // namespace

void TestOptions::init() {
    // The new directory is empty, and XDG_CONFIG_HOME points at it until cleanup.
    m_configHome.reset(new QTemporaryDir);
    qputenv("XDG_CONFIG_HOME", m_configHome->path().toUtf8());
}

void TestOptions::cleanup() {
    // Only the variable is removed here; the directory stays until the next init replaces it.
    qunsetenv("XDG_CONFIG_HOME");
}

// With no Config.INI written, the dialog must show its built-in defaults.
void TestOptions::defaultsWithoutSettings() {
    TestFolder t;
    StandaloneMainWindow main;
    TFrmSetup d(&main);
    d.show();
    QCOMPARE(d.windowTitle(), QString("Options"));
    // The main window is passed in, yet the dialog stays a top-level window.
    QCOMPARE(d.parentWidget(), nullptr);
    const QStringList names = {"EdtPerLine", "EdtWidth", "EdtHtoH", "EdtWtoW"};
    const QStringList values = {"5", "12", "6", "12"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(box(d, names[i])->text(), values[i]);
    QVERIFY(!child<QCheckBox>(d, "CheckBox1")->isChecked());
    QVERIFY(!child<QCheckBox>(d, "CheckBox2")->isChecked());
    QVERIFY(child<QCheckBox>(d, "CheckBox3")->isChecked());
    // Tab order: the four boxes, OK, Cancel, then the check boxes.
    const QStringList order = {"EdtPerLine", "EdtWidth", "EdtHtoH",  "EdtWtoW",  "Button1",
                               "Button2",    "CheckBox1", "CheckBox2", "CheckBox3"};
    // The walk starts on the first box, so the loop compares order from its second entry on.
    QWidget* w = box(d, "EdtPerLine");
    for (int i = 1; i < order.size(); ++i) {
        // Widgets without Qt::TabFocus, such as labels, sit in the focus chain but are not tab
        // stops and are skipped.
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        QCOMPARE(w->objectName(), order[i]);
    }
    QVERIFY(!child<QPushButton>(d, "Button1")->isDefault());
    QVERIFY(!child<QPushButton>(d, "Button1")->autoDefault());
    // Showing the dialog alone must not write a [BtnConfig] group: either Config.INI is absent or
    // it lacks that group.
    QVERIFY(!QFileInfo::exists(t.path("Config.INI")) || !t.read("Config.INI").contains("BtnConfig"));
}

void TestOptions::okWithoutChanges() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nWork=1\nHome=1\n[Size]\nCateID=1\n");
    t.write("Fav.Dat", favorites(2));
    StandaloneMainWindow main;
    main.show();
    // A QPointer turns null when its button is deleted, so a non-null value later proves the
    // buttons were not rebuilt.
    QPointer<FavButton> before = main.favoriteButton(1);
    const int width = main.width();
    TFrmSetup d(&main);
    d.show();
    // Clicking through QTest goes through the button's signal connection, unlike calling
    // Button1Click directly.
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(before); // not rebuilt
    QCOMPARE(main.width(), width);
    // OK writes even when nothing changed: Work goes from 1 to 3, HotKey=1 is added, and the
    // [BtnConfig] group is appended with the defaults.
    QCOMPARE(t.read("Config.INI"), QByteArray("[Categories]\nWork=3\nHome=1\n[Size]\nCateID=1\nHotKey=1\n"
                                              "\n[BtnConfig]\nQuantityperLine=5\nCaptionLength=12\nB2BHeight=6\n"
                                              "B2BWidth=12\nNewWindow=0\n"));
    // CheckBox2 was left unchecked, so no autostart entry is created.
    QVERIFY(!QFileInfo::exists(autostart::entryPath()));
}

void TestOptions::layoutChange_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("boxes"); // QtyPerLine, CaptionLength, X distance
    QTest::addColumn<int>("widthChange");
    QTest::addColumn<QRect>("first");
    QTest::addColumn<QRect>("sixth");
    // The buttons keep width 98 and height 25; only their y positions change.
    QTest::newRow("X distance 6 to 10") << 6 << QStringList{"5", "12", "10"} << 0 << QRect(12, 10, 98, 25)
                                        << QRect(12, 50, 98, 25);
    // The sixth button moves into the first row at x = 12 + 5 × (98 + 12) = 562, and the window
    // grows by one pitch, 110.
    QTest::newRow("QtyPerLine 5 to 6") << 6 << QStringList{"6", "12", "6"} << 110 << QRect(12, 6, 98, 25)
                                       << QRect(562, 6, 98, 25);
    // With no favorites, the wider row changes nothing: the width stays as it was.
    QTest::newRow("QtyPerLine 5 to 6, no button") << 0 << QStringList{"6", "12", "6"} << 0 << QRect() << QRect();
    // Caption length 10 makes each button 84 wide, 14 narrower; five buttons per row shrink the
    // window by 5 × 14 = 70.
    QTest::newRow("CaptionLength 12 to 10") << 6 << QStringList{"5", "10", "6"} << -70 << QRect(12, 6, 84, 25)
                                            << QRect(12, 42, 84, 25);
    // The pitch is that of the buttons just laid out: 84 + 12, not 98 + 12.
    QTest::newRow("both, pitch after rebuild") << 6 << QStringList{"6", "10", "6"} << 96 - 70
                                               << QRect(12, 6, 84, 25) << QRect(492, 6, 84, 25);
}

void TestOptions::layoutChange() {
    QFETCH(int, count);
    QFETCH(QStringList, boxes);
    QFETCH(int, widthChange);
    QFETCH(QRect, first);
    QFETCH(QRect, sixth);
    TestFolder t;
    t.write("Config.INI", "[Categories]\nWork=1\n");
    t.write("Fav.Dat", favorites(count));
    StandaloneMainWindow main;
    main.show();
    // With no favorites there is no button 1 to watch.
    QPointer<FavButton> old = count ? main.favoriteButton(1) : nullptr;
    const int width = main.width();
    TFrmSetup d(&main);
    box(d, "EdtPerLine")->setText(boxes[0]);
    box(d, "EdtWidth")->setText(boxes[1]);
    box(d, "EdtHtoH")->setText(boxes[2]);
    // Called directly, without showing the dialog, so the OK path runs without any event.
    d.Button1Click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(main.width(), width + widthChange);
    if (count == 0)
        return;
    // The QPointer went null, so the original button was destroyed during the rebuild.
    QVERIFY(!old); // every button was made anew
    QCOMPARE(main.favoriteButton(1)->geometry(), first);
    QCOMPARE(main.favoriteButton(6)->geometry(), sixth);
    QVERIFY(main.pageControl()->isVisible());
}

void TestOptions::rebuildClosesGapsAndActivatesCurrentPage() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nA=1\nB=1\n");
    t.write("Fav.Dat", favorites(3, "A") + recordBytes(4, "B", "b", "https://b.example", ""));
    StandaloneMainWindow main;
    main.show();
    // Before the change, three buttons fit in one row: the third sits at x = 12 + 2 × 110 = 232.
    QCOMPARE(main.favoriteButton(3)->geometry().topLeft(), QPoint(232, 6));
    // Favorite 2 is removed as the main window removes one: its record is marked, its button goes.
    QByteArray data = t.read("Fav.Dat");
    // Overwrites the first four bytes of the second record, which favorites() placed right after
    // the first record.
    data.replace(FavoriteRecord::Size, 4, QByteArray("\xFE\xFF\xFF\xFF", 4));
    t.write("Fav.Dat", data);
    // The button goes too, so the file and the window agree that favorite 2 no longer exists.
    delete main.favoriteButton(2);
    // The window records category 1 as current while page 0 is shown; the rebuild must switch to
    // page 1.
    main.CurrentCategoryIndex = 1;
    main.pageControl()->setCurrentIndex(0);

    TFrmSetup d(&main);
    box(d, "EdtPerLine")->setText("4");
    d.Button1Click();
    QCOMPARE(main.pageControl()->currentIndex(), 1);
    QVERIFY(!main.favoriteButton(2));
    // Favorite 3 closes the gap left by favorite 2: x = 12 + 110 = 122. Favorite 4 is first on
    // category B's page.
    QCOMPARE(main.favoriteButton(3)->geometry().topLeft(), QPoint(122, 6));
    QCOMPARE(main.favoriteButton(4)->geometry().topLeft(), QPoint(12, 6));
    // After the rebuild, category A with two live favorites is written as 3, and B with one as 2.
    QVERIFY(t.read("Config.INI").startsWith("[Categories]\nA=3\nB=2\n"));
}

void TestOptions::refusedValuesWriteNothing_data() {
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    // "1O" ends in a letter O. Parse failures are captioned with the program name, range checks
    // with "Options".
    QTest::newRow("not an integer") << "EdtHtoH" << "1O" << "'1O' is not a valid integer value." << "Pinlet";
    QTest::newRow("empty box") << "EdtWtoW" << "" << "'' is not a valid integer value." << "Pinlet";
    QTest::newRow("QtyPerLine 0") << "EdtPerLine" << "0" << "QtyPerLine must be at least 1." << "Options";
    // CaptionLength is accepted only from 1 to 255 inclusive, as the next row shows from the other
    // side.
    QTest::newRow("CaptionLength 0") << "EdtWidth" << "0" << "CaptionLength must be from 1 to 255." << "Options";
    QTest::newRow("CaptionLength 256") << "EdtWidth" << "256" << "CaptionLength must be from 1 to 255."
                                       << "Options";
    QTest::newRow("X distance -1") << "EdtHtoH" << "-1" << "X distance must not be negative." << "Options";
    QTest::newRow("Y distance -1") << "EdtWtoW" << "-1" << "Y distance must not be negative." << "Options";
}

void TestOptions::refusedValuesWriteNothing() {
    QFETCH(QString, boxName);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    TestFolder t;
    // FakeDialogs collects the message boxes instead of showing them, so the test can read their
    // text and caption.
    FakeDialogs dialogs;
    t.write("Config.INI", "[Categories]\nWork=1\n");
    t.write("Fav.Dat", favorites(2));
    StandaloneMainWindow main;
    main.show();
    const QByteArray settings = t.read("Config.INI");
    const int width = main.width();
    QPointer<FavButton> old = main.favoriteButton(1);
    TFrmSetup d(&main);
    d.show();
    // A change before the refused box must not be written or laid out either.
    box(d, "EdtPerLine")->setText("7");
    box(d, boxName)->setText(text);
    // The autostart box is checked too, yet no entry may appear, since the refusal comes first.
    child<QCheckBox>(d, "CheckBox2")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes[0].text, message);
    QCOMPARE(dialogs.boxes[0].caption, caption);
    // The dialog stays open, and its result is still 0, as before any button was pressed.
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), 0);
    QCOMPARE(t.read("Config.INI"), settings);
    QCOMPARE(main.width(), width);
    QVERIFY(old);
    QVERIFY(!QFileInfo::exists(autostart::entryPath()));
}

void TestOptions::cancelWritesNothing() {
    TestFolder t;
    // NewWindow=1 makes CheckBox1 start out checked.
    t.write("Config.INI", "[Categories]\nWork=1\n[BtnConfig]\nNewWindow=1\n");
    t.write("Fav.Dat", favorites(1));
    StandaloneMainWindow main;
    const QByteArray settings = t.read("Config.INI");
    TFrmSetup d(&main);
    d.show();
    QVERIFY(child<QCheckBox>(d, "CheckBox1")->isChecked());
    box(d, "EdtPerLine")->setText("3");
    child<QCheckBox>(d, "CheckBox1")->setChecked(false);
    child<QCheckBox>(d, "CheckBox2")->setChecked(true);
    child<QCheckBox>(d, "CheckBox3")->setChecked(false);
    // Every control was changed before Cancel, and none of the changes may reach the file, the
    // autostart folder or the main window.
    QTest::mouseClick(child<QPushButton>(d, "Button2"), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(t.read("Config.INI"), settings);
    QVERIFY(!QFileInfo::exists(autostart::entryPath()));
    // NewWindowMode still holds the value loaded from Config.INI.
    QVERIFY(main.NewWindowMode);
}

void TestOptions::autostartDetection_data() {
    const QString exe = TFrmSetup::executablePath();
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("legacyName");
    QTest::addColumn<bool>("checked");
    QTest::newRow("none") << QString() << false << false;
    // Matching compares the Exec line with the path from TFrmSetup::executablePath followed by
    // /min.
    QTest::newRow("exact") << "[Desktop Entry]\nType=Application\nExec=" + exe + " /min\n" << false << true;
    // Letter case in the path does not matter.
    QTest::newRow("other letter case") << "[Desktop Entry]\nExec=" + exe.toUpper() + " /min\n" << false << true;
    // Hidden=true counts as off, even though Exec matches.
    QTest::newRow("hidden") << "[Desktop Entry]\nExec=" + exe + " /min\nHidden=true\n" << false << false;
    QTest::newRow("other program") << "[Desktop Entry]\nExec=/usr/bin/other /min\n" << false << false;
    // Only the Exec key of the [Desktop Entry] group counts.
    QTest::newRow("Exec of another group") << "[Desktop Action x]\nExec=" + exe + "\n" << false << false;
    // Earlier versions named the entry Pinlet.desktop.
    QTest::newRow("earlier name") << "[Desktop Entry]\nType=Application\nExec=" + exe + " /min\n" << true << true;
    // An entry at the earlier path follows the same rules, Hidden included.
    QTest::newRow("earlier name, hidden") << "[Desktop Entry]\nExec=" + exe + " /min\nHidden=true\n" << true << false;
}

void TestOptions::autostartDetection() {
    QFETCH(QString, entry);
    QFETCH(bool, legacyName);
    QFETCH(bool, checked);
    TestFolder t;
    const QString path = legacyName ? autostart::legacyEntryPath() : autostart::entryPath();
    // The "none" row has a null entry and writes no file at all.
    if (!entry.isNull()) {
        // A fresh configuration home has no autostart folder yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(entry.toUtf8());
    }
    StandaloneMainWindow main;
    TFrmSetup d(&main);
    // The check box state is read when the dialog is constructed; no show is needed.
    QCOMPARE(child<QCheckBox>(d, "CheckBox2")->isChecked(), checked);
}

void TestOptions::autostartWrittenAndDeleted() {
    TestFolder t;
    FakeDialogs dialogs;
    StandaloneMainWindow main;
    {
        TFrmSetup d(&main);
        child<QCheckBox>(d, "CheckBox2")->setChecked(true);
        d.Button1Click();
    }
    QFile f(autostart::entryPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray entry = f.readAll();
    f.close();
    QVERIFY(entry.startsWith("[Desktop Entry]\n"));
    QVERIFY(entry.contains("\nType=Application\n"));
    QVERIFY(entry.contains("\nName=Pinlet\n"));
    QVERIFY(entry.contains("\nExec=" + TFrmSetup::executablePath().toUtf8() + " /min\n"));
    {
        TFrmSetup d(&main);
        // The second dialog sees the entry the first one wrote.
        QVERIFY(child<QCheckBox>(d, "CheckBox2")->isChecked());
        child<QCheckBox>(d, "CheckBox2")->setChecked(false);
        d.Button1Click();
    }
    QVERIFY(!QFileInfo::exists(autostart::entryPath()));
    {
        TFrmSetup d(&main);
        d.Button1Click(); // deleting a missing entry is silent
    }
    // None of the three OK presses raised a message box, the one with no entry to delete included.
    QVERIFY(dialogs.boxes.isEmpty());
}

void TestOptions::autostartEntryOfEarlierVersionsIsReplaced_data() {
    QTest::addColumn<bool>("keep");
    QTest::newRow("kept on") << true;
    QTest::newRow("switched off") << false;
}

// The entry is named by the application id now: saving Options must not leave the entry of an
// earlier version behind, or the session would start Pinlet twice.
void TestOptions::autostartEntryOfEarlierVersionsIsReplaced() {
    QFETCH(bool, keep);
    TestFolder t;
    FakeDialogs dialogs;
    QDir().mkpath(QFileInfo(autostart::legacyEntryPath()).absolutePath());
    // The earlier entry points at this executable, so the dialog starts with autostart checked.
    writeTestFile(autostart::legacyEntryPath(),
                  "[Desktop Entry]\nType=Application\nName=Pinlet\nExec=" + TFrmSetup::executablePath().toUtf8() +
                      " /min\n");
    StandaloneMainWindow main;
    {
        TFrmSetup d(&main);
        QVERIFY(child<QCheckBox>(d, "CheckBox2")->isChecked());
        child<QCheckBox>(d, "CheckBox2")->setChecked(keep);
        d.Button1Click();
    }
    // The earlier entry is removed whether autostart is kept or switched off; the new one exists
    // only when kept.
    QVERIFY(!QFileInfo::exists(autostart::legacyEntryPath()));
    QCOMPARE(QFileInfo::exists(autostart::entryPath()), keep);
    QVERIFY(autostart::entryPath().endsWith("/autostart/" + desktopentry::appId() + ".desktop"));
}

void TestOptions::autostartPathWithBlanks() {
    // The session splits Exec at blanks: such a path must arrive whole.
    QVERIFY(autostart::enable("/opt/My Apps/Pinlet", "/min"));
    QFile f(autostart::entryPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray entry = f.readAll();
    QVERIFY(entry.contains("\nExec=\"/opt/My Apps/Pinlet\" /min\n"));
    // Takes the text after "Exec=" up to the end of that line and splits it as a command line: the
    // quoted path stays one argument.
    QCOMPARE(QProcess::splitCommand(QString::fromUtf8(entry).section("Exec=", 1).section('\n', 0, 0)),
             QStringList({"/opt/My Apps/Pinlet", "/min"}));
    // The lookup ignores letter case, so a lowercase path still matches the entry.
    QVERIFY(autostart::isEnabledFor("/opt/my apps/pinlet"));
}

void TestOptions::newWindowAndHotKey() {
    TestFolder t;
    // HotKey=0 makes CheckBox3 start out unchecked.
    t.write("Config.INI", "[Size]\nHotKey=0\n");
    int registered = 0;
    int released = 0;
    StandaloneMainWindow main;
    // Counts hotKeyChanged emissions by their argument: true as a registration, false as a
    // release.
    const auto count = [&](bool on) { ++(on ? registered : released); };
    {
        TFrmSetup d(&main);
        QObject::connect(&d, &TFrmSetup::hotKeyChanged, count);
        d.show();
        QVERIFY(!child<QCheckBox>(d, "CheckBox3")->isChecked());
        child<QCheckBox>(d, "CheckBox1")->setChecked(true);
        child<QCheckBox>(d, "CheckBox3")->setChecked(true);
        d.Button1Click();
    }
    // Checking CheckBox1 turns NewWindowMode on, and OK writes NewWindow=1.
    QVERIFY(main.NewWindowMode);
    QCOMPARE(registered, 1);
    QVERIFY(t.read("Config.INI").contains("HotKey=1\n"));
    QVERIFY(t.read("Config.INI").contains("NewWindow=1\n"));
    {
        // Registered again although it already is: OK applies the box as it stands.
        TFrmSetup d(&main);
        QObject::connect(&d, &TFrmSetup::hotKeyChanged, count);
        d.show();
        d.Button1Click();
    }
    QCOMPARE(registered, 2);
    {
        TFrmSetup d(&main);
        QObject::connect(&d, &TFrmSetup::hotKeyChanged, count);
        d.show();
        child<QCheckBox>(d, "CheckBox1")->setChecked(false);
        child<QCheckBox>(d, "CheckBox3")->setChecked(false);
        d.Button1Click();
    }
    // Unchecking the box emits one release, after the two registrations above.
    QCOMPARE(released, 1);
    QVERIFY(!main.NewWindowMode);
    QVERIFY(t.read("Config.INI").contains("HotKey=0\n"));
    QVERIFY(t.read("Config.INI").contains("NewWindow=0\n"));
}

// A Wayland desktop may bind another key than Ctrl+D: the dialog names it after the check box,
// whose caption stays as it is, and names nothing when the desktop chose none.
void TestOptions::desktopKeyShownBesideHotKey() {
    TestFolder t;
    StandaloneMainWindow main;
    TFrmSetup d(&main);
    d.show();
    auto* key = child<QLabel>(d, "AssignedKey");
    // With no trigger set, the label stays hidden.
    QVERIFY(!key->isVisible());
    d.setAssignedTrigger(QStringLiteral("Ctrl+Alt+D"));
    QVERIFY(key->isVisible());
    QVERIFY2(key->text().contains(QStringLiteral("Ctrl+Alt+D")), qPrintable(key->text()));
    // The check box caption keeps naming Ctrl+D whatever key the desktop assigned.
    QCOMPARE(child<QCheckBox>(d, "CheckBox3")->text(), QStringLiteral("Enable Hotkey(Ctrl+D)"));
    // Beside the check box, inside the group, not over it.
    const QWidget* box = child<QCheckBox>(d, "CheckBox3");
    QVERIFY(!key->geometry().intersects(box->geometry()));
    // The label's geometry lies inside its parent's rectangle.
    QVERIFY(key->parentWidget()->rect().contains(key->geometry()));
    // An empty trigger hides the label again.
    d.setAssignedTrigger(QString());
    QVERIFY(!key->isVisible());
}

// QTEST_MAIN builds the application object the widgets need and runs every private slot; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
