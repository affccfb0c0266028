/*
 * Tests HttpDownloader and its helper functions against two kinds of peer. One is nginx, started
 * once in initTestCase for the whole run; the tests that need it skip with its start error. The
 * other is ScriptedServer scripts that answer with exact bytes, including answers nginx never
 * gives. Every download goes to dest.bin in one temporary folder, removed before each row, so a
 * row starts without a local part unless it writes one. The scripts see the downloader's HEAD and
 * its GET with RANGE set to the local file's size, and the tests check the result, lastError and
 * what is left on disk.
 */
#include "HttpDownload.h"
#include "TestServers.h"

#include <QLocale>
#include <QtTest>

#include <csignal>

namespace {
// An HTTP server that honours HEAD and "RANGE: bytes=N-" like a real one, over content.
ScriptedServer::Script rangeServer(QByteArray content) {
    // HEAD gets the length. A GET is read from its RANGE start, or from 0 without one, and is
    // answered 206 with the rest. Example: 10 bytes and "RANGE: bytes=4-" give Content-Range bytes
    // 4-9/10 and the body 456789; a start of 10 or more gives 416.
    return [content](int fd, const QByteArray& request, int) {
        if (request.startsWith("HEAD ")) {
            ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(content.size()) +
                                         "\r\n\r\n");
            return;
        }
        qint64 from = 0;
        const qsizetype r = request.indexOf("RANGE: bytes=");
        if (r >= 0)
            from = request.mid(r + 13, request.indexOf('-', r + 13) - r - 13).toLongLong();
        if (from >= content.size()) {
            ScriptedServer::send(fd, "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        const QByteArray body = content.mid(from);
        ScriptedServer::send(fd, "HTTP/1.1 206 Partial Content\r\nContent-Length: " + QByteArray::number(body.size()) +
                                     "\r\nContent-Range: bytes " + QByteArray::number(from) + "-" +
                                     QByteArray::number(content.size() - 1) + "/" + QByteArray::number(content.size()) +
                                     "\r\n\r\n");
        ScriptedServer::send(fd, body);
    };
}
} // namespace

class TestDownload : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void urlSplit_data();
    void urlSplit();
    void progressText_data();
    void progressText();
    void requestTexts_data();
    void requestTexts();
    void fromNginx_data();
    void fromNginx();
    void nginxMissingFile();
    void faults_data();
    void faults();
    void slowHeader_data();
    void slowHeader();
    void stopBetweenBlocksKeepsPartAndResumes();
    void flushAndStopFromAnotherThread();
    void beyondTwoGigabytes();
    void unreachableServer();
    void overTls_data();
    void overTls();

private:
    NginxServer m_nginx;
    QString m_nginxError;
    bool m_nginxUp = false;
    QTemporaryDir m_dir;
    QString dest() const { return m_dir.path() + QStringLiteral("/dest.bin"); }
};

// SIGPIPE is ignored for the whole process, so writing to a socket the peer has closed fails with
// an error instead of ending the test. The US locale fixes number grouping for progressText. A
// failed nginx start is kept in m_nginxError, for the nginx tests to skip with.
void TestDownload::initTestCase() {
    ::signal(SIGPIPE, SIG_IGN);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (!NginxServer::binary().isEmpty())
        m_nginxUp = m_nginx.start(&m_nginxError);
}

void TestDownload::cleanupTestCase() {
    m_nginx.stop();
}

void TestDownload::init() {
    // Each row starts with no local file; rows that need a part write it themselves.
    QFile::remove(dest());
}

void TestDownload::urlSplit_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<int>("port");
    QTest::newRow("folder and file") << "http://up.example/pinlet/Pinlet"
                                     << "up.example"
                                     << "pinlet/Pinlet"
                                     << "up.example" << 80;
    QTest::newRow("no slash after host") << "http://up.example"
                                         << "up.example"
                                         << "up.example"
                                         << "up.example" << 80;
    QTest::newRow("scheme in capitals") << "HTTP://Up.Example/a"
                                        << "Up.Example"
                                        << "a"
                                        << "Up.Example" << 80;
    QTest::newRow("blanks around") << "  http://h/x y  "
                                   << "h"
                                   << "x y"
                                   << "h" << 80;
    QTest::newRow("no scheme") << "h/p/q"
                               << "h"
                               << "p/q"
                               << "h" << 80;
    QTest::newRow("port") << "http://127.0.0.1:8080/u/f"
                          << "127.0.0.1:8080"
                          << "u/f"
                          << "127.0.0.1" << 8080;
    // hostAndPort removes the brackets of an IPv6 literal, while UrlHost keeps them together with
    // the port.
    QTest::newRow("ipv6 with port") << "http://[::1]:81/f"
                                    << "[::1]:81"
                                    << "f"
                                    << "::1" << 81;
    // The default port comes from the scheme, matched without regard to case.
    QTest::newRow("https, port 443 by default") << "HTTPS://up.example/u/f"
                                                << "up.example"
                                                << "u/f"
                                                << "up.example" << 443;
    QTest::newRow("https with port") << "https://127.0.0.1:8443/f"
                                     << "127.0.0.1:8443"
                                     << "f"
                                     << "127.0.0.1" << 8443;
    // A port above 65535, or one that is not a number, leaves hostName empty; the port is then not
    // compared.
    QTest::newRow("port out of range") << "http://h:70000/f"
                                       << "h:70000"
                                       << "f"
                                       << "" << 0;
    QTest::newRow("port not a number") << "http://h:x/f"
                                       << "h:x"
                                       << "f"
                                       << "" << 0;
}

