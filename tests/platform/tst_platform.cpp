/*
 * Tests the platform layer with Qt Test. It covers the INI reader and writer, which must keep a
 * file's order, bytes and line ends, and the decoding of legacy text, which follows LC_ALL. It
 * also covers UTF-8 cutting, error reporting, the single-instance guard over a local socket,
 * browser lookup through $BROWSER and XDG files, desktop services without a window system, and
 * menu entries for portable copies. Each `_data` method fills columns that its slot fetches once
 * per row. Tests that change LC_ALL, XDG_*, BROWSER or DISPLAY put the variable back or unset it
 * themselves, because later slots in the same process read it too.
 */
#include "BrowserProbe.h"
#include "DesktopEntry.h"
#include "ErrorReport.h"
#include "FakeDialogs.h"
#include "FileText.h"
#include "GlobalHotkey.h"
#include "IniFile.h"
#include "InstanceGuard.h"
#include "PinletError.h"
#include "RecordFile.h"
#include "Shell.h"
#include "TestFolder.h"
#include "ToolWindow.h"
#include "Utf8.h"
#include "WindowButtons.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>
#include <thread>
#include <unistd.h>

// Qt Test runs these private slots in declaration order, and each slot named X_data supplies the
// rows for slot X.
class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void integers_data();
    void integers();
    void readsDefaultsWhenMissing();
    void writesKeepFileOrder();
    void writesKeepUntouchedBytes();
    void writesKeepEachLinesEnd_data();
    void writesKeepEachLinesEnd();
    void keyEndsAtFirstEquals();
    void keysThatDifferAfterAZeroByteAreTwoKeys();
    void legacyTextKeepsItsBytes_data();
    void legacyTextKeepsItsBytes();
    void codePageOfLocale_data();
    void codePageOfLocale();
    void legacyKeysKeepTheirBytes();
    void legacyNamesBesideBlanksKeepTheirBytes_data();
    void legacyNamesBesideBlanksKeepTheirBytes();
    void refusedWriteReportsPath_data();
    void refusedWriteReportsPath();
    void utf8Cut_data();
    void utf8Cut();
    void recordFileMissing();
    void errorReportAddsFullStop();
    void guardLetsOneCopyRun();
    void guardPassesTheRequest_data();
    void guardPassesTheRequest();
    void defaultBrowser_data();
    void defaultBrowser();
    void newWindowGoesToTheBrowser_data();
    void newWindowGoesToTheBrowser();
    void desktopWithoutWindowSystem();
    void portableCopyGetsAHiddenMenuEntry_data();
    void portableCopyGetsAHiddenMenuEntry();
};

// Accepted text has optional leading blanks, an optional sign, and either decimal digits or "$",
// "0x" or "0X" hex digits. Hex is taken modulo 2^32, so $FFFFFFFF is -1, but decimal must fit in
// int: 2147483648 fails while -2147483648 gives INT_MIN.
void TestPlatform::integers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "42" << true << 42;
    QTest::newRow("blanks and sign") << "   -7" << true << -7;
    QTest::newRow("plus") << "+3" << true << 3;
    QTest::newRow("dollar hex") << "$1F" << true << 31;
    QTest::newRow("0x hex") << "0x1f" << true << 31;
    QTest::newRow("0X hex") << "0X10" << true << 16;
    QTest::newRow("hex wraps to 32 bits") << "$FFFFFFFF" << true << -1;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    QTest::newRow("negative hex of the lowest") << "-$80000000" << true << INT_MIN;
    QTest::newRow("int min") << "-2147483648" << true << INT_MIN;
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("trailing garbage") << "12abc" << false << 0;
    // Without a hex prefix the digits are read as decimal, so "f" makes the whole text fail.
    QTest::newRow("hex digit in decimal") << "1f" << false << 0;
    QTest::newRow("prefix only") << "$" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    // The whole text must be one number, so a blank between digits fails it.
    QTest::newRow("inner blank") << "1 2" << false << 0;
}

void TestPlatform::integers() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    // The result is an empty optional on failure. The value column is compared only on rows where
    // ok is true.
    const auto v = parseIniInteger(text);
    QCOMPARE(v.has_value(), ok);
    if (ok)
        QCOMPARE(*v, value);
}

