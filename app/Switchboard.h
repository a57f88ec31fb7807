#pragma once

#include "app/ShortcutDialog.h"
#include "app/ShortcutKeeper.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <memory>

class QAction;

namespace platform {
class GlobalShortcut;
}

namespace settings {
class Form1;
class Store;
} // namespace settings

namespace app {

// Where the line is switched from outside the settings window, all day long: the global
// shortcut and the icon in the desktop's tray, with its menu and tooltip. Both do exactly what
// the start/stop button does. Where the desktop has no tray, nothing of it shows; should a tray
// come up later (a panel started after the program), the icon appears there.
class Switchboard final : public QObject
{
    Q_OBJECT

public:
    // `quit` ends the program as closing the settings window does.
    Switchboard(settings::Form1& form, settings::Store& store, platform::GlobalShortcut& shortcut,
                std::function<void()> quit);
    ~Switchboard() override;

    // Takes the stored shortcut and puts up the icon; once the settings window is shown.
    void start();

    ShortcutKeeper& shortcut() { return keeper_; }
    ShortcutDialog& dialog();
    QMenu& menu() { return menu_; }
    QString toolTip() const;
    // The icon in the tray, while there is one.
    QSystemTrayIcon* trayIcon() const { return icon_.get(); }

    QAction* toggleAction = nullptr;
    QAction* showAction = nullptr;
    QAction* shortcutAction = nullptr;
    QAction* quitAction = nullptr;
    QAction* bandAction = nullptr;

private:
    void toggle();
    void showSettings();
    void refresh();
    void lookForTray();

    settings::Form1& form_;
    ShortcutKeeper keeper_;
    std::function<void()> quit_;
    QMenu menu_;
    std::unique_ptr<ShortcutDialog> dialog_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QTimer trayWatch_;
};

} // namespace app