void TestDownload::urlSplit() {
    QFETCH(QString, url);
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(QString, hostName);
    QFETCH(int, port);
    QCOMPARE(UrlHost(url), host);
    QCOMPARE(UrlPath(url), path);
    // The default port handed to hostAndPort is 443 for an https URL and 80 otherwise.
    const auto split = hostAndPort(host, isHttpsUrl(url) ? 443 : 80);
    QCOMPARE(split.first, hostName);
    // A rejected host carries no port worth checking.
    if (!hostName.isEmpty())
        QCOMPARE(int(split.second), port);
}

void TestDownload::progressText_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<QString>("text");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The text is received, then remaining, each grouped by the default locale and followed by "
    // bytes", with a trailing blank.
    QTest::newRow("first block") << us << qint64(4096) << qint64(10000) << "4,096 bytes / 10,000 bytes ";
    QTest::newRow("millions") << us << qint64(1234567) << qint64(2345678) << "1,234,567 bytes / 2,345,678 bytes ";
    // Zero received prints as nothing, not as 0.
    QTest::newRow("zero is nothing") << us << qint64(0) << qint64(999) << " bytes / 999 bytes ";
    QTest::newRow("german separator") << QLocale(QLocale::German, QLocale::Germany) << qint64(4096) << qint64(10000)
                                      << "4.096 bytes / 10.000 bytes ";
    // The C locale row expects comma grouping all the same.
    QTest::newRow("C locale still groups")
        << QLocale::c() << qint64(4096) << qint64(10000) << "4,096 bytes / 10,000 bytes ";
}

void TestDownload::progressText() {
    QFETCH(QLocale, locale);
    QFETCH(qint64, received);
    QFETCH(qint64, remaining);
    QFETCH(QString, text);
    // The row's locale is the default for this one call only and is restored before QCOMPARE. A
    // failing QCOMPARE returns at once and would otherwise leave the locale set for the rows
    // after.
    QLocale::setDefault(locale);
    const QString got = ::progressText(received, remaining);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(got, text);
}

void TestDownload::requestTexts_data() {
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("sentPath");
    QTest::newRow("fresh file asks from 0") << QByteArray() << "upd/Pinlet" << QByteArray("upd/Pinlet");
    QTest::newRow("partial file asks for the rest") << QByteArray("0123") << "upd/Pinlet" << QByteArray("upd/Pinlet");
    // Blank, CR and LF are percent-encoded, so a path cannot end the request line or add a header
    // of its own.
    QTest::newRow("blank and line break are encoded")
        << QByteArray() << "upd/a b\r\nX: y" << QByteArray("upd/a%20b%0D%0AX:%20y");
}

void TestDownload::requestTexts() {
    QFETCH(QByteArray, existing);
    QFETCH(QString, path);
    QFETCH(QByteArray, sentPath);
    const QByteArray content = "0123456789";
    ScriptedServer server(rangeServer(content));
    // A null existing leaves no local file, so the GET asks from 0.
    if (!existing.isNull())
        writeAll(dest(), existing);
    HttpDownloader d;
    const QString url = server.url(path);
    QVERIFY2(d.DownloadFile(url, dest()), qPrintable(d.lastError));
    QCOMPARE(readAll(dest()), content);
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    const QByteArray ua = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)\r\n";
    const QList<QByteArray> requests = server.requests();
    // Exactly one HEAD and one ranged GET, compared byte for byte, header order included. Example:
    // existing "0123" makes the GET ask for "RANGE: bytes=4-", and Host carries the port.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0), "HEAD /" + sentPath + " HTTP/1.1\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n" + ua +
                                 "Host: " + host + "\r\n\r\n");
    QCOMPARE(requests.at(1),
             "GET /" + sentPath + " HTTP/1.1\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n" +
                 ua + "RANGE: bytes=" + QByteArray::number(existing.size()) + "-\r\nHost: " + host + "\r\n\r\n");
    // The call's recorded host equals the Host it sent, ResumeOffset equals the local size, and
    // RangeAnswered is set after the 206.
    QCOMPARE(d.RequestHost, QString::fromLatin1(host));
    QCOMPARE(d.ResumeOffset, qint64(existing.size()));
    QVERIFY(d.RangeAnswered);
}

