#include "platform/shortcut/GlobalShortcut_portal.h"

#include "platform/shortcut/Keys_portal.h"
#include "platform/shortcut/PortalWire.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");

uint responseCode(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    return arguments.isEmpty() ? 2u : arguments.at(0).toUInt();
}

} // namespace

PortalShortcut::PortalShortcut(QDBusConnection bus, ShortcutPurpose purpose)
    : bus_(std::move(bus)), purpose_(std::move(purpose))
{
    registerPortalTypes();
    if (!bus_.isConnected()) {
        portal_ = Portal::Absent;
        return;
    }
    bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                 SLOT(shortcutActivated(QDBusMessage)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ShortcutsChanged"), this,
                 SLOT(shortcutsChanged(QDBusMessage)));
}

PortalShortcut::~PortalShortcut()
{
    closeSession();
}

void PortalShortcut::setKeys(const QKeySequence& keys)
{
    closeSession();
    keys_ = keys;
    if (keys_.isEmpty()) {
        setState(State::Off);
        return;
    }
    switch (portal_) {
    case Portal::Absent:
        setState(State::Unsupported);
        break;
    case Portal::Unknown:
        setState(State::Pending);
        askPortal();
        break;
    case Portal::Asking:
        setState(State::Pending);
        break;
    case Portal::Offered:
        setState(State::Pending);
        createSession();
        break;
    }
}

void PortalShortcut::askPortal()
{
    portal_ = Portal::Asking;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // Portals older than global shortcuts answer with an error for the unknown interface.
        portal_ = !reply.isError() && reply.value().variant().toUInt() >= 1 ? Portal::Offered
                                                                            : Portal::Absent;
        emit portalKnown();
        if (keys_.isEmpty())
            return;
        if (portal_ == Portal::Offered)
            createSession();
        else
            setState(State::Unsupported);
    });
}

void PortalShortcut::request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                             void (PortalShortcut::*answered)(uint, const QVariantMap&))
{
    // The answer comes as a signal on a path made of this connection's name and a token:
    // listen there before asking, or a quick answer is lost.
    const QString token = QStringLiteral("glintrow%1").arg(++tokens_);
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("%1/request/%2/%3").arg(kPath, sender, token);
    bus_.connect(kService, path, kRequestInterface, QStringLiteral("Response"), this,
                 SLOT(requestAnswered(QDBusMessage)));
    pendingRequest_ = path;
    pendingAnswer_ = answered;

    options.insert(QStringLiteral("handle_token"), token);
    if (method == QLatin1String("CreateSession"))
        options.insert(QStringLiteral("session_handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    arguments << options;
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (pendingRequest_ != path)
                    return; // given up meanwhile
                if (reply.isError()) {
                    bus_.disconnect(kService, path, kRequestInterface, QStringLiteral("Response"),
                                    this, SLOT(requestAnswered(QDBusMessage)));
                    pendingRequest_.clear();
                    setState(State::Failed);
                    return;
                }
                // Older portals chose the path themselves.
                const QString handle = reply.value().path();
                if (handle != path) {
                    bus_.disconnect(kService, path, kRequestInterface, QStringLiteral("Response"),
                                    this, SLOT(requestAnswered(QDBusMessage)));
                    bus_.connect(kService, handle, kRequestInterface, QStringLiteral("Response"),
                                 this, SLOT(requestAnswered(QDBusMessage)));
                    pendingRequest_ = handle;
                }
            });
}

void PortalShortcut::requestAnswered(const QDBusMessage& message)
{
    const QString path = message.path();
    bus_.disconnect(kService, path, kRequestInterface, QStringLiteral("Response"), this,
                    SLOT(requestAnswered(QDBusMessage)));
    if (path != pendingRequest_ || !pendingAnswer_)
        return;
    pendingRequest_.clear();
    const auto answered = std::exchange(pendingAnswer_, nullptr);
    const QList<QVariant> arguments = message.arguments();
    (this->*answered)(responseCode(message),
                      arguments.size() > 1 ? portalMap(arguments.at(1)) : QVariantMap());
}

void PortalShortcut::createSession()
{
    request(QStringLiteral("CreateSession"), {}, {}, &PortalShortcut::sessionCreated);
}

void PortalShortcut::sessionCreated(uint response, const QVariantMap& results)
{
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    session_ = handle.userType() == qMetaTypeId<QDBusObjectPath>()
                   ? handle.value<QDBusObjectPath>().path()
                   : handle.toString();
    if (response != 0 || session_.isEmpty()) {
        session_.clear();
        setState(State::Failed);
        return;
    }
    bind();
}

void PortalShortcut::bind()
{
    QVariantMap properties{{QStringLiteral("description"), purpose_.description}};
    const QString trigger = portalTrigger(keys_);
    if (!trigger.isEmpty())
        properties.insert(QStringLiteral("preferred_trigger"), trigger);
    const QList<PortalEntry> shortcuts{{purpose_.id, properties}};
    request(
        QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()},
        {}, &PortalShortcut::bound);
}

void PortalShortcut::bound(uint response, const QVariantMap& results)
{
    // 1: the user declined in the desktop's dialog; 2: anything else went wrong.
    if (response != 0) {
        setState(State::Failed);
        return;
    }
    setState(State::Active);
    takeTrigger(results.value(QStringLiteral("shortcuts")));
}

void PortalShortcut::takeTrigger(const QVariant& shortcuts)
{
    if (!shortcuts.isValid())
        return;
    for (const PortalEntry& entry : portalEntries(shortcuts)) {
        if (entry.id == purpose_.id) {
            setState(State::Active,
                     entry.properties.value(QStringLiteral("trigger_description")).toString());
            return;
        }
    }
}

void PortalShortcut::shortcutActivated(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || session_.isEmpty())
        return;
    if (arguments.at(0).value<QDBusObjectPath>().path() == session_ &&
        arguments.at(1).toString() == purpose_.id)
        emit activated();
}

void PortalShortcut::shortcutsChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || session_.isEmpty() ||
        arguments.at(0).value<QDBusObjectPath>().path() != session_)
        return;
    takeTrigger(arguments.at(1));
}

void PortalShortcut::closeSession()
{
    if (!pendingRequest_.isEmpty()) {
        bus_.disconnect(kService, pendingRequest_, kRequestInterface, QStringLiteral("Response"),
                        this, SLOT(requestAnswered(QDBusMessage)));
        pendingRequest_.clear();
        pendingAnswer_ = nullptr;
    }
    if (session_.isEmpty())
        return;
    bus_.asyncCall(QDBusMessage::createMethodCall(kService, session_, kSessionInterface,
                                                  QStringLiteral("Close")));
    session_.clear();
}

} // namespace platform
