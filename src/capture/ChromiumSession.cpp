#include "ChromiumSession.h"

#include <QHash>
#include <QSet>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr qint32 kVersion = 3;

// The commands this reader follows; every other one is skipped by its size.
enum Command : quint8 {
    SetTabWindow = 0,
    SetTabIndexInWindow = 2,
    UpdateTabNavigation = 6,
    SetSelectedNavigationIndex = 7,
    SetSelectedTabInIndex = 8,
    TabClosed = 16,
    WindowClosed = 17,
    SetActiveWindow = 20,
};

// Little-endian reads inside one command's bytes; any read past its end marks it damaged.
class Reader {
public:
    Reader(const char* data, qsizetype size) : m_data(data), m_size(size) {}
    bool ok() const { return m_ok; }
    qsizetype left() const { return m_size - m_at; }

    qint32 int32() {
        if (!need(4))
            return 0;
        const qint32 v = qFromLittleEndian<qint32>(m_data + m_at);
        m_at += 4;
        return v;
    }
    // A pickled string: its length, then its units, padded to four bytes.
    QByteArray bytes(int unitSize) {
        const qint32 count = int32();
        if (!m_ok || count < 0 || qint64(count) * unitSize > left()) {
            m_ok = false;
            return {};
        }
        const qsizetype length = qsizetype(count) * unitSize;
        QByteArray result(m_data + m_at, length);
        const qsizetype padded = (length + 3) & ~qsizetype(3);
        m_at += padded <= left() ? padded : left();
        return result;
    }

private:
    bool need(qsizetype n) {
        if (m_ok && left() >= n)
            return true;
        m_ok = false;
        return false;
    }
    const char* m_data;
    qsizetype m_size;
    qsizetype m_at = 0;
    bool m_ok = true;
};

struct Navigation {
    QString url;
    QString title;
};

struct Session {
    QHash<qint32, qint32> tabWindow;   // tab -> window
    QHash<qint32, qint32> tabIndex;    // tab -> position in its window
    QHash<qint32, qint32> selectedTab; // window -> position of its selected tab
    QHash<qint32, qint32> selectedNav; // tab -> index of its current navigation
    QHash<QPair<qint32, qint32>, Navigation> navigations;
    QSet<qint32> closedWindows;
    std::optional<qint32> activeWindow;

    // False when the command's bytes do not hold what its kind needs.
    bool apply(quint8 id, const char* payload, qsizetype size) {
        Reader r(payload, size);
        switch (id) {
        case SetTabWindow: {
            const qint32 window = r.int32(), tab = r.int32();
            tabWindow.insert(tab, window);
            break;
        }
        case SetTabIndexInWindow: {
            const qint32 tab = r.int32(), index = r.int32();
            tabIndex.insert(tab, index);
            break;
        }
        case SetSelectedNavigationIndex: {
            const qint32 tab = r.int32(), index = r.int32();
            selectedNav.insert(tab, index);
            break;
        }
        case SetSelectedTabInIndex: {
            const qint32 window = r.int32(), index = r.int32();
            selectedTab.insert(window, index);
            break;
        }
        case TabClosed: {
            const qint32 tab = r.int32();
            tabWindow.remove(tab);
            break;
        }
        case WindowClosed:
            closedWindows.insert(r.int32());
            break;
        case SetActiveWindow:
            activeWindow = r.int32();
            break;
        case UpdateTabNavigation: {
            // A pickle: its payload's size, then tab, index, address and title (UTF-16).
            const qint32 pickled = r.int32();
            if (!r.ok() || pickled < 0 || pickled > r.left())
                return false;
            const qint32 tab = r.int32(), index = r.int32();
            const QByteArray url = r.bytes(1);
            const QByteArray title = r.bytes(2);
            if (!r.ok())
                return false;
            navigations.insert({tab, index}, {QString::fromUtf8(url),
                                              QString::fromUtf16(reinterpret_cast<const char16_t*>(title.constData()),
                                                                 title.size() / 2)});
            break;
        }
        default:
            break;
        }
        return r.ok();
    }

    QSet<qint32> openWindows() const {
        QSet<qint32> windows;
        for (auto it = tabWindow.cbegin(); it != tabWindow.cend(); ++it)
            if (!closedWindows.contains(it.value()))
                windows.insert(it.value());
        return windows;
    }
};

} // namespace

std::optional<SessionPage> ActiveSessionPage(const QByteArray& file) {
    if (file.size() < 8 || file.size() > kMaxSessionFileBytes || !file.startsWith("SNSS") ||
        qFromLittleEndian<qint32>(file.constData() + 4) != kVersion)
        return std::nullopt;
    Session session;
    const char* data = file.constData();
    qsizetype at = 8;
    while (at < file.size()) {
        // A command: its size (the id's byte included), its id, its bytes. One that runs past the
        // end is a write still going on or a damaged file: then nothing of it is trusted.
        if (file.size() - at < 2)
            return std::nullopt;
        const quint16 size = qFromLittleEndian<quint16>(data + at);
        at += 2;
        if (size == 0 || size > file.size() - at)
            return std::nullopt;
        const auto id = static_cast<quint8>(data[at]);
        if (!session.apply(id, data + at + 1, size - 1))
            return std::nullopt;
        at += size;
    }

    const QSet<qint32> open = session.openWindows();
    qint32 window = 0;
    if (session.activeWindow && open.contains(*session.activeWindow))
        window = *session.activeWindow;
    else if (open.size() == 1)
        window = *open.cbegin();
    else
        return std::nullopt;
    const auto selected = session.selectedTab.constFind(window);
    if (selected == session.selectedTab.cend())
        return std::nullopt;
    // The selected tab is counted among the window's open tabs in their order, as the browser
    // restores them: closing a tab leaves gaps in the stored positions.
    QList<QPair<qint32, qint32>> tabs; // position, tab
    for (auto it = session.tabWindow.cbegin(); it != session.tabWindow.cend(); ++it)
        if (it.value() == window) {
            const auto index = session.tabIndex.constFind(it.key());
            if (index == session.tabIndex.cend())
                return std::nullopt;
            tabs.append({*index, it.key()});
        }
    std::sort(tabs.begin(), tabs.end());
    for (qsizetype i = 1; i < tabs.size(); ++i)
        if (tabs[i].first == tabs[i - 1].first)
            return std::nullopt; // two tabs in one place: the file contradicts itself
    if (*selected < 0 || *selected >= tabs.size())
        return std::nullopt;
    const std::optional<qint32> tab = tabs[*selected].second;
    const auto nav = session.selectedNav.constFind(*tab);
    if (nav == session.selectedNav.cend())
        return std::nullopt;
    const auto page = session.navigations.constFind({*tab, *nav});
    if (page == session.navigations.cend() || page->url.trimmed().isEmpty())
        return std::nullopt;
    return SessionPage{page->url.trimmed(), page->title, int(open.size())};
}

bool SessionPageFits(const SessionPage& page, const QString& windowTitle, int processWindows) {
    if (!page.title.isEmpty()) {
        if (windowTitle == page.title)
            return true;
        // "Page - Chromium": whatever follows is the browser's name after one dash.
        if (!windowTitle.startsWith(page.title))
            return false;
        const QString rest = windowTitle.mid(page.title.size());
        for (const QString& dash : {QStringLiteral(" - "), QStringLiteral(" \u2013 "), QStringLiteral(" \u2014 ")})
            if (rest.startsWith(dash) && !rest.mid(dash.size()).contains(dash))
                return true;
        return false;
    }
    return processWindows > 0 && processWindows == page.windows;
}
