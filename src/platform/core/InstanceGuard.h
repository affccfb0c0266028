#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per user and display. The first copy holds an flock on a lock file named
// by the id (the kernel drops it when the holder dies, so a crashed copy never blocks a
// start) and listens on a local socket of the same name; a later copy connects and asks it
// to restore its window, or to add the browser's page as Ctrl+D does. Taking the lock is
// atomic, so of two copies started at once exactly one runs.
//
// The channel carries one line from the later copy ("restore" or "add-front-page"), which the
// first answers with "ok". A line it does not know, or none at all, asks for a restore.
class InstanceGuard : public QObject {
    Q_OBJECT
public:
    explicit InstanceGuard(const QString& id, QObject* parent = nullptr);
    ~InstanceGuard() override;

    enum class Request { Restore, AddFrontPage };

    // True: another copy runs and has been given the request; end at once.
    // False: this copy runs (or no guard could be set up, and it runs unprotected).
    bool alreadyRunning(Request request = Request::Restore);

    QString lockPath() const { return m_lockPath; }
    QString socketPath() const { return m_socketPath; }

signals:
    void restoreRequested();
    void addFrontPageRequested();

private:
    void signalFirstCopy(Request request);
    void answer(class QLocalSocket* socket);
    void emitLater(void (InstanceGuard::*signal)());

    QString m_lockPath;
    QString m_socketPath;
    int m_fd = -1;
    QLocalServer* m_server = nullptr;
};