void TestDownload::fromNginx_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("existing");
    // existing -1 means no local file at all.
    QTest::newRow("fresh, one short block") << qint64(100) << qint64(-1);
    QTest::newRow("fresh, many blocks, uneven") << qint64(1024 * 1024 + 3) << qint64(-1);
    QTest::newRow("empty file there") << qint64(10000) << qint64(0);
    QTest::newRow("partial") << qint64(300000) << qint64(123457);
    QTest::newRow("one byte missing") << qint64(300000) << qint64(299999);
    // A copy as long as the file or longer is an earlier release: fetched again from byte 0.
    QTest::newRow("whole copy of an earlier release") << qint64(300000) << qint64(300000);
    QTest::newRow("longer copy of an earlier release") << qint64(300000) << qint64(300100);
}

void TestDownload::fromNginx() {
    if (!m_nginxUp)
        QSKIP(qPrintable(QStringLiteral("nginx: ") + m_nginxError));
    QFETCH(qint64, size);
    QFETCH(qint64, existing);
    const QByteArray content = pattern(size);
    m_nginx.put(QStringLiteral("files/app.bin"), content);
    // A local copy at least as long as the file is made with seed 99, not taken as a prefix of the
    // served content.
    if (existing >= size)
        writeAll(dest(), pattern(existing, 99));
    else if (existing >= 0)
        writeAll(dest(), content.left(existing));
    HttpDownloader d;
    qint64 lastReceived = 0, lastRemaining = -1, blocks = 0;
    // progress must report a strictly growing received count. The last report has received and
    // remaining both equal to the bytes this call fetched.
    d.progress = [&](qint64 received, qint64 remaining) {
        QVERIFY(received > lastReceived);
        lastReceived = received;
        lastRemaining = remaining;
        ++blocks;
    };
    QVERIFY2(d.DownloadFile(m_nginx.url(QStringLiteral("files/app.bin")), dest()), qPrintable(d.lastError));
    QCOMPARE(readAll(dest()), content);
    // The bytes this call has to fetch: all of them when the local copy is as long or longer, else
    // the rest. Example: 300000 with 123457 local gives 176543.
    const qint64 missing = existing >= size ? size : size - std::max<qint64>(existing, 0);
    QCOMPARE(lastReceived, missing);
    if (missing > 0)
        QCOMPARE(lastRemaining, missing);
    // At least one report per 4096 bytes, rounded up: 1048579 bytes need 257 or more.
    QVERIFY(blocks >= (missing + 4095) / 4096);
}

void TestDownload::nginxMissingFile() {
    if (!m_nginxUp)
        QSKIP(qPrintable(QStringLiteral("nginx: ") + m_nginxError));
    HttpDownloader d;
    // nginx's 404 page has a length; it must not pass for the file.
    QVERIFY(!d.DownloadFile(m_nginx.url(QStringLiteral("files/none.bin")), dest()));
    // A missing file also reports size 0, so this holds whether the call left no file or an empty
    // one.
    QCOMPARE(QFileInfo(dest()).size(), 0);
}

