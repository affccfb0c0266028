/*
 * Checks a list of links and reports each one's state. start() reports links of unchecked kinds at
 * once and merges the rest into one job per distinct link; pump() then decides local paths by
 * whether the file exists, decides malformed links and links to silent servers without the
 * network, and sends web links as HEAD requests, at most m_parallel at a time. answered() follows
 * redirects by hand and retries a failing HEAD as GET, and complete() reports a job's result for
 * every list position that shares it before pump() takes the next. A slot of checked or progress
 * may call stop() or start(), so code that emits saves m_run first and returns as soon as it
 * changed.
 */
#include "LinkChecker.h"

#include "LinkKey.h"
#include "LinkUrl.h"

#include <QFileInfo>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

struct LinkChecker::Job {
    QString link;
    Kind kind = Kind::Other;
    QUrl url;
    // The list positions whose links share this job.
    QList<int> indexes;
    int redirects = 0;
    bool get = false;
    bool inFlight = false;
    bool finished = false;
    QNetworkReply* reply = nullptr;
    // The link's deadline, for all its requests: redirects and the GET after a HEAD included.
    QTimer* timer = nullptr;
};

namespace {

LinkCheckResult dead(const QString& reason, int status = 0) {
    return {LinkCheckResult::State::Dead, reason, status};
}

// The reason shown to the user for a failing HTTP status.
QString statusReason(int status) {
    if (status == 404)
        return QStringLiteral("Not found (HTTP 404)");
    if (status == 410)
        return QStringLiteral("Gone (HTTP 410)");
    if (status == 401 || status == 403)
        return QStringLiteral("Access refused (HTTP %1)").arg(status);
    if (status >= 500)
        return QStringLiteral("Server error (HTTP %1)").arg(status);
    return QStringLiteral("HTTP %1").arg(status);
}

QString networkReason(const QNetworkReply* reply) {
    switch (reply->error()) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Host not found");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Connection closed without an answer");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("No answer in time");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Secure connection failed");
    default:
        return reply->errorString();
    }
}

// The redirect statuses that carry a Location to follow.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebUrl(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"http" || url.scheme() == u"https");
}

// A server as the time-outs count it: its name and port.
QString serverOf(const QUrl& url) {
    return url.host().toLower() + u':' + QString::number(url.port(url.scheme() == u"https" ? 443 : 80));
}

// Links a slow server left without an answer, after which its other links are not waited for.
constexpr int kTimeoutsPerServer = 2;
// Links decided without the network in one turn of the event loop, so that a long list of
// local paths or of links to a dead server does not hold up the window.
constexpr int kDecidedPerTurn = 200;

} // namespace

LinkChecker::LinkChecker(QObject* parent) : QObject(parent) {}

// Only stops timers and drops replies: no finished signal is emitted from here.
LinkChecker::~LinkChecker() {
    m_running = false;
    for (auto& job : m_jobs)
        retire(*job);
}