// The IniFile is built before the file exists and reads whatever bytes are on disk at each call.
// Section and key names match without regard to case. A value that does not parse, such as "wide",
// gives the default, and blanks around "=" and after the value are ignored.
void TestPlatform::readsDefaultsWhenMissing() {
    TestFolder t;
    IniFile ini(t.path("Config.INI"));
    QCOMPARE(ini.readInteger("Size", "Width", 580), 580);
    QVERIFY(ini.readSection("Categories").isEmpty());
    t.write("Config.INI", "[Size]\nWidth=wide\nHeight = 0x20 \nTop=\"390\"\nRight='-5'\n");
    QCOMPARE(ini.readInteger("size", "WIDTH", 580), 580);
    QCOMPARE(ini.readInteger("SIZE", "height", 390), 32);
    // Quotes around a value are not part of it, for integers as for strings.
    QCOMPARE(ini.readInteger("Size", "Top", 0), 390);
    QCOMPARE(ini.readInteger("Size", "Right", 0), -5);
    // The file is rewritten without Top, so the default 39 comes back, which proves nothing is
    // kept from the earlier read.
    t.write("Config.INI", "[Size]\nWidth=wide\n");
    QCOMPARE(ini.readInteger("Size", "Top", 39), 39);
}

void TestPlatform::writesKeepFileOrder() {
    TestFolder t;
    t.write("Config.INI", "[Categories]\nC=3\nA=5\nB=2\n\n[Size]\nWidth=580\n");
    IniFile ini(t.path("Config.INI"));
    // Keys come back in file order (C, A, B), not sorted.
    QCOMPARE(ini.readSection("categories"), QStringList({"C", "A", "B"}));
    ini.writeInteger("CATEGORIES", "a", 9);   // in place, spelling of the file kept
    ini.writeInteger("Categories", "D", 1);   // end of its section, before the blank line
    ini.writeInteger("FavID", "NewID", 0);    // new section at the end
    // The new section is put after a blank line that follows the last line of the file.
    QCOMPARE(t.read("Config.INI"),
             QByteArray("[Categories]\nC=3\nA=9\nB=2\nD=1\n\n[Size]\nWidth=580\n\n[FavID]\nNewID=0\n"));
    // Deletion matches case-insensitively, removes only that line, and keeps the order of the
    // rest.
    ini.deleteKey("categories", "c");
    QCOMPARE(ini.readSection("Categories"), QStringList({"A", "B", "D"}));
    QVERIFY(ini.valueExists("Categories", "d"));
    QVERIFY(!ini.valueExists("Categories", "C"));
}

void TestPlatform::writesKeepUntouchedBytes() {
    TestFolder t;
    // CRLF line ends and a line that is not UTF-8 come back as they were.
    t.write("Config.INI", "[Other]\r\nName=caf\xE9\r\n[Size]\r\nWidth=1\r\n");
    IniFile ini(t.path("Config.INI"));
    ini.writeInteger("Size", "Width", 2);
    ini.writeInteger("Size", "Height", 3);
    // Height is added with CRLF at the end of [Size], which is the last section, and the [Other]
    // line comes back byte for byte.
    QCOMPARE(t.read("Config.INI"), QByteArray("[Other]\r\nName=caf\xE9\r\n[Size]\r\nWidth=2\r\nHeight=3\r\n"));
}

void TestPlatform::writesKeepEachLinesEnd_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Files edited on both systems mix line ends; a line the write does not touch keeps its
    // own, a changed line too, and new lines take the first line's.
    QTest::newRow("CR before CRLF in an LF file")
        << QByteArray("[A]\nX=1\r\r\nY=2\r\n[Size]\nWidth=1\n") << QByteArray("[A]\nX=1\r\r\nY=2\r\n[Size]\nWidth=2\n");
    QTest::newRow("LF lines in a CRLF file")
        << QByteArray("[Size]\r\nWidth=1\nTop=5\n\n[B]\r\n") << QByteArray("[Size]\r\nWidth=2\nTop=5\n\n[B]\r\n");
    QTest::newRow("changed CRLF line in an LF file")
        << QByteArray("[Size]\nWidth=1\r\nTop=5\n") << QByteArray("[Size]\nWidth=2\r\nTop=5\n");
    // Width takes CRLF from the first line, even though the line before it ends in a bare LF.
    QTest::newRow("new key in a CRLF file")
        << QByteArray("[Size]\r\nTop=5\n") << QByteArray("[Size]\r\nTop=5\nWidth=2\r\n");
    // The new section, with its blank separator, uses the LF of the first line, although the last
    // line ends in CRLF.
    QTest::newRow("new section in an LF file")
        << QByteArray("[A]\nX=1\r\n") << QByteArray("[A]\nX=1\r\n\n[Size]\nWidth=2\n");
}