// Each fault is a server that answers the HEAD request normally (length 10) unless the row
// says otherwise, and the ranged GET as the row says.
void TestDownload::faults_data() {
    // head and get are the raw answers to the HEAD and the GET. existing is the local part, null
    // for none. ok is the expected result, and after is the expected file, where empty also stands
    // for no file.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("get");
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("after");
    const QByteArray head10 = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n";
    const QByteArray whole = "0123456789";
    QTest::newRow("range ignored: whole file with 200")
        << head10 << "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n" + whole << QByteArray("0123") << false
        << QByteArray("0123");
    QTest::newRow("HEAD without length") << QByteArray("HTTP/1.1 200 OK\r\n\r\n")
                                         << "HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-9/10\r\n\r\n" + whole
                                         << QByteArray() << false << QByteArray();
    QTest::newRow("HEAD error page with length")
        << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 10\r\n\r\n")
        << "HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-9/10\r\n\r\n" + whole << QByteArray() << false
        << QByteArray();
    QTest::newRow("HEAD length not a number") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: ten\r\n\r\n")
                                              << QByteArray() << QByteArray() << false << QByteArray();
    // The part asks from byte 4, so a range that starts at 0 is refused and the part kept.
    QTest::newRow("range starts elsewhere")
        << head10 << "HTTP/1.1 206 Partial\r\nContent-Length: 10\r\nContent-Range: bytes 0-9/10\r\n\r\n" + whole
        << QByteArray("0123") << false << QByteArray("0123");
    QTest::newRow("range answered with status 200")
        << head10 << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nContent-Range: bytes 4-9/10\r\n\r\n456789")
        << QByteArray("0123") << false << QByteArray("0123");
    QTest::newRow("range of another total")
        << head10 << QByteArray("HTTP/1.1 206 Partial\r\nContent-Range: bytes 4-19/20\r\n\r\n456789")
        << QByteArray("0123") << false << QByteArray("0123");
    // A Content-Length of 60 against a range of 6 bytes contradicts itself, and the part stays.
    QTest::newRow("length disagrees with range")
        << head10
        << QByteArray("HTTP/1.1 206 Partial\r\nContent-Length: 60\r\nContent-Range: bytes 4-9/10\r\n\r\n456789")
        << QByteArray("0123") << false << QByteArray("0123");
    // A range is taken only when it is exactly the rest of the file that HEAD announced.
    QTest::newRow("range longer than the file, total unknown")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n")
        << "HTTP/1.1 206 Partial\r\nContent-Length: 10\r\nContent-Range: bytes 0-9/*\r\n\r\n" + whole << QByteArray()
        << false << QByteArray();
    QTest::newRow("range past the end, total agrees")
        << head10
        << QByteArray("HTTP/1.1 206 Partial\r\nContent-Length: 8\r\nContent-Range: bytes 4-11/10\r\n\r\n456789AB")
        << QByteArray("0123") << false << QByteArray("0123");
    QTest::newRow("range ends before the end")
        << head10 << QByteArray("HTTP/1.1 206 Partial\r\nContent-Length: 4\r\nContent-Range: bytes 4-7/10\r\n\r\n4567")
        << QByteArray("0123") << false << QByteArray("0123");
    QTest::newRow("range ends before the end, total unknown")
        << head10 << QByteArray("HTTP/1.1 206 Partial\r\nContent-Length: 4\r\nContent-Range: bytes 4-7/*\r\n\r\n4567")
        << QByteArray("0123") << false << QByteArray("0123");
    // A '*' total is accepted when the range reaches byte 9, the end that the HEAD length of 10
    // implies.
    QTest::newRow("the whole rest, total unknown")
        << head10 << QByteArray("HTTP/1.1 206 Partial\r\nContent-Length: 6\r\nContent-Range: bytes 4-9/*\r\n\r\n456789")
        << QByteArray("0123") << true << whole;
    // Numbers at the edge of 64 bits: nothing may overflow on the way to refusing them.
    QTest::newRow("range end at the top of 64 bits")
        << head10 << "HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-9223372036854775807/10\r\n\r\n" + whole
        << QByteArray() << false << QByteArray();
    QTest::newRow("HEAD length at the top of 64 bits")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775807\r\n\r\n")
        << "HTTP/1.1 206 Partial\r\nContent-Length: 9223372036854775807\r\n"
           "Content-Range: bytes 0-9223372036854775806/9223372036854775807\r\n\r\n" +
               whole
        << QByteArray() << false << QByteArray();
    QTest::newRow("GET length beyond 64 bits")
        << head10
        << "HTTP/1.1 206 Partial\r\nContent-Length: 18446744073709551626\r\nContent-Range: bytes 0-9/10\r\n\r\n" + whole
        << QByteArray() << false << QByteArray();
    // Its first 19 digits stay under the bound; the 20th would leave 64 bits.
    QTest::newRow("GET length past 64 bits on its last digit")
        << head10
        << "HTTP/1.1 206 Partial\r\nContent-Length: 11111111111111111110\r\nContent-Range: bytes 4-9/10\r\n\r\n" +
               whole.mid(4)
        << QByteArray("0123") << false << QByteArray("0123");
    // Two of the six body bytes arrive before the close. They are appended, leaving 012345.
    QTest::newRow("early close keeps the part")
        << head10 << QByteArray("HTTP/1.1 206 Partial\r\nContent-Length: 6\r\nContent-Range: bytes 4-9/10\r\n\r\n45")
        << QByteArray("0123") << false << QByteArray("012345");
    // The body is cut at Content-Length: EXTRA is not written and the call succeeds.
    QTest::newRow("more bytes than announced are dropped")
        << head10
        << QByteArray("HTTP/1.1 206 Partial\r\nContent-Length: 6\r\nContent-Range: bytes 4-9/10\r\n\r\n"
                      "456789EXTRA")
        << QByteArray("0123") << true << whole;
    // Without Content-Length the body length comes from the range, 4-9 being six bytes.
    QTest::newRow("no GET length: the range tells")
        << head10 << QByteArray("HTTP/1.1 206 Partial\r\nContent-Range: bytes 4-9/10\r\n\r\n456789")
        << QByteArray("0123") << true << whole;
    // Answers that contradict themselves describe no file: the download takes neither reading.
    QTest::newRow("HEAD with two lengths")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 10\r\n\r\n")
        << "HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-9/10\r\n\r\n" + whole << QByteArray() << false
        << QByteArray();
    QTest::newRow("GET with two ranges")
        << head10
        << QByteArray("HTTP/1.1 206 Partial\r\nContent-Range: bytes 4-5/10\r\nContent-Range: bytes 4-9/10\r\n\r\n"
                      "456789")
        << QByteArray("0123") << false << QByteArray("0123");
    QTest::newRow("GET with two lengths")
        << head10
        << QByteArray("HTTP/1.1 206 Partial\r\nContent-Length: 2\r\nContent-Length: 6\r\nContent-Range: bytes 4-9/10"
                      "\r\n\r\n456789")
        << QByteArray("0123") << false << QByteArray("0123");
    // The same value repeated is no contradiction and is accepted.
    QTest::newRow("the same length twice")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nContent-Length: 10\r\n\r\n")
        << QByteArray("HTTP/1.1 206 Partial\r\nContent-Range: bytes 4-9/10\r\n\r\n456789") << QByteArray("0123") << true
        << whole;
    // A line that begins with a blank continues the field above it.
    QTest::newRow("HEAD length folded onto a second line")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n 0\r\n\r\n")
        << "HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-9/10\r\n\r\n" + whole << QByteArray() << false
        << QByteArray();
    QTest::newRow("folded field that decides nothing")
        << QByteArray("HTTP/1.1 200 OK\r\nServer: nginx\r\n\t(Debian)\r\nContent-Length: 10\r\n\r\n")
        << QByteArray("HTTP/1.1 206 Partial\r\nContent-Range: bytes 4-9/10\r\n\r\n456789") << QByteArray("0123") << true
        << whole;
    // A blank before the colon: some readers take the field, others skip it.
    QTest::newRow("GET length with a blank before the colon")
        << head10
        << QByteArray("HTTP/1.1 206 Partial\r\nContent-Range: bytes 4-9/10\r\nContent-Length :6\r\n\r\n456789")
        << QByteArray("0123") << false << QByteArray("0123");
    QTest::newRow("HEAD length with a tab before the colon")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length\t: 10\r\n\r\n")
        << QByteArray("HTTP/1.1 206 Partial\r\nContent-Range: bytes 4-9/10\r\n\r\n456789") << QByteArray("0123")
        << false << QByteArray("0123");
    QTest::newRow("blank before the colon of a field that decides nothing")
        << QByteArray("HTTP/1.1 200 OK\r\nServer : nginx\r\nContent-Length: 10\r\n\r\n")
        << QByteArray("HTTP/1.1 206 Partial\r\nContent-Range: bytes 4-9/10\r\n\r\n456789") << QByteArray("0123") << true
        << whole;
    // Chunked or compressed bodies are refused even with a correct range, and the part is kept.
    QTest::newRow("chunked body")
        << head10
        << QByteArray("HTTP/1.1 206 Partial\r\nTransfer-Encoding: chunked\r\nContent-Range: bytes 4-9/10\r\n\r\n"
                      "6\r\n456789\r\n0\r\n\r\n")
        << QByteArray("0123") << false << QByteArray("0123");
    QTest::newRow("compressed body")
        << head10
        << QByteArray("HTTP/1.1 206 Partial\r\nContent-Encoding: gzip\r\nContent-Range: bytes 4-9/10\r\n\r\nxxxxxx")
        << QByteArray("0123") << false << QByteArray("0123");
    // A local file as long as the server's is asked for from byte 0: the range must say so.
    QTest::newRow("a whole copy there is asked for again")
        << head10 << "HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-9/10\r\n\r\n" + whole << QByteArray("abcdefghij")
        << true << whole;
    // After a 416 for the request from 0, the row expects the old copy to be gone: the file is
    // empty or missing afterwards.
    QTest::newRow("a whole copy there, answered 416")
        << head10 << QByteArray("HTTP/1.1 416 Range Not Satisfiable\r\n\r\n") << QByteArray("abcdefghij") << false
        << QByteArray();
    // A 416 for a resume keeps the part.
    QTest::newRow("416 for a part") << head10 << QByteArray("HTTP/1.1 416 Range Not Satisfiable\r\n\r\n")
                                    << QByteArray("0123") << false << QByteArray("0123");
    // A 12-byte local file is longer than the server's 10, so it is asked for from 0 and replaced.
    QTest::newRow("local part longer than the file")
        << head10 << "HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-9/10\r\n\r\n" + whole << QByteArray("0123456789AB")
        << true << whole;
    QTest::newRow("not HTTP at all") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << QByteArray() << QByteArray() << false
                                     << QByteArray();
    // An empty head makes the script send nothing and close the connection.
    QTest::newRow("closed before any answer")
        << QByteArray() << QByteArray() << QByteArray("01") << false << QByteArray("01");
    // Markers the script understands.
    QTest::newRow("endless header") << QByteArray("ENDLESS") << QByteArray() << QByteArray() << false << QByteArray();
    // A head ending in Content-Le makes the script stall, so the header never completes; the empty
    // get is never used.
    QTest::newRow("header stops arriving")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Le") << QByteArray("") << QByteArray() << false << QByteArray();
    // STALL is removed before sending. Two body bytes arrive, then silence until the body timeout,
    // and those two bytes are kept.
    QTest::newRow("body stops arriving keeps the part")
        << head10
        << QByteArray("HTTP/1.1 206 Partial\r\nContent-Length: 6\r\nContent-Range: bytes 4-9/10\r\n\r\n45STALL")
        << QByteArray("0123") << false << QByteArray("012345");
}

