/*
 * Tests HttpFetch, which takes an HttpFetchRequest (URL, headers, silence and total time-outs,
 * byte cap), begins with start() and reports through its finished signal with an HttpFetchResult.
 * LoopbackHttp plays the server: it answers with a set status and body or a raw response, can stay
 * silent or drip its bytes, and records each request head it receives. The tests check the result
 * fields, the headers sent, the time taken, and that finished comes exactly once, never from
 * inside start(), and not at all after abort() or deletion.
 */
#include "HttpFetch.h"
#include "LoopbackHttp.h"

#include <QElapsedTimer>
#include <QtTest>

// The one HTTP fetch of both programs, against a loopback server.
class TestHttpFetch : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void unfetchableUrl_data();
    void unfetchableUrl();
    void endedMidwaySaysNothing_data();
    void endedMidwaySaysNothing();
};

// Lets QSignalSpy store HttpFetchResult in a QVariant, so value<HttpFetchResult>() can read the
// emitted result.
Q_DECLARE_METATYPE(HttpFetchResult)

void TestHttpFetch::answers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("dripMs");
    QTest::addColumn<int>("silenceMs");
    QTest::addColumn<int>("totalMs");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("error"); // how the error starts; empty: the fetch succeeds; "*": any error
    const QByteArray k5 = QByteArray(5000, 'x');
    // When raw is empty, the server builds its answer from status and body; otherwise it sends raw
    // byte for byte.
    QTest::newRow("success") << 200 << QByteArray("20991231\n") << QByteArray() << false << 0 << 2000 << 2000
                             << qint64(1000) << 200 << "";
    // 1000 bytes with a 1000-byte cap succeeds: the cap is inclusive.
    QTest::newRow("body just at the cap")
        << 200 << QByteArray(1000, 'a') << QByteArray() << false << 0 << 2000 << 2000 << qint64(1000) << 200 << "";
    QTest::newRow("HTTP error status") << 404 << QByteArray("20991231\n") << QByteArray() << false << 0 << 2000 << 2000
                                       << qint64(1000) << 404 << "Error transferring";
    QTest::newRow("server error status") << 500 << QByteArray("oops") << QByteArray() << false << 0 << 2000 << 2000
                                         << qint64(1000) << 500 << "Error transferring";
    // No header ever arrives, so httpStatus stays 0.
    QTest::newRow("silent server") << 200 << QByteArray() << QByteArray() << true << 0 << 300 << 1500 << qint64(1000)
                                   << 0 << "Nothing arrived for 300 ms";
    // Each byte comes well within the silence time-out; only the total one ends it.
    QTest::newRow("trickling server") << 200 << QByteArray() << QByteArray() << false << 50 << 1000 << 700
                                      << qint64(1000000) << 200 << "No complete answer within 700 ms";
    // 5000 bytes against a 1000-byte cap, with the length announced in the answer's header.
    QTest::newRow("announced length over the cap") << 200 << k5 << QByteArray() << false << 0 << 2000 << 2000
                                                   << qint64(1000) << 200 << "The answer is larger than 1000 bytes";
    // No Content-Length: the server closes the connection after 5000 bytes, so the cap must be
    // enforced on the bytes received.
    QTest::newRow("unannounced length over the cap")
        << 200 << QByteArray() << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + k5 << false << 0 << 2000 << 2000
        << qint64(1000) << 200 << "The answer is larger than 1000 bytes";
    // A list cut short must never pass for the whole list.
    QTest::newRow("cut short") << 200 << QByteArray()
                               << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n[Pinlet]\n") << false << 0
                               << 2000 << 2000 << qint64(1000) << 200 << "*";
}

