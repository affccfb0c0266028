#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>

class QSslSocket;

// A blocking TCP client connection, plain or over TLS. Every wait is cut into short slices;
// between slices the idle callback runs and may abort the wait (a stop asked for from another
// thread). A TLS connection checks the server's certificate against the system's store (Qt's
// default TLS configuration) and the host name; it needs no event loop.
class TcpConnection {
public:
    // Returns false to abort the wait that is running.
    using Idle = std::function<bool()>;

    enum class Wait { Ready, TimedOut, Aborted };

    TcpConnection();
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    void setIdle(Idle idle) { m_idle = std::move(idle); }

    // Resolves host and connects, with TLS when tls is set; throws PinletError on failure, with
    // the TLS error when the handshake or the certificate fails.
    void open(const QString& host, quint16 port, int timeoutMs, bool tls = false);
    void close();
    bool isOpen() const { return m_fd >= 0 || m_tls; }

    // Sends all of data; throws PinletError on failure.
    void sendAll(const QByteArray& data);
    // Waits until data can be read or the peer has closed. Ready on both.
    Wait waitReadable(int timeoutMs);
    // Receives what is there, at most size bytes, without waiting. 0: the peer has closed;
    // -1: nothing there yet. Throws PinletError on a socket error.
    qint64 receiveNow(char* buffer, std::size_t size);

private:
    void openTls(const QString& host, quint16 port, int timeoutMs);
    void sendTls(const QByteArray& data);
    Wait waitTls(int timeoutMs);

    int m_fd = -1;
    std::unique_ptr<QSslSocket> m_tls;
    Idle m_idle;
};
