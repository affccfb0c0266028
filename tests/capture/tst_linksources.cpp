/*
 * A Qt Test suite for the functions that turn browser titles, dropped files, shortcut files and
 * dragged links into editor fields, and for the category and placement rules, all run without a
 * window. Each *_data method declares columns and rows, and its paired slot fetches one row at a
 * time, calls one function and compares the result. The write helper puts files into one temporary
 * directory that lives as long as the test object, so files from earlier rows stay and a new row
 * must use a name not yet taken. Where a row expects "<path>", the function must hand back the
 * file's own path untouched.
 */
#include "EditorRules.h"
#include "LinkSources.h"
#include "ShortcutBytes.h"

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

// The link logic without a window: titles, files, shortcuts, dragged links, category choice.
class TestLinkSources : public QObject {
    Q_OBJECT
private slots:
    void browserTitles_data();
    void browserTitles();
    void browserWindowFields_data();
    void browserWindowFields();
    void linkFromFile_data();
    void linkFromFile();
    void specialFilesAreNotRead_data();
    void specialFilesAreNotRead();
    void droppedFileFields();
    void draggedLinks_data();
    void draggedLinks();
    void chooseCategory_data();
    void chooseCategory();
    void editorPosition_data();
    void editorPosition();

private:
    // Created when the test object is built and removed with it. mkfifo and QFile::link fail on an
    // existing name, so the special-file rows need names that no other row uses.
    QTemporaryDir m_dir;
    // Creates or truncates the file and returns its full path. If the open fails, the row is
    // marked failed and the path is still returned.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.path() + u'/' + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            QTest::qFail(qPrintable(path + QStringLiteral(": ") + f.errorString()), __FILE__, __LINE__);
        f.write(bytes);
        return path;
    }
};

void TestLinkSources::browserTitles_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("comment");
    // The rows expect the browser's suffix after the last dash to be cut from both fields, while
    // the name also loses every "youtube - " prefix. For example, "YouTube - Cat video - Mozilla
    // Firefox" gives the comment "YouTube - Cat video" and the name "Cat video".
    QTest::newRow("page - browser") << "Cat video - Mozilla Firefox"
                                    << "Cat video"
                                    << "Cat video";
    QTest::newRow("YouTube prefix") << "YouTube - Cat video - Mozilla Firefox"
                                    << "Cat video"
                                    << "YouTube - Cat video";
    // The site's own title keeps its prefix in the name as well.
    QTest::newRow("Broadcast Yourself") << "YouTube - Broadcast Yourself. - Mozilla Firefox"
                                        << "YouTube - Broadcast Yourself."
                                        << "YouTube - Broadcast Yourself.";
    QTest::newRow("two dashes") << "News - World - Chromium"
                                << "News"
                                << "News - World";
    QTest::newRow("no dash") << "Plain title"
                             << "Plain title"
                             << "Plain title";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("only YouTube prefix") << "youtube - "
                                         << ""
                                         << "youtube";
    // A dash at the very start is not taken as a separator, but the one right after "x" is.
    QTest::newRow("leading dash kept") << "-x- y - Chromium"
                                       << "-x"
                                       << "-x- y";
    // Of the two blanks before the dash, only one goes, so "A " keeps a trailing blank.
    QTest::newRow("one blank removed of two") << "A  - B"
                                              << "A "
                                              << "A ";
    // The browsers' own suffixes as they really come.
    QTest::newRow("Firefox em dash") << QString("Cat video \u2014 Mozilla Firefox")
                                     << "Cat video"
                                     << "Cat video";
    QTest::newRow("Firefox en dash") << QString("Cat video \u2013 Mozilla Firefox")
                                     << "Cat video"
                                     << "Cat video";
    QTest::newRow("Chromium") << "Cat video - Chromium"
                              << "Cat video"
                              << "Cat video";
    // Only the last em dash, the one before the browser's name, separates; the one inside the page
    // title stays in both fields.
    QTest::newRow("em dash inside the page title") << QString("Foo \u2014 Bar \u2014 Mozilla Firefox")
                                                   << QString("Foo \u2014 Bar")
                                                   << QString("Foo \u2014 Bar");
    // Both prefixes are dropped, whatever their letter case, and the " - c" suffix goes, leaving
    // "a b".
    QTest::newRow("prefix in any case, twice") << "YOUTUBE - a YouTube - b - c"
                                               << "a b"
                                               << "YOUTUBE - a YouTube - b";
}

void TestLinkSources::browserTitles() {
    QFETCH(QString, title);
    QFETCH(QString, name);
    QFETCH(QString, comment);
    const EditorFields f = FieldsFromBrowser(title, QStringLiteral("https://example.org/"));
    QCOMPARE(f.name, name);
    QCOMPARE(f.comment, comment);
    QCOMPARE(f.url, QStringLiteral("https://example.org/"));
}

