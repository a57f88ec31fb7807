#pragma once

#include "platform/shortcut/GlobalShortcut.h"

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QTimer>

namespace settings {
class Store;
}

namespace app {

// The keys that switch the line from any program: the stored choice, taken from the desktop
// through the platform, and what to tell the user about them. Keys another program holds are
// asked for again every few seconds until that program lets them go.
class ShortcutKeeper final : public QObject
{
    Q_OBJECT

public:
    using State = platform::GlobalShortcut::State;

    ShortcutKeeper(platform::GlobalShortcut& shortcut, settings::Store& store);

    // Takes the stored keys: the default when none are stored or the stored text is no usable
    // shortcut (which stays in the store until the user sets one).
    void start();

    QKeySequence keys() const { return keys_; }
    State state() const { return shortcut_.state(); }

    enum class Change
    {
        Done,     // in force (or asked for, where the desktop answers later) and stored
        Unusable, // no shortcut a program may take: nothing changed
        Taken,    // another program holds the keys: the old ones stay, nothing is stored
        Failed    // the desktop refused them: the old ones stay, nothing is stored
    };
    // The user's choice; empty for none.
    Change change(const QKeySequence& keys);

    // One sentence: which keys switch the line, or why none do.
    QString status() const;
    // The same in a few words, for a tooltip; says what the keys do with the line as it is.
    QString summary(bool lineOn) const;
    // The keys as the user knows them: "Super+Alt+R".
    static QString keyName(const QKeySequence& keys);

    // How often keys another program holds are asked for again.
    static constexpr int kRetryMs = 3000;

signals:
    void activated();
    // The keys or their state changed.
    void changed();

private:
    void report();
    void retry();

    platform::GlobalShortcut& shortcut_;
    settings::Store& store_;
    QKeySequence keys_;
    // What the platform was last asked for: keys_, or the user's choice while it is tried.
    QKeySequence asked_;
    // The last failure said on standard error, so that each is said once.
    QString reported_;
    // The keys in force are held by another program and asked for again now and then.
    QTimer retry_;
    bool waitingForKeys_ = false;
};

} // namespace app
