#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

struct HttpFetchRequest {
    QString url; // http or https
    QList<QPair<QByteArray, QByteArray>> headers;
    int silenceTimeoutMs = 30000; // longest wait for the next bytes
    int totalTimeoutMs = 120000;  // the whole answer, however the server paces it
    qint64 maxBytes = 8 * 1024 * 1024;
};

struct HttpFetchResult {
    bool ok = false;
    QByteArray body;    // only when ok
    QString error;      // why not ok
    int httpStatus = 0; // 0 when no answer came
};

// One GET that never blocks: start() returns at once and finished() comes exactly once,
// through the event loop (also for a URL that cannot be fetched). Fails on any network or HTTP
// error, on silence, past the total time-out, and on a body larger than the cap. abort(), or
// destroying the object, ends a running fetch without finished().
class HttpFetch : public QObject {
    Q_OBJECT
public:
    explicit HttpFetch(HttpFetchRequest request, QObject* parent = nullptr);
    ~HttpFetch() override;

    void start();
    void abort();
    bool running() const { return m_started && !m_done; }

signals:
    void finished(const HttpFetchResult& result);

private:
    void replyFinished();
    void fail(QString error);
    void finish(HttpFetchResult result);
    void dropReply();

    HttpFetchRequest m_request;
    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_silence;
    QTimer m_total;
    QString m_abortReason;
    bool m_started = false;
    bool m_done = false;
};
