#include "ButtonBox.h"
#include "FakeDialogs.h"
#include "FavButton.h"
#include "InstanceRequest.h"
#include "ProgramWindows.h"
#include "RecordBytes.h"
#include "TFrmFav.h"
#include "TestFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

// The import as the user meets it: the preview of a whole run, then the pages and buttons.
class TestImport : public QObject {
    Q_OBJECT
private slots:
    void importShowsPagesAndButtonsAtOnce();
    void cancelWritesNothing();
    void keptDuplicatesAreAdded();
    void unreadableSourceAddsNothing_data();
    void unreadableSourceAddsNothing();
    void exportRequestWritesTheFile();
};

namespace {

const QByteArray kFile = R"html(<!DOCTYPE NETSCAPE-Bookmark-file-1>
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">
<DL><p>
    <DT><A HREF="https://loose.example/">Loose</A>
    <DT><H3>news</H3>
    <DL><p>
        <DT><A HREF="https://Known.example:443/">Known again</A>
        <DT><A HREF="https://fresh.example/">Fresh</A>
        <DD>new one
    </DL><p>
    <DT><H3>Technology</H3>
    <DL><p>
        <DT><A HREF="https://tech.example/">Tech</A>
        <DT><A HREF="javascript:void(0)">Script</A>
    </DL><p>
</DL><p>
)html";

struct Fixture {
    TestFolder t;
    FakeDialogs dialogs;
    PinletApp run;
    TFrmFav* main = nullptr;
    QByteArray configBefore;
    QByteArray favBefore;

    Fixture() {
        t.write("Config.INI", "[Categories]\nNews=1\nOther=1\n[FavID]\nNewID=5\n");
        t.write("Fav.Dat", recordBytes(4, "News", "Known", "https://known.example/", "") +
                               recordBytes(-1, "Other", "Gone", "https://fresh.example/", ""));
        t.write("bookmarks.html", kFile);
        main = &startHidden(run);
        configBefore = t.read("Config.INI");
        favBefore = t.read("Fav.Dat");
    }
};

// Runs f on the preview once it is up; the preview is modal.
void onPreview(const std::function<void(QDialog*)>& f) {
    QTimer::singleShot(0, [f] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QString("FrmImport"));
        f(dialog);
    });
}

QStringList rows(QDialog* dialog) {
    QStringList out;
    auto* tree = dialog->findChild<QTreeWidget*>("TreeCategories");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree->topLevelItem(i);
        out << item->text(0) + ' ' + item->text(1) + ' ' + item->text(2);
    }
    return out;
}

} // namespace

void TestImport::importShowsPagesAndButtonsAtOnce() {
    Fixture f;
    QStringList shown;
    int duplicates = -1;
    onPreview([&](QDialog* d) {
        shown = rows(d);
        duplicates = d->findChild<QListWidget*>("ListDuplicates")->count();
        d->findChild<QPushButton*>("BtnImport")->click();
    });
    f.run.importBookmarks(f.t.path("bookmarks.html"));
    QCOMPARE(shown, (QStringList{"Bookmarks 1 new", "News 1 add to existing", "Technology 1 new"}));
    QCOMPARE(duplicates, 1);

    // New categories come last, the existing ones keep their place and counters' order.
    QCOMPARE(f.main->categoryList(), (QStringList{"News", "Other", "Bookmarks", "Technology"}));
    QTabWidget* pages = f.main->pageControl();
    QCOMPARE(pages->count(), 4);
    QCOMPARE(pages->widget(3)->objectName(), QString("TBST3"));
    QCOMPARE(f.main->pageCaption(3), QString("Technology"));
    QVERIFY(f.t.read("Config.INI").startsWith("[Categories]\nNews="));
    QVERIFY(f.t.read("Config.INI").contains("Other=1\nBookmarks=2\nTechnology=2\n"));

    // The records already there are untouched; the new ones follow with new IDs.
    const QByteArray fav = f.t.read("Fav.Dat");
    QVERIFY(fav.startsWith(f.favBefore));
    QCOMPARE(fav.size(), 5 * 628);
    QCOMPARE(fav.mid(2 * 628), recordBytes(5, "Bookmarks", "Loose", "https://loose.example/", "") +
                                   recordBytes(6, "News", "Fresh", "https://fresh.example/", "new one") +
                                   recordBytes(7, "Technology", "Tech", "https://tech.example/", ""));
    for (qint32 id : {5, 6, 7})
        QVERIFY(f.main->favoriteButton(id));
    QVERIFY(f.main->buttonBox(3)->isAncestorOf(f.main->favoriteButton(7)));
    QVERIFY(f.main->buttonBox(0)->isAncestorOf(f.main->favoriteButton(6)));
    QCOMPARE(f.dialogs.boxes.size(), 1);
    QVERIFY(f.dialogs.boxes[0].text.startsWith("3 favorites were imported"));
}

