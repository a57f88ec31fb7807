#include "platform/desktop/PointerHelper_dbus.h"
#include "support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTemporaryDir>
#include <QtTest>
#include <mutex>

using Desktop = platform::PointerHelper::Desktop;
using State = platform::PointerHelper::State;

namespace {

const QString kLegacyExtension = QStringLiteral("glintrow-pointer@glintrow.example");
const QString kModuleExtension = QStringLiteral("glintrow-pointer-module@glintrow.example");

// A stand-in for a service of the desktop on the private bus: it owns its name on a connection
// of its own and serves its objects there, on a thread of its own as another process would, so
// that the program may wait for its answers. What the calls leave is read on the test's thread.
class Stand : public QDBusVirtualObject
{
public:
    static inline QThread* thread = nullptr;

    Stand(support::PrivateBus& bus, QString service, QString path)
        : bus_(bus.connect(service)), service_(std::move(service)), path_(std::move(path))
    {
    }

    bool up()
    {
        // Registered before the move: with SubPath, Qt gives the object a child, which must
        // move with it rather than be made across threads (and leak).
        const bool registered = bus_.registerVirtualObject(path_, this, QDBusConnection::SubPath);
        moveToThread(thread);
        return registered && bus_.registerService(service_);
    }
    QDBusConnection& bus() { return bus_; }

    // The calls so far, "method argument ...", in order.
    QStringList calls() const
    {
        const std::lock_guard<std::mutex> guard(lock_);
        return calls_;
    }
    QString introspect(const QString&) const override { return {}; }

protected:
    // Before the stand-in goes: no call may reach it any more.
    void down()
    {
        bus_.unregisterService(service_);
        bus_.unregisterObject(path_, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(bus_.name());
    }
    void log(const QString& line)
    {
        const std::lock_guard<std::mutex> guard(lock_);
        calls_ << line;
    }
    void log(const QDBusMessage& message)
    {
        QStringList line{message.member()};
        for (const QVariant& argument : message.arguments())
            line << argument.toString();
        log(line.join(QLatin1Char(' ')));
    }
    mutable std::mutex lock_;

private:
    QDBusConnection bus_;
    QString service_;
    QString path_;
    QStringList calls_;
};

// KWin's scripting interface as KWin 6 serves it: a loaded script at /Scripting/Script<id>.
class KWin final : public Stand
{
public:
    explicit KWin(support::PrivateBus& bus)
        : Stand(bus, QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"))
    {
    }
    ~KWin() override { down(); }
    bool answers = true; // false: loadScript is never answered

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        log(message);
        const QString member = message.member();
        const QString name = message.arguments().value(member == "loadScript" ? 1 : 0).toString();
        const std::lock_guard<std::mutex> guard(lock_);
        if (member == QLatin1String("loadScript")) {
            if (!answers)
                return true;
            const int id = loaded_ == name ? -1 : 7;
            loaded_ = name;
            connection.send(message.createReply(id));
        } else if (member == QLatin1String("unloadScript")) {
            connection.send(message.createReply(std::exchange(loaded_, QString()) == name));
        } else if (member == QLatin1String("run") && message.path() == "/Scripting/Script7") {
            connection.send(message.createReply());
        } else {
            connection.send(message.createErrorReply(QDBusError::UnknownObject, "no"));
        }
        return true;
    }

    // A script left loaded by an earlier run.
    void leftLoaded(const QString& name)
    {
        const std::lock_guard<std::mutex> guard(lock_);
        loaded_ = name;
    }

private:
    QString loaded_;
};

// GNOME Shell's version and its extensions interface.
class Shell final : public Stand
{
public:
    explicit Shell(support::PrivateBus& bus)
        : Stand(bus, QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"))
    {
    }
    ~Shell() override { down(); }
    QString version = QStringLiteral("43.9");
    // The extensions there are, with their state: 1 on, 2 off, 3 failed, 4 out of date,
    // 6 initialized.
    QMap<QString, double> extensions;
    bool answers = true;     // false: GetExtensionInfo is never answered
    bool enableWorks = true; // false: EnableExtension is refused
    int infosUntilOn = 1;    // how often the Shell still says off once it has been asked

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        log(message);
        const QString member = message.member();
        const QString uuid = message.arguments().value(0).toString();
        const std::lock_guard<std::mutex> guard(lock_);
        if (member == QLatin1String("Get")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(version))));
        } else if (member == QLatin1String("GetExtensionInfo")) {
            if (!answers)
                return true;
            if (enabling_ && --infosUntilOn < 0)
                extensions[uuid] = 1;
            QVariantMap info;
            if (extensions.contains(uuid))
                info = {{QStringLiteral("uuid"), uuid},
                        {QStringLiteral("state"), extensions[uuid]}};
            connection.send(message.createReply(info));
        } else if (member == QLatin1String("EnableExtension") && enableWorks) {
            enabling_ = true;
            connection.send(message.createReply(true));
        } else {
            connection.send(message.createErrorReply(
                QStringLiteral("org.gnome.Shell.Extensions.Error"), "refused"));
        }
        return true;
    }

