#pragma once

#include "app/Command.h"
#include "app/LineHold.h"
#include "app/OptionsDialog.h"
#include "app/ShortcutKeeper.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <memory>

class QAction;
class QShortcut;

namespace platform {
class Autostart;
class ColourDialog;
class GlobalShortcut;
} // namespace platform

namespace settings {
class Form1;
class Store;
} // namespace settings

namespace app {

// Where the line is switched from outside the settings window, all day long: the global
// shortcut and the icon in the desktop's tray, with its menu and tooltip. Both do exactly what
// the start/stop button does. Where the desktop has no tray, nothing of it shows; should a tray
// come up later (a panel started after the program), the icon appears there. Holding the line
// and stepping it (LineHold) are done from here too, and the tray shows the hold; so is
// switching the reading band, by its own shortcut and the menu. The options dialog opens from
// the tray's menu, from the settings window's context menu and by command.
class Switchboard final : public QObject
{
    Q_OBJECT

public:
    // `quit` ends the program as closing the settings window does; `band` takes the keys that
    // switch the reading band; `colours` is where the options dialog picks the dim colour.
    Switchboard(settings::Form1& form, settings::Store& store, platform::GlobalShortcut& shortcut,
                platform::Autostart& autostart, std::function<void()> quit, HoldShortcuts hold,
                platform::GlobalShortcut& band, platform::ColourDialog& colours);
    ~Switchboard() override;

    // Takes the stored shortcut, renews an autostart entry left by a moved program, and puts up
    // the icon; before the settings window is shown.
    void start();
    // A command from a later copy, or this start's own, that is done here: --hold, --down, --up
    // and --options.
    void command(Command command);

    ShortcutKeeper& shortcut() { return keeper_; }
    ShortcutKeeper& bandShortcut() { return bandKeeper_; }
    LineHold& hold() { return hold_; }
    OptionsDialog& dialog();
    QMenu& menu() { return menu_; }
    QString toolTip() const;
    // The icon in the tray, while there is one.
    QSystemTrayIcon* trayIcon() const { return icon_.get(); }

    QAction* toggleAction = nullptr;
    QAction* holdAction = nullptr;
    QAction* showAction = nullptr;
    QAction* optionsAction = nullptr;
    QAction* quitAction = nullptr;
    QAction* bandAction = nullptr;

private:
    void toggle();
    void showSettings();
    void refresh();
    void lookForTray();

    settings::Form1& form_;
    settings::Store& store_;
    platform::Autostart& autostart_;
    platform::ColourDialog& colours_;
    ShortcutKeeper keeper_;
    ShortcutKeeper bandKeeper_;
    LineHold hold_;
    std::function<void()> quit_;
    QMenu menu_;
    std::unique_ptr<OptionsDialog> dialog_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    // Shift+F10 opens the settings window's context menu, as the Menu key does.
    std::unique_ptr<QShortcut> menuKeys_;
    QTimer trayWatch_;
};

} // namespace app
