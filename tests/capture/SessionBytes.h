/*
 * Builds Chromium-style session file bytes in memory for the capture tests. The constructor writes
 * the magic and a little-endian 32-bit version. Each chained call then appends one command, framed
 * as a 16-bit little-endian size, a one-byte id and a payload. The named helpers fix the id and
 * pack their integers little-endian. window() strings together the commands for a whole window,
 * and bytes() returns everything appended so far.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <optional>

// Session files of a Chromium-family browser ("SNSS", version 3), command by command, as the
// browser writes them.
class SessionBytes {
public:
    explicit SessionBytes(qint32 version = 3) {
        m_bytes = "SNSS";
        int32(m_bytes, version);
    }
    QByteArray bytes() const { return m_bytes; }

    SessionBytes& command(quint8 id, const QByteArray& payload) {
        // The size counts the id byte as well as the payload: two ints make 8 bytes, so the frame
        // starts 09 00, then the id. Payloads past 65534 bytes do not fit the 16-bit size.
        const quint16 size = quint16(payload.size() + 1);
        m_bytes.append(char(size & 0xff)).append(char(size >> 8)).append(char(id)).append(payload);
        return *this;
    }
    SessionBytes& tabWindow(qint32 window, qint32 tab) { return command(0, ints({window, tab})); }
    SessionBytes& tabIndex(qint32 tab, qint32 index) { return command(2, ints({tab, index})); }
    SessionBytes& selectedNavigation(qint32 tab, qint32 index) { return command(7, ints({tab, index})); }
    SessionBytes& selectedTab(qint32 window, qint32 index) { return command(8, ints({window, index})); }
    SessionBytes& activeWindow(qint32 window) { return command(20, ints({window})); }
    SessionBytes& tabClosed(qint32 tab) { return command(16, ints({tab, 0, 0, 0})); }
    SessionBytes& windowClosed(qint32 window) { return command(17, ints({window, 0, 0, 0})); }
    SessionBytes& navigation(qint32 tab, qint32 index, const QByteArray& url, const QString& title = {}) {
        return command(6, NavigationPickle(tab, index, url, title));
    }
    // A window with its tabs (ids first..), each with one page, the selected one given.
    SessionBytes& window(qint32 window, qint32 firstTab, const QList<QByteArray>& urls, int selected) {
        for (int i = 0; i < urls.size(); ++i) {
            // Tab ids run firstTab, firstTab+1 and so on. Tab i sits at index i of the window with
            // navigation 0 selected, and the navigation command below supplies that entry.
            tabWindow(window, firstTab + i).tabIndex(firstTab + i, i).selectedNavigation(firstTab + i, 0);
            navigation(firstTab + i, 0, urls[i]);
        }
        return selectedTab(window, selected);
    }

    static QByteArray ints(std::initializer_list<qint32> values) {
        QByteArray b;
        for (qint32 v : values)
            int32(b, v);
        return b;
    }
    // A pickle: its payload's size, then tab, index, address, title (UTF-16) and what follows.
    static QByteArray NavigationPickle(qint32 tab, qint32 index, const QByteArray& url, const QString& title,
                                       std::optional<qint32> urlLength = std::nullopt) {
        // urlLength, when given, replaces the stored length while the bytes written stay those of
        // url, so the length can disagree with the text. Each string is padded to 4 bytes: a
        // 9-byte url gives 8 + 4 + 9 = 21 bytes, padded to 24.
        QByteArray payload = ints({tab, index});
        int32(payload, urlLength.value_or(qint32(url.size())));
        payload += url;
        pad(payload);
        int32(payload, qint32(title.size()));
        // The title is written as raw UTF-16 code units in host order, two bytes each, and its
        // length counts units, not bytes.
        payload += QByteArray(reinterpret_cast<const char*>(title.utf16()), title.size() * 2);
        pad(payload);
        payload += ints({0, 0}); // page state, transition: not read
        QByteArray pickle;
        // The leading int is the payload's size, not counting itself.
        int32(pickle, qint32(payload.size()));
        return pickle + payload;
    }

private:
    static void int32(QByteArray& b, qint32 v) {
        char le[4];
        qToLittleEndian(v, le);
        b.append(le, 4);
    }
    static void pad(QByteArray& b) {
        while (b.size() % 4)
            b.append('\0');
    }
    QByteArray m_bytes;
};
