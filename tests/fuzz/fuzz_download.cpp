// Any bytes as the server's answers to the updater's download: a server thread on 127.0.0.1
// answers the HEAD request with one part of the input and the ranged GET with the rest. The
// download may fail; it may report success only when the file holds exactly the resource the
// answers describe, and whatever it keeps after a failure must be the start of that resource,
// since the next pass continues from there. A part as long as the resource or longer is
// fetched again from byte 0. Nothing else may appear in the target's folder.
//
// Input: byte 0 says what the file holds before (bit 4: no file; else its low 4 bits give the
// length of a partial file); bytes 1-2 (little-endian) the length of the HEAD answer; the rest
// is the HEAD answer, then the GET answer.
#include "FuzzSupport.h"
#include "HttpDownload.h"

#include <QDirIterator>

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// An answer as a correct client reads it: status line, "name: value" fields, an empty line.
struct Answer {
    bool complete = false;   // an empty line ended the header
    bool wellFormed = false; // a status line, and the fields that decide the file well spelt
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> fields; // lower-case name, trimmed value
    QByteArray body;

    QList<QByteArray> values(const QByteArray& name) const {
        QList<QByteArray> out;
        for (const auto& [n, v] : fields)
            if (n == name)
                out.append(v);
        return out;
    }
    // The value of a field that may appear once (or repeated alike); false when repeated differently.
    bool single(const QByteArray& name, QByteArray& value) const {
        const QList<QByteArray> all = values(name);
        value = all.value(0);
        return std::all_of(all.begin(), all.end(), [&](const QByteArray& v) { return v == value; });
    }
};

const QList<QByteArray> kDeciding = {"content-length", "content-range", "transfer-encoding", "content-encoding"};

bool isToken(const QByteArray& name) {
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F && !QByteArray("()<>@,;:\\\"/[]?={}").contains(c);
    });
}

Answer parseAnswer(const QByteArray& bytes) {
    Answer a;
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return a;
    a.complete = true;
    a.body = bytes.mid(end + 4);
    QList<QByteArray> lines;
    for (qsizetype from = 0;;) {
        const qsizetype at = bytes.indexOf("\r\n", from);
        lines.append(bytes.mid(from, at - from));
        if (at >= end)
            break;
        from = at + 2;
    }
    // The status line's wording is not checked here: only the fields decide what the file holds.
    const QList<QByteArray> status = lines[0].simplified().split(' ');
    if (!lines[0].startsWith("HTTP/") || status.size() < 2)
        return a;
    a.status = status[1].toInt();
    bool keptAbove = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        // A folded line continues the field above it.
        if (line.startsWith(' ') || line.startsWith('\t')) {
            if (keptAbove)
                a.fields.last().second = (a.fields.last().second + ' ' + line.trimmed()).trimmed();
            continue;
        }
        keptAbove = false;
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon);
        // A field that decides what the file holds must be spelt exactly; others do not matter.
        if (kDeciding.contains(name.trimmed().toLower()) && !isToken(name))
            return a;
        if (isToken(name)) {
            a.fields.append({name.toLower(), line.mid(colon + 1).trimmed()});
            keptAbove = true;
        }
    }
    a.wellFormed = true;
    return a;
}

bool number(const QByteArray& text, qint64& out) {
    if (text.isEmpty() || text.size() > 15)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    out = text.toLongLong();
    return true;
}

// The length of the resource, when the HEAD answer gives it without doubt.
bool headLength(const Answer& head, qint64& length) {
    QByteArray v;
    return head.complete && head.wellFormed && head.status == 200 && head.single("content-length", v) &&
           number(v, length);
}

// Whether the GET answer's header announces exactly the rest of the resource from offset on.
bool answersRange(const Answer& get, qint64 offset, qint64 length) {
    QByteArray range, contentLength;
    if (!get.complete || !get.wellFormed || get.status != 206 || !get.single("content-range", range) ||
        range.isEmpty() || !get.single("content-length", contentLength))
        return false;
    for (const char* coding : {"transfer-encoding", "content-encoding"})
        for (const QByteArray& v : get.values(coding))
            if (v.toLower() != "identity")
                return false;
    qint64 n = 0;
    if (!contentLength.isEmpty() && (!number(contentLength, n) || n != length - offset))
        return false;
    // "bytes first-last/total"
    if (!range.toLower().startsWith("bytes"))
        return false;
    const QByteArray byteRange = range.mid(5).trimmed();
    const qsizetype dash = byteRange.indexOf('-'), slash = byteRange.indexOf('/');
    qint64 first = 0, last = 0, total = 0;
    if (dash < 0 || slash < dash || !number(byteRange.left(dash).trimmed(), first) ||
        !number(byteRange.mid(dash + 1, slash - dash - 1).trimmed(), last))
        return false;
    const QByteArray t = byteRange.mid(slash + 1).trimmed();
    if (t != "*" && (!number(t, total) || total != length))
        return false;
    return first == offset && last == length - 1;
}