void TestDownload::faults() {
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, get);
    QFETCH(QByteArray, existing);
    QFETCH(bool, ok);
    QFETCH(QByteArray, after);
    ScriptedServer* self = nullptr;
    // head and get are captured by value, everything else by reference. That includes self, which
    // is set before any connection can arrive, because the client connects only inside
    // DownloadFile.
    ScriptedServer server([&, head, get](int fd, const QByteArray& request, int) {
        QByteArray answer = request.startsWith("HEAD") ? head : get;
        // ENDLESS sends a status line and then up to 100000 filler header lines of 25 bytes. It
        // ends early once a send fails or the server stops.
        if (answer == "ENDLESS") {
            ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\n");
            for (int i = 0; i < 100000 && !self->stopping(); ++i)
                if (::send(fd, "X-Filler: more and more\r\n", 25, MSG_NOSIGNAL) <= 0)
                    break;
            return;
        }
        // A get ending in STALL or a head ending in Content-Le asks for a stall. Only the STALL
        // marker is cut off before sending.
        const bool stall = answer.endsWith("STALL") || answer.endsWith("Content-Le");
        if (answer.endsWith("STALL"))
            answer.chop(5);
        ScriptedServer::send(fd, answer);
        if (stall) // keep the connection open and silent until the client gives up
            for (int i = 0; i < 200 && !self->stopping(); ++i) {
                char c;
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 50) > 0 && ::recv(fd, &c, 1, 0) <= 0)
                    break;
            }
    });
    self = &server;
    if (!existing.isNull())
        writeAll(dest(), existing);
    HttpDownloader d;
    // Five-second header and body timeouts bring the stalled rows to an end well inside the 60 s
    // bound checked below.
    d.headerTimeoutMs = 5000;
    d.bodyTimeoutMs = 5000;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(d.DownloadFile(server.url(QStringLiteral("f.bin")), dest()), ok);
    QVERIFY2(clock.elapsed() < 60000, "the call must end in bounded time");
    // readAll gives an empty array for a missing file too, so rows expecting no file compare with
    // an empty one.
    QCOMPARE(readAll(dest()), after);
    // A failure must always come with a reason.
    if (!ok)
        QVERIFY(!d.lastError.isEmpty());
}

