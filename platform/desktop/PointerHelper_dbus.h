#pragma once

#include "platform/desktop/PointerHelper.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QObject;

// The pointer helpers of Wayland desktops over the session D-Bus: the program owns a name there
// while the line is on, and the helper inside the compositor calls it with the pointer's
// positions. What all desktops share is in PointerHelper_dbus.cpp (which desktop this is, the
// name, the reports, the notifications); what differs, in a part for each desktop:
// PointerHelper_kwin.cpp loads and unloads a KWin script with the line, PointerHelper_gnome.cpp
// asks GNOME Shell about its extension and switches it on.
namespace platform {

// What the helpers call, on the session bus.
inline constexpr const char* kHelperService = "example.glintrow.Glintrow";
inline constexpr const char* kHelperPath = "/example/glintrow/Glintrow/Pointer";
inline constexpr const char* kHelperInterface = "example.glintrow.Glintrow.Pointer";

// The session the helper works in: the program's own, or a test's stand-in.
struct HelperSession
{
    // A Wayland session; otherwise the window system tells where the pointer is.
    bool wayland = false;
    // The program's windows are on XWayland: only there can they be placed at a helper's
    // positions.
    bool xwayland = false;
    // The session bus. Its first use connects and waits for the bus's answer, so it is first
    // asked for on a thread of its own.
    std::function<QDBusConnection()> bus;
    // The KWin script's file, or empty where none is installed.
    std::function<QString()> kwinScript;
};

// This process's session.
HelperSession currentHelperSession();

std::unique_ptr<PointerHelper> makeBusPointerHelper(PointerHelper::Reports& reports,
                                                    HelperSession session);

namespace helperbus {

// ---- What the desktops' parts share ----------------------------------------------------------

// No call to the desktop may hold the program up longer than this.
constexpr int kCallTimeoutMs = 2000;

QDBusMessage methodCall(const QString& service, const QString& path, const QString& interface,
                        const QString& method, const QVariantList& arguments = {});

// The first value of a reply, out of its variant; invalid for an error.
QVariant firstArgument(const QDBusMessage& reply);

// Calls on the session bus. Each answer, or the error that stands for it once the time limit
// has passed, goes to `done` on the user-interface thread, unless `context` is gone by then.
class Calls
{
public:
    Calls(QObject& context, std::function<QDBusConnection()> connect);

    // Connects on first use.
    QDBusConnection bus();
    QObject& context() { return context_; }
    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> done);

private:
    QObject& context_;
    std::function<QDBusConnection()> connect_;
    std::optional<QDBusConnection> bus_;
};

// The line's rounds: each switch-on is one. Answers that come after the line went off (or off
// and on again) belong to an earlier round and change nothing.
struct Rounds
{
    bool on = false;
    int number = 0;

    bool current(int round) const { return on && round == number; }
};

// What differs between the desktops whose compositor runs a helper.
class DesktopPart
{
public:
    virtual ~DesktopPart() = default;

    // The compositor's name on the bus; only the connection that owns it reports.
    virtual QString service() const = 0;
    // Learns what it needs to know of the desktop; `ready` runs once.
    virtual void prepare(std::function<void()> ready) = 0;
    virtual void state(std::function<void(PointerHelper::State)> done) = 0;
    virtual void enable(std::function<void(bool)> done) = 0;
    virtual QString enableCommand() const = 0;
    // The program owns its name for round `round`: the helper may start reporting.
    virtual void begin(int round) = 0;
    // The line goes off; the name goes right after.
    virtual void end() = 0;
};

// `failed` tells the user that the desktop did not start the helper.
std::unique_ptr<DesktopPart> makeKWinPart(Calls& calls, const Rounds& rounds,
                                          std::function<QString()> script,
                                          std::function<void()> failed);
std::unique_ptr<DesktopPart> makeGnomeShellPart(Calls& calls);

// The KWin script installed with the program, or empty.
QString installedKWinScript();

} // namespace helperbus

} // namespace platform