void TestPlatform::writesKeepEachLinesEnd() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    TestFolder t;
    t.write("Config.INI", before);
    // The temporary IniFile does the write within this statement, and the file is read back right
    // after it.
    IniFile(t.path("Config.INI")).writeInteger("Size", "Width", 2);
    QCOMPARE(t.read("Config.INI"), after);
}

// Writing the key "a=b" gives a line that reads back with the key "a". The first '=' splits the
// line, so the rest of the name joins the value.
void TestPlatform::keyEndsAtFirstEquals() {
    TestFolder t;
    IniFile ini(t.path("Config.INI"));
    ini.writeInteger("Categories", "a=b", 1);
    QCOMPARE(ini.readSection("Categories"), QStringList({"a"}));
}

// The length 22 keeps the NUL bytes in the file. Keys are compared in full and not cut at the NUL,
// so the two keys stay apart and "H" is no key.
void TestPlatform::keysThatDifferAfterAZeroByteAreTwoKeys() {
    TestFolder t;
    t.write("Config.INI", QByteArray("[S]\nH\0ight=1\nH\0i[hu=2\n", 22));
    IniFile ini(t.path("Config.INI"));
    // fromLatin1 with an explicit length of 6 keeps the NUL inside each name.
    const QString first = QString::fromLatin1("H\0ight", 6), second = QString::fromLatin1("H\0i[hu", 6);
    QCOMPARE(ini.readInteger("S", second, 0), 2);
    ini.writeInteger("S", first, 5);
    QCOMPARE(ini.readInteger("S", first, 0), 5);
    QCOMPARE(ini.readInteger("S", second, 0), 2);
    QVERIFY(!ini.valueExists("S", QStringLiteral("H")));
}

namespace {
// The locale of LC_ALL for one test, with the text registry forgotten before and after.
struct LocaleScope {
    // The member initializer runs before the constructor body, so old holds LC_ALL as it was
    // before this scope changed it.
    QByteArray old = qgetenv("LC_ALL");
    explicit LocaleScope(const QByteArray& locale) {
        qputenv("LC_ALL", locale);
        // Without this reset, a code page chosen under the earlier locale would still apply to
        // decode and encode.
        filetext::resetForTesting();
    }
    ~LocaleScope() {
        qputenv("LC_ALL", old);
        filetext::resetForTesting();
    }
};
} // namespace

// Each row gives a locale, raw bytes and the string that decode must return. Valid UTF-8 is read
// as UTF-8; otherwise the locale's code page is used (GBK for zh_CN, Big5 for zh_TW). Text that
// fails the Chinese code page falls back to windows-1252, and a byte-order mark stays as U+FEFF.
void TestPlatform::legacyTextKeepsItsBytes_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("UTF-8") << QByteArray("en_US.UTF-8") << QByteArray("Caf\xC3\xA9") << QString("Caf\u00E9");
    QTest::newRow("Windows-1252 in an English locale")
        << QByteArray("en_US.UTF-8") << QByteArray("Caf\xE9") << QString("Caf\u00E9");
    QTest::newRow("GBK in a Chinese locale")
        << QByteArray("zh_CN.UTF-8") << QByteArray("\xD6\xD0\xCE\xC4") << QString("\u4E2D\u6587");
    QTest::newRow("Big5 in a Taiwanese locale")
        << QByteArray("zh_TW.UTF-8") << QByteArray("\xA4\xA4\xA4\xE5") << QString("\u4E2D\u6587");
    QTest::newRow("not GBK in a Chinese locale: Windows-1252")
        << QByteArray("zh_CN.UTF-8") << QByteArray("Caf\xE9") << QString("Caf\u00E9");
    QTest::newRow("byte-order mark kept") << QByteArray("en_US.UTF-8") << QByteArray("\xEF\xBB\xBF[News")
                                          << QChar(0xFEFF) + QString("[News");
    // In the C locale the trailing byte, which is not whole UTF-8, decodes to one character, and
    // encode gives the same three bytes back.
    QTest::newRow("cut UTF-8 character") << QByteArray("C") << QByteArray("ab\xC3") << QString("ab\u00C3");
}

void TestPlatform::legacyTextKeepsItsBytes() {
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    LocaleScope scope(locale);
    const QString text = filetext::decode(bytes);
    QCOMPARE(text, shown);
    // Round-tripping must give the exact bytes, so a name read from a file can be written back to
    // the same line.
    QCOMPARE(filetext::encode(text), bytes);
    // A cut never leaves half a character of the text's own code page.
    const QByteArray cut = filetext::cut(text, bytes.size() - 1);
    QVERIFY(cut.size() < bytes.size());
    QVERIFY(bytes.startsWith(cut));
    QVERIFY(shown.startsWith(filetext::decode(cut)));
}