private:
    bool enabling_ = false;
};

// The desktop's notifications: what the program told the user.
class Notifications final : public Stand
{
public:
    explicit Notifications(support::PrivateBus& bus)
        : Stand(bus, QStringLiteral("org.freedesktop.Notifications"),
                QStringLiteral("/org/freedesktop/Notifications"))
    {
    }
    ~Notifications() override { down(); }

    // The texts shown, in calls().
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        log(message.arguments().value(4).toString());
        connection.send(message.createReply(1u));
        return true;
    }
};

class Reports final : public platform::PointerHelper::Reports
{
public:
    std::vector<QPoint> positions;
    int stops = 0;
    void reported(QPoint position) override { positions.push_back(position); }
    void helperStopped() override { ++stops; }
};

template <class Answer>
std::optional<Answer> answerOf(const std::function<void(std::function<void(Answer)>)>& ask)
{
    auto answer = std::make_shared<std::optional<Answer>>();
    ask([answer](Answer given) { *answer = given; });
    (void)QTest::qWaitFor([answer] { return answer->has_value(); }, 5000);
    return *answer;
}

} // namespace

class TestPointerHelper : public QObject
{
    Q_OBJECT

    support::PrivateBus bus_;
    QThread standThread_;
    QTemporaryDir folder_;
    QString script_;
    std::unique_ptr<Notifications> notifications_;
    std::unique_ptr<QDBusConnection> program_;
    Reports reports_;
    std::unique_ptr<platform::PointerHelper> helper_;

    platform::PointerHelper& makeHelper(bool wayland = true, bool xwayland = true)
    {
        program_ = std::make_unique<QDBusConnection>(bus_.connect(QStringLiteral("program")));
        platform::HelperSession session;
        session.wayland = wayland;
        session.xwayland = xwayland;
        session.bus = [bus = *program_] { return bus; };
        session.kwinScript = [this] { return script_; };
        helper_ = platform::makeBusPointerHelper(reports_, session);
        return *helper_;
    }

    platform::PointerHelper::Status checked()
    {
        return answerOf<platform::PointerHelper::Status>(
                   [this](auto done) { helper_->check(std::move(done)); })
            .value_or(platform::PointerHelper::Status{Desktop::Other, State::Unusable});
    }

    bool programOwnsItsName()
    {
        return notifications_->bus().interface()->isServiceRegistered(
            QLatin1String(platform::kHelperService));
    }

    // A call as a helper makes it, from `from`: the error's name, or empty.
    static QString helperCall(const QDBusConnection& from, const QString& method,
                              const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QLatin1String(platform::kHelperService), QLatin1String(platform::kHelperPath),
            QLatin1String(platform::kHelperInterface), method);
        message.setArguments(arguments);
        // The program answers on this thread.
        QDBusPendingCall pending = from.asyncCall(message, 2000);
        if (!QTest::qWaitFor([&pending] { return pending.isFinished(); }, 5000))
            return QStringLiteral("unanswered");
        return pending.reply().errorName();
    }
    static QString move(const QDBusConnection& from, int x, int y)
    {
        return helperCall(from, QStringLiteral("Moved"), {x, y});
    }

