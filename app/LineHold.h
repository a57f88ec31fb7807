#pragma once

#include "app/ShortcutKeeper.h"

#include <QObject>
#include <QString>

namespace overlay {
class ReadingLine;
}

namespace platform {
class GlobalShortcut;
}

namespace settings {
class Store;
}

namespace app {

// The desktop's ways of taking the keys that hold the line and step it.
struct HoldShortcuts
{
    platform::GlobalShortcut& hold;
    platform::GlobalShortcut& down;
    platform::GlobalShortcut& up;
};

// Holding the line with the keyboard, for readers who don't steer with the mouse and where the
// pointer can't be followed: the hold shortcut holds the line where it is and lets it go; while
// it is held, the step shortcuts move it down and up by the stored step. The step keys are taken
// from the desktop only while the line is held, so that other programs have them otherwise.
class LineHold final : public QObject
{
    Q_OBJECT

public:
    LineHold(overlay::ReadingLine& line, settings::Store& store, HoldShortcuts shortcuts);

    // Each of these keepers and `other` leave each other's keys alone.
    void avoid(ShortcutKeeper& other);
    // Takes the stored keys: the hold's at once, the steps' once the line is held.
    void start();

    bool held() const;
    // What the hold shortcut and `glintrow --hold` do: holds a line that is on, or lets it go.
    void toggle();
    // One step down (1) or up (-1) of a held line; false when it didn't move.
    bool step(int direction);

    // For the tray's tooltip, while the line is held: which keys move it and let it go.
    QString summary() const;

    ShortcutKeeper& holdKeys() { return hold_; }
    ShortcutKeeper& downKeys() { return down_; }
    ShortcutKeeper& upKeys() { return up_; }

signals:
    // The hold, or any of its keys or their state, changed.
    void changed();

private:
    void heldChanged(bool held);

    overlay::ReadingLine& line_;
    settings::Store& store_;
    ShortcutKeeper hold_;
    ShortcutKeeper down_;
    ShortcutKeeper up_;
};

} // namespace app