// The language and territory choose the code page. Chinese splits by territory (CN gives GBK, HK
// gives Big5), the codeset and any "@" modifier are ignored, and an empty or C locale gives
// windows-1252.
void TestPlatform::codePageOfLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("codePage");
    QTest::newRow("Simplified Chinese") << "zh_CN.UTF-8" << QByteArray("GBK");
    QTest::newRow("Traditional Chinese") << "zh_HK" << QByteArray("Big5");
    QTest::newRow("English") << "en_US.UTF-8" << QByteArray("windows-1252");
    QTest::newRow("C") << "C.UTF-8" << QByteArray("windows-1252");
    QTest::newRow("none") << "" << QByteArray("windows-1252");
    QTest::newRow("Russian") << "ru_RU.UTF-8" << QByteArray("windows-1251");
    QTest::newRow("Polish with modifier") << "pl_PL.UTF-8@euro" << QByteArray("windows-1250");
    QTest::newRow("Japanese") << "ja_JP.UTF-8" << QByteArray("Shift_JIS");
}

void TestPlatform::codePageOfLocale() {
    QFETCH(QString, locale);
    QFETCH(QByteArray, codePage);
    QCOMPARE(filetext::codePageForLocale(locale), codePage);
}

void TestPlatform::legacyKeysKeepTheirBytes() {
    LocaleScope scope("en_US.UTF-8");
    TestFolder t;
    const QByteArray before = "[Categories]\r\nCaf\xE9=3\r\nCaf\xE8=1\r\n\xEF\xBB\xBF[News=1\r\n";
    t.write("Config.INI", before);
    IniFile ini(t.path("Config.INI"));
    const QStringList keys = ini.readSection("Categories");
    // Two names that differ in one byte stay two names.
    QCOMPARE(keys, QStringList({"Caf\u00E9", "Caf\u00E8", QChar(0xFEFF) + QString("[News")}));
    // Writing each key as it was read must change its own line in place rather than add a line,
    // which requires encode to reproduce the file's bytes.
    for (const QString& key : keys)
        ini.writeInteger("Categories", key, 7);
    ini.writeInteger("Categories", "Th\u00E9", 1); // typed by the user: UTF-8
    // Only the new key is written as UTF-8; the three existing lines keep their legacy bytes, the
    // mark and CRLF.
    QCOMPARE(t.read("Config.INI"), QByteArray("[Categories]\r\nCaf\xE9=7\r\nCaf\xE8=7\r\n\xEF\xBB\xBF[News=7\r\n"
                                              "Th\xC3\xA9=1\r\n"));
    // Only the line of the key that differs in one byte goes; its neighbour stays.
    ini.deleteKey("Categories", keys[1]);
    QCOMPARE(ini.readSection("Categories"), QStringList({"Caf\u00E9", QChar(0xFEFF) + QString("[News"), "Th\u00E9"}));
}

void TestPlatform::legacyNamesBesideBlanksKeepTheirBytes_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("part"); // which text of the file's first section is copied
    QTest::addColumn<QByteArray>("copied");
    // A text read from the file and written as a key of [Copy] must come back as the bytes it
    // was read from, or records that hold those bytes no longer match it.
    QTest::newRow("key before ' = '") << QByteArray("[Categories]\r\nR\xE9sum\xE9s = 2\r\n") << "key"
                                      << QByteArray("R\xE9sum\xE9s");
    QTest::newRow("key between tabs") << QByteArray("[Categories]\r\n\tCaf\xE9\t=1\r\n") << "key"
                                      << QByteArray("Caf\xE9");
    QTest::newRow("section in blanks") << QByteArray("[ Caf\xE9 ]\r\nA=1\r\n") << "section" << QByteArray("Caf\xE9");
    QTest::newRow("value after '= '") << QByteArray("[Categories]\r\nA= Caf\xE9 \r\n") << "value"
                                      << QByteArray("Caf\xE9");
    // The byte after the name stays in the copied key, because trimming around names does not
    // remove it the way it removes spaces and tabs.
    QTest::newRow("no-break space ends the key")
        << QByteArray("[Categories]\r\nCaf\xE9\xA0=1\r\n") << "key" << QByteArray("Caf\xE9\xA0");
}

