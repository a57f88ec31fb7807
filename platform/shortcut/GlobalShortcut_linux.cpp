#include "platform/shortcut/GlobalShortcut_portal.h"
#include "platform/shortcut/GlobalShortcut_x11.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/X11Support.h"

namespace platform {

namespace {

bool waylandSession()
{
    const SessionEnvironment environment = currentSessionEnvironment();
    return environment.sessionType.trimmed().toLower() == "wayland" ||
           !environment.waylandDisplay.isEmpty();
}

// On a Wayland desktop the program's windows live on XWayland, whose key grabs see keys only
// while an X11 window has the focus. The portal's shortcut works everywhere; where the desktop
// offers none (GNOME 43), the grab still serves while an X11 program is in front.
class WaylandShortcut final : public GlobalShortcut
{
public:
    WaylandShortcut(xcb_connection_t* x11, const ShortcutPurpose& purpose)
        : x11_(x11), portal_(QDBusConnection::sessionBus(), purpose)
    {
        connect(&portal_, &GlobalShortcut::activated, this, &GlobalShortcut::activated);
        connect(&portal_, &GlobalShortcut::stateChanged, this, &WaylandShortcut::follow);
        connect(&portal_, &PortalShortcut::portalKnown, this, &WaylandShortcut::portalKnown);
        // Without a session bus the answer is known at once.
        portalKnown();
    }

    void setKeys(const QKeySequence& keys) override
    {
        keys_ = keys;
        if (grab_)
            grab_->setKeys(keys);
        else
            portal_.setKeys(keys);
        follow();
    }

private:
    void portalKnown()
    {
        if (portal_.portal() != PortalShortcut::Portal::Absent || !x11_ || grab_)
            return;
        grab_ = std::make_unique<X11KeyGrab>(x11_, true);
        connect(grab_.get(), &GlobalShortcut::activated, this, &GlobalShortcut::activated);
        connect(grab_.get(), &GlobalShortcut::stateChanged, this, &WaylandShortcut::follow);
        grab_->setKeys(keys_);
        follow();
    }

    void follow()
    {
        const GlobalShortcut& used = grab_ ? static_cast<GlobalShortcut&>(*grab_) : portal_;
        setState(used.state(), used.trigger());
    }

    xcb_connection_t* x11_;
    PortalShortcut portal_;
    std::unique_ptr<X11KeyGrab> grab_;
    QKeySequence keys_;
};

} // namespace

std::unique_ptr<GlobalShortcut> makeGlobalShortcut(const ShortcutPurpose& purpose)
{
    xcb_connection_t* x11 = x11::connection();
    if (x11 && !waylandSession())
        return std::make_unique<X11KeyGrab>(x11, false);
    return std::make_unique<WaylandShortcut>(x11, purpose);
}

QString superKeyName()
{
    return QStringLiteral("Super");
}

} // namespace platform