void TestHttpFetch::answers() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, raw);
    QFETCH(bool, silent);
    QFETCH(int, dripMs);
    QFETCH(int, silenceMs);
    QFETCH(int, totalMs);
    QFETCH(qint64, maxBytes);
    QFETCH(int, httpStatus);
    QFETCH(QString, error);
    LoopbackHttp site;
    site.status = status;
    site.body = body;
    site.raw = raw;
    site.silent = silent;
    site.dripMs = dripMs;
    HttpFetchRequest request;
    request.url = site.url() + QStringLiteral("/upd/pinlet.htm");
    request.headers = {{"Accept", "text/html, */*"}, {"X-Probe", "1"}};
    request.silenceTimeoutMs = silenceMs;
    request.totalTimeoutMs = totalMs;
    request.maxBytes = maxBytes;
    HttpFetch fetch(request);
    QSignalSpy spy(&fetch, &HttpFetch::finished);
    QElapsedTimer clock;
    clock.start();
    fetch.start();
    QVERIFY(fetch.running());
    // The 30 s wait is generous; every row ends within about 2 s.
    QVERIFY(spy.wait(30000));
    const qint64 took = clock.elapsed();
    QVERIFY(!fetch.running());
    // The first emission's first argument.
    const auto result = spy.at(0).at(0).value<HttpFetchResult>();
    // Qt may send a GET again when the server closes early; each one asks for the same.
    QVERIFY(!site.heads.isEmpty());
    for (const QByteArray& head : std::as_const(site.heads)) {
        QVERIFY(head.startsWith("GET /upd/pinlet.htm "));
        QVERIFY(head.contains("\r\nX-Probe: 1"));
        QVERIFY(head.contains("\r\nAccept: text/html, */*"));
    }
    if (error.isEmpty()) {
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.body, body);
        QVERIFY(result.error.isEmpty());
    } else {
        QVERIFY(!result.ok);
        // "*" accepts any non-empty error; otherwise the error must begin with the expected text.
        QVERIFY2(error == u"*" ? !result.error.isEmpty() : result.error.startsWith(error), qPrintable(result.error));
        QVERIFY(result.body.isEmpty());
    }
    QCOMPARE(result.httpStatus, httpStatus);
    if (silent)
        QVERIFY2(took >= silenceMs, "gave up before the server fell silent for long enough");
    // Once: nothing more comes when the other deadline passes too.
    QTest::qWait(int(std::max<qint64>(0, std::max(silenceMs, totalMs) - clock.elapsed())) + 100);
    QCOMPARE(spy.size(), 1);
}

void TestHttpFetch::unfetchableUrl_data() {
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << "";
    QTest::newRow("no scheme or host") << "/pinlet.htm";
    QTest::newRow("no host") << "http:///pinlet.htm";
    QTest::newRow("another scheme") << "ftp://127.0.0.1/pinlet.htm";
    // No server is started: each of these URLs must fail before any connection is made.
    QTest::newRow("blank in the host") << "http://a b/pinlet.htm";
}

void TestHttpFetch::unfetchableUrl() {
    QFETCH(QString, url);
    HttpFetchRequest request;
    request.url = url;
    HttpFetch fetch(request);
    QSignalSpy spy(&fetch, &HttpFetch::finished);
    fetch.start();
    // The answer comes through the event loop, never from inside start().
    QCOMPARE(spy.size(), 0);
    QVERIFY(spy.wait(5000));
    const auto result = spy.at(0).at(0).value<HttpFetchResult>();
    QVERIFY(!result.ok);
    // The error repeats the URL exactly, so the empty row expects "Invalid URL: " with nothing
    // after it.
    QCOMPARE(result.error, QStringLiteral("Invalid URL: ") + url);
    QTest::qWait(50);
    QCOMPARE(spy.size(), 1);
}

void TestHttpFetch::endedMidwaySaysNothing_data() {
    QTest::addColumn<bool>("destroy"); // else abort()
    QTest::newRow("abort") << false;
    QTest::newRow("destroy") << true;
}

void TestHttpFetch::endedMidwaySaysNothing() {
    QFETCH(bool, destroy);
    LoopbackHttp site;
    site.silent = true;
    HttpFetchRequest request;
    request.url = site.url() + QStringLiteral("/v.ini");
    request.silenceTimeoutMs = 200;
    request.totalTimeoutMs = 300;
    auto* fetch = new HttpFetch(request);
    QSignalSpy spy(fetch, &HttpFetch::finished);
    fetch->start();
    // Waits until the server has seen the request, so the fetch is really in flight when it is
    // ended.
    QTRY_COMPARE_WITH_TIMEOUT(site.heads.size(), 1, 10000);
    if (destroy) {
        delete fetch;
        fetch = nullptr;
    } else {
        fetch->abort();
        QVERIFY(!fetch->running());
    }
    // Both deadlines pass: nothing comes.
    QTest::qWait(600);
    QCOMPARE(spy.size(), 0);
    // In the destroy row, fetch is already null, and deleting null does nothing.
    delete fetch;
}

// Runs the tests under a QCoreApplication; no widgets are needed.
QTEST_GUILESS_MAIN(TestHttpFetch)
#include "tst_httpfetch.moc"
