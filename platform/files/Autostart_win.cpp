#include "platform/Identity.h"
#include "platform/files/Autostart.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace platform {

namespace {

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The program a Run value starts: the quoted path, or an unquoted one up to ".exe" (Windows
// itself reads an unquoted path with blanks so), or the first word.
QString runProgram(const QString& value)
{
    const QString line = value.trimmed();
    if (line.startsWith(QLatin1Char('"')))
        return line.mid(1).section(QLatin1Char('"'), 0, 0);
    const qsizetype exe = line.indexOf(QLatin1String(".exe"), 0, Qt::CaseInsensitive);
    if (exe >= 0)
        return line.left(exe + 4);
    return line.section(QLatin1Char(' '), 0, 0);
}

class RunValue final : public Autostart
{
public:
    RunValue(QString program, const QString& key)
        : program_(QDir::toNativeSeparators(std::move(program))),
          settings_(QStringLiteral("HKEY_CURRENT_USER\\") + key, QSettings::NativeFormat)
    {
    }

    bool enabled() const override { return !value().isEmpty(); }

    QString enable() override
    {
        settings_.setValue(name(), QStringLiteral("\"%1\" --background").arg(program_));
        settings_.sync();
        if (settings_.status() != QSettings::NoError || value().isEmpty())
            return QStringLiteral("The value %1 under %2 could not be written.")
                .arg(name(), settings_.fileName());
        return {};
    }

    QString disable() override
    {
        if (!settings_.contains(name()))
            return {};
        settings_.remove(name());
        settings_.sync();
        if (settings_.status() != QSettings::NoError || settings_.contains(name()))
            return QStringLiteral("The value %1 under %2 could not be removed.")
                .arg(name(), settings_.fileName());
        return {};
    }

    bool renew() override
    {
        const QString named = runProgram(value());
        if (named.isEmpty() || QFileInfo(named).isFile() ||
            QDir::toNativeSeparators(named).compare(program_, Qt::CaseInsensitive) == 0)
            return false;
        return enable().isEmpty();
    }

private:
    static QString name() { return QLatin1String(kProgramName); }
    QString value() const
    {
        settings_.sync();
        return settings_.value(name()).toString();
    }

    QString program_;
    // Read afresh each time: the user may change the value meanwhile.
    mutable QSettings settings_;
};

} // namespace

std::unique_ptr<Autostart> makeAutostart(const QString& program, const QString& place)
{
    return std::make_unique<RunValue>(program,
                                      place.isEmpty() ? QString::fromLatin1(kRunKey) : place);
}

} // namespace platform
