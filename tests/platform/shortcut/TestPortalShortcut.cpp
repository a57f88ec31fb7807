#include "platform/shortcut/GlobalShortcut_portal.h"
#include "platform/shortcut/PortalWire.h"
#include "support/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QtTest>

using State = platform::GlobalShortcut::State;

using platform::PortalEntry;

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// The desktop portal as a Wayland desktop runs it, on a private bus: sessions, one bound
// shortcut each, answers as Response signals on the request's path.
class Portal final : public QDBusVirtualObject
{
public:
    explicit Portal(QDBusConnection bus) : bus_(std::move(bus)) {}

    bool offers = true;
    uint bindResponse = 0;      // 1: the user declined
    QString triggerDescription; // what the desktop binds; empty: nothing said
    QStringList sessions;       // made, in order
    QStringList closed;
    QList<QVariantMap> bound; // the properties of each bound shortcut
    QString boundSignature;   // of the list they came in
    QString boundId;

    void activate(const QString& session, const QString& id)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1)
               << QVariantMap();
        bus_.send(signal);
    }
    void change(const QString& session, const QString& trigger)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ShortcutsChanged"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << shortcutsWith(trigger);
        bus_.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        const QList<QVariant> arguments = message.arguments();
        if (member == QLatin1String("Get")) {
            if (!offers || arguments.value(0).toString() != kInterface) {
                connection.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"), "no"));
            } else {
                connection.send(
                    message.createReply(QVariant::fromValue(QDBusVariant(QVariant(1u)))));
            }
            return true;
        }
        if (member == QLatin1String("Close")) {
            closed << message.path();
            connection.send(message.createReply());
            return true;
        }
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QVariantMap options = platform::portalMap(arguments.value(arguments.size() - 1));
        const QString token = options.value(QStringLiteral("handle_token")).toString();
        const QString request = QStringLiteral("%1/request/%2/%3").arg(kPath, sender, token);
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        if (member == QLatin1String("CreateSession")) {
            const QString session =
                QStringLiteral("%1/session/%2/%3")
                    .arg(kPath, sender,
                         options.value(QStringLiteral("session_handle_token")).toString());
            sessions << session;
            respond(request, 0, {{QStringLiteral("session_handle"), session}});
        } else if (member == QLatin1String("BindShortcuts")) {
            // The list as the program put it on the wire, whoever reads it.
            boundSignature = qvariant_cast<QDBusArgument>(arguments.at(1)).currentSignature();
            for (const PortalEntry& entry : platform::portalEntries(arguments.at(1))) {
                boundId = entry.id;
                bound << entry.properties;
            }
            QVariantMap results;
            if (!triggerDescription.isEmpty())
                results.insert(QStringLiteral("shortcuts"), shortcutsWith(triggerDescription));
            respond(request, bindResponse, results);
        }
        return true;
    }

private:
    QVariant shortcutsWith(const QString& trigger) const
    {
        return QVariant::fromValue(
            QList<PortalEntry>{{boundId, {{QStringLiteral("trigger_description"), trigger}}}});
    }
    void respond(const QString& request, uint response, const QVariantMap& results)
    {
        // After the method's reply, as a portal that asks the user answers much later.
        QTimer::singleShot(10, [this, request, response, results] {
            QDBusMessage signal = QDBusMessage::createSignal(
                request, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"));
            signal << response << results;
            bus_.send(signal);
        });
    }

    QDBusConnection bus_;
};

} // namespace

class TestPortalShortcut : public QObject
{
    Q_OBJECT

    support::PrivateBus bus_;
    std::unique_ptr<Portal> portal_;
    std::unique_ptr<QDBusConnection> portalBus_;

    QDBusConnection newConnection(const QString& name) { return bus_.connect(name); }

private slots:
    void initTestCase()
    {
        platform::registerPortalTypes();
        // The portal's shortcut lists, both ways, whatever reads and writes them.
        QCOMPARE(QDBusMetaType::typeToSignature(QMetaType::fromType<QList<PortalEntry>>()),
                 "a(sa{sv})");
        if (!bus_.start())
            QSKIP("no dbus-daemon (package dbus)");
        QVERIFY(!bus_.address().isEmpty());
    }
    void cleanupTestCase() { bus_.stop(); }