void TestPlatform::legacyNamesBesideBlanksKeepTheirBytes() {
    QFETCH(QByteArray, file);
    QFETCH(QString, part);
    QFETCH(QByteArray, copied);
    LocaleScope scope("en_US.UTF-8");
    TestFolder t;
    t.write("Config.INI", file);
    IniFile ini(t.path("Config.INI"));
    const QString section = ini.readSections().value(0);
    const auto pairs = ini.readSectionValues(section);
    QCOMPARE(pairs.size(), 1);
    // The text comes from the parsed file, with the blanks around it trimmed. The check is made on
    // the raw tail of the file after the copy is written.
    const QString text = part == "section" ? section : part == "key" ? pairs[0].first : pairs[0].second;
    ini.writeInteger("Copy", text, 1);
    const QByteArray after = t.read("Config.INI");
    // On failure, the file's bytes are printed in hex for comparison.
    QVERIFY2(after.endsWith("[Copy]\r\n" + copied + "=1\r\n"), after.toHex(' '));
}

void TestPlatform::refusedWriteReportsPath_data() {
    QTest::addColumn<bool>("readOnlyFile");
    QTest::newRow("read-only file") << true;
    QTest::newRow("missing folder") << false;
}

// Either the file has lost its write permission or its folder does not exist. Both cases must
// throw a PinletError that names the full path.
void TestPlatform::refusedWriteReportsPath() {
    QFETCH(bool, readOnlyFile);
    if (::geteuid() == 0 && readOnlyFile)
        QSKIP("root writes read-only files"); // permission bits do not bind root
    TestFolder t;
    QString path = t.path("Config.INI");
    if (readOnlyFile) {
        t.write("Config.INI", "[Size]\nWidth=1\n");
        // Only owner read is left, so opening the file for writing fails.
        QFile::setPermissions(path, QFile::ReadOwner);
    } else {
        path = t.path("gone/Config.INI");
    }
    try {
        IniFile(path).writeInteger("Size", "Width", 2);
        QFAIL("no error");
    } catch (const PinletError& e) {
        QCOMPARE(e.text(), "Unable to write to " + path);
    }
    // A refused write leaves the existing file byte for byte as it was.
    if (readOnlyFile)
        QCOMPARE(t.read("Config.INI"), QByteArray("[Size]\nWidth=1\n"));
}

// max is a count of UTF-8 bytes, and no character is split. For example, "abcdefghi" plus é is
// 9+2=11 bytes, so é goes; 7 letters plus a 3-byte character is exactly 10 and fits; 7 letters
// plus a 4-byte emoji is 11, so the emoji goes.
void TestPlatform::utf8Cut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("cut");
    QTest::newRow("short") << "News" << 10 << "News";
    QTest::newRow("ascii") << "Programming" << 10 << "Programmin";
    QTest::newRow("two-byte at edge") << QString("abcdefghi\u00e9") << 10 << "abcdefghi";
    QTest::newRow("three-byte fits") << QString("abcdefg\u4e2d") << 10 << QString("abcdefg\u4e2d");
    QTest::newRow("three-byte straddles") << QString("abcdefgh\u4e2d") << 10 << "abcdefgh";
    QTest::newRow("emoji straddles") << QString("abcdefg\U0001F600") << 10 << "abcdefg";
}

void TestPlatform::utf8Cut() {
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(QString, cut);
    // cutText returns the shortened string and cut returns the bytes, and the bytes never exceed
    // max.
    QCOMPARE(utf8::cutText(text, max), cut);
    QVERIFY(utf8::cut(text, max).size() <= max);
}

// Opening a record file that is not there throws PinletError with the text "File not found" and no
// full stop; the full stop is added when the error is reported.
void TestPlatform::recordFileMissing() {
    TestFolder t;
    RecordFile f(t.path("Fav.Dat"), 628);
    try {
        f.open();
        QFAIL("opened a missing file");
    } catch (const PinletError& e) {
        QCOMPARE(e.text(), QString("File not found"));
    }
}

// FakeDialogs records each message box while it exists. runGuarded catches a thrown PinletError
// and shows its text in an error box with the program's caption. A full stop is added only when
// the text lacks one, so "Done." is not doubled.
void TestPlatform::errorReportAddsFullStop() {
    FakeDialogs dialogs;
    runGuarded([] { throw PinletError("File not found"); });
    runGuarded([] { throw PinletError("Done."); });
    QCOMPARE(dialogs.boxes.size(), 2);
    QCOMPARE(dialogs.boxes[0].text, QString("File not found."));
    QCOMPARE(dialogs.boxes[0].caption, QString("Pinlet"));
    QCOMPARE(dialogs.boxes[0].icon, Dialogs::Icon::Error);
    QCOMPARE(dialogs.boxes[1].text, QString("Done."));
}

