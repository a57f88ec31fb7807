#include "platform/Identity.h"
#include "platform/ScreenPixels.h"
#include "platform/desktop/DesktopBridge.h"
#include "platform/desktop/OutputMapping.h"
#include "platform/pointer/BridgedPointer.h"
#include "platform/window/WindowSystem.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

// No call to the desktop may hold the program up longer than this.
constexpr int kCallTimeoutMs = 2000;
// Unloading the KWin script waits for its answer, so that it is sent before the program ends.
constexpr int kUnloadTimeoutMs = 300;

const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kKWinScriptName = QStringLiteral("glintrow-pointer");
const QString kKWinScriptFile = QStringLiteral("glintrow/kwin/glintrow-pointer.js");

const QString kShellService = QStringLiteral("org.gnome.Shell");
const QString kShellPath = QStringLiteral("/org/gnome/Shell");
const QString kExtensionsInterface = QStringLiteral("org.gnome.Shell.Extensions");
// GNOME Shell 45 changed the form of extensions; each form has its own.
const QString kExtensionLegacy = QStringLiteral("glintrow-pointer@glintrow.example");
const QString kExtensionModule = QStringLiteral("glintrow-pointer-module@glintrow.example");
constexpr int kFirstModuleShell = 45;
// GNOME Shell's extension states.
constexpr int kExtensionEnabled = 1;
constexpr int kExtensionError = 3;
constexpr int kExtensionOutOfDate = 4;

const QString kHelperName = QStringLiteral("Glintrow pointer helper");

QDBusConnection bus()
{
    return QDBusConnection::sessionBus();
}

QDBusMessage methodCall(const QString& service, const QString& path, const QString& interface,
                        const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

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
            message.interface() != QLatin1String(kBridgeInterface))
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
            .arg(QLatin1String(kBridgeInterface));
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

class DBusHelper final : public QObject, public DesktopHelper, public PointerHelper
{
public:
    explicit DBusHelper(BridgedPointer& pointer) : pointer_(pointer)
    {
        receiver_.context = this;
        receiver_.moved = [this](QPoint logical) { moved(logical); };
        receiver_.outputs = [this](const QString& text) { outputs_ = outputs::parseLayout(text); };
        receiver_.stopped = [this] { pointer_.helperStopped(); };
        pointer_.setHelper(this);
    }

    ~DBusHelper() override { pointer_.setHelper(nullptr); }

    void check(std::function<void(Status)> done) override
    {
        detect([this, done = std::move(done)] {
            switch (desktop_) {
            case Desktop::KWin:
                done({desktop_, kwinScript().isEmpty() ? State::Missing : State::Working});
                break;
            case Desktop::GnomeShell:
                extensionState([this, done](State state) { done({desktop_, state}); });
                break;
            case Desktop::Wayland:
                done({desktop_, State::Missing});
                break;
            case Desktop::Other:
                done({desktop_, State::Working});
                break;
            }
        });
    }

    void enable(std::function<void(bool)> done) override
    {
        if (desktop_ != Desktop::GnomeShell) {
            done(desktop_ != Desktop::Wayland);
            return;
        }
        call(extensionsCall(QStringLiteral("EnableExtension"), {extension_}),
             [this, done](const QDBusMessage& reply) {
                 if (reply.type() != QDBusMessage::ReplyMessage) {
                     done(false);
                     return;
                 }
                 // The Shell switches the extension on after it has answered.
                 awaitEnabled(5, done);
             });
    }

    QString helperName() const override { return kHelperName; }

    QString enableCommand() const override
    {
        return QStringLiteral("gnome-extensions enable %1").arg(extension_);
    }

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
        call(message, [](const QDBusMessage&) {});
    }

    // PointerHelper
    void start() override
    {
        following_ = true;
        detect([this] {
            if (following_ && (desktop_ == Desktop::KWin || desktop_ == Desktop::GnomeShell))
                startReceiving();
        });
    }

    void stop() override
    {
        following_ = false;
        if (!receiving_)
            return;
        receiving_ = false;
        if (desktop_ == Desktop::KWin && scriptLoaded_) {
            scriptLoaded_ = false;
            bus().call(kwinCall(QStringLiteral("unloadScript"), {kKWinScriptName}), QDBus::Block,
                       kUnloadTimeoutMs);
        }
        bus().unregisterObject(QLatin1String(kBridgePath));
        // The GNOME extension stops sending once the name is gone.
        call(busCall(QStringLiteral("ReleaseName"), {QLatin1String(kBridgeService)}),
             [](const QDBusMessage&) {});
    }

