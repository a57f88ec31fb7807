#include "app/Switchboard.h"

#include "app/Shell.h"
#include "platform/window/WindowSystem.h"
#include "settings/Form1.h"

#include <QAction>

namespace app {

namespace {

// A tray that comes up after the program (a panel started later at login) is looked for this
// often: a question to the X server or the session bus, nothing more.
constexpr int kTrayWatchMs = 3000;

} // namespace

Switchboard::Switchboard(settings::Form1& form, settings::Store& store,
                         platform::GlobalShortcut& shortcut, std::function<void()> quit)
    : form_(form), keeper_(shortcut, store), quit_(std::move(quit))
{
    toggleAction = menu_.addAction(form_.startCaption());
    showAction = menu_.addAction(tr("Show Settings"));
    shortcutAction = menu_.addAction(tr("Shortcut..."));
    menu_.addSeparator();
    quitAction = menu_.addAction(tr("Quit"));
    connect(toggleAction, &QAction::triggered, this, &Switchboard::toggle);
    connect(showAction, &QAction::triggered, this, &Switchboard::showSettings);
    connect(shortcutAction, &QAction::triggered, this, [this] { dialog().open(); });
    connect(quitAction, &QAction::triggered, this, [this] {
        if (quit_)
            quit_();
    });
    bandAction = menu_.addAction(tr("Reading Band"));
    bandAction->setCheckable(true);
    bandAction->setChecked(form_.bandOn());
    connect(bandAction, &QAction::triggered, this, [this](bool on) { form_.setBandOn(on); });
    connect(&form_, &settings::Form1::bandChanged, bandAction, &QAction::setChecked);

    connect(&keeper_, &ShortcutKeeper::activated, this, &Switchboard::toggle);
    connect(&keeper_, &ShortcutKeeper::changed, this, &Switchboard::refresh);
    connect(&form_, &settings::Form1::startCaptionChanged, this, &Switchboard::refresh);
    trayWatch_.setInterval(kTrayWatchMs);
    connect(&trayWatch_, &QTimer::timeout, this, &Switchboard::lookForTray);
}

Switchboard::~Switchboard() = default;

void Switchboard::start()
{
    keeper_.start();
    lookForTray();
    refresh();
}

ShortcutDialog& Switchboard::dialog()
{
    if (!dialog_) {
        dialog_ = std::make_unique<ShortcutDialog>(keeper_);
        dialog_->setWindowIcon(ProgramIcon());
    }
    return *dialog_;
}

void Switchboard::toggle()
{
    // The very handler of the start/stop button, its steps and error report included.
    form_.toggleLine();
}

void Switchboard::showSettings()
{
    platform::bringForward(form_);
}

QString Switchboard::toolTip() const
{
    const bool on = form_.lineOn();
    return (on ? tr("Glintrow: the line is on") : tr("Glintrow: the line is off")) +
           QLatin1Char('\n') + keeper_.summary(on);
}

void Switchboard::refresh()
{
    toggleAction->setText(form_.startCaption());
    if (icon_)
        icon_->setToolTip(toolTip());
}

void Switchboard::lookForTray()
{
    if (icon_)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!trayWatch_.isActive())
            trayWatch_.start();
        return;
    }
    trayWatch_.stop();
    icon_ = std::make_unique<QSystemTrayIcon>(ProgramIcon());
    icon_->setContextMenu(&menu_);
    icon_->setToolTip(toolTip());
    connect(icon_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Each click switches, also the second of two quick ones, which comes as a
                // double click.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    toggle();
            });
    icon_->show();
}

} // namespace app