void TestPlatform::guardLetsOneCopyRun() {
    QTemporaryDir runtime;
    // Putting the runtime folder in a temporary directory keeps the guard's socket away from any
    // other run.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString id = "test-guard";
    InstanceGuard first(id);
    QSignalSpy requested(&first, &InstanceGuard::requested);
    QVERIFY(!first.alreadyRunning());
    bool secondRuns = false;
    // The second guard runs on another thread with the same id. It must see the first as running
    // and send the default request, which is a restore.
    std::thread later([&] {
        InstanceGuard second(id);
        secondRuns = !second.alreadyRunning();
    });
    // Waiting on the spy runs the event loop, so the first guard can serve the connection made
    // from the other thread.
    QVERIFY(requested.wait(5000));
    later.join();
    QVERIFY(!secondRuns);
    QCOMPARE(requested.at(0).at(0).value<InstanceRequest>(), InstanceRequest());
}

// What a later copy sends reaches the first as the matching request, each answered with "ok";
// a copy of an older protocol, one that sends a line not known, one that leaves without a
// word and one whose line is too long for any request all ask for a restore.
void TestPlatform::guardPassesTheRequest_data() {
    using Kind = InstanceRequest::Kind;
    // sent: the line written to the socket; "copy": a later copy of the program hands over expected.
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<InstanceRequest>("expected");
    // The name holds blanks, a percent sign, a newline and a tab, the characters a tab-and-newline
    // line would have to carry. A later copy must still hand it over intact.
    const QString odd = "/home/u/bookmarks 100% \n\tnew.html ";
    QTest::newRow("a later copy adds the front page") << QByteArray("copy") << InstanceRequest{Kind::AddFrontPage, {}};
    QTest::newRow("a later copy imports a file")
        << QByteArray("copy") << InstanceRequest{Kind::Import, "/home/u/bookmarks file.html"};
    QTest::newRow("a later copy exports to an odd name") << QByteArray("copy") << InstanceRequest{Kind::Export, odd};
    QTest::newRow("a later copy restores") << QByteArray("copy") << InstanceRequest();
    QTest::newRow("add the front page") << QByteArray("add-front-page\n") << InstanceRequest{Kind::AddFrontPage, {}};
    QTest::newRow("import from firefox") << QByteArray("import\tfirefox\n") << InstanceRequest{Kind::Import, "firefox"};
    QTest::newRow("restore") << QByteArray("restore\n") << InstanceRequest();
    QTest::newRow("unknown line") << QByteArray("paint-it-blue\n") << InstanceRequest();
    QTest::newRow("unknown command with argument") << QByteArray("delete\t/home/u\n") << InstanceRequest();
    // An export with an empty file name is not taken as an export and falls back to restore.
    QTest::newRow("export without a file") << QByteArray("export\t\n") << InstanceRequest();
    QTest::newRow("nothing") << QByteArray() << InstanceRequest();
    QTest::newRow("endless line") << QByteArray(40000, 'x') << InstanceRequest();
    // Read in part, the export would go to another file than the one named.
    QTest::newRow("export line too long") << "export\t/tmp/" + QByteArray(20000, 'a') + "\n" << InstanceRequest();
}

