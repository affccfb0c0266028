#pragma once

#include "HttpDownload.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

// The wizard's blocking steps, on a thread of their own so that the window stays responsive:
// each file's download and the stop of the main program. The window calls them queued, one
// at a time, and hears the outcome through the signals.
class UpdateWorker : public QObject {
    Q_OBJECT
public:
    UpdateWorker();

    HttpDownloader& downloader() { return m_download; }

    // Fetches one file of the release dated releasedAt (invalid: the date is unknown). A part
    // in dest written before that date belongs to an earlier release and is started again.
    // With sha256 (lower-case hex) the file must have that hash: a file that does not is
    // fetched once more from its first byte, and removed when it fails again.
    void download(const QString& url, const QString& dest, const QDateTime& releasedAt, const QByteArray& sha256);
    void endMainProgram(const QString& name, const QString& programFile, int waitMs);

signals:
    // At most every few dozen milliseconds, and always for the last block.
    void progress(qint64 received, qint64 remaining);
    // error: why the download failed; empty after a success.
    void downloaded(bool ok, const QString& error);
    void mainProgramEnded();

private:
    bool fetch(const QString& url, const QString& dest, const QDateTime& releasedAt, const QByteArray& sha256,
               QString& why);

    HttpDownloader m_download;
    QElapsedTimer m_sinceProgress;
};