    void init()
    {
        portalBus_ = std::make_unique<QDBusConnection>(newConnection(QStringLiteral("portal")));
        QVERIFY(portalBus_->isConnected());
        portal_ = std::make_unique<Portal>(*portalBus_);
        QVERIFY(portalBus_->registerVirtualObject(kPath, portal_.get(), QDBusConnection::SubPath));
        QVERIFY(portalBus_->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    void cleanup()
    {
        portalBus_->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        portalBus_->unregisterObject(kPath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(portalBus_->name());
        portalBus_.reset();
        portal_.reset();
    }

    // The keys are asked for in a session of their own; the desktop's answer says which
    // keys it bound, and only their presses in that session count.
    void bindsAndActivates()
    {
        portal_->triggerDescription = QStringLiteral("Super+Alt+R");
        platform::PortalShortcut shortcut(newConnection(QStringLiteral("program")));
        QSignalSpy activated(&shortcut, &platform::GlobalShortcut::activated);
        shortcut.setKeys(QKeySequence(Qt::META | Qt::ALT | Qt::Key_R));
        QCOMPARE(shortcut.state(), State::Pending);
        QTRY_COMPARE(shortcut.state(), State::Active);
        QCOMPARE(shortcut.trigger(), QStringLiteral("Super+Alt+R"));
        QCOMPARE(portal_->sessions.size(), 1);
        QCOMPARE(portal_->bound.size(), 1);
        QCOMPARE(portal_->boundSignature, QStringLiteral("a(sa{sv})"));
        QCOMPARE(portal_->bound[0].value(QStringLiteral("preferred_trigger")).toString(),
                 QStringLiteral("ALT+LOGO+r"));
        QVERIFY(!portal_->bound[0].value(QStringLiteral("description")).toString().isEmpty());

        const QString session = portal_->sessions[0];
        portal_->activate(session, portal_->boundId);
        QTRY_COMPARE(activated.count(), 1);
        portal_->activate(session, QStringLiteral("something-else"));
        portal_->activate(session + QStringLiteral("x"), portal_->boundId);
        portal_->activate(session, portal_->boundId);
        QTRY_COMPARE(activated.count(), 2);
        QTest::qWait(100);
        QCOMPARE(activated.count(), 2);

        // The user binds other keys in the desktop's settings.
        portal_->change(session, QStringLiteral("Ctrl+F12"));
        QTRY_COMPARE(shortcut.trigger(), QStringLiteral("Ctrl+F12"));
    }

    // Other keys need a new session; none closes it, and the keys can come back.
    void changesKeys()
    {
        platform::PortalShortcut shortcut(newConnection(QStringLiteral("program")));
        QSignalSpy activated(&shortcut, &platform::GlobalShortcut::activated);
        shortcut.setKeys(QKeySequence(Qt::META | Qt::ALT | Qt::Key_R));
        QTRY_COMPARE(shortcut.state(), State::Active);
        shortcut.setKeys(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_G));
        QTRY_COMPARE(portal_->sessions.size(), 2);
        QTRY_COMPARE(shortcut.state(), State::Active);
        QTRY_COMPARE(portal_->closed, QStringList{portal_->sessions[0]});
        QCOMPARE(portal_->bound.last().value(QStringLiteral("preferred_trigger")).toString(),
                 QStringLiteral("CTRL+ALT+g"));
        // Presses of the old session no longer count.
        portal_->activate(portal_->sessions[0], portal_->boundId);
        portal_->activate(portal_->sessions[1], portal_->boundId);
        QTRY_COMPARE(activated.count(), 1);

        shortcut.setKeys(QKeySequence());
        QCOMPARE(shortcut.state(), State::Off);
        QTRY_COMPARE(portal_->closed.size(), 2);
        shortcut.setKeys(QKeySequence(Qt::META | Qt::ALT | Qt::Key_R));
        QTRY_COMPARE(shortcut.state(), State::Active);
        QCOMPARE(portal_->sessions.size(), 3);
    }

    void userDeclines()
    {
        portal_->bindResponse = 1;
        platform::PortalShortcut shortcut(newConnection(QStringLiteral("program")));
        shortcut.setKeys(QKeySequence(Qt::META | Qt::ALT | Qt::Key_R));
        QTRY_COMPARE(shortcut.state(), State::Failed);
    }

    // A portal without global shortcuts (GNOME 43), or no session bus at all.
    void noGlobalShortcuts()
    {
        portal_->offers = false;
        platform::PortalShortcut shortcut(newConnection(QStringLiteral("program")));
        QSignalSpy known(&shortcut, &platform::PortalShortcut::portalKnown);
        shortcut.setKeys(QKeySequence(Qt::META | Qt::ALT | Qt::Key_R));
        QTRY_COMPARE(shortcut.state(), State::Unsupported);
        QCOMPARE(known.count(), 1);
        QCOMPARE(shortcut.portal(), platform::PortalShortcut::Portal::Absent);
        QVERIFY(portal_->sessions.isEmpty());

        platform::PortalShortcut busless(QDBusConnection(QStringLiteral("not connected")));
        busless.setKeys(QKeySequence(Qt::META | Qt::ALT | Qt::Key_R));
        QCOMPARE(busless.state(), State::Unsupported);
    }
};

QTEST_GUILESS_MAIN(TestPortalShortcut)
#include "TestPortalShortcut.moc"