// A server that sends the header of one answer (HEAD or GET) in pieces: prefix at once, then
// unit after unit, gapMs apart, for far longer than the header may take. The client must hang
// up on its own, whatever the pace.
void TestDownload::slowHeader_data() {
    // onHead chooses whether the HEAD answer or the GET answer is dripped; the other is answered
    // at once with length 10.
    QTest::addColumn<bool>("onHead");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<int>("gapMs");
    QTest::newRow("status line dripped") << true << QByteArray("HTTP/1.1 200 OK") << QByteArray("K") << 100;
    QTest::newRow("header line dripped") << true << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nX-Slow: ")
                                         << QByteArray("a") << 100;
    QTest::newRow("whole lines dripped") << true << QByteArray("HTTP/1.1 200 OK\r\n") << QByteArray("X: 1\r\n") << 100;
    QTest::newRow("GET header dripped after a good HEAD")
        << false << QByteArray("HTTP/1.1 206 Partial\r\nContent-Range: bytes 4-9/10\r\nX-Slow: ") << QByteArray("a")
        << 100;
    // With gapMs 0 the units go whole and fast: a header line that never ends, in 1024-byte units.
    QTest::newRow("one line without end, sent fast")
        << true << QByteArray("HTTP/1.1 200 OK\r\nX-Long: ") << QByteArray(1024, 'a') << 0;
}

void TestDownload::slowHeader() {
    QFETCH(bool, onHead);
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, unit);
    QFETCH(int, gapMs);
    std::atomic<bool> hungUp{false}, done{false};
    ScriptedServer* self = nullptr;
    ScriptedServer server([&](int fd, const QByteArray& request, int) {
        // The request that is not dripped gets a normal length-10 answer without setting done.
        if (request.startsWith("HEAD") != onHead) {
            ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
            return;
        }
        // done marks the end of the dripped answer on every way out of the script, so the test can
        // wait for the server side to finish.
        const auto finished = qScopeGuard([&] { done = true; });
        ScriptedServer::send(fd, prefix);
        // Far beyond the client's limits: 20 s of dripping, or 100 MB sent fast.
        const int units = gapMs > 0 ? 20000 / gapMs / int(unit.size()) + 1 : 100000;
        for (int i = 0; i < units && !self->stopping(); ++i) {
            // With a gap the unit goes one byte per step; without one it goes whole in a single
            // step.
            for (qsizetype at = 0; at<unit.size(); at += gapMs> 0 ? 1 : unit.size()) {
                const qsizetype n = gapMs > 0 ? 1 : unit.size();
                if (::send(fd, unit.constData() + at, size_t(n), MSG_NOSIGNAL) <= 0) {
                    hungUp = true;
                    return;
                }
                // The client sends nothing more: readable means it has closed.
                pollfd p{fd, POLLIN, 0};
                char c;
                // poll waits gapMs between bytes and returns at once when the client closes; with
                // gapMs 0 it only checks.
                if (::poll(&p, 1, gapMs) > 0 && ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0) {
                    hungUp = true;
                    return;
                }
            }
        }
    });
    self = &server;
    writeAll(dest(), "0123");
    HttpDownloader d;
    d.headerTimeoutMs = 5000; // each byte comes well within this
    // headerLimitMs bounds the whole header at 1 s, so only this total limit can end these rows.
    d.headerLimitMs = 1000;
    QVERIFY(!d.DownloadFile(server.url(QStringLiteral("f.bin")), dest()));
    // The script runs on the server thread and may still be sending when the call returns.
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    // hungUp is set only if the server saw a send fail or the socket close, so a client that
    // waited out the 20 s of dripping fails here.
    QVERIFY2(hungUp, "the client waited until the server gave up");
    QVERIFY(!d.lastError.isEmpty());
    // The local part is untouched.
    QCOMPARE(readAll(dest()), QByteArray("0123"));
}

