#include "platform/desktop/PointerHelper_dbus.h"

#include "platform/Identity.h"
#include "platform/ScreenPixels.h"
#include "platform/desktop/OutputMapping.h"
#include "platform/window/WindowSystem.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace helperbus {

QDBusMessage methodCall(const QString& service, const QString& path, const QString& interface,
                        const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

QVariant firstArgument(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QVariant value = reply.arguments().constFirst();
    if (value.canConvert<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

Calls::Calls(QObject& context, std::function<QDBusConnection()> connect)
    : context_(context), connect_(std::move(connect))
{
}

QDBusConnection Calls::bus()
{
    if (!bus_)
        bus_ = connect_();
    return *bus_;
}

void Calls::call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> done)
{
    auto* watcher =
        new QDBusPendingCallWatcher(bus().asyncCall(message, kCallTimeoutMs), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                     [watcher, done = std::move(done)] {
                         done(watcher->reply());
                         watcher->deleteLater();
                     });
}

} // namespace helperbus

namespace {

using namespace helperbus;

const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kShellService = QStringLiteral("org.gnome.Shell");

const QString kHelperName = QStringLiteral("Glintrow pointer helper");

QDBusMessage busCall(const QString& method, const QVariantList& arguments)
{
    return methodCall(QStringLiteral("org.freedesktop.DBus"),
                      QStringLiteral("/org/freedesktop/DBus"),
                      QStringLiteral("org.freedesktop.DBus"), method, arguments);
}

// A whole number from a helper's argument, whatever numeric type its scripting language sent.
std::optional<int> coordinate(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    constexpr double kLimit = 1 << 20;
    if (!ok || !std::isfinite(number) || std::abs(number) > kLimit)
        return std::nullopt;
    return static_cast<int>(std::lround(number));
}

// Receives the helpers' calls. Qt may hand these over on its D-Bus thread; each is passed to
// the user-interface thread as it is. Only the desktop's own connection reports: anyone else on
// the bus could move the line or stop it.
class Receiver final : public QDBusVirtualObject
{
public:
    std::function<void(QPoint)> moved;
    std::function<void(QString)> outputs;
    std::function<void()> stopped;
    QPointer<QObject> context;

    // The unique bus name of the desktop's connection; until it is known, nobody is heard.
    void trust(const QString& sender)
    {
        const std::lock_guard<std::mutex> guard(trustedLock_);
        trusted_ = sender;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage ||
            message.interface() != QLatin1String(kHelperInterface))
            return false;
        if (!trusted(message.service())) {
            connection.send(message.createErrorReply(
                QDBusError::AccessDenied, QStringLiteral("Only the desktop reports the pointer")));
            return true;
        }
        const QVariantList arguments = message.arguments();
        const QString member = message.member();
        std::function<void()> deliver;
        if (member == QLatin1String("Moved") && arguments.size() == 2) {
            const auto x = coordinate(arguments[0]);
            const auto y = coordinate(arguments[1]);
            if (x && y)
                deliver = [this, point = QPoint(*x, *y)] { moved(point); };
        } else if (member == QLatin1String("Outputs") && arguments.size() == 1) {
            deliver = [this, text = arguments[0].toString().left(4096)] { outputs(text); };
        } else if (member == QLatin1String("Stopped") && arguments.isEmpty()) {
            deliver = [this] { stopped(); };
        } else {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                                     QStringLiteral("No such method")));
            return true;
        }
        if (message.isReplyRequired())
            connection.send(message.createReply());
        if (deliver && context)
            QMetaObject::invokeMethod(context, deliver, Qt::AutoConnection);
        return true;
    }

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"%1\">"
                              "<method name=\"Moved\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
                              "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
                              "<method name=\"Outputs\"><arg name=\"layout\" type=\"s\" "
                              "direction=\"in\"/></method>"
                              "<method name=\"Stopped\"/>"
                              "</interface>")
            .arg(QLatin1String(kHelperInterface));
    }

private:
    bool trusted(const QString& sender)
    {
        const std::lock_guard<std::mutex> guard(trustedLock_);
        return !trusted_.isEmpty() && sender == trusted_;
    }

    std::mutex trustedLock_;
    QString trusted_;
};

// Finds out which desktop this is, hands what differs to that desktop's part, and while the
// line is on owns the program's name on the bus and passes the helper's reports on.
class BusPointerHelper final : public QObject, public PointerHelper
{
public:
    BusPointerHelper(Reports& reports, HelperSession session)
        : reports_(reports), session_(std::move(session)), calls_(*this, session_.bus)
    {
        receiver_.context = this;
        receiver_.moved = [this](QPoint logical) { moved(logical); };
        receiver_.outputs = [this](const QString& text) { outputs_ = outputs::parseLayout(text); };
        receiver_.stopped = [this] { reports_.helperStopped(); };
    }

