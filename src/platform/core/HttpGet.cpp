/*
 * Runs a GET that returns only when done, spinning a local QEventLoop until the reply finishes. A
 * silence timer, an overall timer and a size check each abort the reply and set a flag. After the
 * loop those flags decide the error before the reply's own error is consulted.
 */
#include "HttpGet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

HttpGetResult httpGet(const QString& url, int silenceMs, const QList<QPair<QByteArray, QByteArray>>& headers,
                      qint64 maxBytes, int totalMs) {
    HttpGetResult result;
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty() || (u.scheme() != u"http" && u.scheme() != u"https")) {
        result.error = QStringLiteral("Invalid URL: %1").arg(url);
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(u);
    for (const auto& h : headers)
        request.setRawHeader(h.first, h.second);
    QPointer<QNetworkReply> reply = manager.get(request);
    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        // Aborting makes the reply finish, and finished quits the loop.
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        // Any progress counts as activity and restarts the silence timer.
        silence.start(silenceMs);
        if (received > maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer overall;
    overall.setSingleShot(true);
    QObject::connect(&overall, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    silence.start(silenceMs);
    overall.start(totalMs);
    // Runs the loop only if the reply has not finished already, since a finished signal sent
    // before the connection would never quit it.
    if (!reply->isFinished())
        loop.exec();
    silence.stop();
    overall.stop();
    // The flags come before reply->error(), which after an abort reports only that the operation
    // was cancelled.
    if (timedOut)
        result.error = QStringLiteral("Timed out");
    else if (tooLarge)
        result.error = QStringLiteral("Answer too large");
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    else {
        result.ok = true;
        result.body = reply->readAll();
    }
    reply->deleteLater();
    return result;
}