void TestLinkSources::browserWindowFields_data() {
    QTest::addColumn<bool>("window");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("title and address") << true << "Cat video - Mozilla Firefox"
                                       << QStringList{"Cat video", "Cat video", "https://example.org/cat"};
    // A page still loading, or one without a <title>: the address is read all the same.
    QTest::newRow("no title") << true << "" << QStringList{"", "", "https://example.org/cat"};
    // With no front window, the rows expect no lookup and three empty fields.
    QTest::newRow("no browser window") << false << "" << QStringList{"", "", ""};
}

void TestLinkSources::browserWindowFields() {
    QFETCH(bool, window);
    QFETCH(QString, title);
    QFETCH(QStringList, fields);
    std::optional<BrowserWindowInfo> front;
    if (window)
        front = BrowserWindowInfo{77, 4242, QStringLiteral("firefox-esr"), title};
    QList<unsigned long> asked;
    // The callback records which window it was asked about and answers with a fixed address for
    // every window.
    const EditorFields f = FieldsFromBrowserWindow(front, [&](const std::optional<BrowserWindowInfo>& w) {
        asked.append(w ? w->window : 0);
        return QStringLiteral("https://example.org/cat");
    });
    QCOMPARE((QStringList{f.name, f.comment, f.url}), fields);
    // The address is asked of the window the title came from, once.
    QCOMPARE(asked, window ? QList<unsigned long>{77} : QList<unsigned long>{});
}

void TestLinkSources::linkFromFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected"); // "<path>" stands for the file's own path
    QTest::newRow(".url with key") << "Example.url"
                                   << QByteArray("[InternetShortcut]\r\nURL=https://example.org/a?b=1\r\n")
                                   << "https://example.org/a?b=1";
    // Section and key match in any letter case, but the extension does not: rows 148 and 163 show
    // ".URL" and ".LNK" treated as plain files.
    QTest::newRow(".url key in other case")
        << "Lower.url" << QByteArray("[internetshortcut]\nurl=http://x.test/\n") << "http://x.test/";
    QTest::newRow(".url with a quoted link")
        << "Quoted.url" << QByteArray("[InternetShortcut]\r\nURL=\"http://x.test/q\"\r\n") << "http://x.test/q";
    QTest::newRow(".url without key") << "NoKey.url" << QByteArray("[InternetShortcut]\nIconIndex=0\n") << "<path>";
    // 2 << 20 is 2 MiB of filler after a valid key. The row expects the path, so the size limit
    // rejects the file before the key is ever looked for.
    QTest::newRow(".url too large to be a shortcut")
        << "Huge.url" << QByteArray("[InternetShortcut]\nURL=http://x.test/\n" + QByteArray(2 << 20, ';'))
        << "<path>";
    QTest::newRow(".URL is a plain file")
        << "Example.URL" << QByteArray("[InternetShortcut]\nURL=http://x.test/\n") << "<path>";
    // shortcutBytes builds a shortcut pointing at the given target. An empty target, bytes that
    // are no shortcut, and an empty file all give kUnresolvedLink.
    QTest::newRow(".lnk local path") << "app.lnk" << shortcutBytes("C:\\Tools\\app.exe") << "C:\\Tools\\app.exe";
    QTest::newRow(".lnk without a path") << "nopath.lnk" << shortcutBytes({}) << kUnresolvedLink;
    QTest::newRow(".lnk not a shortcut") << "broken.lnk" << QByteArray("this is no shortcut at all") << kUnresolvedLink;
    QTest::newRow(".lnk empty") << "empty.lnk" << QByteArray() << kUnresolvedLink;
    {
        // 145 bytes whose LinkInfo claims almost 2 GB: refused before any allocation of that size.
        QByteArray lying = shortcutBytes("C:\\a.exe");
        // The patched size is stored little-endian; after truncating to 145 bytes, the file cannot
        // hold what it claims.
        qToLittleEndian<quint32>(0x7FFFFFF0, lying.data() + 76);
        lying = lying.left(145);
        QTest::newRow(".lnk whose sizes exceed the file") << "lying.lnk" << lying << kUnresolvedLink;
        QTest::newRow(".lnk cut short") << "short.lnk" << shortcutBytes("C:\\Tools\\app.exe").left(120)
                                        << kUnresolvedLink;
    }
    QTest::newRow(".LNK is a plain file") << "APP.LNK" << shortcutBytes("C:\\Tools\\app.exe") << "<path>";
    QTest::newRow("other file") << "notes.txt" << QByteArray("hello") << "<path>";
}

