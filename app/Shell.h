#pragma once

#include "app/Command.h"
#include "platform/Services.h"

#include <QCursor>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QWidget;

namespace settings {
class Form1;
class Store;
} // namespace settings

namespace splash {
class Splash;
}

namespace app {

class SingleInstance;

inline constexpr const char* kAlreadyRunningText =
    "Glintrow is already runing!\r\nPress [F12] to show Glintrow Window.";
inline constexpr const char* kAlreadyRunningTitle = "Error!";
// The custom pointer, relative to the program folder.
inline constexpr const char* kPointerPath = "/HAND-M.CUR";

// The program's own icon, carried in the executable: 32, 48, 128 and 256 pixels, or the given
// ones of those.
QIcon ProgramIcon(std::initializer_list<int> sizes = {32, 48, 128, 256});

// What start-up and shutdown need of the settings window.
class SettingsWindow
{
public:
    virtual ~SettingsWindow() = default;
    virtual QWidget& widget() = 0;
    virtual void setCustomPointer(const QCursor& cursor) = 0;
    // Puts the stored settings into the controls.
    virtual void loadSettings() = 0;
    // At shutdown: the line stops following the pointer and its window goes.
    virtual void shutDownLine() = 0;
    // Switches the line on or off: what a click on the start/stop button does.
    virtual void toggleLine() = 0;
    // Switches the reading band on or off.
    virtual void toggleBand() {}
};

// The program's settings window as start-up and shutdown see it.
class Form1Window final : public SettingsWindow
{
public:
    explicit Form1Window(settings::Form1& form) : form_(form) {}
    QWidget& widget() override;
    void setCustomPointer(const QCursor& cursor) override;
    void loadSettings() override;
    void shutDownLine() override;
    void toggleLine() override;
    void toggleBand() override;

private:
    settings::Form1& form_;
};

// Start-up and shutdown around the settings window.
class Shell final : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        QString programFolder;
        // The cursor in a pointer file; nothing when the file is no usable cursor.
        std::function<std::optional<QCursor>(const QString&)> loadCursor;
        // Ends the process with a status; the real one never returns.
        std::function<void(int)> endProcess;
        bool developmentRun = false;
        // What this start was asked to do (glintrow --toggle ...): passed to the running copy
        // if there is one, else done here.
        std::optional<Command> command;
    };

    Shell(SettingsWindow& window, const platform::Services& services, settings::Store& store,
          SingleInstance& instance, Setup setup);
    ~Shell() override;

    // The start-up sequence, run before the settings window is first shown. False when this
    // copy ends because another copy runs.
    bool Form_Load();
    // Once the settings window is shown: commands that came while starting, and this start's
    // own --toggle, are carried out now.
    void started();
    // The shutdown sequence, run when the settings window closes: removes the line and ends
    // the process. Nothing new is saved: it waits only for the writes of the last changes.
    void Form_Unload();

    // The splash window, created on first use and kept, hidden, until the end.
    splash::Splash& splash();

    // A quiet start (glintrow --background): no splash, no home page, and the settings window
    // shows only when asked for.
    bool quiet() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRequested();
    void commandReceived(Command command);
    bool passCommandOn();
    void recentreWhenFramed();
    void giveLargeIcons();

    SettingsWindow& window_;
    platform::Services services_;
    settings::Store& store_;
    SingleInstance& instance_;
    Setup setup_;
    QPointer<QWidget> form_;
    std::unique_ptr<splash::Splash> splash_;
    bool unloading_ = false;
    bool started_ = false;
    // Toggles asked for before the window was shown; an even number leaves the line off.
    int pendingToggles_ = 0;
    // A quiet start was asked to show its window before it was ready.
    bool showPending_ = false;
    bool recentreWhenFramed_ = false;
    bool largeIconsGiven_ = false;
    QPoint placedAt_;
};

} // namespace app