private slots:
    void initTestCase()
    {
        if (!bus_.start())
            QSKIP("no dbus-daemon (package dbus)");
        QVERIFY(!bus_.address().isEmpty());
        Stand::thread = &standThread_;
        standThread_.start();
        script_ = folder_.filePath(QStringLiteral("glintrow-pointer.js"));
        QFile file(script_);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    void cleanupTestCase()
    {
        standThread_.quit();
        standThread_.wait();
        bus_.stop();
    }

    void init()
    {
        reports_ = Reports();
        notifications_ = std::make_unique<Notifications>(bus_);
        QVERIFY(notifications_->up());
    }
    void cleanup()
    {
        if (helper_)
            helper_->stop();
        if (program_)
            QDBusConnection::disconnectFromBus(program_->name());
        helper_.reset();
        program_.reset();
        notifications_.reset();
    }

    void detectsTheDesktop_data()
    {
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<bool>("xwayland");
        QTest::addColumn<QString>("compositor");
        QTest::addColumn<int>("desktop");
        QTest::addColumn<int>("state");
        QTest::newRow("X11") << false << true << "kwin" << int(Desktop::Other)
                             << int(State::Working);
        QTest::newRow("Wayland windows of its own")
            << true << false << "kwin" << int(Desktop::Wayland) << int(State::Missing);
        QTest::newRow("KWin") << true << true << "kwin" << int(Desktop::KWin)
                              << int(State::Working);
        QTest::newRow("KWin without the script")
            << true << true << "kwin, no script" << int(Desktop::KWin) << int(State::Missing);
        QTest::newRow("GNOME Shell")
            << true << true << "shell" << int(Desktop::GnomeShell) << int(State::Working);
        QTest::newRow("another compositor")
            << true << true << "" << int(Desktop::Wayland) << int(State::Missing);
    }
    void detectsTheDesktop()
    {
        QFETCH(bool, wayland);
        QFETCH(bool, xwayland);
        QFETCH(QString, compositor);
        QFETCH(int, desktop);
        QFETCH(int, state);
        KWin kwin(bus_);
        Shell shell(bus_);
        shell.extensions[kLegacyExtension] = 1;
        if (compositor.startsWith(QLatin1String("kwin")))
            QVERIFY(kwin.up());
        if (compositor == QLatin1String("shell"))
            QVERIFY(shell.up());
        const QString script = script_;
        if (compositor.endsWith(QLatin1String("no script")))
            script_.clear();
        makeHelper(wayland, xwayland);
        const auto status = checked();
        script_ = script;
        QCOMPARE(int(status.desktop), desktop);
        QCOMPARE(int(status.state), state);
        // Asked once; the same answer at once after that.
        QCOMPARE(int(checked().desktop), desktop);
        QVERIFY(notifications_->calls().isEmpty());
    }

    void gnomeShellExtension_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<double>("extension"); // its state; 0: not there
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("uuid");
        QTest::newRow("on") << "43.9" << 1.0 << int(State::Working) << kLegacyExtension;
        QTest::newRow("on, Shell 45") << "45.2" << 1.0 << int(State::Working) << kModuleExtension;
        QTest::newRow("off") << "44.1" << 2.0 << int(State::Off) << kLegacyExtension;
        QTest::newRow("initialized") << "46.0" << 6.0 << int(State::Off) << kModuleExtension;
        QTest::newRow("missing") << "43.9" << 0.0 << int(State::Missing) << kLegacyExtension;
        QTest::newRow("failed") << "43.9" << 3.0 << int(State::Unusable) << kLegacyExtension;
        QTest::newRow("out of date") << "45.0" << 4.0 << int(State::Unusable) << kModuleExtension;
    }
    void gnomeShellExtension()
    {
        QFETCH(QString, version);
        QFETCH(double, extension);
        QFETCH(int, state);
        QFETCH(QString, uuid);
        Shell shell(bus_);
        shell.version = version;
        if (extension > 0)
            shell.extensions[uuid] = extension;
        QVERIFY(shell.up());
        makeHelper();
        const auto status = checked();
        QCOMPARE(int(status.desktop), int(Desktop::GnomeShell));
        QCOMPARE(int(status.state), state);
        QVERIFY(shell.calls().contains(QStringLiteral("GetExtensionInfo ") + uuid));
        QCOMPARE(helper_->enableCommand(), QStringLiteral("gnome-extensions enable ") + uuid);
    }

    void switchesTheExtensionOn_data()
    {
        QTest::addColumn<bool>("enableWorks");
        QTest::addColumn<int>("infosUntilOn");
        QTest::addColumn<bool>("works");
        QTest::newRow("on once the Shell has answered") << true << 2 << true;
        QTest::newRow("refused") << false << 0 << false;
        QTest::newRow("never on") << true << 100 << false;
    }
    void switchesTheExtensionOn()
    {
        QFETCH(bool, enableWorks);
        QFETCH(int, infosUntilOn);
        QFETCH(bool, works);
        Shell shell(bus_);
        shell.extensions[kLegacyExtension] = 2;
        shell.enableWorks = enableWorks;
        shell.infosUntilOn = infosUntilOn;
        QVERIFY(shell.up());
        makeHelper();
        QCOMPARE(int(checked().state), int(State::Off));
        const auto enabled =
            answerOf<bool>([this](auto done) { helper_->enable(std::move(done)); });
        QCOMPARE(enabled, std::optional<bool>(works));
        QVERIFY(shell.calls().contains(QStringLiteral("EnableExtension ") + kLegacyExtension));
    }

    // Only the connection that owns the desktop's name reports: anyone else on the bus could
    // move the line.
    void reportsComeOnlyFromTheDesktop_data()
    {
        QTest::addColumn<bool>("kde");
        QTest::newRow("KWin") << true;
        QTest::newRow("GNOME Shell") << false;
    }
    void reportsComeOnlyFromTheDesktop()
    {
        QFETCH(bool, kde);
        KWin kwin(bus_);
        Shell shell(bus_);
        shell.extensions[kLegacyExtension] = 1;
        Stand& desktop = kde ? static_cast<Stand&>(kwin) : shell;
        QVERIFY(desktop.up());
        QDBusConnection stranger = bus_.connect(QStringLiteral("stranger"));
        makeHelper().start();
        QTRY_VERIFY(programOwnsItsName());

        QCOMPARE(move(desktop.bus(), 300, 400), QString());
        QTRY_COMPARE(reports_.positions, (std::vector<QPoint>{QPoint(300, 400)}));
        QCOMPARE(move(stranger, 500, 300),
                 QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        QCOMPARE(move(desktop.bus(), 20, 900), QString());
        QTRY_COMPARE(reports_.positions.size(), size_t(2));
        QCOMPARE(reports_.positions.back(), QPoint(20, 900));

        QCOMPARE(helperCall(stranger, QStringLiteral("Stopped")),
                 QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        QCOMPARE(helperCall(desktop.bus(), QStringLiteral("Stopped")), QString());
        QTRY_COMPARE(reports_.stops, 1);

        // The line goes off: the name goes, and nobody reports any more.
        helper_->stop();
        QTRY_VERIFY(!programOwnsItsName());
        QVERIFY(!move(desktop.bus(), 1, 1).isEmpty());
        QCOMPARE(reports_.positions.size(), size_t(2));
        QVERIFY(notifications_->calls().isEmpty());
        QDBusConnection::disconnectFromBus(stranger.name());
    }

    // The script runs while the line is on: loaded afresh at each switch-on, also over one left
    // behind, and unloaded at each switch-off.
    void kwinScriptWithTheLine()
    {
        KWin kwin(bus_);
        kwin.leftLoaded(QStringLiteral("glintrow-pointer"));
        QVERIFY(kwin.up());
        auto& helper = makeHelper();
        const QString load = QStringLiteral("loadScript %1 glintrow-pointer").arg(script_);
        const QStringList round{QStringLiteral("unloadScript glintrow-pointer"), load,
                                QStringLiteral("run")};
        helper.start();
        QTRY_COMPARE(kwin.calls(), round);
        helper.stop();
        QCOMPARE(kwin.calls(),
                 round + QStringList{QStringLiteral("unloadScript glintrow-pointer")});
        helper.start();
        QTRY_COMPARE(kwin.calls().size(), 7);
        QCOMPARE(kwin.calls().mid(4), round);
        QVERIFY(notifications_->calls().isEmpty());

        // Without the script there is nothing to start: said once.
        helper.stop();
        script_.clear();
        helper.start();
        QTRY_COMPARE(notifications_->calls().size(), 1);
        QVERIFY(notifications_->calls()[0].contains(QLatin1String("did not start")));
        helper.stop();
        helper.start();
        QTest::qWait(200);
        QCOMPARE(notifications_->calls().size(), 1);
        script_ = folder_.filePath(QStringLiteral("glintrow-pointer.js"));
    }

    // No call may hold the program up: after the time limit the desktop counts as refusing.
    void aDesktopThatNeverAnswers_data()
    {
        QTest::addColumn<bool>("kde");
        QTest::newRow("KWin") << true;
        QTest::newRow("GNOME Shell") << false;
    }
    void aDesktopThatNeverAnswers()
    {
        QFETCH(bool, kde);
        KWin kwin(bus_);
        kwin.answers = false;
        Shell shell(bus_);
        shell.answers = false;
        shell.extensions[kLegacyExtension] = 1;
        if (!kde) {
            // The extension's state is never told.
            QVERIFY(shell.up());
            makeHelper();
            QCOMPARE(int(checked().state), int(State::Unusable));
            return;
        }
        // The script is never loaded: the line follows over X11 programs only, as said once.
        QVERIFY(kwin.up());
        makeHelper().start();
        QTRY_COMPARE(kwin.calls().size(), 2);
        QVERIFY(notifications_->calls().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(notifications_->calls().size(), 1,
                                  platform::helperbus::kCallTimeoutMs + 3000);
        QVERIFY(notifications_->calls()[0].contains(QLatin1String("did not start")));
    }
};

QTEST_MAIN(TestPointerHelper)
#include "TestPointerHelper.moc"