// Rows marked "copy" start a second guard that passes expected; the other rows write raw bytes to
// the first guard's socket from another thread. In every row exactly one request must arrive.
void TestPlatform::guardPassesTheRequest() {
    QFETCH(QByteArray, sent);
    QFETCH(InstanceRequest, expected);
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    InstanceGuard first("test-guard-request");
    QSignalSpy requested(&first, &InstanceGuard::requested);
    // The program answers with a modal dialog, whose loop runs while the later copy leaves.
    auto modalDialog = [] {
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // The slot runs a nested event loop for 300 ms while the request is handled, so the answer and
    // the later copy's departure take place inside that loop.
    connect(&first, &InstanceGuard::requested, this, modalDialog);
    QVERIFY(!first.alreadyRunning());
    QByteArray answer;
    std::thread later([&] {
        if (sent == "copy") {
            InstanceGuard second("test-guard-request");
            // If the second guard believes it is the only copy, "runs" is stored and the answer
            // compare fails.
            answer = second.alreadyRunning(expected) ? "ok\n" : "runs";
            return;
        }
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        if (!socket.waitForConnected(5000))
            return;
        // This row connects and leaves without writing anything; it must still produce one restore
        // request.
        if (sent.isEmpty()) {
            socket.disconnectFromServer();
            return;
        }
        socket.write(sent);
        socket.waitForBytesWritten(2000);
        if (socket.waitForReadyRead(5000))
            answer = socket.readAll();
    });
    QVERIFY(requested.wait(5000));
    later.join();
    // The extra wait lets any duplicate signal arrive before the count is checked.
    QTest::qWait(500);
    QCOMPARE(requested.count(), 1);
    const auto got = requested.at(0).at(0).value<InstanceRequest>();
    QCOMPARE(int(got.kind), int(expected.kind));
    QCOMPARE(got.argument, expected.argument);
    // The row that sends nothing also reads nothing, so it has no answer to check.
    if (!sent.isEmpty())
        QCOMPARE(answer, QByteArray("ok\n"));
}

// $BROWSER is a colon-separated list: its first entry is split into words and the "%s" word is
// dropped. Without it, the http handlers in mimeapps.list are tried in order, an entry whose
// desktop file is missing is skipped, and Exec is split with its quoting while %U is dropped.
// $BROWSER takes precedence over mimeapps.
void TestPlatform::defaultBrowser_data() {
    QTest::addColumn<QString>("browserEnv");
    QTest::addColumn<QString>("mimeapps");
    QTest::addColumn<QStringList>("command");
    QTest::newRow("$BROWSER") << "firefox" << "" << QStringList{"firefox"};
    QTest::newRow("$BROWSER list with %s") << "chromium --incognito %s:firefox" << "" << QStringList{"chromium", "--incognito"};
    QTest::newRow("desktop default") << "" << "[Default Applications]\nx-scheme-handler/http=missing.desktop;my.desktop\n"
                                     << QStringList{"/opt/my browser/run", "--profile", "x"};
    QTest::newRow("$BROWSER wins") << "firefox" << "[Default Applications]\nx-scheme-handler/http=my.desktop\n"
                                   << QStringList{"firefox"};
}

void TestPlatform::defaultBrowser() {
    QFETCH(QString, browserEnv);
    QFETCH(QString, mimeapps);
    QFETCH(QStringList, command);
    QTemporaryDir config, data;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // The directory lists point at a folder that does not exist, so system-wide mimeapps and
    // desktop files cannot change the result.
    qputenv("XDG_CONFIG_DIRS", config.path().toUtf8() + "/none");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("XDG_DATA_DIRS", data.path().toUtf8() + "/none");
    qputenv("BROWSER", browserEnv.toUtf8());
    QDir().mkpath(data.path() + "/applications");
    QFile entry(data.path() + "/applications/my.desktop");
    QVERIFY(entry.open(QIODevice::WriteOnly));
    // The Exec under [Desktop Action new] must be ignored; only the one in [Desktop Entry] counts.
    entry.write("[Desktop Entry]\nName=My\nExec=\"/opt/my browser/run\" --profile x %U\n[Desktop Action new]\nExec=other\n");
    entry.close();
    QFile list(config.path() + "/mimeapps.list");
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(mimeapps.toUtf8());
    list.close();
    const QStringList got = DefaultBrowserCommand();
    // The environment is cleared before QCOMPARE, because a failed compare returns at once and
    // would leave the variables set for later slots.
    qunsetenv("BROWSER");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_DIRS");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
    QCOMPARE(got, command);
}

void TestPlatform::newWindowGoesToTheBrowser_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("arguments");
    QTest::newRow("web link") << "https://example.org/a?b=1&c=2" << "--new-window https://example.org/a?b=1&c=2";
    QTest::newRow("www without scheme") << "www.example.org" << "--new-window http://www.example.org";
}

void TestPlatform::newWindowGoesToTheBrowser() {
    QFETCH(QString, link);
    QFETCH(QString, arguments);
    QTemporaryDir dir;
    const QString script = dir.path() + "/browser";
    const QString out = dir.path() + "/args";
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // "$*" joins the arguments with spaces, so the file holds one line. The link's '&' arrives as
    // part of an argument and is not shell text.
    f.write(QString("#!/bin/sh\necho \"$*\" > '%1'\n").arg(out).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("BROWSER", script.toUtf8());
    // The browser starts asynchronously, so the test waits up to 10 s for the script's output
    // file.
    DesktopShell().openInNewWindow(link);
    qunsetenv("BROWSER");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(out).size() > 0, 10000);
    QFile result(out);
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(result.readAll()).trimmed(), arguments);
}

