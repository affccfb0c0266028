#include "UpdateWorker.h"

#include "EndProcess.h"
#include "UpdateSignature.h"

#include <QFile>
#include <QFileInfo>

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

void UpdateWorker::download(const QString& url, const QString& dest, const QDateTime& releasedAt,
                            const QByteArray& sha256) {
    m_sinceProgress.invalidate();
    QString why;
    const bool ok = fetch(url, dest, releasedAt, sha256, why);
    emit downloaded(ok, ok ? QString() : why);
}

bool UpdateWorker::fetch(const QString& url, const QString& dest, const QDateTime& releasedAt, const QByteArray& sha256,
                         QString& why) {
    // Bytes of another release continued with this one's would make a file of neither.
    const QFileInfo part(dest);
    if (part.exists() && (!releasedAt.isValid() || part.lastModified() < releasedAt) && !QFile::remove(dest)) {
        why = QStringLiteral("The earlier download cannot be removed");
        return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_download.DownloadFile(url, dest)) {
            why = m_download.lastError;
            return false;
        }
        if (sha256.isEmpty())
            return true;
        const std::optional<QByteArray> actual = fileSha256(dest);
        if (actual && *actual == sha256)
            return true;
        // Whatever the file holds, it is not the file that was signed: it is fetched whole
        // once more (a part left from another release), and never kept.
        QFile::remove(dest);
    }
    why = QStringLiteral("The file's SHA-256 does not match the signed update list");
    return false;
}

void UpdateWorker::endMainProgram(const QString& name, const QString& programFile, int waitMs) {
    EndProcess(name, programFile, waitMs);
    emit mainProgramEnded();
}