    void check(std::function<void(Status)> done) override
    {
        detect([this, done = std::move(done)] {
            if (part_) {
                part_->state([this, done](State state) { done({desktop_, state}); });
                return;
            }
            done({desktop_, desktop_ == Desktop::Wayland ? State::Missing : State::Working});
        });
    }

    void enable(std::function<void(bool)> done) override
    {
        if (!part_) {
            done(desktop_ != Desktop::Wayland);
            return;
        }
        part_->enable(std::move(done));
    }

    QString helperName() const override { return kHelperName; }

    QString enableCommand() const override { return part_ ? part_->enableCommand() : QString(); }

    void notify(const QString& text) override
    {
        told_ = true;
        qWarning().noquote() << text;
        QDBusMessage message =
            methodCall(QStringLiteral("org.freedesktop.Notifications"),
                       QStringLiteral("/org/freedesktop/Notifications"),
                       QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"),
                       {QString::fromLatin1(kProgramName), 0u, QString::fromLatin1(kExecutableName),
                        QString::fromLatin1(kCaption), text, QStringList(), QVariantMap(), -1});
        // Only a notification service already running shows it; none is started for it.
        message.setAutoStartService(false);
        calls_.call(message, [](const QDBusMessage&) {});
    }

    void start() override
    {
        following_ = true;
        detect([this] {
            if (following_ && part_)
                startReceiving();
        });
    }

    void stop() override
    {
        following_ = false;
        if (!rounds_.on)
            return;
        rounds_.on = false;
        part_->end();
        calls_.bus().unregisterObject(QLatin1String(kHelperPath));
        // The GNOME extension stops sending once the name is gone.
        calls_.call(busCall(QStringLiteral("ReleaseName"), {QLatin1String(kHelperService)}),
                    [](const QDBusMessage&) {});
    }

private:
    // Which desktop this is; `then` runs once that is known.
    void detect(std::function<void()> then)
    {
        if (detected_) {
            then();
            return;
        }
        waiting_.push_back(std::move(then));
        if (detecting_)
            return;
        detecting_ = true;
        if (!session_.wayland) {
            detected(Desktop::Other);
            return;
        }
        // Positions can only be used where windows are placed through XWayland.
        if (!session_.xwayland) {
            detected(Desktop::Wayland);
            return;
        }
        // The first use of the session bus connects to it and waits for its answer; a bus that
        // doesn't answer would hold the program up for half a minute, so that happens on a
        // thread of its own. (A process that ends meanwhile ends it too.)
        std::thread([self = QPointer<BusPointerHelper>(this), connect = session_.bus] {
            connect().isConnected();
            if (QCoreApplication* application = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    application,
                    [self] {
                        if (self)
                            self->busReached();
                    },
                    Qt::QueuedConnection);
        }).detach();
    }

    void busReached()
    {
        if (!calls_.bus().isConnected()) {
            detected(Desktop::Wayland);
            return;
        }
        const auto hasOwner = [](const QString& name) {
            return busCall(QStringLiteral("NameHasOwner"), {name});
        };
        calls_.call(hasOwner(kKWinService), [this, hasOwner](const QDBusMessage& reply) {
            if (firstArgument(reply).toBool()) {
                part_ =
                    makeKWinPart(calls_, rounds_, session_.kwinScript, [this] { helperFailed(); });
                part_->prepare([this] { detected(Desktop::KWin); });
                return;
            }
            calls_.call(hasOwner(kShellService), [this](const QDBusMessage& shellReply) {
                if (!firstArgument(shellReply).toBool()) {
                    detected(Desktop::Wayland);
                    return;
                }
                part_ = makeGnomeShellPart(calls_);
                part_->prepare([this] { detected(Desktop::GnomeShell); });
            });
        });
    }

    void detected(Desktop desktop)
    {
        desktop_ = desktop;
        detected_ = true;
        detecting_ = false;
        const auto waiting = std::move(waiting_);
        waiting_.clear();
        for (const auto& then : waiting)
            then();
    }

    void startReceiving()
    {
        if (rounds_.on)
            return;
        rounds_.on = true;
        const int round = ++rounds_.number;
        calls_.bus().registerVirtualObject(QLatin1String(kHelperPath), &receiver_);
        // Whose reports count, before anyone can send one: the connection that owns the
        // desktop's name now (it may have restarted since the last round).
        calls_.call(busCall(QStringLiteral("GetNameOwner"), {part_->service()}),
                    [this, round](const QDBusMessage& owner) {
                        if (!rounds_.current(round))
                            return;
                        receiver_.trust(firstArgument(owner).toString());
                        requestName(round);
                    });
    }