// No backend serves the offscreen platform without $DISPLAY: each service does nothing, safely.
void TestPlatform::desktopWithoutWindowSystem() {
    // DISPLAY is restored only if it was set before the test; a null value means it was absent.
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    const auto restore = qScopeGuard([&] {
        if (!display.isNull())
            qputenv("DISPLAY", display);
    });
    const std::unique_ptr<GlobalHotkey> key = createGlobalHotkey();
    QVERIFY(key);
    // Registering fails and leaves the key unregistered, and unregistering a key that is not
    // registered must do nothing.
    QVERIFY(!key->registerKey());
    QVERIFY(!key->isRegistered());
    key->unregisterKey();
    QVERIFY(!FrontBrowserWindow());
    QWidget window;
    // Neither call may stop the widget from being shown and exposed.
    KeepOutOfTaskbar(&window);
    OfferCloseBoxOnly(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// QTEST_MAIN defines main(); the slot definitions after it still belong to the class declared
// above.
QTEST_MAIN(TestPlatform)
// The desktop's portal takes the application id only when a menu entry of that name names a
// program it can start; a portable copy has none, and an installed one must not be touched.
void TestPlatform::portableCopyGetsAHiddenMenuEntry_data() {
    QTest::addColumn<QString>("existingFolder"); // "home", "system" or empty: where an entry stands
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<bool>("written");
    // NoDisplay and the portable marker key identify an entry that this code wrote.
    const QByteArray ours = "[Desktop Entry]\nType=Application\nName=Pinlet\nExec=/gone/Pinlet\nNoDisplay=true\n"
                            "X-Pinlet-Portable=true\n";
    QTest::newRow("none installed") << QString() << QByteArray() << true;
    // A packaged entry in a system folder is left alone, even though its Exec names another
    // program.
    QTest::newRow("installed by a package") << "system" << QByteArray("[Desktop Entry]\nType=Application\nExec=/usr/lib/pinlet/Pinlet\n") << false;
    QTest::newRow("the user's own") << "home" << QByteArray("[Desktop Entry]\nType=Application\nExec=/gone/Pinlet\n") << false;
    // Only an entry of ours in the home folder is replaced, here because its program is gone.
    QTest::newRow("ours, for a copy that is gone") << "home" << ours << true;
    QTest::newRow("ours, in a system folder") << "system" << ours << false;
}

void TestPlatform::portableCopyGetsAHiddenMenuEntry() {
    QFETCH(QString, existingFolder);
    QFETCH(QByteArray, existing);
    QFETCH(bool, written);
    QTemporaryDir home, system, program;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_DIRS", system.path().toUtf8());
    // The XDG variables are unset on every return, including the early one and failed compares.
    const auto restore = qScopeGuard([] {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_DATA_DIRS");
    });
    const QString name = desktopentry::entryFileName();
    QString existingPath;
    if (!existingFolder.isEmpty()) {
        // The existing entry goes under the applications folder of the chosen data directory,
        // using the name the code looks up.
        existingPath = (existingFolder == "home" ? home.path() : system.path()) + "/applications/" + name;
        QDir().mkpath(QFileInfo(existingPath).absolutePath());
        writeTestFile(existingPath, existing);
    }
    // A program path the Exec key must quote.
    const QString exe = program.path() + "/My Apps/Pinlet";
    QDir().mkpath(QFileInfo(exe).absolutePath());
    writeTestFile(exe, "#!/bin/sh\n");
    // The program is made executable for its owner, so the entry's Exec names a program that can
    // start.
    QFile(exe).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // wrote starts as the opposite of the expected value, so the compare proves that
    // ensureEntryFor set it.
    bool wrote = !written;
    const QString entry = desktopentry::ensureEntryFor(exe, &wrote);
    QCOMPARE(wrote, written);
    const QString ownPath = home.path() + "/applications/" + name;
    if (!written) {
        // When nothing is written, the existing entry's path comes back and its bytes are
        // unchanged.
        QCOMPARE(entry, existingPath);
        QCOMPARE(readTestFile(existingPath), existing);
        return;
    }
    QCOMPARE(entry, ownPath);
    QCOMPARE(desktopentry::installedEntry(), ownPath);
    QCOMPARE(desktopentry::entryValue(entry, "Type"), QString("Application"));
    QCOMPARE(desktopentry::entryValue(entry, "NoDisplay"), QString("true"));
    // splitCommand undoes the quoting, so the path containing "My Apps" stays one word.
    QCOMPARE(QProcess::splitCommand(desktopentry::entryValue(entry, "Exec")), QStringList{exe});
    // Asked again, the entry stands as it is.
    const QByteArray bytes = readTestFile(entry);
    // The second call finds its own entry already naming exe and reports that it wrote nothing.
    QCOMPARE(desktopentry::ensureEntryFor(exe, &wrote), ownPath);
    QVERIFY(!wrote);
    QCOMPARE(readTestFile(entry), bytes);
}

#include "tst_platform.moc"
