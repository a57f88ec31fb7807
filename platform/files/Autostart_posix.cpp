#include "platform/Identity.h"
#include "platform/files/Autostart.h"
#include "platform/files/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {

namespace {

// A hand-made entry is small; anything larger is no entry of ours.
constexpr qint64 kLargestEntry = 64 * 1024;

// The path as one argument of Exec: quoted, with the characters that quoting escapes, and '%'
// doubled, as it would otherwise start a field code; then the backslashes doubled once more, as
// any string value of a desktop entry escapes them.
QString execArgument(const QString& path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    // A line break or tab in a path can't stand in the file as it is.
    quoted.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    quoted.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    quoted.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A string value as the desktop entry means it: \s, \n, \t, \r and \\ undone.
QString unescapeValue(const QString& value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const QChar next = value[++i];
        text += next == QLatin1Char('s')   ? QChar(QLatin1Char(' '))
                : next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                : next == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                           : next;
    }
    return text;
}

// The program an Exec line starts: its first argument, quoted or not.
QString execProgram(const QString& exec)
{
    const QString line = unescapeValue(exec).trimmed();
    QString program;
    if (line.startsWith(QLatin1Char('"'))) {
        for (qsizetype i = 1; i < line.size() && line[i] != QLatin1Char('"'); ++i) {
            if (line[i] == QLatin1Char('\\') && i + 1 < line.size())
                ++i;
            program += line[i];
        }
    } else {
        program = line.section(QLatin1Char(' '), 0, 0);
    }
    return program.replace(QLatin1String("%%"), QLatin1String("%"));
}

// The entry's keys in its [Desktop Entry] group, as written (values unescaped only on use).
struct Entry
{
    bool read = false;
    QString exec;
    bool switchedOff = false;
};

Entry readEntry(const QString& path)
{
    Entry entry;
    const std::optional<QByteArray> bytes = readSmallFile(path, kLargestEntry);
    if (!bytes)
        return entry;
    entry.read = true;
    bool inGroup = false;
    for (const QByteArray& raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Exec"))
            entry.exec = value;
        // Hidden=true is a removed entry; GNOME's own switch turns one off as well.
        else if ((key == QLatin1String("Hidden") && value == QLatin1String("true")) ||
                 (key == QLatin1String("X-GNOME-Autostart-enabled") &&
                  value == QLatin1String("false")))
            entry.switchedOff = true;
    }
    return entry;
}

bool programExists(const QString& program)
{
    if (program.isEmpty())
        return false;
    if (!program.contains(QLatin1Char('/')))
        return !QStandardPaths::findExecutable(program).isEmpty();
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}

class DesktopEntry final : public Autostart
{
public:
    DesktopEntry(QString program, QString folder)
        : program_(std::move(program)), folder_(std::move(folder)),
          path_(QDir(folder_).filePath(QLatin1String(kDesktopEntryId) + QLatin1String(".desktop")))
    {
    }

    bool enabled() const override
    {
        const Entry entry = readEntry(path_);
        return entry.read && !entry.switchedOff;
    }

    QString enable() override
    {
        if (!QDir().mkpath(folder_))
            return QStringLiteral("The folder %1 could not be made.").arg(folder_);
        QSaveFile file(path_);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("%1 could not be written: %2.").arg(path_, file.errorString());
        const QString text =
            QStringLiteral("[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=%1\n"
                           "Comment=Keep your place while reading: a coloured line that "
                           "follows the mouse pointer\n"
                           "Exec=%2 --background\n"
                           "Icon=%3\n"
                           "Terminal=false\n")
                .arg(QLatin1String(kProgramName), execArgument(program_),
                     QLatin1String(kExecutableName));
        file.write(text.toUtf8());
        if (!file.commit())
            return QStringLiteral("%1 could not be written: %2.").arg(path_, file.errorString());
        return {};
    }

    QString disable() override
    {
        QFile file(path_);
        if (!QFileInfo::exists(path_) && !QFileInfo(path_).isSymLink())
            return {};
        if (!file.remove())
            return QStringLiteral("%1 could not be removed: %2.").arg(path_, file.errorString());
        return {};
    }

    bool renew() override
    {
        const Entry entry = readEntry(path_);
        if (!entry.read || entry.switchedOff)
            return false;
        const QString named = execProgram(entry.exec);
        if (programExists(named) || named == program_)
            return false;
        return enable().isEmpty();
    }

private:
    QString program_;
    QString folder_;
    QString path_;
};

} // namespace

std::unique_ptr<Autostart> makeAutostart(const QString& program, const QString& place)
{
    const QString folder =
        place.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                              QLatin1String("/autostart")
                        : place;
    return std::make_unique<DesktopEntry>(program, folder);
}

} // namespace platform
