#include "UpdateWorker.h"

#include "EndProcess.h"

namespace {
// A signal per 4 KiB block would flood the window's queue on a fast line.
constexpr qint64 kProgressEveryMs = 40;
} // namespace

UpdateWorker::UpdateWorker() {
    m_download.progress = [this](qint64 received, qint64 remaining) {
        if (m_sinceProgress.isValid() && m_sinceProgress.elapsed() < kProgressEveryMs && received < remaining)
            return;
        m_sinceProgress.start();
        emit progress(received, remaining);
    };
}

void UpdateWorker::download(const QString& url, const QString& dest) {
    m_sinceProgress.invalidate();
    const bool ok = m_download.DownloadFile(url, dest);
    emit downloaded(ok, ok ? QString() : m_download.lastError);
}

void UpdateWorker::endMainProgram(const QString& name, const QString& programFile, int waitMs) {
    EndProcess(name, programFile, waitMs);
    emit mainProgramEnded();
}
