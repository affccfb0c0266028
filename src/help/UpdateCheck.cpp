/*
 * Runs the periodic update check. UpdateTrigger starts a CheckForUpdate under the owner on a check
 * day. The check fetches the version file, saves it, reads the saved copy back, and reports
 * whether it names a newer version.
 */
#include "UpdateCheck.h"

#include "HttpFetch.h"
#include "ProductInfo.h"
#include "ProductSite.h"
#include "ProgramFolder.h"
#include "SafeWrite.h"
#include "Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {
// Process-wide: every check reads it when it starts.
int g_timeoutMs = 20000;

QString versionCopyPath() { return dataFolder() + QStringLiteral("update/v.ini"); }
} // namespace

QString ShortDateText(const QLocale& locale, QDate date) { return locale.toString(date, QLocale::ShortFormat); }

// Only the last two characters are compared once "-" and "/" are gone, so the locale's field order
// decides what they are: the day when it comes last, the end of the year otherwise.
bool IsCheckDay(const QString& dateText) {
    QString t = dateText;
    t.remove(u'-');
    t.remove(u'/');
    const QString last = t.right(2);
    return last == QLatin1String("10") || last == QLatin1String("20");
}

std::optional<qint64> VersionFromFile(const QByteArray& text) {
    int end = text.indexOf('\n');
    QByteArray line = end < 0 ? text : text.left(end);
    line = line.trimmed();
    // Digits only, so a sign, a space or a letter inside the line means no version. toLongLong
    // still fails above the qint64 range.
    if (line.isEmpty() || !std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 v = line.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

bool NamesNewerVersion(const QByteArray& text) {
    const std::optional<qint64> v = VersionFromFile(text);
    // The build's version is parsed too. If it does not parse, toLongLong gives 0, and any file
    // naming a positive number counts as newer.
    return v && *v > product::Version.toLongLong();
}

CheckForUpdate::CheckForUpdate(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("HTTPFiles"));
}

void CheckForUpdate::setTimeoutMs(int ms) { g_timeoutMs = ms; }

int CheckForUpdate::timeoutMs() { return g_timeoutMs; }

void CheckForUpdate::start() {
    if (m_fetch)
        return;
    HttpFetchRequest request;
    request.url = versionFileUrl();
    request.headers = {{"Accept", "text/html, */*"}, {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"}};
    request.silenceTimeoutMs = g_timeoutMs;
    // A site that trickles bytes never falls silent; the whole answer has a budget too.
    request.totalTimeoutMs = 3 * g_timeoutMs;
    request.maxBytes = kMaxBytes;
    m_fetch = new HttpFetch(request, this);
    connect(m_fetch, &HttpFetch::finished, this, &CheckForUpdate::done);
    m_fetch->start();
}

void CheckForUpdate::done(const HttpFetchResult& answer) {
    m_fetch->deleteLater();
    m_fetch = nullptr;
    bool newer = false;
    if (answer.ok) {
        QDir().mkpath(QFileInfo(versionCopyPath()).path());
        // A newline is appended before saving. Reading back kMaxBytes + 1 bytes then takes a body
        // of up to kMaxBytes plus that newline whole.
        if (saveFileAtomic(versionCopyPath(), answer.body + '\n')) {
            // The check judges the copy it keeps, as the updater would see it.
            QFile saved(versionCopyPath());
            if (saved.open(QIODevice::ReadOnly))
                newer = NamesNewerVersion(saved.read(kMaxBytes + 1));
        }
    }
    emit finished(newer);
}

void LaunchUpdater() { Shell::instance().startProgram(programFolder() + QStringLiteral("PinletUpdate"), {}); }

bool UpdateTrigger(QObject* owner, const QString& dateText) {
    if (!IsCheckDay(dateText))
        return false;
    // Only a direct child that is still fetching blocks a new check. A finished one waiting for
    // deleteLater does not.
    if (auto* running = owner->findChild<CheckForUpdate*>(QString(), Qt::FindDirectChildrenOnly);
        running && running->running())
        return false;
    auto* check = new CheckForUpdate(owner);
    QObject::connect(check, &CheckForUpdate::finished, check, [check](bool newer) {
        if (newer)
            LaunchUpdater();
        check->deleteLater();
    });
    check->start();
    return true;
}
