#include "BrowserAddress.h"
#include "AtspiPageAddress.h"
#include "BrowserProbe.h"
#include "Utf8.h"

#include <QFileInfo>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// The accessibility bus is read on a worker thread of its own: a browser that does not answer
// must not freeze the caller, and the caller gives up at its deadline while the worker finishes
// its last call by itself.
class AddressWorker {
public:
    static AddressWorker& instance() {
        // Never destroyed: the detached thread may still be inside a call at exit.
        static AddressWorker* worker = new AddressWorker;
        return *worker;
    }

    // Runs work on the worker once it is free and waits for its answer until deadline; nothing
    // when the worker is still busy with an earlier, abandoned look-up at queueBy, or the work
    // outlasts the deadline (it then finishes by itself).
    template <typename T>
    std::optional<T> run(std::function<T(QDeadlineTimer)> work, QDeadlineTimer deadline, QDeadlineTimer queueBy) {
        struct Result {
            std::mutex mutex;
            std::condition_variable done;
            std::optional<T> value;
        };
        auto result = std::make_shared<Result>();
        const bool queued = post(
            [work, deadline, result] {
                atspi::EnableAccessibility(deadline);
                T value = work(deadline);
                std::lock_guard lock(result->mutex);
                result->value = std::move(value);
                result->done.notify_all();
            },
            queueBy);
        if (!queued)
            return std::nullopt;
        std::unique_lock lock(result->mutex);
        if (!result->done.wait_for(lock, remaining(deadline), [&] { return result->value.has_value(); }))
            return std::nullopt;
        return result->value;
    }

    bool post(std::function<void()> job, QDeadlineTimer queueBy) {
        std::unique_lock lock(m_mutex);
        if (!m_idle.wait_for(lock, remaining(queueBy), [this] { return !m_job; }))
            return false;
        m_job = std::move(job);
        m_wake.notify_one();
        return true;
    }

    static std::chrono::milliseconds remaining(const QDeadlineTimer& deadline) {
        return std::chrono::milliseconds(qMax<qint64>(deadline.remainingTime(), 0));
    }

private:
    AddressWorker() {
        std::thread([this] { loop(); }).detach();
    }

    void loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return bool(m_job); });
                job = m_job;
            }
            job();
            {
                std::lock_guard lock(m_mutex);
                m_job = nullptr;
            }
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::function<void()> m_job;
};

// The browsers are known by their accessible application name or, failing that, by the name
// of the program their process runs.
bool isBrowserApplication(const QString& application, qint64 pid) {
    if (isKnownBrowserClass(application))
        return true;
    if (pid <= 0)
        return false;
    const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    return isKnownBrowserClass(QFileInfo(program).fileName());
}

} // namespace

void PrepareBrowserAddress() {
    AddressWorker::instance().post([] { atspi::EnableAccessibility(QDeadlineTimer(3000)); }, QDeadlineTimer(0));
}

QString BrowserAddress(const BrowserWindowInfo& window, int timeoutMs) {
    if (window.pid <= 0 && window.title.isEmpty())
        return {};
    const QDeadlineTimer deadline(qMax(timeoutMs, 1));
    const qint64 pid = window.pid;
    const QString title = window.title;
    const std::optional<QString> address = AddressWorker::instance().run<QString>(
        [pid, title](QDeadlineTimer until) { return atspi::PageAddress(pid, title, until); }, deadline, deadline);
    return address ? utf8::cutText(*address, 1023) : QString();
}

std::optional<BrowserWindowInfo> ActiveBrowserWindow(int timeoutMs) {
    const QDeadlineTimer deadline(qMax(timeoutMs, 1));
    const auto frame = AddressWorker::instance().run<std::optional<atspi::ActiveFrame>>(
        [](QDeadlineTimer until) { return atspi::ActiveBrowserFrame(isBrowserApplication, until); }, deadline,
        deadline);
    if (!frame || !*frame)
        return std::nullopt;
    return BrowserWindowInfo{0, (*frame)->pid, (*frame)->application, (*frame)->title};
}
