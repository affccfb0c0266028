#pragma once

#include "TcpConnection.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

// Splitting an update URL: blanks trimmed, an "http://" or "https://" in any case dropped, then the text
// before the first "/" is the host (with its port, if one is written) and the text after it
// the path. A URL without "/" after the host yields the host as the path too.
QString UrlHost(const QString& url);
QString UrlPath(const QString& url);
// True when the URL asks for TLS ("https://", in any case).
bool isHttpsUrl(const QString& url);
// The host text split into name and port; defaultPort when none is written. An IPv6 address
// stands in brackets. An empty name means the text is no usable host.
std::pair<QString, quint16> hostAndPort(const QString& hostText, quint16 defaultPort = 80);

// The request texts sent to the update server.
QByteArray headRequest(const QString& host, const QString& path);
QByteArray getRequest(const QString& host, const QString& path, qint64 from);

// A count as the progress text shows it: grouped in thousands with the locale's separator,
// nothing at all for 0.
QString formatCount(qint64 value);
QString progressText(qint64 received, qint64 remaining);

struct SocketLine {
    QByteArray text;      // ends with the terminator; empty when no whole line came
    bool closed = false;  // the peer has closed the connection
    bool tooLong = false; // maxBytes came without the terminator
};

// Reads one line byte by byte. The time-out applies to each byte; the deadline, when one is
// given, to the whole line. A line longer than maxBytes comes back empty, as does one cut
// short by a time-out, the deadline or a close.
SocketLine ReadSocketLine(TcpConnection& connection, int timeoutMs, const QByteArray& terminator,
                          qsizetype maxBytes = 8192, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

// The updater's own HTTP/1.1 client, over TLS for https:// URLs: HEAD for the full length,
// then a ranged GET that continues the destination file from its size. A destination at
// least as long as the file on the server is started again from its first byte. Everything
// received is kept in the file.
// A call blocks; the wizard runs it on a worker thread. Only StopRequested and flushPending()
// may be used from another thread while a call runs.
class HttpDownloader {
public:
    // Fetches url into dest, continuing what dest already holds. True only when dest now
    // holds the whole resource. Raises nothing.
    bool DownloadFile(const QString& url, const QString& dest);

    // State of the last call, read once it has returned.
    QString RequestHost;
    QString RequestPath;
    qint64 ResumeOffset = 0;
    bool RangeAnswered = false;
    // Ends the running call within a moment, keeping what has arrived; when set between calls,
    // the next call ends at once. Cleared when a call returns.
    std::atomic<bool> StopRequested{false};

    // Called after every body block with the values of the progress display, on the thread of
    // the call.
    std::function<void(qint64 received, qint64 remaining)> progress;

    int connectTimeoutMs = 60000;
    // Each header byte and each body block must arrive within its time-out; the whole header
    // of one answer within headerLimitMs and maxHeaderBytes, however the server paces it.
    int headerTimeoutMs = 60000;
    int headerLimitMs = 60000;
    int bodyTimeoutMs = 60000;
    qsizetype maxHeaderBytes = 64 * 1024;

    // Why the last call failed; empty after a success.
    QString lastError;

    // Writes what has been received but not yet written to the file of the running call.
    // The program calls it, from any thread, before it ends abruptly in the middle of a download.
    bool flushPending();

private:
    enum class Header { Complete, Failed };
    Header readHeader(int& status, QList<QByteArray>& lines);
    bool flushPendingLocked();

    TcpConnection DownloadSocket;
    QMutex m_pendingLock; // guards m_file, m_pending and m_pendingBytes
    QFile* m_file = nullptr;
    std::unique_ptr<char[]> m_pending;
    qint64 m_pendingBytes = 0;
};
