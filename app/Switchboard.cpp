#include "app/Switchboard.h"

#include "app/Shell.h"
#include "overlay/ReadingLine.h"
#include "platform/files/Autostart.h"
#include "platform/window/WindowSystem.h"
#include "settings/Form1.h"

#include <QAction>
#include <QShortcut>

namespace app {

namespace {

// A tray that comes up after the program (a panel started later at login) is looked for this
// often: a question to the X server or the session bus, nothing more.
constexpr int kTrayWatchMs = 3000;

} // namespace

Switchboard::Switchboard(settings::Form1& form, settings::Store& store,
                         platform::GlobalShortcut& shortcut, platform::Autostart& autostart,
                         std::function<void()> quit, HoldShortcuts hold,
                         platform::GlobalShortcut& band, platform::ColourDialog& colours)
    : form_(form), store_(store), autostart_(autostart), colours_(colours),
      keeper_(shortcut, store), bandKeeper_(band, store, ShortcutKeeper::kToggleBand),
      hold_(form.line(), store, hold), quit_(std::move(quit))
{
    toggleAction = menu_.addAction(form_.startCaption());
    holdAction = menu_.addAction(tr("Hold the Line"));
    holdAction->setCheckable(true);
    bandAction = menu_.addAction(tr("Reading Band"));
    bandAction->setCheckable(true);
    bandAction->setChecked(form_.bandOn());
    showAction = menu_.addAction(tr("Show Settings"));
    optionsAction = menu_.addAction(tr("Options..."));
    menu_.addSeparator();
    quitAction = menu_.addAction(tr("Quit"));
    connect(toggleAction, &QAction::triggered, this, &Switchboard::toggle);
    connect(holdAction, &QAction::triggered, &hold_, [this] {
        hold_.toggle();
        // A line that can't be held leaves the item as it was.
        refresh();
    });
    connect(bandAction, &QAction::triggered, this, [this](bool on) { form_.setBandOn(on); });
    connect(&form_, &settings::Form1::bandChanged, bandAction, &QAction::setChecked);
    connect(showAction, &QAction::triggered, this, &Switchboard::showSettings);
    connect(optionsAction, &QAction::triggered, this, [this] { dialog().open(); });
    // The settings window's context menu (a right click, the Menu key or Shift+F10) holds the
    // same item; the window's own controls and handlers stay as they are.
    form_.addAction(optionsAction);
    form_.setContextMenuPolicy(Qt::ActionsContextMenu);
    menuKeys_ = std::make_unique<QShortcut>(QKeySequence(Qt::SHIFT | Qt::Key_F10), &form_);
    connect(menuKeys_.get(), &QShortcut::activated, this, [this] {
        const QWidget* focus = form_.focusWidget() ? form_.focusWidget() : &form_;
        QMenu::exec(form_.actions(), focus->mapToGlobal(focus->rect().center()), nullptr, &form_);
    });
    connect(quitAction, &QAction::triggered, this, [this] {
        if (quit_)
            quit_();
    });

    connect(&keeper_, &ShortcutKeeper::activated, this, &Switchboard::toggle);
    connect(&keeper_, &ShortcutKeeper::changed, this, &Switchboard::refresh);
    // The band's keys switch it as the menu's item does.
    connect(&bandKeeper_, &ShortcutKeeper::activated, &form_, &settings::Form1::toggleBand);
    keeper_.avoid(bandKeeper_);
    bandKeeper_.avoid(keeper_);
    hold_.avoid(keeper_);
    hold_.avoid(bandKeeper_);
    connect(&hold_, &LineHold::changed, this, &Switchboard::refresh);
    connect(&form_, &settings::Form1::startCaptionChanged, this, &Switchboard::refresh);
    trayWatch_.setInterval(kTrayWatchMs);
    connect(&trayWatch_, &QTimer::timeout, this, &Switchboard::lookForTray);
}

Switchboard::~Switchboard() = default;

void Switchboard::start()
{
    keeper_.start();
    hold_.start();
    bandKeeper_.start();
    autostart_.renew();
    lookForTray();
    refresh();
}

OptionsDialog& Switchboard::dialog()
{
    if (!dialog_) {
        dialog_ = std::make_unique<OptionsDialog>(
            OptionsDialog::Shortcuts{keeper_, bandKeeper_, hold_.holdKeys(), hold_.downKeys(),
                                     hold_.upKeys()},
            form_, store_, autostart_, colours_);
        dialog_->setWindowIcon(ProgramIcon());
    }
    return *dialog_;
}

void Switchboard::toggle()
{
    // The very handler of the start/stop button, its steps and error report included.
    form_.toggleLine();
}

void Switchboard::command(Command command)
{
    switch (command) {
    case Command::Hold:
        hold_.toggle();
        break;
    // Nothing unless the line is held, as the step keys are taken only then: a stray command
    // never stops a line that follows the pointer.
    case Command::Down:
        hold_.step(1);
        break;
    case Command::Up:
        hold_.step(-1);
        break;
    case Command::Options:
        dialog().open();
        break;
    case Command::Toggle:
    case Command::Show:
    case Command::Quit:
    case Command::Background:
    case Command::Band: // the shell's
        break;
    }
}

void Switchboard::showSettings()
{
    // After a quiet start the window is hidden until now.
    if (!form_.isVisible())
        form_.show();
    platform::bringForward(form_);
}

QString Switchboard::toolTip() const
{
    const bool on = form_.lineOn();
    if (on && hold_.held())
        return tr("Glintrow: the line is held") + QLatin1Char('\n') + keeper_.summary(on) +
               QLatin1Char('\n') + hold_.summary();
    return (on ? tr("Glintrow: the line is on") : tr("Glintrow: the line is off")) +
           QLatin1Char('\n') + keeper_.summary(on);
}

void Switchboard::refresh()
{
    toggleAction->setText(form_.startCaption());
    holdAction->setEnabled(form_.lineOn());
    holdAction->setChecked(hold_.held());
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
