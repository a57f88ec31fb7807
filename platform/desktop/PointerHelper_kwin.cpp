#include "platform/desktop/PointerHelper_dbus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform::helperbus {

namespace {

// Unloading the script waits for its answer, so that it is sent before the program ends.
constexpr int kUnloadTimeoutMs = 300;

const QString kService = QStringLiteral("org.kde.KWin");
const QString kScriptName = QStringLiteral("glintrow-pointer");

// On KDE Plasma the helper is a KWin script that the program loads when the line goes on and
// unloads when it goes off; there is nothing for the user to switch on.
class KWinPart final : public DesktopPart
{
public:
    KWinPart(Calls& calls, const Rounds& rounds, std::function<QString()> script,
             std::function<void()> failed)
        : calls_(calls), rounds_(rounds), script_(std::move(script)), failed_(std::move(failed))
    {
    }

    QString service() const override { return kService; }
    void prepare(std::function<void()> ready) override { ready(); }

    void state(std::function<void(PointerHelper::State)> done) override
    {
        done(script_().isEmpty() ? PointerHelper::State::Missing : PointerHelper::State::Working);
    }

    void enable(std::function<void(bool)> done) override { done(true); }
    QString enableCommand() const override { return {}; }

    void begin(int round) override { load(round, 2); }

    void end() override
    {
        if (!loaded_)
            return;
        loaded_ = false;
        calls_.bus().call(scriptingCall(QStringLiteral("unloadScript"), {kScriptName}),
                          QDBus::Block, kUnloadTimeoutMs);
    }

private:
    static QDBusMessage scriptingCall(const QString& method, const QVariantList& arguments)
    {
        return methodCall(kService, QStringLiteral("/Scripting"),
                          QStringLiteral("org.kde.kwin.Scripting"), method, arguments);
    }

    // Loads the script afresh: one that is loaded already (left behind by a run that ended
    // without unloading it, or loaded by an earlier round) is unloaded first.
    void load(int round, int tries)
    {
        const QString script = script_();
        if (script.isEmpty()) {
            failed_();
            return;
        }
        calls_.call(scriptingCall(QStringLiteral("unloadScript"), {kScriptName}),
                    [this, round, tries, script](const QDBusMessage&) {
                        if (!rounds_.current(round))
                            return;
                        calls_.call(
                            scriptingCall(QStringLiteral("loadScript"), {script, kScriptName}),
                            [this, round, tries](const QDBusMessage& reply) {
                                loaded(reply, round, tries);
                            });
                    });
    }

    void loaded(const QDBusMessage& reply, int round, int tries)
    {
        bool ok = false;
        const int id = firstArgument(reply).toInt(&ok);
        if (!ok || id < 0) {
            // -1: loaded meanwhile by an earlier round; that one goes, this one is tried again.
            if (ok && tries > 1 && rounds_.current(round))
                load(round, tries - 1);
            else if (rounds_.current(round))
                failed_();
            return;
        }
        if (!rounds_.current(round)) {
            // The line went off while KWin was loading it.
            if (!rounds_.on)
                calls_.call(scriptingCall(QStringLiteral("unloadScript"), {kScriptName}),
                            [](const QDBusMessage&) {});
            return;
        }
        loaded_ = true;
        run(round, {QStringLiteral("/%1").arg(id), QStringLiteral("/Scripting/Script%1").arg(id)});
    }

    // KWin 5 puts a loaded script at /<id>, KWin 6 at /Scripting/Script<id>.
    void run(int round, QStringList paths)
    {
        if (paths.isEmpty()) {
            failed_();
            return;
        }
        const QString path = paths.takeFirst();
        calls_.call(methodCall(kService, path, QStringLiteral("org.kde.kwin.Script"),
                               QStringLiteral("run")),
                    [this, round, paths](const QDBusMessage& reply) {
                        if (reply.type() != QDBusMessage::ReplyMessage && rounds_.current(round))
                            run(round, paths);
                    });
    }

    Calls& calls_;
    const Rounds& rounds_;
    std::function<QString()> script_;
    std::function<void()> failed_;
    bool loaded_ = false;
};

} // namespace

std::unique_ptr<DesktopPart> makeKWinPart(Calls& calls, const Rounds& rounds,
                                          std::function<QString()> script,
                                          std::function<void()> failed)
{
    return std::make_unique<KWinPart>(calls, rounds, std::move(script), std::move(failed));
}

QString installedKWinScript()
{
    const QString file = QStringLiteral("glintrow/kwin/glintrow-pointer.js");
    const QString folder = QCoreApplication::applicationDirPath();
    const QStringList candidates{
        // Installed: <prefix>/bin/glintrow beside <prefix>/share.
        QDir::cleanPath(folder + QStringLiteral("/../share/") + file),
        // The build tree keeps a copy beside the executable.
        QDir::cleanPath(folder + QStringLiteral("/share/") + file),
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, file),
    };
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

} // namespace platform::helperbus