private:
    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> done)
    {
        auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(message, kCallTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [watcher, done = std::move(done)] {
                    done(watcher->reply());
                    watcher->deleteLater();
                });
    }

    static QVariant firstArgument(const QDBusMessage& reply)
    {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        QVariant value = reply.arguments().constFirst();
        if (value.canConvert<QDBusVariant>())
            value = qvariant_cast<QDBusVariant>(value).variant();
        return value;
    }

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
        const SessionEnvironment environment = currentSessionEnvironment();
        const bool wayland = environment.sessionType.trimmed().toLower() == "wayland" ||
                             !environment.waylandDisplay.isEmpty();
        if (!wayland) {
            detected(Desktop::Other);
            return;
        }
        // Positions can only be used where windows are placed through XWayland.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            detected(Desktop::Wayland);
            return;
        }
        // The first use of the session bus connects to it and waits for its answer; a bus that
        // doesn't answer would hold the program up for half a minute, so that happens on a
        // thread of its own. (A process that ends meanwhile ends it too.)
        std::thread([self = QPointer<DBusHelper>(this)] {
            bus().isConnected();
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
        if (!bus().isConnected()) {
            detected(Desktop::Wayland);
            return;
        }
        const auto hasOwner = [](const QString& name) {
            return methodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), {name});
        };
        call(hasOwner(kKWinService), [this, hasOwner](const QDBusMessage& reply) {
            if (firstArgument(reply).toBool()) {
                detected(Desktop::KWin);
                return;
            }
            call(hasOwner(kShellService), [this](const QDBusMessage& shellReply) {
                if (!firstArgument(shellReply).toBool()) {
                    detected(Desktop::Wayland);
                    return;
                }
                // Which form of extension this Shell loads.
                call(methodCall(kShellService, kShellPath,
                                QStringLiteral("org.freedesktop.DBus.Properties"),
                                QStringLiteral("Get"),
                                {kShellService, QStringLiteral("ShellVersion")}),
                     [this](const QDBusMessage& version) {
                         const int major = firstArgument(version)
                                               .toString()
                                               .section(QLatin1Char('.'), 0, 0)
                                               .toInt();
                         extension_ =
                             major >= kFirstModuleShell ? kExtensionModule : kExtensionLegacy;
                         detected(Desktop::GnomeShell);
                     });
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

    QDBusMessage extensionsCall(const QString& method, const QVariantList& arguments)
    {
        return methodCall(kShellService, kShellPath, kExtensionsInterface, method, arguments);
    }

    void extensionState(std::function<void(State)> done)
    {
        call(extensionsCall(QStringLiteral("GetExtensionInfo"), {extension_}),
             [done](const QDBusMessage& reply) {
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

    void awaitEnabled(int tries, std::function<void(bool)> done)
    {
        extensionState([this, tries, done](State state) {
            if (state == State::Working || tries <= 1) {
                done(state == State::Working);
                return;
            }
            QTimer::singleShot(200, this, [this, tries, done] { awaitEnabled(tries - 1, done); });
        });
    }

    static QString kwinScript()
    {
        const QString folder = QCoreApplication::applicationDirPath();
        const QStringList candidates{
            // Installed: <prefix>/bin/glintrow beside <prefix>/share.
            QDir::cleanPath(folder + QStringLiteral("/../share/") + kKWinScriptFile),
            // The build tree keeps a copy beside the executable.
            QDir::cleanPath(folder + QStringLiteral("/share/") + kKWinScriptFile),
            QStandardPaths::locate(QStandardPaths::GenericDataLocation, kKWinScriptFile),
        };
        for (const QString& candidate : candidates) {
            if (!candidate.isEmpty() && QFileInfo(candidate).isFile())
                return QFileInfo(candidate).absoluteFilePath();
        }
        return {};
    }

    static QDBusMessage kwinCall(const QString& method, const QVariantList& arguments)
    {
        return methodCall(kKWinService, QStringLiteral("/Scripting"),
                          QStringLiteral("org.kde.kwin.Scripting"), method, arguments);
    }

    // Each switch-on is a round of its own; answers that come after the line went off (or off
    // and on again) belong to an earlier round and change nothing.
    bool current(int round) const { return receiving_ && round == round_; }

    void startReceiving()
    {
        if (receiving_)
            return;
        receiving_ = true;
        const int round = ++round_;
        bus().registerVirtualObject(QLatin1String(kBridgePath), &receiver_);
        // Whose reports count, before anyone can send one: the connection that owns the
        // desktop's name now (it may have restarted since the last round).
        const QString desktop = desktop_ == Desktop::KWin ? kKWinService : kShellService;
        call(busCall(QStringLiteral("GetNameOwner"), {desktop}),
             [this, round](const QDBusMessage& owner) {
                 if (!current(round))
                     return;
                 receiver_.trust(firstArgument(owner).toString());
                 requestName(round);
             });
    }

    void requestName(int round)
    {
        // The name before the script: the helpers call it, and the GNOME extension starts
        // sending when it appears.
        call(busCall(QStringLiteral("RequestName"),
                     {QLatin1String(kBridgeService), 4u /* do not queue */}),
             [this, round](const QDBusMessage& reply) {
                 if (!current(round))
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
                 if (desktop_ == Desktop::KWin)
                     loadKWinScript(round, 2);
             });
    }

    // Another program holds the name, so the helper's reports go to it. It is named, with its
    // process where the bus tells it, so that the user can find it.
    void nameTaken(int round)
    {
        call(busCall(QStringLiteral("GetNameOwner"), {QLatin1String(kBridgeService)}),
             [this, round](const QDBusMessage& owner) {
                 if (!current(round))
                     return;
                 const QString holder = firstArgument(owner).toString();
                 if (holder.isEmpty()) {
                     helperFailed();
                     return;
                 }
                 call(busCall(QStringLiteral("GetConnectionUnixProcessID"), {holder}),
                      [this, round, holder](const QDBusMessage& process) {
                          if (!current(round) || told_)
                              return;
                          QString who = QStringLiteral("connection %1").arg(holder);
                          bool known = false;
                          const uint pid = firstArgument(process).toUInt(&known);
                          if (known && pid > 0)
                              who +=
                                  QStringLiteral(", process %1%2").arg(pid).arg(processName(pid));
                          notify(QStringLiteral("Glintrow: another program (%1) holds the name "
                                                "%2 on the session bus, so the desktop's pointer "
                                                "reports go to it; the line follows the pointer "
                                                "over X11 programs only.")
                                     .arg(who, QLatin1String(kBridgeService)));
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

    // Loads the script afresh: one that is loaded already (left behind by a run that ended
    // without unloading it, or loaded by an earlier round) is unloaded first.
    void loadKWinScript(int round, int tries)
    {
        const QString script = kwinScript();
        if (script.isEmpty()) {
            helperFailed();
            return;
        }
        call(kwinCall(QStringLiteral("unloadScript"), {kKWinScriptName}),
             [this, round, tries, script](const QDBusMessage&) {
                 if (!current(round))
                     return;
                 call(kwinCall(QStringLiteral("loadScript"), {script, kKWinScriptName}),
                      [this, round, tries](const QDBusMessage& reply) {
                          scriptLoaded(reply, round, tries);
                      });
             });
    }

    void scriptLoaded(const QDBusMessage& reply, int round, int tries)
    {
        bool ok = false;
        const int id = firstArgument(reply).toInt(&ok);
        if (!ok || id < 0) {
            // -1: loaded meanwhile by an earlier round; that one goes, this one is tried again.
            if (ok && tries > 1 && current(round))
                loadKWinScript(round, tries - 1);
            else if (current(round))
                helperFailed();
            return;
        }
        if (!current(round)) {
            // The line went off while KWin was loading it.
            if (!receiving_)
                call(kwinCall(QStringLiteral("unloadScript"), {kKWinScriptName}),
                     [](const QDBusMessage&) {});
            return;
        }
        scriptLoaded_ = true;
        runKWinScript(
            round, {QStringLiteral("/%1").arg(id), QStringLiteral("/Scripting/Script%1").arg(id)});
    }

    // KWin 5 puts a loaded script at /<id>, KWin 6 at /Scripting/Script<id>.
    void runKWinScript(int round, QStringList paths)
    {
        if (paths.isEmpty()) {
            helperFailed();
            return;
        }
        const QString path = paths.takeFirst();
        call(methodCall(kKWinService, path, QStringLiteral("org.kde.kwin.Script"),
                        QStringLiteral("run")),
             [this, round, paths](const QDBusMessage& run) {
                 if (run.type() != QDBusMessage::ReplyMessage && current(round))
                     runKWinScript(round, paths);
             });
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
        pointer_.reported(outputs::toScreen(logical, outputs_, screenPixels()));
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

    BridgedPointer& pointer_;
    Receiver receiver_;
    Desktop desktop_ = Desktop::Other;
    QString extension_ = kExtensionLegacy;
    QList<QRect> outputs_;
    std::vector<std::pair<QRect, qreal>> screensSeen_;
    QList<QRect> screenPixels_;
    std::vector<std::function<void()>> waiting_;
    bool detecting_ = false;
    bool detected_ = false;
    bool following_ = false;
    bool receiving_ = false;
    bool scriptLoaded_ = false;
    int round_ = 0;
    bool told_ = false;
};

} // namespace

std::unique_ptr<DesktopHelper> makeDesktopHelper(BridgedPointer& pointer)
{
    return std::make_unique<DBusHelper>(pointer);
}

} // namespace platform
