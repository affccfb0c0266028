#pragma once

// Loopback servers for the updater's tests: Debian's nginx as the real peer, and a scripted
// server for the faults nginx never makes.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// Listening on port 0 lets the kernel choose an unused port. The probe closes when it goes out of
// scope, which leaves the number free for the caller to bind. If listen fails, serverPort() gives
// 0.
inline quint16 freeLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Tries a fresh blocking connect to the loopback port every 50 ms and returns true at the first
// one accepted. It returns false once timeoutMs has passed since the first try. Each attempt's
// socket is closed at once, so the peer sees a connection that ends without a request.
inline bool waitForPort(quint16 port, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (ok)
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Runs program in folder and waits up to 60 s. The result is true only for a normal exit with code
// 0. Otherwise error, which must not be null, gets the command line, Qt's error text and the
// merged output, so a failing tool explains itself in the test log.
inline bool runTool(const QString& program, const QStringList& args, const QString& folder, QString* error) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Standard input reads as empty, so a tool that would ask for input gets end of file instead
    // of waiting until the timeout.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + u' ' + args.join(u' ') + QStringLiteral(": ") + p.errorString() + u' ' +
                 QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

// A certificate authority made for one test run with openssl, and a server certificate it
// signs for 127.0.0.1 (also as "localhost").
class TestAuthority {
public:
    // Three openssl steps, each needing the files of the one before: a self-signed P-256 authority
    // valid for two days, a server key with a signing request, and that request signed by the
    // authority with the extensions of server.ext. The && chain stops at the first failing step,
    // whose message is then left in error. -nodes leaves the keys without a passphrase, so nginx
    // can load server.key unattended.
    bool make(QString* error) {
        const QString d = m_dir.path();
        // The extension file is written before the chain because the third step reads it. CA:FALSE
        // keeps the server certificate from signing others.
        writeConf(d + QStringLiteral("/server.ext"),
                  "basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n"
                  "extendedKeyUsage=serverAuth\n");
        return runTool(QStringLiteral("openssl"),
                       {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
                        "2", "-subj", "/CN=Pinlet test authority", "-keyout", "ca.key", "-out", "ca.pem", "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"},
                       d, error) &&
               runTool(QStringLiteral("openssl"),
                       {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj",
                        "/CN=127.0.0.1", "-keyout", "server.key", "-out", "server.csr"},
                       d, error) &&
               runTool(QStringLiteral("openssl"),
                       {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                        "-days", "2", "-extfile", "server.ext", "-out", "server.pem"},
                       d, error);
    }
    QString caFile() const { return m_dir.path() + QStringLiteral("/ca.pem"); }
    QString certFile() const { return m_dir.path() + QStringLiteral("/server.pem"); }
    QString keyFile() const { return m_dir.path() + QStringLiteral("/server.key"); }

    // This process, and nothing else, trusts the authority besides the system's own.
    void trustInThisProcess() const {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificates(QSslCertificate::fromPath(caFile()));
        QSslConfiguration::setDefaultConfiguration(conf);
    }

private:
    // A write that fails or comes up short ends the test process with qFatal, since the
    // certificate steps cannot work without the file.
    static void writeConf(const QString& path, const QByteArray& text) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
            qFatal("cannot write %s: %s", qPrintable(path), qPrintable(f.errorString()));
    }
    QTemporaryDir m_dir;
};