LinkChecker::Kind LinkChecker::kindOf(const QString& link) {
    const QString l = link.trimmed();
    for (const char* prefix : {"http://", "https://", "www."})
        if (l.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return Kind::Web;
    // Prefixes are matched on the trimmed link, ignoring case.
    if (l.startsWith(u'/') || l.startsWith(QLatin1String("~/")) ||
        l.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return Kind::LocalPath;
    return Kind::Other;
}

void LinkChecker::start(const QStringList& links) {
    stop();
    // The jobs are about to be destroyed; their timers belong to this object and would otherwise
    // stay until it goes.
    for (auto& job : m_jobs)
        if (job->timer)
            job->timer->deleteLater();
    m_jobs.clear();
    m_next = 0;
    m_inFlight = 0;
    m_done = 0;
    m_timeouts.clear();
    m_running = true;
    // A snapshot of the run, to notice a slot restarting or stopping the checker.
    const quint64 run = ++m_run;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QHash<QString, Job*> byLink;
    QList<int> others;
    for (int i = 0; i < links.size(); ++i) {
        const Kind kind = kindOf(links[i]);
        if (kind == Kind::Other) {
            others.append(i);
            continue;
        }
        const QString link = links[i].trimmed();
        // Links that name the same page are asked for once.
        Job*& job = byLink[linkKey(link)];
        if (!job) {
            m_jobs.push_back(std::make_unique<Job>());
            job = m_jobs.back().get();
            job->link = link;
            job->kind = kind;
            job->url = LinkToUrl(link);
        }
        job->indexes.append(i);
    }
    for (int i : others) {
        // The default result is NotChecked.
        emit checked(i, LinkCheckResult{});
        if (run != m_run)
            return;
    }
    emit progress(0, total());
    if (run == m_run)
        pump();
}

void LinkChecker::stop() {
    if (!m_running)
        return;
    m_running = false;
    // Bumping the run makes queued pump() calls and loops still emitting give up.
    ++m_run;
    for (auto& job : m_jobs)
        retire(*job);
    m_inFlight = 0;
    // true tells listeners the run was stopped rather than completed.
    emit finished(true);
}

void LinkChecker::pump() {
    const quint64 run = m_run;
    int decided = 0;
    while (m_running && m_inFlight < m_parallel && m_next < qsizetype(m_jobs.size())) {
        // Only links decided without the network count; sending a request does not.
        if (decided >= kDecidedPerTurn) {
            // The rest after the window has had its turn.
            QMetaObject::invokeMethod(
                this,
                [this, run] {
                    // A queued call from an earlier run does nothing.
                    if (run == m_run)
                        pump();
                },
                Qt::QueuedConnection);
            return;
        }
        Job& job = *m_jobs[m_next++];
        if (job.finished)
            continue;
        if (job.kind == Kind::LocalPath) {
            const QString path = job.url.toLocalFile();
            ++decided;
            complete(job, !path.isEmpty() && QFileInfo::exists(path)
                              ? LinkCheckResult{LinkCheckResult::State::Alive, QString(), 0}
                              : dead(QStringLiteral("No such file or folder")));
            if (run != m_run)
                return;
            continue;
        }
        if (!isWebUrl(job.url)) {
            ++decided;
            complete(job, dead(QStringLiteral("Not a valid web address")));
            if (run != m_run)
                return;
            continue;
        }
        // A server that already left two links unanswered is not asked again.
        if (m_timeouts.value(serverOf(job.url)) >= kTimeoutsPerServer) {
            ++decided;
            complete(job, serverSilent());
            if (run != m_run)
                return;
            continue;
        }
        job.inFlight = true;
        ++m_inFlight;
        send(job, false);
    }
    // Every job taken and none under way: the run ended by itself.
    if (m_running && m_inFlight == 0 && m_next >= qsizetype(m_jobs.size())) {
        m_running = false;
        emit finished(false);
    }
}

LinkCheckResult LinkChecker::serverSilent() const {
    // Seconds rounded up: 2500 ms gives 3.
    return dead(QStringLiteral("No answer: the server did not answer %1 other links within %2 s")
                    .arg(kTimeoutsPerServer)
                    .arg((m_timeoutMs + 999) / 1000));
}

void LinkChecker::send(Job& job, bool get) {
    QNetworkRequest request(job.url);
    // Redirects are handled by answered() so each hop is counted and checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Mozilla/5.0 (X11; Linux) Pinlet link check"));
    job.get = get;
    QNetworkReply* reply = get ? m_network->get(request) : m_network->head(request);
    job.reply = reply;
    // The job lives in its own allocation, so the captured reference stays valid while the list of
    // jobs holds it.
    connect(reply, &QNetworkReply::finished, this, [this, &job, reply] { answered(job, reply); });
    // A GET is only asked for its status: the body is not fetched.
    if (get)
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, &job, reply] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                answered(job, reply);
        });
    if (!job.timer) {
        job.timer = new QTimer(this);
        job.timer->setSingleShot(true);
        connect(job.timer, &QTimer::timeout, this, [this, &job] { timedOut(job); });
    }
    // A timer already running is not restarted: one deadline covers the whole chain of requests.
    if (!job.timer->isActive())
        job.timer->start(m_timeoutMs);
}

