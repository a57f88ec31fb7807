#pragma once

#include "platform/Colour.h"
#include "settings/Keys.h"

#include <QKeySequence>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace settings {

// How long the end of the program waits for the last writes.
inline constexpr int kFinishWritesMs = 5000;

// The per-user settings store: organisation "Quillmark", application "Glintrow Software", its
// keys at the top level, values as plain text (numbers in decimal). Keys, defaults and bounds live
// in one table, kKeys. Every write goes to disk at once (see Writes), or stays in memory for the
// run (and goes with the next write) when the store can't be written or locked; that is said once
// on stderr. A damaged file is moved aside, never overwritten.
class Store
{
public:
    enum class Writes
    {
        // write() returns once the value is on disk.
        Immediate,
        // write() hands the value to a thread of the store's own and returns at once: the
        // interface never waits for the disk. That thread writes the values in the order they
        // came, the latest of each key that came while it was writing in one write after it.
        // Each write on disk is as complete as an immediate one; a program killed meanwhile
        // loses only what wasn't written yet. A program that ends by exit() on the thread that
        // writes to the store (as Qt ends it when the display goes) waits for them first, as
        // the store's end does.
        Background
    };

    // The user's own store ($XDG_CONFIG_HOME/Quillmark/Glintrow Software.conf; the registry
    // under HKEY_CURRENT_USER\Software\Quillmark\Glintrow Software on Windows).
    explicit Store(Writes writes = Writes::Immediate);
    // A store kept in the given file (an empty path: the system's own store); tests use this
    // and never touch the user's store.
    explicit Store(const QString& filePath, Writes writes = Writes::Immediate);
    // Waits for the writes handed over, as finishWrites() does.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The stored text, or the key's default written out as text.
    QString read(Key key) const;
    // Replaces the key's text. A store that can't be written leaves the program running.
    void write(Key key, const QString& text);
    // Waits until every value written so far is on disk (or known not to go there), at most
    // kFinishWritesMs; true when it is. Said on stderr when the time runs out.
    bool finishWrites();
    // Runs before each write of the file, on the thread that writes it; tests make the disk
    // slow with it. Set before the first write.
    void setBeforeWrite(std::function<void()> hook);

    // Reads converted as the program uses them, with the fallbacks for texts it never writes.
    int width() const;                // 1 to 2000
    int height() const;               // 1 to 20
    QString mousePosition() const;    // "1" Left, "3" Right, anything else: no choice
    std::optional<Side> side() const; // mousePosition as a side; none: no choice
    platform::Colour color() const;   // 0 to 16777215
    int showAgain() const;            // 0 shows the splash
    // Whether the user was asked to switch on the desktop's pointer helper: 0 not yet, 1 said
    // yes, 2 said no. Read by the same rule as ShowAgain.
    int helperAsked() const;
    // The keys of a shortcut key (Shortcut, HoldShortcut, ...); empty: none.
    QKeySequence shortcut(Key key = Key::Shortcut) const;
    int stepSize() const;               // 1 to 400
    bool lineAtStart() const;           // the line switched on at every start
    bool band() const;                  // the reading band on
    int bandHeight() const;             // 8 to 1000
    platform::Colour bandColor() const; // 0 to 16777215
    int bandOpacity() const;            // 10 to 95
    int lineOpacity() const;            // 10 to 100

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace settings
