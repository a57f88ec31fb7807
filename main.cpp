#include "app/Main.h"

#include "app/PointerHelperCheck.h"
#include "app/Shell.h"
#include "app/SingleInstance.h"
#include "platform/CursorFile.h"
#include "platform/DesktopServices.h"
#include "platform/WindowSystem.h"
#include "settings/Form1.h"
#include "settings/Store.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Must be settled before the application object picks the window system.
    platform::selectWindowSystem();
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
                      app::IsDevelopmentRun()});

    if (!shell.Form_Load())
        return 0;
    app::PointerHelperCheck helperCheck(desktop.helper(), services.messages, store, &form);
    form.show();
    helperCheck.run();
    return application.exec();
}
