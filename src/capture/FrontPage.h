#pragma once

#include "BrowserProbe.h"
#include "LinkSources.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <optional>

// The browser window that was in front when its page was to be added: its title at once, its
// address as soon as the browser gives it. The address is read on a thread of its own within
// timeoutMs, so that nothing waits for a slow browser; a Chromium-family browser that is not on
// the accessibility bus gives it through its session file, and when that file changes within
// the next seconds (it is written shortly after a tab switch) the newer address follows.
class FrontPage : public QObject {
    Q_OBJECT
public:
    explicit FrontPage(std::optional<BrowserWindowInfo> window, int timeoutMs = 2000, QObject* parent = nullptr);
    ~FrontPage() override;

    // The window in front now.
    static FrontPage* read(int timeoutMs = 2000, QObject* parent = nullptr);

    // Name and comment from the title; the address known so far.
    EditorFields fields() const;
    bool isFinished() const { return m_finished; }

signals:
    void addressChanged(const QString& address);
    void finished();

private:
    void take(const QString& address, bool last);

    std::optional<BrowserWindowInfo> m_window;
    QString m_address;
    bool m_finished = false;
    std::shared_ptr<std::atomic_bool> m_cancelled;
};

// Reads the window in front now and starts reading its address, without waiting, for the next
// TakeFrontPage() to take instead of the window in front then: a copy started to add the front
// page reads it before its own windows come up and take the focus.
void HoldFrontBrowser(int addressTimeoutMs = 2000);
// The page held by HoldFrontBrowser(), else the window in front now; owned by parent.
FrontPage* TakeFrontPage(QObject* parent);

// The address of the page of window, read at once: the accessibility bus, else the session file.
QString FrontPageAddress(const BrowserWindowInfo& window, int timeoutMs);
// The address the session file of a Chromium-family browser gives for window; empty when it has
// none, or the file might be another window's.
QString SessionFileAddress(const BrowserWindowInfo& window, const QString& sessionFile);
