/*
 * Finds the address of the page shown in the front browser window, first through BrowserAddress
 * and otherwise from the browser's Chromium session file. FrontPage does the work on a detached
 * thread and posts each result to the application's thread, where take emits addressChanged for
 * each new address and finished once. As the session file is written some time after a change, the
 * thread keeps watching the file's stamp for kSessionFollowMs and posts any newer address.
 * HoldFrontBrowser starts a read early; TakeFrontPage hands it over or starts a fresh one.
 */
#include "FrontPage.h"

#include "BoundedRead.h"
#include "BrowserProfile.h"
#include "ChromiumSession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>

#include <chrono>
#include <thread>

namespace {

// Every address taken here is cut to this many characters.
constexpr int kMaxAddress = 1023;
// The browser writes its session file about 2.5 s after a change.
constexpr int kSessionFollowMs = 3000;
// The follow loop waits this long between checks: 3000 / 100 gives about 30 checks of the file's
// stamp.
constexpr int kSessionPollMs = 100;

// The read started by HoldFrontBrowser and waiting for TakeFrontPage; the QPointer turns null if
// it is deleted in the meantime.
QPointer<FrontPage> g_held;

struct FileStamp {
    QDateTime modified;
    qint64 size = -1;
    // The defaulted comparison checks both time and size; a missing file has size -1, so a file
    // that appears or vanishes counts as a change.
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path) {
    const QFileInfo info(path);
    return {info.lastModified(), info.exists() ? info.size() : -1};
}

} // namespace

QString SessionFileAddress(const BrowserWindowInfo& window, const QString& sessionFile) {
    if (sessionFile.isEmpty())
        return {};
    const auto bytes = readRegularFile(sessionFile, kMaxSessionFileBytes);
    if (!bytes)
        return {};
    const std::optional<SessionPage> page = ActiveSessionPage(*bytes);
    // A page that does not fit the window's title or window count gives no address, so another
    // window's page is not taken.
    if (!page || !SessionPageFits(*page, window.title, window.processWindows))
        return {};
    return page->url.left(kMaxAddress);
}

QString FrontPageAddress(const BrowserWindowInfo& window, int timeoutMs) {
    const QString address = BrowserAddress(window, timeoutMs).left(kMaxAddress);
    if (!address.isEmpty())
        return address;
    return SessionFileAddress(window, ChromiumSessionFile(window.pid, window.wmClass));
}

FrontPage::FrontPage(std::optional<BrowserWindowInfo> window, int timeoutMs, QObject* parent)
    : QObject(parent), m_window(std::move(window)), m_cancelled(std::make_shared<std::atomic_bool>(false)) {
    // With no browser window the read is finished at once, and finished() is never emitted for it.
    if (!m_window) {
        m_finished = true;
        return;
    }
    QPointer<FrontPage> self(this);
    auto cancelled = m_cancelled;
    // The flag is shared through a shared_ptr, so the thread can still read it after the FrontPage
    // is deleted.
    auto post = [self, cancelled](const QString& address, bool last) {
        if (*cancelled)
            return;
        // Queued to the application object, so take runs on its thread; self is checked there
        // because the FrontPage may be gone by then.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [self, address, last] {
                    if (self)
                        self->take(address, last);
                },
                Qt::QueuedConnection);
    };
    // A thread of its own, left to end by itself: a browser that does not answer holds nothing up,
    // not even the program's exit.
    std::thread([window = *m_window, timeoutMs, cancelled, post] {
        const QString address = BrowserAddress(window, timeoutMs).left(kMaxAddress);
        // A found address, or a cancelled read, ends the thread with a final post.
        if (!address.isEmpty() || *cancelled) {
            post(address, true);
            return;
        }
        const QString file = ChromiumSessionFile(window.pid, window.wmClass);
        if (file.isEmpty()) {
            post({}, true);
            return;
        }
        // Stamped before it is read: a write in between is read again.
        FileStamp stamp = stampOf(file);
        QString current = SessionFileAddress(window, file);
        post(current, false);
        // Only a changed stamp leads to a new read, and only a non-empty address that differs from
        // the last one is posted.
        for (QDeadlineTimer follow(kSessionFollowMs); !follow.hasExpired() && !*cancelled;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kSessionPollMs));
            const FileStamp now = stampOf(file);
            if (now == stamp)
                continue;
            stamp = now;
            const QString newer = SessionFileAddress(window, file);
            if (!newer.isEmpty() && newer != current) {
                current = newer;
                post(current, false);
            }
        }
        // The final empty post only marks the end; take ignores an empty address, so the last one
        // found stays.
        post({}, true);
    }).detach();
}

// Only raises the flag: the thread stops at its next check, and post sends nothing once it is set.
FrontPage::~FrontPage() {
    *m_cancelled = true;
}

FrontPage* FrontPage::read(int timeoutMs, QObject* parent) {
    return new FrontPage(FrontBrowserWindow(), timeoutMs, parent);
}

EditorFields FrontPage::fields() const {
    EditorFields f = FieldsFromBrowserWindow(m_window, [](const auto&) { return QString(); });
    f.url = m_address;
    return f;
}

void FrontPage::take(const QString& address, bool last) {
    // Empty or repeated addresses emit nothing.
    if (!address.isEmpty() && address != m_address) {
        m_address = address;
        emit addressChanged(address);
    }
    // m_finished makes finished() be emitted at most once, even if the last post arrives again.
    if (last && !m_finished) {
        m_finished = true;
        emit finished();
    }
}

void HoldFrontBrowser(int addressTimeoutMs) {
    // Any read held earlier is discarded, and its destructor cancels its thread.
    delete g_held;
    g_held = FrontPage::read(addressTimeoutMs, QCoreApplication::instance());
}

FrontPage* TakeFrontPage(QObject* parent) {
    // The held read is handed over only once; g_held is cleared, so the next call starts a new
    // read with a 2000 ms timeout.
    if (FrontPage* held = g_held) {
        g_held = nullptr;
        held->setParent(parent);
        return held;
    }
    return FrontPage::read(2000, parent);
}
