/*
 * Runs one asynchronous GET through a QNetworkAccessManager created on first start, bounded by two
 * single-shot timers. m_silence restarts whenever headers or data arrive; m_total bounds the whole
 * fetch. Every ending goes through finish, which sets m_done first so only one result is emitted,
 * stops both timers and drops the reply before emitting finished. abort and the destructor drop
 * the reply without emitting anything.
 */
#include "HttpFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

HttpFetch::HttpFetch(HttpFetchRequest request, QObject* parent) : QObject(parent), m_request(std::move(request)) {
    // A coarse timer may fire a little early; a time-out never should.
    for (QTimer* timer : {&m_silence, &m_total}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_silence, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("Nothing arrived for %1 ms").arg(m_request.silenceTimeoutMs)); });
    connect(&m_total, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("No complete answer within %1 ms").arg(m_request.totalTimeoutMs)); });
}

HttpFetch::~HttpFetch() {
    dropReply();
}

void HttpFetch::start() {
    // A second start does nothing, so one object fetches at most once.
    if (m_started)
        return;
    m_started = true;
    const QUrl url(m_request.url, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        // Never from inside start(): the caller may not be ready for the answer yet.
        QMetaObject::invokeMethod(
            this, [this] { fail(QStringLiteral("Invalid URL: %1").arg(m_request.url)); }, Qt::QueuedConnection);
        return;
    }
    // Made on the first fetch only; as a child of this object it is deleted with it.
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    for (const auto& h : m_request.headers)
        request.setRawHeader(h.first, h.second);
    m_reply = m_manager->get(request);
    auto heardFromServer = [this] { m_silence.start(m_request.silenceTimeoutMs); };
    connect(m_reply, &QNetworkReply::metaDataChanged, this, heardFromServer);
    // total is the announced length (-1 when none is announced), so only received catches a body
    // whose length was not announced.
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this, heardFromServer](qint64 received, qint64 total) {
        heardFromServer();
        // An announced length over the cap is refused before its bytes come.
        if (received > m_request.maxBytes || total > m_request.maxBytes)
            fail(QStringLiteral("The answer is larger than %1 bytes").arg(m_request.maxBytes));
    });
    connect(m_reply, &QNetworkReply::finished, this, &HttpFetch::replyFinished);
    m_silence.start(m_request.silenceTimeoutMs);
    m_total.start(m_request.totalTimeoutMs);
}

void HttpFetch::abort() {
    m_done = true;
    m_silence.stop();
    m_total.stop();
    dropReply();
}

void HttpFetch::fail(QString error) {
    // After finish or abort nothing more is reported; this also swallows a timer or progress
    // signal that arrives late.
    if (m_done)
        return;
    HttpFetchResult result;
    result.error = std::move(error);
    // Read before finish drops the reply; it stays 0 when no status line came.
    if (m_reply)
        result.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    finish(std::move(result));
}

void HttpFetch::replyFinished() {
    if (m_done || !m_reply)
        return;
    HttpFetchResult result;
    result.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_reply->error() != QNetworkReply::NoError) {
        result.error = m_reply->errorString();
    } else {
        // Reading one byte past the cap tells a body exactly at the cap from a longer one: with
        // maxBytes 10, reading 11 bytes means too large.
        result.body = m_reply->read(m_request.maxBytes + 1);
        if (result.body.size() > m_request.maxBytes) {
            result.body.clear();
            result.error = QStringLiteral("The answer is larger than %1 bytes").arg(m_request.maxBytes);
        } else {
            result.ok = true;
        }
    }
    finish(std::move(result));
}

void HttpFetch::finish(HttpFetchResult result) {
    if (m_done)
        return;
    m_done = true;
    m_silence.stop();
    m_total.stop();
    dropReply();
    // Last: a receiver may delete this object.
    emit finished(result);
}

void HttpFetch::dropReply() {
    // m_reply is cleared first, so no later path sees a reply being torn down. Disconnecting from
    // this keeps the finished signal that abort sends from reaching replyFinished. deleteLater
    // avoids deleting the reply while one of its own signals may be running.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}
