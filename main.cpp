#include "app/Main.h"

#include "platform/Screen.h"
#include "platform/TwipsGeometry.h"
#include "settings/Form1.h"
#include "settings/Store.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const platform::Services services = platform::desktopServices();
    settings::Store store;
    settings::Form1 form(services, store);
    form.loadSettings();
    form.setWindowTitle(QStringLiteral("Glintrow Software"));
    platform::WidgetTwips twips(form, services.screen);
    app::CenterForm(twips, services.screen);
    form.show();
    return application.exec();
}