// A minisign key pair made for one test run (without a password), and signatures made with
// Debian's minisign tool.
class MinisignSigner {
public:
    bool make(QString* error) {
        // -W makes the secret key without a password, so sign() can run minisign with nothing to
        // type.
        return runTool(QStringLiteral("minisign"), {"-G", "-W", "-p", "key.pub", "-s", "key.sec"}, m_dir.path(), error);
    }
    // The key's base64 line, as Update.ini holds it.
    QByteArray publicKeyLine() const {
        // key.pub holds a comment line and then the base64 key; value(1) takes that second line.
        // An unreadable file, or one with fewer lines, gives an empty array.
        QFile f(m_dir.path() + QStringLiteral("/key.pub"));
        const QList<QByteArray> lines = f.open(QIODevice::ReadOnly) ? f.readAll().split('\n') : QList<QByteArray>();
        return lines.value(1).trimmed();
    }
    // The .minisig of bytes; legacy: over the bytes themselves instead of their BLAKE2b-512.
    QByteArray sign(const QByteArray& bytes, bool legacy = false) const {
        const QString file = m_dir.path() + QStringLiteral("/signed.htm");
        // The old signature is removed first. A minisign failure then returns an empty array
        // rather than the signature of earlier bytes.
        QFile::remove(file + QStringLiteral(".minisig"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s: %s", qPrintable(file), qPrintable(f.errorString()));
        f.close();
        QStringList args{"-S", "-s", "key.sec", "-m", "signed.htm"};
        if (legacy)
            args.append(QStringLiteral("-l"));
        QString error;
        // A failure only warns; the caller sees it as the empty result.
        if (!runTool(QStringLiteral("minisign"), args, m_dir.path(), &error))
            qWarning("%s", qPrintable(error));
        QFile sig(file + QStringLiteral(".minisig"));
        return sig.open(QIODevice::ReadOnly) ? sig.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

// nginx on 127.0.0.1 with a prefix, configuration and logs of its own, serving root(); over
// TLS when a certificate is given before start().
class NginxServer {
public:
    void useTls(const QString& certFile, const QString& keyFile) {
        m_cert = certFile;
        m_key = keyFile;
    }

    static QString binary() {
        // The fixed install places are tried before a search of PATH. An empty result means nginx
        // was not found, and callers take that as a reason to skip.
        for (const char* p : {"/usr/sbin/nginx", "/usr/local/sbin/nginx"})
            if (QFile::exists(QString::fromLatin1(p)))
                return QString::fromLatin1(p);
        return QStandardPaths::findExecutable(QStringLiteral("nginx"));
    }

    // False (with the reason in error) when it could not start.
    bool start(QString* error) {
        if (!m_dir.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        // root holds the served files. temp is named by every *_temp_path line, so nginx writes no
        // temporary files outside this folder.
        QDir(m_dir.path()).mkpath(QStringLiteral("root"));
        QDir(m_dir.path()).mkpath(QStringLiteral("temp"));
        // Up to five tries, each on a newly chosen port. If nginx exits during the wait, for
        // instance because the port is taken by then, it is stopped and the next try rewrites the
        // configuration with another port.
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_port = freeLoopbackPort();
            const QString d = m_dir.path();
            QFile conf(d + QStringLiteral("/nginx.conf"));
            if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                *error = conf.fileName() + QStringLiteral(": ") + conf.errorString();
                return false;
            }
            // daemon off and master_process off keep nginx as a single foreground process: the
            // very child that m_process tracks and terminates. The types block makes .htm files
            // text/html and leaves everything else application/octet-stream. With a certificate,
            // %3 turns the listen line into an ssl listener followed by the certificate and key
            // lines, and the template's own semicolon closes the last of them.
            conf.write(QStringLiteral(
                           "daemon off;\nmaster_process off;\nworker_processes 1;\npid %1/nginx.pid;\n"
                           "error_log %1/error.log;\nevents { worker_connections 64; }\n"
                           "http {\n  access_log %1/access.log;\n  client_body_temp_path %1/temp;\n"
                           "  proxy_temp_path %1/temp;\n  fastcgi_temp_path %1/temp;\n  uwsgi_temp_path %1/temp;\n"
                           "  scgi_temp_path %1/temp;\n  default_type application/octet-stream;\n"
                           "  types { text/html htm; }\n  sendfile on;\n"
                           "  server {\n    listen 127.0.0.1:%2%3;\n    root %1/root;\n    location / { }\n  }\n}\n")
                           .arg(d)
                           .arg(m_port)
                           .arg(m_cert.isEmpty()
                                    ? QString()
                                    : QStringLiteral(" ssl;\n    ssl_certificate %1;\n    ssl_certificate_key %2")
                                          .arg(m_cert, m_key))
                           .toUtf8());
            conf.close();
            // Merged output lets the final error show what nginx printed after the contents of
            // error.log.
            m_process.setProcessChannelMode(QProcess::MergedChannels);
            // A test that crashes must not leave its server running.
            m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
            m_process.start(binary(), {QStringLiteral("-p"), d, QStringLiteral("-e"), d + QStringLiteral("/error.log"),
                                       QStringLiteral("-c"), d + QStringLiteral("/nginx.conf")});
            if (!m_process.waitForStarted(10000)) {
                *error = m_process.errorString();
                return false;
            }
            QElapsedTimer clock;
            clock.start();
            // Waits up to 15 s for the port to accept connections, probing in 200 ms steps. It
            // stops at once if nginx has exited, as it does when its configuration or port is
            // refused.
            while (clock.elapsed() < 15000 && m_process.state() == QProcess::Running) {
                if (waitForPort(m_port, 200))
                    return true;
            }
            // Leaves no half-started process behind before the next try or the final report.
            stop();
        }
        // After five failed tries the reason comes from error.log and whatever nginx printed.
        QFile log(m_dir.path() + QStringLiteral("/error.log"));
        const QByteArray logged = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        *error = QStringLiteral("nginx did not start: ") + QString::fromLocal8Bit(logged + m_process.readAll());
        return false;
    }
    void stop() {
        // terminate sends SIGTERM, and a process still there after 10 s is killed. On a server
        // that never started or has already stopped this does nothing, so the destructor can call
        // it again.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }
    ~NginxServer() { stop(); }

    quint16 port() const { return m_port; }
    QString root() const { return m_dir.path() + QStringLiteral("/root"); }
    // The scheme follows whether useTls was given a certificate. path is appended as given,
    // without encoding.
    QString url(const QString& path = QString()) const {
        return QStringLiteral("%1://127.0.0.1:%2/").arg(m_cert.isEmpty() ? "http" : "https").arg(m_port) + path;
    }
    // Creates the folders of name under root() as needed and replaces the file. A failed open
    // records a test failure and returns from put only, so the caller's test carries on.
    void put(const QString& name, const QByteArray& bytes) const {
        const QString path = root() + u'/' + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path + QStringLiteral(": ") + f.errorString()));
        f.write(bytes);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_cert;
    QString m_key;
};

// A server that answers each connection with a script and records what it was sent.
class ScriptedServer {
public:
    // Called on the server's thread with the connection, the request header received, and the
    // number of the connection (0 for the first).
    using Script = std::function<void(int fd, const QByteArray& request, int index)>;

    explicit ScriptedServer(Script script) : m_script(std::move(script)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    // Sets the flag, then waits for the thread. run() sees the flag within its 50 ms poll, but a
    // script in progress must return first, so long-running scripts watch stopping().
    ~ScriptedServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    quint16 port() const { return m_port; }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port) + path; }
    // Returns a copy taken under the mutex, since the server thread appends while the test reads.
    QList<QByteArray> requests() const {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    bool stopping() const { return m_stop; }

    // Loops until every byte is sent. It stops silently on the first error or zero-byte send, so a
    // peer that has gone away just cuts the answer short. MSG_NOSIGNAL keeps such a write from
    // raising SIGPIPE.
    static void send(int fd, const QByteArray& bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }

private:
    // Accepts one connection at a time, so scripts never run in parallel and index counts
    // connections in the order they arrive.
    void run() {
        int index = 0;
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // The 50 ms poll keeps the loop checking m_stop while no client comes.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            QByteArray request;
            char c;
            // Reads the header one byte at a time, so nothing after the blank line is taken from
            // the socket. Reading ends at the blank line, at 64 KiB, after 10 s without a byte, or
            // on close. In every case the request is recorded and the script called, possibly with
            // a partial or empty header.
            while (!request.endsWith("\r\n\r\n") && request.size() < 65536) {
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 10000) <= 0 || ::recv(fd, &c, 1, 0) != 1)
                    break;
                request += c;
            }
            {
                QMutexLocker lock(&m_mutex);
                m_requests.append(request);
            }
            // The connection is closed when the script returns, which ends any answer it sent.
            m_script(fd, request, index++);
            ::close(fd);
        }
    }