void TestDownload::stopBetweenBlocksKeepsPartAndResumes() {
    const QByteArray content = pattern(50000);
    ScriptedServer server(rangeServer(content));
    HttpDownloader d;
    // Asks to stop at the first progress report, so the call writes at least one block and returns
    // false.
    d.progress = [&](qint64, qint64) { d.StopRequested = true; };
    QVERIFY(!d.DownloadFile(server.url(QStringLiteral("big.bin")), dest()));
    const qint64 part = QFileInfo(dest()).size();
    // The part is strictly between 0 and 50000 bytes and is the start of the content.
    QVERIFY(part > 0 && part < content.size());
    QCOMPARE(readAll(dest()), content.left(part));

    // Without the callback the second call is not asked to stop, although the first call set the
    // flag. It resumes from the part and runs to the end.
    d.progress = nullptr;
    QVERIFY2(d.DownloadFile(server.url(QStringLiteral("big.bin")), dest()), qPrintable(d.lastError));
    QCOMPARE(readAll(dest()), content);
    const QList<QByteArray> requests = server.requests();
    // There is a HEAD and a GET for each call; the fourth request is the resumed GET, starting at
    // the part's size.
    QCOMPARE(requests.size(), 4);
    QVERIFY(requests.at(3).contains("\r\nRANGE: bytes=" + QByteArray::number(part) + "-\r\n"));
}

// The wizard runs the call on a worker thread: from the window's thread, flushPending puts
// everything received on disk while the call still waits (what an abrupt end keeps), and a stop
// ends the wait at once.
void TestDownload::flushAndStopFromAnotherThread() {
    const QByteArray content = pattern(50000);
    std::atomic<bool> hungUp{false};
    ScriptedServer* self = nullptr;
    ScriptedServer server([&](int fd, const QByteArray& request, int) {
        if (request.startsWith("HEAD")) {
            ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n");
            return;
        }
        // The GET answer announces 50000 bytes and sends 10000. It then stays silent for up to
        // 6000 polls of 50 ms, about 300 s, and ends when the client closes.
        ScriptedServer::send(fd, "HTTP/1.1 206 Partial\r\nContent-Length: 50000\r\n"
                                 "Content-Range: bytes 0-49999/50000\r\n\r\n" +
                                     content.left(10000));
        for (int i = 0; i < 6000 && !self->stopping(); ++i) {
            pollfd p{fd, POLLIN, 0};
            char c;
            if (::poll(&p, 1, 50) > 0 && ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0) {
                hungUp = true;
                return;
            }
        }
    });
    self = &server;
    HttpDownloader d;
    // The body timeout is as long as the server's silence, so only a stop can end the call in
    // time.
    d.bodyTimeoutMs = 300000;
    // Atomic because progress runs on the worker thread and is read here.
    std::atomic<qint64> received{0};
    d.progress = [&](qint64 r, qint64) { received = r; };
    std::atomic<bool> ok{true};
    std::unique_ptr<QThread> call(
        QThread::create([&] { ok = d.DownloadFile(server.url(QStringLiteral("big.bin")), dest()); }));
    call->start();
    // On any way out of the test, failed checks included, the worker is stopped and joined. This
    // happens before d and server, which it uses by reference, are destroyed.
    const auto join = qScopeGuard([&] {
        d.StopRequested = true;
        call->wait();
    });
    // Waits until all 10000 bytes sent have been reported.
    QTRY_COMPARE_WITH_TIMEOUT(received.load(), qint64(10000), 30000);
    QVERIFY(d.flushPending());
    QCOMPARE(readAll(dest()), content.left(10000));

    d.StopRequested = true;
    QVERIFY(call->wait(30000));
    QVERIFY(!ok);
    QCOMPARE(d.lastError, QStringLiteral("Stopped"));
    // Written once: the call's own last flush found nothing left.
    QCOMPARE(readAll(dest()), content.left(10000));
    // The server side sees the client close its connection after the stop.
    QTRY_VERIFY_WITH_TIMEOUT(hungUp, 10000);
    QVERIFY(!d.StopRequested); // not meant for the next call
}