    void requestName(int round)
    {
        // The name before the helper starts: the helpers call it, and the GNOME extension
        // starts sending when it appears.
        calls_.call(busCall(QStringLiteral("RequestName"),
                            {QLatin1String(kHelperService), 4u /* do not queue */}),
                    [this, round](const QDBusMessage& reply) {
                        if (!rounds_.current(round))
                            return;
                        const uint result = firstArgument(reply).toUInt();
                        // 1: now the owner; 4: already the owner; 3: another connection owns it.
                        if (result == 3) {
                            nameTaken(round);
                            return;
                        }
                        if (result != 1 && result != 4) {
                            helperFailed();
                            return;
                        }
                        part_->begin(round);
                    });
    }

    // Another program holds the name, so the helper's reports go to it. It is named, with its
    // process where the bus tells it, so that the user can find it.
    void nameTaken(int round)
    {
        calls_.call(
            busCall(QStringLiteral("GetNameOwner"), {QLatin1String(kHelperService)}),
            [this, round](const QDBusMessage& owner) {
                if (!rounds_.current(round))
                    return;
                const QString holder = firstArgument(owner).toString();
                if (holder.isEmpty()) {
                    helperFailed();
                    return;
                }
                calls_.call(
                    busCall(QStringLiteral("GetConnectionUnixProcessID"), {holder}),
                    [this, round, holder](const QDBusMessage& process) {
                        if (!rounds_.current(round) || told_)
                            return;
                        QString who = QStringLiteral("connection %1").arg(holder);
                        bool known = false;
                        const uint pid = firstArgument(process).toUInt(&known);
                        if (known && pid > 0)
                            who += QStringLiteral(", process %1%2").arg(pid).arg(processName(pid));
                        notify(QStringLiteral("Glintrow: another program (%1) holds the name %2 "
                                              "on the session bus, so the desktop's pointer "
                                              "reports go to it; the line follows the pointer "
                                              "over X11 programs only.")
                                   .arg(who, QLatin1String(kHelperService)));
                    });
            });
    }

    // " \"name\"" of a process, where the system tells it cheaply; empty otherwise. The name
    // is the program's own choice, so only its printable characters are shown.
    static QString processName(uint pid)
    {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (!comm.open(QIODevice::ReadOnly))
            return {};
        QString name;
        for (const QChar c : QString::fromLocal8Bit(comm.read(64)).trimmed()) {
            if (c.isPrint())
                name += c;
        }
        return name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name);
    }

    // Said once a run, and not after the start has said where the line can't follow.
    void helperFailed()
    {
        if (told_)
            return;
        notify(QStringLiteral("Glintrow: the desktop did not start Glintrow's pointer helper "
                              "\"%1\"; the line follows the pointer over X11 programs only.")
                   .arg(kHelperName));
    }

    // The compositor's logical position goes straight onto the screens in their own pixels,
    // in which the pointer is read and the line placed: one mapping, one rounding.
    void moved(QPoint logical)
    {
        reports_.reported(outputs::toScreen(logical, outputs_, screenPixels()));
    }

    // Asked of the window system again only when Qt's screens have changed.
    const QList<QRect>& screenPixels()
    {
        std::vector<std::pair<QRect, qreal>> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens.emplace_back(screen->geometry(), screen->devicePixelRatio());
        if (screens != screensSeen_ || screenPixels_.isEmpty()) {
            screensSeen_ = std::move(screens);
            screenPixels_ = pixels::screens();
        }
        return screenPixels_;
    }

    Reports& reports_;
    HelperSession session_;
    Calls calls_;
    Receiver receiver_;
    Desktop desktop_ = Desktop::Other;
    // What differs, once the desktop is known to run a helper.
    std::unique_ptr<DesktopPart> part_;
    Rounds rounds_;
    QList<QRect> outputs_;
    std::vector<std::pair<QRect, qreal>> screensSeen_;
    QList<QRect> screenPixels_;
    std::vector<std::function<void()>> waiting_;
    bool detecting_ = false;
    bool detected_ = false;
    bool following_ = false;
    bool told_ = false;
};

} // namespace

HelperSession currentHelperSession()
{
    const SessionEnvironment environment = currentSessionEnvironment();
    HelperSession session;
    session.wayland = environment.sessionType.trimmed().toLower() == "wayland" ||
                      !environment.waylandDisplay.isEmpty();
    session.xwayland = QGuiApplication::platformName() == QLatin1String("xcb");
    session.bus = [] { return QDBusConnection::sessionBus(); };
    session.kwinScript = installedKWinScript;
    return session;
}

std::unique_ptr<PointerHelper> makeBusPointerHelper(PointerHelper::Reports& reports,
                                                    HelperSession session)
{
    return std::make_unique<BusPointerHelper>(reports, std::move(session));
}

std::unique_ptr<PointerHelper> makePointerHelper(PointerHelper::Reports& reports)
{
    return makeBusPointerHelper(reports, currentHelperSession());
}

} // namespace platform
