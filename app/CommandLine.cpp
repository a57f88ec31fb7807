#include "app/CommandLine.h"

#include "app/SingleInstance.h"
#include "platform/Identity.h"
#include "platform/files/Console.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#ifndef GLINTROW_VERSION
#define GLINTROW_VERSION "unknown"
#endif

namespace app {

namespace {

// Options the application object takes itself: accepted here so that they reach it.
constexpr const char* kQtOptionsWithValue[] = {"platform",
                                               "platformpluginpath",
                                               "platformtheme",
                                               "plugin",
                                               "qwindowgeometry",
                                               "qwindowicon",
                                               "qwindowtitle",
                                               "session",
                                               "display",
                                               "geometry",
                                               "name",
                                               "title",
                                               "style",
                                               "stylesheet",
                                               "qmljsdebugger",
                                               "dialogs",
                                               "fontengine",
                                               "visual"};
constexpr const char* kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

CommandLine mistake(const QString& program, const QString& what)
{
    CommandLine result;
    result.exitStatus = 2;
    result.error = QStringLiteral("%1: %2; see \"%1 --help\".").arg(program, what);
    return result;
}

} // namespace

QStringList programArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(const QStringList& arguments)
{
    const QString program = QString::fromLatin1(platform::kExecutableName);

    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform xcb); so are ours then (-toggle).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("A reading aid: a coloured line above all windows that follows the "
                       "mouse pointer.\nWithout an option it starts, or, when it runs already, "
                       "says so.\nA command for a running copy starts the program when none "
                       "runs (--toggle with the line on, --options with its options); --quit, "
                       "--hold, --down and --up then do nothing."));
    const QCommandLineOption toggle(
        QStringLiteral("toggle"),
        QStringLiteral("Switch the line of the running copy on or off, as its start button "
                       "does."));
    const QCommandLineOption show(QStringLiteral("show"),
                                  QStringLiteral("Bring the running copy's settings window to "
                                                 "the front."));
    const QCommandLineOption quit(QStringLiteral("quit"),
                                  QStringLiteral("End the running copy, as closing its settings "
                                                 "window does."));
    const QCommandLineOption hold(QStringLiteral("hold"),
                                  QStringLiteral("Hold the running copy's line where it is, or "
                                                 "let it follow the pointer again."));
    const QCommandLineOption down(QStringLiteral("down"),
                                  QStringLiteral("Move the running copy's held line one step "
                                                 "down (nothing while it isn't held)."));
    const QCommandLineOption up(QStringLiteral("up"),
                                QStringLiteral("Move the running copy's held line one step up "
                                               "(nothing while it isn't held)."));
    const QCommandLineOption background(
        QStringLiteral("background"),
        QStringLiteral("Start quietly, as at login: no splash, and the settings window only "
                       "in the tray (minimised where there is no tray). Does nothing when a "
                       "copy runs."));
    const QCommandLineOption options(QStringLiteral("options"),
                                     QStringLiteral("Open the running copy's options."));
    const QCommandLineOption band(QStringLiteral("band"),
                                  QStringLiteral("Switch the running copy's reading band on or "
                                                 "off."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    for (const QCommandLineOption& option :
         {toggle, show, quit, hold, down, up, background, options, band, help, version})
        parser.addOption(option);
    for (const char* name : kQtOptionsWithValue) {
        QCommandLineOption option(QLatin1String(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlags) {
        QCommandLineOption option{QLatin1String(name)};
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        QString what = parser.errorText().trimmed();
        if (what.endsWith(QLatin1Char('.')))
            what.chop(1);
        return mistake(program, unknown.isEmpty()
                                    ? what
                                    : QStringLiteral("unknown option \"%1\"").arg(unknown.first()));
    }

    CommandLine result;
    if (parser.isSet(help)) {
        result.exitStatus = 0;
        // Qt names the program by its path, or not at all before the application object.
        QString text = parser.helpText();
        text.replace(0, text.indexOf(QLatin1Char('\n')),
                     QStringLiteral("Usage: %1 [options]").arg(program));
        result.output = text;
        return result;
    }
    if (parser.isSet(version)) {
        result.exitStatus = 0;
        result.output = QStringLiteral("%1 %2\n").arg(program, QLatin1String(GLINTROW_VERSION));
        return result;
    }
    if (!parser.positionalArguments().isEmpty())
        return mistake(
            program,
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));

    int commands = 0;
    QStringList names;
    for (const auto& [option, command] : {std::pair{&toggle, Command::Toggle},
                                          {&show, Command::Show},
                                          {&quit, Command::Quit},
                                          {&hold, Command::Hold},
                                          {&down, Command::Down},
                                          {&up, Command::Up},
                                          {&background, Command::Background},
                                          {&options, Command::Options},
                                          {&band, Command::Band}}) {
        names << QStringLiteral("--") + option->names().constLast();
        if (parser.isSet(*option)) {
            result.command = command;
            ++commands;
        }
    }
    if (commands > 1) {
        const QString last = names.takeLast();
        return mistake(
            program,
            QStringLiteral("give one of %1 and %2").arg(names.join(QLatin1String(", ")), last));
    }
    return result;
}

Relayed relayToRunningCopy(Command command, int& argc, char* argv[])
{
    const QCoreApplication application(argc, argv);
    SingleInstance instance;
    switch (instance.relay(command)) {
    case SingleInstance::Relay::Taken:
        return Relayed::Done;
    case SingleInstance::Relay::NoCopy:
        return Relayed::NoCopy;
    case SingleInstance::Relay::Unanswered:
        break;
    }
    platform::sayOnCommandLine(
        QStringLiteral("Glintrow: the running copy did not answer; it may have hung.\n"), true);
    return Relayed::Unanswered;
}

} // namespace app
