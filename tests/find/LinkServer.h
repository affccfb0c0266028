#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A web server on 127.0.0.1 for the link check: each path answers as its route says, and
// every request is noted as "METHOD /path".
class LinkServer : public QObject {
public:
    struct Answer {
        Answer(int status = 200, QByteArray location = {}, bool silent = false, int delayMs = 0)
            : status(status), location(std::move(location)), silent(silent), delayMs(delayMs) {}
        int status;
        QByteArray location; // sent as Location when set
        bool silent;         // takes the request and never answers
        int delayMs;         // answers this long after the request
    };
    // Routes by path; what a HEAD gets may differ from what a GET gets.
    QHash<QByteArray, Answer> head;
    QHash<QByteArray, Answer> get;
    QList<QByteArray> requests;

    LinkServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
            }
        });
    }
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }
    // Every route for both methods.
    void route(const QByteArray& path, Answer answer) {
        head.insert(path, answer);
        get.insert(path, answer);
    }

private:
    void serve(QTcpSocket* s) {
        QByteArray& buffer = m_buffers[s];
        buffer += s->readAll();
        int end;
        while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
            buffer.remove(0, end + 4);
            const QByteArray method = line.value(0);
            const QByteArray path = line.value(1);
            requests.append(method + ' ' + path);
            const Answer a = (method == "HEAD" ? head : get).value(path, Answer(404));
            if (a.silent)
                return;
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + " Status\r\n";
            if (!a.location.isEmpty())
                reply += "Location: " + a.location + "\r\n";
            const QByteArray body = method == "HEAD" ? QByteArray() : QByteArray(64 * 1024, 'x');
            reply += "Content-Length: " + QByteArray::number(method == "HEAD" ? 64 * 1024 : body.size()) + "\r\n\r\n";
            if (a.delayMs > 0)
                QTimer::singleShot(a.delayMs, s, [s, answer = reply + body] { s->write(answer); });
            else
                s->write(reply + body);
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
