#include "app/Main.h"

#include "app/CommandLine.h"
#include "app/PointerHelperCheck.h"
#include "app/Shell.h"
#include "app/SingleInstance.h"
#include "app/Switchboard.h"
#include "platform/DesktopServices.h"
#include "platform/files/Autostart.h"
#include "platform/files/Console.h"
#include "platform/files/CursorFile.h"
#include "platform/files/Process.h"
#include "platform/shortcut/GlobalShortcut.h"
#include "platform/window/Native.h"
#include "platform/window/WindowSystem.h"
#include "settings/Form1.h"
#include "settings/Store.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    const app::CommandLine commandLine = app::parseCommandLine(app::programArguments(argc, argv));
    if (commandLine.exitStatus) {
        if (!commandLine.output.isEmpty())
            platform::sayOnCommandLine(commandLine.output, false);
        if (!commandLine.error.isEmpty())
            platform::sayOnCommandLine(commandLine.error + QLatin1Char('\n'), true);
        return *commandLine.exitStatus;
    }

    // Must be settled before the application object picks the window system.
    platform::native::selectWindowSystem();
    if (commandLine.command) {
        switch (app::relayToRunningCopy(*commandLine.command, argc, argv)) {
        case app::Relayed::Done:
            return 0;
        case app::Relayed::Unanswered:
            return 1;
        case app::Relayed::NoCopy:
            // Nothing runs that could be ended or held; --toggle and --show start the program.
            if (app::needsRunningCopy(*commandLine.command))
                return 0;
            break;
        }
    }

    platform::WindowSystemStart start;
    QApplication application(argc, argv);
    start.started();

    platform::DesktopServices desktop;
    const platform::Services services = desktop.services();
    // Written by a thread of its own: the line and the window never wait for the disk.
    settings::Store store(settings::Store::Writes::Background);
    settings::Form1 form(services, store);
    app::Form1Window window(form);
    app::SingleInstance instance;
    app::Shell shell(window, services, store, instance,
                     {app::ProgramFolder(), platform::loadCursorFile, platform::endProcess,
                      app::IsDevelopmentRun(), commandLine.command});

    if (!shell.Form_Load())
        return 0;
    app::PointerHelperCheck helperCheck(desktop.pointerHelper(), services.messages, store, &form);
    const std::unique_ptr<platform::GlobalShortcut> shortcut = platform::makeGlobalShortcut();
    const std::unique_ptr<platform::GlobalShortcut> holdShortcut = platform::makeGlobalShortcut(
        {QStringLiteral("hold-line"), QStringLiteral("Hold the reading line, or let it go")});
    const std::unique_ptr<platform::GlobalShortcut> downShortcut = platform::makeGlobalShortcut(
        {QStringLiteral("line-down"), QStringLiteral("Move the held reading line down")});
    const std::unique_ptr<platform::GlobalShortcut> upShortcut = platform::makeGlobalShortcut(
        {QStringLiteral("line-up"), QStringLiteral("Move the held reading line up")});
    const std::unique_ptr<platform::GlobalShortcut> bandShortcut = platform::makeGlobalShortcut(
        {QStringLiteral("toggle-band"), QStringLiteral("Switch the reading band on and off")});
    const std::unique_ptr<platform::Autostart> autostart =
        platform::makeAutostart(QCoreApplication::applicationFilePath());
    app::Switchboard switchboard(
        form, store, *shortcut, *autostart, [&form] { form.close(); },
        {*holdShortcut, *downShortcut, *upShortcut}, *bandShortcut, services.colourDialog);
    QObject::connect(&instance, &app::SingleInstance::commandReceived, &switchboard,
                     &app::Switchboard::command);
    // Before the window shows: a tray that comes as a window of its own (Wine's) must not take
    // the focus from it.
    switchboard.start();
    if (!shell.quiet())
        form.show();
    else if (!switchboard.trayIcon())
        // No tray to bring it back from: the taskbar or the dock can.
        platform::showMinimized(form);
    helperCheck.run();
    shell.started();
    if (commandLine.command)
        switchboard.command(*commandLine.command);
    return application.exec();
}