void TestLinkSources::linkFromFile() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString path = write(name, bytes);
    // Maps the "<path>" marker to the path that write returned.
    QCOMPARE(LinkFromFile(path), expected == QLatin1String("<path>") ? path : expected);
}

void TestLinkSources::specialFilesAreNotRead_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fifo"); // else a symbolic link to /dev/zero
    QTest::addColumn<QString>("expected");
    // A special file named .url is treated like a plain file and gives its own path. A special
    // file named .lnk gives kUnresolvedLink.
    QTest::newRow(".url FIFO") << "pipe.url" << true << "<path>";
    QTest::newRow(".url to /dev/zero") << "zero.url" << false << "<path>";
    QTest::newRow(".lnk FIFO") << "pipe.lnk" << true << kUnresolvedLink;
    QTest::newRow(".lnk to /dev/zero") << "zero.lnk" << false << kUnresolvedLink;
}

// A FIFO would block the window for good and /dev/zero would read until memory runs out.
void TestLinkSources::specialFilesAreNotRead() {
    QFETCH(QString, name);
    QFETCH(bool, fifo);
    QFETCH(QString, expected);
    const QString path = m_dir.path() + u'/' + name;
    // The name must be new in m_dir, or mkfifo fails and so does the row.
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link("/dev/zero", path));
    // Opening a FIFO for reading with no writer blocks, so this call returning at all shows the
    // file was never opened.
    QCOMPARE(LinkFromFile(path), expected == QLatin1String("<path>") ? path : expected);
}

void TestLinkSources::droppedFileFields() {
    // A file: its name with extension in name and comment, its link in the URL.
    const QString url = write("Example.url", "[InternetShortcut]\nURL=https://example.org/\n");
    // The name keeps its extension, and the URL is the link found inside the shortcut.
    EditorFields f = FieldsFromDrop(url);
    QCOMPARE(f.name, QStringLiteral("Example.url"));
    QCOMPARE(f.comment, QStringLiteral("Example.url"));
    QCOMPARE(f.url, QStringLiteral("https://example.org/"));
    // A folder, also with a closing slash.
    QDir(m_dir.path()).mkdir(QStringLiteral("My Folder"));
    const QString folder = m_dir.path() + QStringLiteral("/My Folder");
    // With or without a closing slash, the name is the last path component, while the URL is
    // exactly the string given.
    for (const QString& given : {folder, folder + u'/'}) {
        f = FieldsFromDrop(given);
        QCOMPARE(f.name, QStringLiteral("My Folder"));
        QCOMPARE(f.comment, QStringLiteral("My Folder"));
        QCOMPARE(f.url, given);
    }
    // A name with a colon is no drive letter on this system.
    f = FieldsFromDrop(write("a:b.txt", "x"));
    QCOMPARE(f.name, QStringLiteral("a:b.txt"));
    // A web link: its title, else the link itself.
    f = FieldsFromDrop(QStringLiteral("https://example.org/p"), QStringLiteral("Page"));
    QCOMPARE(f.name, QStringLiteral("Page"));
    QCOMPARE(f.comment, QStringLiteral("Page"));
    QCOMPARE(f.url, QStringLiteral("https://example.org/p"));
    // With no title given, the name falls back to the link itself.
    f = FieldsFromDrop(QStringLiteral("https://example.org/p"));
    QCOMPARE(f.name, QStringLiteral("https://example.org/p"));
}

namespace {
// Copies the string's UTF-16 code units in host byte order, size * 2 bytes, with no byte-order
// mark.
QByteArray utf16(const QString& s) {
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}
} // namespace

void TestLinkSources::draggedLinks_data() {
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QList<QByteArray>>("payloads");
    QTest::addColumn<QStringList>("expected"); // "path" or "link|title" per item

    // "%20" is decoded to a blank, and the items keep the order of the list.
    QTest::newRow("local files in order")
        << QStringList{"text/uri-list"} << QList<QByteArray>{"file:///tmp/a%20b.url\r\nfile:///tmp/c\r\n"}
        << QStringList{"/tmp/a b.url", "/tmp/c"};
    // Both formats describe one page, and the rows expect one item whose title comes from the
    // UTF-16 lines, which alternate link and title.
    QTest::newRow("Firefox: x-moz-url in UTF-16 carries the title")
        << QStringList{"text/uri-list", "text/x-moz-url"}
        << QList<QByteArray>{"https://example.org/page\r\n", utf16("https://example.org/page\nExample page")}
        << QStringList{"https://example.org/page|Example page"};
    // Here the title is read from the UTF-8 _NETSCAPE_URL lines.
    QTest::newRow("X11: the title only in _NETSCAPE_URL")
        << QStringList{"text/uri-list", "_NETSCAPE_URL"}
        << QList<QByteArray>{"https://example.org/\r\n", "https://example.org/\nBeispiel \xc3\xa4"}
        << QStringList{QString::fromUtf8("https://example.org/|Beispiel \xc3\xa4")};
    QTest::newRow("no title") << QStringList{"text/uri-list"} << QList<QByteArray>{"http://example.org/x\r\n"}
                              << QStringList{"http://example.org/x|"};
    // Alternating lines give two link/title pairs.
    QTest::newRow("only x-moz-url") << QStringList{"text/x-moz-url"}
                                    << QList<QByteArray>{utf16("https://a.test/\nA\nhttps://b.test/\nB")}
                                    << QStringList{"https://a.test/|A", "https://b.test/|B"};
    // All three links are dropped, leaving no items.
    QTest::newRow("other schemes are no web links")
        << QStringList{"text/uri-list"}
        << QList<QByteArray>{"javascript:alert(1)\r\nmailto:a@b.test\r\nabout:blank\r\n"} << QStringList{};
}

