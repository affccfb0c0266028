#pragma once

#include "InstanceRequest.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One running copy per user and display. The first copy holds an flock on a lock file named
// by the id (the kernel drops it when the holder dies, so a crashed copy never blocks a
// start) and listens on a local socket of the same name; a later copy connects and hands it
// its request: restore the window, add the browser's page as Ctrl+D does, import or export
// bookmarks. Taking the lock is atomic, so of two copies started at once exactly one runs.
//
// The channel carries one line from the later copy (InstanceRequest::toLine), which the first
// answers with "ok". A line it does not know, one too long for any request, or none at all
// asks for a restore.
class InstanceGuard : public QObject {
    Q_OBJECT
public:
    explicit InstanceGuard(const QString& id, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // True: another copy runs and has been given the request; end at once.
    // False: this copy runs (or no guard could be set up, and it runs unprotected).
    bool alreadyRunning(const InstanceRequest& request = {});

    QString lockPath() const { return m_lockPath; }
    QString socketPath() const { return m_socketPath; }

signals:
    // Each request of a later copy, once, from the event loop.
    void requested(const InstanceRequest& request);

private:
    void signalFirstCopy(const InstanceRequest& request);
    void answer(QLocalSocket* socket);
    void emitLater(const InstanceRequest& request);

    QString m_lockPath;
    QString m_socketPath;
    int m_fd = -1;
    QLocalServer* m_server = nullptr;
};
