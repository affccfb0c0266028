#pragma once

#include "LinkCheckResult.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Checks links when asked, a few at a time: a web link by HEAD (GET when the server refuses
// HEAD or answers it with an error), following redirects a bounded number of times, all the
// requests of one link within one time-out; a local path by whether it exists. A server that
// left two links without an answer is not waited for again: its other links are dead at once.
// Nothing is sent before start().
class LinkChecker : public QObject {
    Q_OBJECT
public:
    enum class Kind { Web, LocalPath, Other };
    static constexpr int kParallel = 6;
    static constexpr int kMaxRedirects = 8;
    static constexpr int kTimeoutMs = 15000;

    explicit LinkChecker(QObject* parent = nullptr);
    ~LinkChecker() override;

    void setParallel(int n) { m_parallel = std::max(1, n); }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setMaxRedirects(int n) { m_maxRedirects = n; }

    static Kind kindOf(const QString& link);

    // Checks every link, each distinct one once; links of other kinds are reported NotChecked
    // at once. Results come by checked(), in any order. A check running is stopped first.
    void start(const QStringList& links);
    // Ends the check: requests under way are aborted, and those not started never are.
    void stop();
    bool isRunning() const { return m_running; }
    // Links to check (distinct web links and local paths) and how many are done.
    int total() const { return int(m_jobs.size()); }
    int done() const { return m_done; }

signals:
    // index is the link's position in the list given to start().
    void checked(int index, const LinkCheckResult& result);
    void progress(int done, int total);
    void finished(bool stopped);

private:
    struct Job;
    void pump();
    void send(Job& job, bool get);
    void answered(Job& job, QNetworkReply* reply);
    void timedOut(Job& job);
    LinkCheckResult serverSilent() const;
    // Ends the job's request under way, not its deadline.
    void dropReply(Job& job);
    void complete(Job& job, LinkCheckResult result);
    void retire(Job& job);

    QNetworkAccessManager* m_network = nullptr;
    std::vector<std::unique_ptr<Job>> m_jobs;
    qsizetype m_next = 0;
    int m_inFlight = 0;
    int m_done = 0;
    // Links left without an answer, by server.
    QHash<QString, int> m_timeouts;
    bool m_running = false;
    // Moves on with every start and stop, so that a handler called from within a signal can
    // tell that the check it belongs to has ended.
    quint64 m_run = 0;
    int m_parallel = kParallel;
    int m_timeoutMs = kTimeoutMs;
    int m_maxRedirects = kMaxRedirects;
};