void TestLinkSources::draggedLinks() {
    QFETCH(QStringList, formats);
    QFETCH(QList<QByteArray>, payloads);
    QFETCH(QStringList, expected);
    QMimeData data;
    // Formats and payloads are paired by index, so each row needs lists of the same length.
    for (int i = 0; i < formats.size(); ++i)
        data.setData(formats[i], payloads[i]);
    QStringList got;
    for (const DroppedItem& item : DroppedItems(&data))
        got.append(item.isFile() ? item.path : item.link + u'|' + item.title);
    QCOMPARE(got, expected);
}

void TestLinkSources::chooseCategory_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("refused");
    // The known list is {"News", "Work"}, so "Work" is at position 1; -1 means a new category.
    QTest::newRow("existing") << "Work"
                              << "Work" << 1 << false;
    QTest::newRow("other letter case takes the existing spelling") << "work"
                                                                   << "Work" << 1 << false;
    QTest::newRow("new") << "Video"
                         << "Video" << -1 << false;
    QTest::newRow("empty") << ""
                           << "" << -1 << true;
    // "Newsletters" is 11 bytes and refused. Five two-byte letters make 10 UTF-8 bytes and are
    // accepted, so the limit counts bytes, not letters.
    QTest::newRow("11 bytes") << "Newsletters"
                              << "Newsletters" << -1 << true;
    QTest::newRow("10 bytes of UTF-8, 6 letters")
        << QString::fromUtf8("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6")
        << QString::fromUtf8("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6") << -1 << false;
    // An "=" and a trailing blank are both refused.
    QTest::newRow("key breaker") << "a=b"
                                 << "a=b" << -1 << true;
    QTest::newRow("trailing blank") << "News "
                                    << "News " << -1 << true;
}

void TestLinkSources::chooseCategory() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(int, position);
    QFETCH(bool, refused);
    const CategoryChoice c = ChooseCategory(text, {QStringLiteral("News"), QStringLiteral("Work")});
    // A non-empty problem is what marks a refusal; name and position are only compared when the
    // choice is accepted.
    QCOMPARE(c.problem.isEmpty(), !refused);
    if (!refused) {
        QCOMPARE(c.name, name);
        QCOMPARE(c.position, position);
    }
}

void TestLinkSources::editorPosition_data() {
    QTest::addColumn<int>("mainTop");
    QTest::addColumn<int>("mainHeight");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("expected"); // (-1,-1): centred on the screen
    // The editor is 513×236 on a 1024×768 screen, so x is (1024 - 513) / 2 = 255. In the first two
    // rows y moves one for one with mainTop (50 gives 165, 288 gives 403). At 289 no position is
    // returned, and the editor is centred instead.
    QTest::newRow("below the main window") << 50 << 390 << QSize(1024, 768) << QPoint(255, 165);
    QTest::newRow("just above the limit") << 288 << 390 << QSize(1024, 768) << QPoint(255, 403);
    QTest::newRow("main window low") << 289 << 390 << QSize(1024, 768) << QPoint(-1, -1);
    QTest::newRow("taller than the screen: division truncates toward zero")
        << 49 << 869 << QSize(1024, 768) << QPoint(255, 164);
}

void TestLinkSources::editorPosition() {
    QFETCH(int, mainTop);
    QFETCH(int, mainHeight);
    QFETCH(QSize, screen);
    QFETCH(QPoint, expected);
    const auto p = EditorPosition(mainTop, mainHeight, screen, QSize(513, 236));
    // An empty optional becomes (-1, -1) for the comparison.
    QCOMPARE(p.value_or(QPoint(-1, -1)), expected);
}

// Starts a QCoreApplication with no widgets, which these tests never need.
QTEST_GUILESS_MAIN(TestLinkSources)
#include "tst_linksources.moc"
