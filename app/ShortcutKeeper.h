#pragma once

#include "platform/shortcut/GlobalShortcut.h"
#include "settings/Keys.h"

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

namespace settings {
class Store;
}

namespace app {

// The keys of one of the program's shortcuts, by default the one that switches the line from any
// program: the stored choice, taken from the desktop through the platform, and what to tell the
// user about them. Keys another program holds are asked for again every few seconds until that
// program lets them go.
class ShortcutKeeper final : public QObject
{
    Q_OBJECT

public:
    using State = platform::GlobalShortcut::State;

    // Which shortcut: its stored key, what it does and the command that does the same.
    struct Role
    {
        settings::Key key;
        const char* does;    // "switches the line on and off"
        const char* command; // "--toggle"
        const char* field;   // "Shortcut": its field in the options dialog
        const char* action;  // "switch the line": what keys that can't be taken can't do
    };
    static const Role kToggleLine;
    static const Role kToggleBand;
    static const Role kHoldLine;
    static const Role kStepDown;
    static const Role kStepUp;

    ShortcutKeeper(platform::GlobalShortcut& shortcut, settings::Store& store,
                   const Role& role = kToggleLine);

    // Keys in use by `other` are none for this keeper: the desktop would give a press to one
    // of the two only. Each of the program's keepers avoids the others.
    void avoid(const ShortcutKeeper& other);

    // Takes the stored keys: the default when none are stored or the stored text is no usable
    // shortcut (which stays in the store until the user sets one); none when those are another
    // keeper's keys already, which is said on standard error.
    void start();

    // Whether the keys are taken from the desktop (the default) or given up, left to other
    // programs, and kept for later.
    void setTaking(bool take);
    bool taking() const { return taking_; }

    QKeySequence keys() const { return keys_; }
    State state() const { return shortcut_.state(); }
    const Role& role() const { return role_; }
    // The keys as the desktop names them, while pressing them works; else empty.
    QString working() const;

    enum class Change
    {
        Done,     // in force (or asked for, where the desktop answers later) and stored
        Unusable, // no shortcut a program may take: nothing changed
        InUse,    // another of the program's shortcuts has these keys: nothing changed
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
    // The keeper that has these keys among those this one avoids; null for none.
    const ShortcutKeeper* holderOf(const QKeySequence& keys) const;

    // How often keys another program holds are asked for again.
    static constexpr int kRetryMs = 3000;

signals:
    void activated();
    // The keys or their state changed.
    void changed();

private:
    void report();
    void retry();
    // Asks the platform for the keys in force, or for none while they are given up.
    void ask(const QKeySequence& keys);

    platform::GlobalShortcut& shortcut_;
    settings::Store& store_;
    const Role role_;
    std::vector<const ShortcutKeeper*> avoided_;
    bool taking_ = true;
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
