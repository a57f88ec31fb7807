#include "platform/desktop/PointerHelper_dbus.h"

#include <QDBusArgument>
#include <QObject>
#include <QTimer>

namespace platform::helperbus {

namespace {

const QString kService = QStringLiteral("org.gnome.Shell");
const QString kPath = QStringLiteral("/org/gnome/Shell");
const QString kExtensionsInterface = QStringLiteral("org.gnome.Shell.Extensions");
// GNOME Shell 45 changed the form of extensions; each form has its own.
const QString kExtensionLegacy = QStringLiteral("glintrow-pointer@glintrow.example");
const QString kExtensionModule = QStringLiteral("glintrow-pointer-module@glintrow.example");
constexpr int kFirstModuleShell = 45;
// GNOME Shell's extension states.
constexpr int kExtensionEnabled = 1;
constexpr int kExtensionError = 3;
constexpr int kExtensionOutOfDate = 4;

// On GNOME the helper is a Shell extension, installed with the program and switched on once by
// the user; it starts sending as soon as the program's name appears on the bus.
class GnomeShellPart final : public DesktopPart
{
public:
    explicit GnomeShellPart(Calls& calls) : calls_(calls) {}

    QString service() const override { return kService; }

    // Which form of extension this Shell loads.
    void prepare(std::function<void()> ready) override
    {
        calls_.call(
            methodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                       QStringLiteral("Get"), {kService, QStringLiteral("ShellVersion")}),
            [this, ready = std::move(ready)](const QDBusMessage& version) {
                const int major =
                    firstArgument(version).toString().section(QLatin1Char('.'), 0, 0).toInt();
                extension_ = major >= kFirstModuleShell ? kExtensionModule : kExtensionLegacy;
                ready();
            });
    }

    void state(std::function<void(PointerHelper::State)> done) override
    {
        using State = PointerHelper::State;
        calls_.call(
            extensionsCall(QStringLiteral("GetExtensionInfo")),
            [done = std::move(done)](const QDBusMessage& reply) {
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                    done(State::Unusable);
                    return;
                }
                const QVariantMap info = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
                if (info.isEmpty()) {
                    done(State::Missing);
                    return;
                }
                const int state = info.value(QStringLiteral("state")).toInt();
                if (state == kExtensionEnabled)
                    done(State::Working);
                else if (state == kExtensionError || state == kExtensionOutOfDate)
                    done(State::Unusable);
                else
                    done(State::Off);
            });
    }

    void enable(std::function<void(bool)> done) override
    {
        calls_.call(extensionsCall(QStringLiteral("EnableExtension")),
                    [this, done = std::move(done)](const QDBusMessage& reply) {
                        if (reply.type() != QDBusMessage::ReplyMessage) {
                            done(false);
                            return;
                        }
                        // The Shell switches the extension on after it has answered.
                        awaitEnabled(5, done);
                    });
    }

    QString enableCommand() const override
    {
        return QStringLiteral("gnome-extensions enable %1").arg(extension_);
    }

    void begin(int) override {}
    void end() override {}

private:
    QDBusMessage extensionsCall(const QString& method) const
    {
        return methodCall(kService, kPath, kExtensionsInterface, method, {extension_});
    }

    void awaitEnabled(int tries, std::function<void(bool)> done)
    {
        state([this, tries, done](PointerHelper::State state) {
            if (state == PointerHelper::State::Working || tries <= 1) {
                done(state == PointerHelper::State::Working);
                return;
            }
            QTimer::singleShot(200, &calls_.context(),
                               [this, tries, done] { awaitEnabled(tries - 1, done); });
        });
    }

    Calls& calls_;
    QString extension_ = kExtensionLegacy;
};

} // namespace

std::unique_ptr<DesktopPart> makeGnomeShellPart(Calls& calls)
{
    return std::make_unique<GnomeShellPart>(calls);
}

} // namespace platform::helperbus