    Script m_script;
    int m_listen = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    // Set only by the destructor; read by run() and, through stopping(), by scripts on the server
    // thread.
    std::atomic<bool> m_stop{false};
    // Mutable so that the const requests() can lock it.
    mutable QMutex m_mutex;
    QList<QByteArray> m_requests;
};

// A web site on the scripted server: GET of one of its files answers 200 with the file, HEAD
// with its length, and a "RANGE: bytes=N-" GET with 206 and the rest. A ranged GET of the held
// file from its start sends the header and heldBytes of the body, then holds the rest back
// until release(), or until the client hangs up.
class HeldSite {
public:
    HeldSite(QMap<QString, QByteArray> files, QString held, qint64 heldBytes)
        : m_files(std::move(files)), m_held(std::move(held)), m_heldBytes(heldBytes),
          m_server([this](int fd, const QByteArray& request, int) { serve(fd, request); }) {}

    // Lets a held answer continue. It is never reset, so later ranged GETs of the held file are
    // sent whole.
    void release() { m_released = true; }
    QString url(const QString& path) const { return m_server.url(path); }
    QList<QByteArray> requests() const { return m_server.requests(); }

private:
    void serve(int fd, const QByteArray& request) {
        // The request line splits at blanks into method, target and version. The file name is the
        // target without its leading slash, taken as is, with no decoding. Example: "GET /a/b.bin
        // HTTP/1.1" gives the name a/b.bin.
        const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
        const QString name = QString::fromUtf8(line.value(1).mid(1));
        const auto file = m_files.constFind(name);
        if (file == m_files.constEnd()) {
            ScriptedServer::send(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        const QByteArray& content = *file;
        const QByteArray length = QByteArray::number(content.size());
        if (line.value(0) == "HEAD") {
            ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n");
            return;
        }
        // Only the exact spelling "RANGE: bytes=" counts as a ranged request; any other GET gets
        // 200 and the whole file.
        const qsizetype r = request.indexOf("RANGE: bytes=");
        if (r < 0) {
            ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n" + content);
            return;
        }
        // 13 is the length of "RANGE: bytes=", so the number runs up to the next '-'. Example:
        // "RANGE: bytes=4-" gives from 4, and 10 bytes of content get a 206 with Content-Range
        // bytes 4-9/10 and 6 bytes of body. A from past the end gives an empty body.
        const qint64 from = request.mid(r + 13, request.indexOf('-', r + 13) - r - 13).toLongLong();
        const QByteArray body = content.mid(from);
        ScriptedServer::send(fd, "HTTP/1.1 206 Partial Content\r\nContent-Length: " + QByteArray::number(body.size()) +
                                     "\r\nContent-Range: bytes " + QByteArray::number(from) + "-" +
                                     QByteArray::number(content.size() - 1) + "/" + length + "\r\n\r\n");
        // Only a GET of the held file from byte 0 is held; a resume from any other offset is
        // served at once.
        if (name != m_held || from != 0) {
            ScriptedServer::send(fd, body);
            return;
        }
        ScriptedServer::send(fd, body.left(m_heldBytes));
        while (!m_released && !m_server.stopping()) {
            // The client sends nothing more: readable means it has hung up.
            pollfd p{fd, POLLIN, 0};
            char c;
            // A recv of 0 or less on a readable socket means the client closed. Any byte it does
            // send is read and ignored. The 50 ms poll also lets the loop notice release() or the
            // server stopping.
            if (::poll(&p, 1, 50) > 0 && ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0)
                return;
        }
        // When the server stops without release(), the rest is never sent and the connection just
        // closes.
        if (m_released)
            ScriptedServer::send(fd, body.mid(m_heldBytes));
    }

    QMap<QString, QByteArray> m_files;
    QString m_held;
    qint64 m_heldBytes;
    std::atomic<bool> m_released{false};
    ScriptedServer m_server; // last: its thread starts serving once the rest is in place
};

// Makes deterministic test content: a fixed recurrence started from seed, with bits 16 to 23 of
// the state taken for each byte. Equal arguments give equal bytes, and pattern(n, s) is the first
// n bytes of any longer pattern with the same seed, which lets tests build a local part with
// left().
inline QByteArray pattern(qint64 size, int seed = 7) {
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (qint64 i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 16);
    }
    return b;
}

// A missing or unreadable file gives an empty array, so tests cannot tell it from an empty file.
inline QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Creates the parent folders first. As in put, a failed open records a failure and returns from
// this function only.
inline void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path + QStringLiteral(": ") + f.errorString()));
    f.write(bytes);
}