// Serves one iteration's answers: each connection's request is read, then answered by method.
class AnswerServer {
public:
    AnswerServer(QByteArray head, QByteArray get) : m_head(std::move(head)), m_get(std::move(get)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_listen, 4) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            fuzzFail("loopback server", __FILE__, __LINE__, QByteArray::number(errno));
        m_port = ntohs(addr.sin_port);
        m_wake = ::eventfd(0, EFD_CLOEXEC);
        m_thread = std::thread([this] { run(); });
    }
    ~AnswerServer() {
        const quint64 one = 1;
        if (::write(m_wake, &one, sizeof one) != sizeof one)
            fuzzFail("wake the loopback server", __FILE__, __LINE__, QByteArray::number(errno));
        m_thread.join();
        ::close(m_wake);
        ::close(m_listen);
    }
    quint16 port() const { return m_port; }
    QList<QByteArray> requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void run() {
        for (;;) {
            pollfd p[2] = {{m_listen, POLLIN, 0}, {m_wake, POLLIN, 0}};
            if (::poll(p, 2, -1) <= 0 && errno != EINTR)
                return;
            if (p[1].revents)
                return;
            if (!p[0].revents)
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                serve(fd);
                ::close(fd);
            }
        }
    }

    // Waits at most timeoutMs for bytes; false on a close, an error or the time-out.
    static bool receive(int fd, QByteArray& into, int timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        into.append(buffer, n);
        return true;
    }

    void serve(int fd) {
        QByteArray request;
        while (!request.contains("\r\n\r\n") && request.size() < 65536 && receive(fd, request, 2000)) {
        }
        {
            std::lock_guard lock(m_mutex);
            m_requests.append(request);
        }
        const QByteArray& answer = request.startsWith("HEAD ") ? m_head : m_get;
        for (qsizetype sent = 0; sent < answer.size();) {
            const ssize_t n = ::send(fd, answer.constData() + sent, size_t(answer.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        // The answer ends where the server closes; the client closes its end when it is done.
        ::shutdown(fd, SHUT_WR);
        QByteArray rest;
        while (receive(fd, rest, 2000) && rest.size() < 65536) {
        }
    }

    QByteArray m_head, m_get;
    int m_listen = -1;
    quint16 m_port = 0;
    int m_wake = -1; // the iteration is over
    std::thread m_thread;
    std::mutex m_mutex;
    QList<QByteArray> m_requests;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const bool noFile = data[0] & 0x10;
    const qint64 resume = noFile ? 0 : data[0] & 0x0F;
    const QByteArray answers(reinterpret_cast<const char*>(data) + 3, qsizetype(size) - 3);
    const qsizetype headSize = std::min<qsizetype>(data[1] | data[2] << 8, answers.size());
    const QByteArray headBytes = answers.left(headSize);
    const QByteArray getBytes = answers.mid(headSize);
    const QByteArray partial = QByteArray("0123456789abcdef").left(resume);

    static int serial = 0;
    const QString folder = scratchFolder() + QStringLiteral("download-%1/").arg(++serial);
    QDir().mkpath(folder);
    const QString dest = folder + QStringLiteral("file.bin");
    if (!noFile)
        writeBytes(dest, partial);

    bool ok = false;
    QList<QByteArray> requests;
    QString error;
    {
        AnswerServer server(headBytes, getBytes);
        HttpDownloader downloader;
        downloader.connectTimeoutMs = 2000;
        downloader.headerTimeoutMs = 1000;
        downloader.headerLimitMs = 2000;
        downloader.bodyTimeoutMs = 1000;
        ok = downloader.DownloadFile(QStringLiteral("http://127.0.0.1:%1/pinlet/file.bin").arg(server.port()), dest);
        error = downloader.lastError;
        requests = server.requests();
    }

    const Answer head = parseAnswer(headBytes);
    const Answer get = parseAnswer(getBytes);
    qint64 length = -1;
    const bool lengthKnown = headLength(head, length);
    // A part as long as the file or longer is no part of it: the GET starts from byte 0.
    const qint64 from = requests.size() == 2 && lengthKnown && resume > 0 && resume >= length ? 0 : resume;

    // HEAD, then a GET that asks for the rest from the file's length.
    FUZZ_CHECK(requests.size() <= 2, QByteArray::number(requests.size()));
    if (!requests.isEmpty())
        FUZZ_CHECK(requests[0].startsWith("HEAD /pinlet/file.bin HTTP/1.1\r\n"), requests[0]);
    if (requests.size() == 2)
        FUZZ_CHECK(requests[1].startsWith("GET /pinlet/file.bin HTTP/1.1\r\n") &&
                       requests[1].contains("\r\nRANGE: bytes=" + QByteArray::number(from) + "-\r\n"),
                   requests[1]);

    // The folder holds the target and nothing else.
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    FUZZ_CHECK(entries.isEmpty() || entries == QStringList{QStringLiteral("file.bin")}, entries.join(u' ').toUtf8());

    const QByteArray file = readBytes(dest);
    const QByteArray what = (ok ? "success" : "failure (" + error.toUtf8() + ")") + ", file " + hexOf(file);
    FUZZ_CHECK(file.left(from) == partial.left(from), "the part there before changed: " + what);
    if (ok) {
        FUZZ_CHECK(lengthKnown, "success without a length: " + what);
        FUZZ_CHECK(file.size() == length, "success with a file of another length: " + what);
        FUZZ_CHECK(from == length || answersRange(get, from, length), "success without the rest: " + what);
        FUZZ_CHECK(file.mid(from) == get.body.left(length - from), "success with other bytes: " + what);
    } else if (file.size() > from) {
        // Kept for the next pass: only the resource's own bytes, from where the file ended.
        FUZZ_CHECK(lengthKnown && answersRange(get, from, length) && file.size() <= length &&
                       file.mid(from) == get.body.left(file.size() - from),
                   "kept bytes that are not the resource's: " + what);
    }
    QDir(folder).removeRecursively();
    return 0;
}
