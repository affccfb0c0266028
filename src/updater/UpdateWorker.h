#pragma once

#include "HttpDownload.h"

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

    void download(const QString& url, const QString& dest);
    void endMainProgram(const QString& name, const QString& programFile, int waitMs);

signals:
    // At most every few dozen milliseconds, and always for the last block.
    void progress(qint64 received, qint64 remaining);
    // error: why the download failed; empty after a success.
    void downloaded(bool ok, const QString& error);
    void mainProgramEnded();

private:
    HttpDownloader m_download;
    QElapsedTimer m_sinceProgress;
};