void TestDownload::beyondTwoGigabytes() {
    // A sparse local part of 5 GB; the server sends the last ten bytes.
    const qint64 total = 5000000000LL;
    {
        QFile f(dest());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // resize extends the file to 4999999990 bytes without writing them, leaving the file
        // system free to keep them as a hole.
        QVERIFY(f.resize(total - 10));
    }
    // Only a GET starting at 4999999990 gets an answer; any other GET is closed without one, so a
    // wrong offset makes the call fail.
    ScriptedServer server([&](int fd, const QByteArray& request, int) {
        if (request.startsWith("HEAD"))
            ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n");
        else if (request.contains("RANGE: bytes=4999999990-"))
            ScriptedServer::send(fd, "HTTP/1.1 206 Partial\r\nContent-Length: 10\r\n"
                                     "Content-Range: bytes 4999999990-4999999999/5000000000\r\n\r\nABCDEFGHIJ");
    });
    HttpDownloader d;
    QVERIFY2(d.DownloadFile(server.url(QStringLiteral("huge.bin")), dest()), qPrintable(d.lastError));
    // The size and the last ten bytes show that the resume offset survived above 32 bits.
    QCOMPARE(QFileInfo(dest()).size(), total);
    QFile f(dest());
    QVERIFY(f.open(QIODevice::ReadOnly));
    f.seek(total - 10);
    QCOMPARE(f.read(10), QByteArray("ABCDEFGHIJ"));
    // getRequest is checked on its own with 3000000000, beyond the range of a signed 32-bit int,
    // which must appear unchanged in the RANGE line.
    QCOMPARE(getRequest(QStringLiteral("h"), QStringLiteral("p"), 3000000000LL),
             QByteArray("GET /p HTTP/1.1\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                        "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)\r\n"
                        "RANGE: bytes=3000000000-\r\nHost: h\r\n\r\n"));
}

void TestDownload::unreachableServer() {
    // Nobody listens on a port just freed by the probe.
    const quint16 port = freeLoopbackPort();
    HttpDownloader d;
    writeAll(dest(), "part");
    QVERIFY(!d.DownloadFile(QStringLiteral("http://127.0.0.1:%1/f").arg(port), dest()));
    // 99999 is above the largest TCP port.
    QVERIFY(!d.DownloadFile(QStringLiteral("http://127.0.0.1:99999/f"), dest()));
    // A URL with an empty host.
    QVERIFY(!d.DownloadFile(QStringLiteral("http:///f"), dest()));
    QVERIFY(!d.DownloadFile(QStringLiteral("https://127.0.0.1:%1/f").arg(port), dest()));
    // Only the https attempt's error text is checked: it must be a connection failure, not a TLS
    // one.
    QVERIFY2(d.lastError.startsWith(QStringLiteral("Cannot connect")), qPrintable(d.lastError));
    QVERIFY(!d.DownloadFile(QStringLiteral("ftp://127.0.0.1:%1/f").arg(port), dest()));
    QVERIFY(d.lastError.contains(QStringLiteral("https://")));
    // None of the failed calls touched the local part.
    QCOMPARE(readAll(dest()), QByteArray("part"));
}

void TestDownload::overTls_data() {
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<qint64>("existing");
    QTest::newRow("fresh") << true << qint64(-1);
    // Resumes at 70000 of 200000 bytes over TLS.
    QTest::newRow("resumed") << true << qint64(70000);
    QTest::newRow("certificate of an authority not trusted") << false << qint64(70000);
}

// nginx over TLS with a certificate of an authority made for this run; the trusted rows
// trust it in this process only.
void TestDownload::overTls() {
    QFETCH(bool, trusted);
    QFETCH(qint64, existing);
    if (NginxServer::binary().isEmpty())
        QSKIP("nginx is not available");
    // Each row makes a new authority. Trust added by a trusted row stays in the default
    // configuration for the rest of the process, but it covers only that row's authority, so the
    // untrusted row's certificate still fails.
    TestAuthority authority;
    QString error;
    QVERIFY2(authority.make(&error), qPrintable(error));
    if (trusted)
        authority.trustInThisProcess();
    // A server of its own, apart from the plain m_nginx.
    NginxServer server;
    server.useTls(authority.certFile(), authority.keyFile());
    QVERIFY2(server.start(&error), qPrintable(error));
    const QByteArray content = pattern(200000, 5);
    server.put(QStringLiteral("files/app.bin"), content);
    if (existing >= 0)
        writeAll(dest(), content.left(existing));
    HttpDownloader d;
    const QString url = server.url(QStringLiteral("files/app.bin"));
    QVERIFY(url.startsWith(QStringLiteral("https://")));
    const bool ok = d.DownloadFile(url, dest());
    if (trusted) {
        QVERIFY2(ok, qPrintable(d.lastError));
        QCOMPARE(readAll(dest()), content);
        // The resume offset is the local part's size, or 0 when there is no part.
        QCOMPARE(d.ResumeOffset, std::max<qint64>(existing, 0));
    } else {
        QVERIFY(!ok);
        QVERIFY2(d.lastError.startsWith(QStringLiteral("TLS error")), qPrintable(d.lastError));
        // The refused call leaves the 70000-byte part as it was.
        QCOMPARE(readAll(dest()), content.left(existing));
    }
}

// Runs every slot under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
