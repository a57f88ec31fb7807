#pragma once

#include "platform/shortcut/GlobalShortcut.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace platform {

// The global shortcut of the desktop portal (org.freedesktop.portal.GlobalShortcuts), which
// Wayland desktops offer instead of key grabs: a session holds one shortcut, bound with the
// keys as the preferred trigger. The desktop may ask the user, and may bind other keys; it
// says which. A change of keys needs a new session. Every call is asynchronous: the state is
// Pending until the portal has answered.
class PortalShortcut final : public GlobalShortcut
{
    Q_OBJECT

public:
    explicit PortalShortcut(QDBusConnection bus = QDBusConnection::sessionBus(),
                            ShortcutPurpose purpose = {});
    ~PortalShortcut() override;

    void setKeys(const QKeySequence& keys) override;

    // Whether the portal offers global shortcuts: unknown until it has answered.
    enum class Portal
    {
        Unknown,
        Asking,
        Offered,
        Absent
    };
    Portal portal() const { return portal_; }

signals:
    // The portal has answered whether it offers global shortcuts.
    void portalKnown();

private slots:
    void requestAnswered(const QDBusMessage& message);
    void shortcutActivated(const QDBusMessage& message);
    void shortcutsChanged(const QDBusMessage& message);

private:
    void askPortal();
    void createSession();
    void bind();
    void closeSession();
    // Sends a portal request whose answer comes as a Response signal on a path of its own.
    void request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                 void (PortalShortcut::*answered)(uint, const QVariantMap&));
    void sessionCreated(uint response, const QVariantMap& results);
    void bound(uint response, const QVariantMap& results);
    void takeTrigger(const QVariant& shortcuts);

    QDBusConnection bus_;
    ShortcutPurpose purpose_;
    Portal portal_ = Portal::Unknown;
    QKeySequence keys_;
    QString session_;
    // The request whose answer is awaited, and what to do with it.
    QString pendingRequest_;
    void (PortalShortcut::*pendingAnswer_)(uint, const QVariantMap&) = nullptr;
    int tokens_ = 0;
};

} // namespace platform