void LinkChecker::answered(Job& job, QNetworkReply* reply) {
    // Ignores a reply that was replaced or a job already decided, which also covers finished
    // firing after metaDataChanged.
    if (reply != job.reply || job.finished)
        return;
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer came: a network failure.
    if (!statusValue.isValid()) {
        complete(job, dead(networkReason(reply)));
        pump();
        return;
    }
    const int status = statusValue.toInt();
    if (isRedirect(status)) {
        const QByteArray location = reply->rawHeader("Location");
        if (location.isEmpty()) {
            complete(job, dead(QStringLiteral("Redirect without a target (HTTP %1)").arg(status), status));
        } else if (job.redirects >= m_maxRedirects) {
            complete(job, dead(QStringLiteral("Too many redirects"), status));
        } else {
            // Location may be relative and is resolved against the current address.
            const QUrl next = job.url.resolved(QUrl::fromEncoded(location));
            if (!isWebUrl(next)) {
                // Somewhere that is not checked (another kind of link): the server did answer.
                complete(job, {LinkCheckResult::State::Alive, QString(), status});
            } else {
                ++job.redirects;
                dropReply(job);
                job.url = next;
                // The next hop keeps the method that was redirected.
                send(job, job.get);
                return;
            }
        }
        pump();
        return;
    }
    // The redirect count carries over into the GET.
    if (status >= 400 && !job.get) {
        // Many servers refuse HEAD (405, 501) or answer it wrongly: GET has the last word.
        dropReply(job);
        send(job, true);
        return;
    }
    // With GET, 400 and above is dead; anything lower that is not a redirect counts as alive.
    complete(job, status >= 400 ? dead(statusReason(status), status)
                                : LinkCheckResult{LinkCheckResult::State::Alive, QString(), status});
    pump();
}

void LinkChecker::timedOut(Job& job) {
    // A job whose reply is gone is already decided or between requests.
    if (job.finished || !job.reply)
        return;
    const quint64 run = m_run;
    const QString server = serverOf(job.url);
    complete(job, dead(QStringLiteral("No answer within %1 s").arg((m_timeoutMs + 999) / 1000)));
    if (run != m_run)
        return;
    // Only on reaching the limit exactly, so the sweep runs once per server.
    if (++m_timeouts[server] == kTimeoutsPerServer) {
        // Its links under way wait no longer; those not sent yet are decided by pump().
        for (auto& other : m_jobs) {
            if (other->inFlight && !other->finished && serverOf(other->url) == server) {
                complete(*other, serverSilent());
                if (run != m_run)
                    return;
            }
        }
    }
    pump();
}

void LinkChecker::complete(Job& job, LinkCheckResult result) {
    // Retired first, so no later reply or timeout of this job gets through.
    retire(job);
    job.finished = true;
    // exchange makes m_inFlight drop once, however often a job is completed.
    if (std::exchange(job.inFlight, false))
        --m_inFlight;
    ++m_done;
    const quint64 run = m_run;
    for (int i : job.indexes) {
        emit checked(i, result);
        if (run != m_run)
            return;
    }
    emit progress(m_done, total());
}

void LinkChecker::retire(Job& job) {
    if (job.timer)
        job.timer->stop();
    dropReply(job);
}

void LinkChecker::dropReply(Job& job) {
    if (QNetworkReply* reply = std::exchange(job.reply, nullptr)) {
        // Disconnected so a signal already queued from this reply cannot reach answered().
        disconnect(reply, nullptr, this, nullptr);
        // Deleting a reply ends its request. Not abort(): called while the reply reports its
        // headers, it would make the reply report a second error after them.
        reply->deleteLater();
    }
}
