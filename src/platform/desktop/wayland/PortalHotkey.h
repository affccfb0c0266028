#pragma once

#include "GlobalHotkey.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

// The key through the desktop's global-shortcut portal (org.freedesktop.portal.GlobalShortcuts
// on the session bus): a session with one shortcut, "add-favorite", that the desktop may bind
// to another key than the Ctrl+D it is offered. Every step is asynchronous, since a desktop may
// ask the user first and take any time to answer. Closing the session gives the key back.
class PortalHotkey : public GlobalHotkey {
    Q_OBJECT
public:
    PortalHotkey();
    ~PortalHotkey() override;

    // True once the request is on its way; unavailable() follows when the portal is absent or
    // refuses.
    bool registerKey() override;
    void unregisterKey() override;
    bool isRegistered() const override { return m_bound; }
    QString assignedTrigger() const override { return m_trigger; }

    static const QString shortcutId;

private slots:
    void onResponse(const QDBusMessage& message);
    void onActivated(const QDBusMessage& message);
    void onShortcutsChanged(const QDBusMessage& message);

private:
    QString nextToken();
    bool watchRequest(const QString& token);
    void unwatchRequest();
    void call(const QString& method, const QVariantList& args);
    void registerApplication();
    void createSession();
    void bindShortcuts();
    void closeSession();
    void fail();
    void takeTrigger(const QVariant& shortcuts);

    QDBusConnection m_bus;
    QString m_pendingRequest; // the Request object whose Response is awaited
    QString m_session;        // the session handle, once created
    bool m_wanted = false;
    bool m_bound = false;
    bool m_registered = false;  // the application id was offered on this connection
    bool m_registering = false; // and its answer is awaited
    QString m_trigger;
    int m_serial = 0;
};