void TestImport::cancelWritesNothing() {
    Fixture f;
    onPreview([](QDialog* d) { d->findChild<QPushButton*>("BtnCancel")->click(); });
    f.run.importBookmarks(f.t.path("bookmarks.html"));
    QCOMPARE(f.t.read("Config.INI"), f.configBefore);
    QCOMPARE(f.t.read("Fav.Dat"), f.favBefore);
    QCOMPARE(f.main->pageControl()->count(), 2);
    QVERIFY(f.dialogs.boxes.isEmpty());
}

void TestImport::keptDuplicatesAreAdded() {
    Fixture f;
    QString importText;
    onPreview([&](QDialog* d) {
        d->findChild<QCheckBox*>("ChkKeepDuplicates")->setChecked(true);
        importText = d->findChild<QPushButton*>("BtnImport")->text();
        d->findChild<QPushButton*>("BtnImport")->click();
    });
    f.run.importBookmarks(f.t.path("bookmarks.html"));
    QCOMPARE(importText, QString("Import 4"));
    QCOMPARE(f.t.read("Fav.Dat").size(), 6 * 628);
    QVERIFY(f.t.read("Fav.Dat").contains("Known again"));
}

void TestImport::unreadableSourceAddsNothing_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("broken file") << "broken.html" << QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 17);
    QTest::newRow("missing file") << "absent.html" << QByteArray();
    QTest::newRow("no firefox profile") << "firefox" << QByteArray();
    QTest::newRow("no chromium profile") << "chromium" << QByteArray();
}

void TestImport::unreadableSourceAddsNothing() {
    QFETCH(QString, source);
    QFETCH(QByteArray, bytes);
    Fixture f;
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", f.t.path("home").toUtf8());
    const auto restore = qScopeGuard([&] { qputenv("HOME", home); });
    QString path = source;
    if (source.endsWith(".html")) {
        path = f.t.path(source);
        if (!bytes.isEmpty())
            f.t.write(source, bytes);
    }
    bool previewShown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            previewShown = true;
            w->close();
        }
    });
    f.run.importBookmarks(path);
    QVERIFY(!previewShown);
    QCOMPARE(f.dialogs.boxes.size(), 1);
    QCOMPARE(f.dialogs.boxes[0].icon, Dialogs::Icon::Error);
    QVERIFY2(f.dialogs.boxes[0].text.contains(source.endsWith(".html") ? path : f.t.path("home")),
             qPrintable(f.dialogs.boxes[0].text));
    QCOMPARE(f.t.read("Config.INI"), f.configBefore);
    QCOMPARE(f.t.read("Fav.Dat"), f.favBefore);
}

void TestImport::exportRequestWritesTheFile() {
    Fixture f;
    f.run.handleRequest(InstanceRequest::fromLine("export\t" + f.t.path("out.html").toUtf8()));
    QTRY_VERIFY(QFileInfo::exists(f.t.path("out.html")));
    const QByteArray html = f.t.read("out.html");
    QVERIFY(html.contains("<DT><H3>News</H3>"));
    QVERIFY(html.contains("HREF=\"https://known.example/\">Known</A>"));
    QVERIFY(!html.contains("Gone"));
    QCOMPARE(f.dialogs.boxes.size(), 1);
    QVERIFY(f.dialogs.boxes[0].text.startsWith("1 favorites were written"));
}

QTEST_MAIN(TestImport)
#include "tst_import.moc"
