#include "PortalHotkey.h"

#include "DesktopEntry.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
const QString kRegistry = QStringLiteral("org.freedesktop.host.portal.Registry");

struct Shortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& arg, const Shortcut& s) {
    arg.beginStructure();
    arg << s.id << s.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Shortcut& s) {
    arg.beginStructure();
    arg >> s.id >> s.properties;
    arg.endStructure();
    return arg;
}

} // namespace

Q_DECLARE_METATYPE(Shortcut)

namespace {

// A connection of its own to the session bus named by the environment now, else to the one
// Qt finds. The portal ties an application id to a connection when it first hears from it, and
// Qt's shared connection may have asked the portal for settings before the key is wanted.
QDBusConnection sessionBus() {
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("pinlet-portal"));
    return QDBusConnection::connectToBus(address, QStringLiteral("pinlet-portal ") + address);
}

// Portal 1.16 hands the session handle over as a string, later versions as an object path.
QString pathText(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>() && value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

const QString PortalHotkey::shortcutId = QStringLiteral("add-favorite");

PortalHotkey::PortalHotkey() : m_bus(sessionBus()) {
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    if (!m_bus.isConnected())
        return;
    // Activated goes to every client of the portal: onActivated() keeps this session's only.
    m_bus.connect(kService, kPath, kShortcuts, QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
    m_bus.connect(kService, kPath, kShortcuts, QStringLiteral("ShortcutsChanged"), this,
                  SLOT(onShortcutsChanged(QDBusMessage)));
}

PortalHotkey::~PortalHotkey() {
    unwatchRequest();
    closeSession();
}

bool PortalHotkey::registerKey() {
    if (m_wanted)
        return true;
    m_wanted = true;
    if (!m_bus.isConnected()) {
        fail();
        return false;
    }
    if (!m_session.isEmpty())
        bindShortcuts();
    else if (!m_registered) {
        if (!m_registering)
            registerApplication(); // the session follows the answer
    }
    else if (m_pendingRequest.isEmpty())
        createSession();
    // else the session is on its way and is bound when it arrives
    return true;
}

void PortalHotkey::unregisterKey() {
    m_wanted = false;
    // A session still being made is closed when it arrives (onResponse).
    if (!m_session.isEmpty()) {
        unwatchRequest();
        closeSession();
    }
}

// Tokens name the request and session objects of this connection: unique in the process, since
// every key of the process shares the connection.
QString PortalHotkey::nextToken() {
    static int serial = 0;
    m_serial = ++serial;
    return QStringLiteral("pinlet%1").arg(m_serial);
}

bool PortalHotkey::watchRequest(const QString& token) {
    unwatchRequest();
    // The portal names the request after the caller's unique name and the token; listening
    // first means a quick answer cannot come before anyone hears it.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    m_pendingRequest = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    return m_bus.connect(kService, m_pendingRequest, kRequest, QStringLiteral("Response"), this,
                         SLOT(onResponse(QDBusMessage)));
}

void PortalHotkey::unwatchRequest() {
    if (m_pendingRequest.isEmpty())
        return;
    m_bus.disconnect(kService, m_pendingRequest, kRequest, QStringLiteral("Response"), this,
                     SLOT(onResponse(QDBusMessage)));
    m_pendingRequest.clear();
}

void PortalHotkey::call(const QString& method, const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kShortcuts, method);
    message.setArguments(args);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // No portal, no such interface, or a portal that did not even take the request.
        if (w->isError())
            fail();
    });
}

// Portals since 1.21 refuse a session to a program outside a sandbox whose application id
// they do not know; the id must be told first on this connection, and it must name a desktop
// entry the portal can read. Older portals do not have the call. Whatever the answer, the
// session is asked for next: the portal's answer to that decides.
void PortalHotkey::registerApplication() {
    m_registering = true;
    desktopentry::ensureEntryFor(QCoreApplication::applicationFilePath());
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kRegistry, QStringLiteral("Register"));
    message.setArguments({desktopentry::appId(), QVariantMap{}});
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_registering = false;
        m_registered = true;
        if (w->isError() && w->error().type() != QDBusError::UnknownMethod &&
            w->error().type() != QDBusError::UnknownInterface)
            qInfo("The desktop portal did not take the application id %s: %s", qPrintable(desktopentry::appId()),
                  qPrintable(w->error().message()));
        if (m_wanted && m_session.isEmpty() && m_pendingRequest.isEmpty())
            createSession();
    });
}

void PortalHotkey::createSession() {
    const QString token = nextToken();
    if (!watchRequest(token)) {
        fail();
        return;
    }
    call(QStringLiteral("CreateSession"),
         {QVariantMap{{QStringLiteral("handle_token"), token},
                      {QStringLiteral("session_handle_token"), QStringLiteral("pinlet_session%1").arg(m_serial)}}});
}

void PortalHotkey::bindShortcuts() {
    const QString token = nextToken();
    if (!watchRequest(token)) {
        fail();
        return;
    }
    const QList<Shortcut> shortcuts{
        {shortcutId,
         {{QStringLiteral("description"), QStringLiteral("Add the page of the browser in front to Pinlet")},
          {QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+d")}}}};
    call(QStringLiteral("BindShortcuts"),
         {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), QString(),
          QVariantMap{{QStringLiteral("handle_token"), token}}});
}

void PortalHotkey::closeSession() {
    if (m_session.isEmpty())
        return;
    m_bus.asyncCall(QDBusMessage::createMethodCall(kService, m_session, kSession, QStringLiteral("Close")));
    m_session.clear();
    m_bound = false;
}

void PortalHotkey::fail() {
    unwatchRequest();
    closeSession();
    m_wanted = false;
    // Listeners may replace this key from their handler: not from inside a D-Bus delivery.
    QTimer::singleShot(0, this, [this] { emit unavailable(); });
}

void PortalHotkey::onResponse(const QDBusMessage& message) {
    if (message.path() != m_pendingRequest)
        return;
    unwatchRequest();
    const QList<QVariant> args = message.arguments();
    const uint response = args.value(0).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(args.value(1));
    if (response != 0) {
        fail();
        return;
    }
    if (m_session.isEmpty()) {
        m_session = pathText(results.value(QStringLiteral("session_handle")));
        if (m_session.isEmpty()) {
            fail();
            return;
        }
        if (m_wanted)
            bindShortcuts();
        else
            closeSession();
        return;
    }
    m_bound = m_wanted;
    takeTrigger(results.value(QStringLiteral("shortcuts")));
}

void PortalHotkey::onActivated(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (!m_bound || m_session.isEmpty() || pathText(args.value(0)) != m_session ||
        args.value(1).toString() != shortcutId)
        return;
    // Handlers open modal dialogs: let them run from the event loop, not inside this delivery.
    QTimer::singleShot(0, this, [this] { emit activated(); });
}

void PortalHotkey::onShortcutsChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (!m_session.isEmpty() && pathText(args.value(0)) == m_session)
        takeTrigger(args.value(1));
}

void PortalHotkey::takeTrigger(const QVariant& shortcuts) {
    if (!shortcuts.canConvert<QDBusArgument>())
        return;
    const auto list = qdbus_cast<QList<Shortcut>>(shortcuts.value<QDBusArgument>());
    for (const Shortcut& s : list) {
        if (s.id != shortcutId)
            continue;
        const QString trigger = s.properties.value(QStringLiteral("trigger_description")).toString();
        if (trigger != m_trigger) {
            m_trigger = trigger;
            emit assignedTriggerChanged(trigger);
        }
    }
}
