#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <memory>

namespace platform {

// A key combination taken for the program from the whole desktop, whichever window has the
// focus: an X11 key grab, a Windows hotkey, or the desktop portal's global shortcut on Wayland.
class GlobalShortcut : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Off,        // no keys asked for
        Pending,    // asked for; the desktop hasn't answered yet
        Active,     // pressing the keys activates the shortcut
        Limited,    // active, but only while a window of an X11 program has the focus
        Taken,      // another program holds these keys
        Failed,     // the desktop refused them, or no key of this keyboard gives them
        Unsupported // this desktop lets no program take keys
    };

    ~GlobalShortcut() override = default;

    // Asks for `keys` (one key with its modifiers) instead of what was held so far; an empty
    // sequence gives the keys up. The answer comes at once, or later through stateChanged.
    virtual void setKeys(const QKeySequence& keys) = 0;

    State state() const { return state_; }
    // How the desktop itself names the keys that trigger it, where it chooses them (the
    // portal's own dialog may bind others); empty where the program's choice holds.
    const QString& trigger() const { return trigger_; }

signals:
    void activated();
    void stateChanged();

protected:
    void setState(State state, const QString& trigger = QString())
    {
        if (state == state_ && trigger == trigger_)
            return;
        state_ = state;
        trigger_ = trigger;
        emit stateChanged();
    }

private:
    State state_ = State::Off;
    QString trigger_;
};

// What a shortcut does, where the desktop lists the program's shortcuts by it (the portal's):
// each of the program's shortcuts has an id of its own.
struct ShortcutPurpose
{
    QString id = QStringLiteral("toggle-line");
    QString description = QStringLiteral("Switch the reading line on and off");
};

// The way this desktop offers; made after the application object. The program may hold several,
// each for other keys.
std::unique_ptr<GlobalShortcut> makeGlobalShortcut(const ShortcutPurpose& purpose = {});

// What this desktop calls the key Qt calls Meta: "Super", "Win".
QString superKeyName();

} // namespace platform
