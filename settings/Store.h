#pragma once

#include "platform/Colour.h"

#include <QKeySequence>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

class QSettings;

namespace settings {

enum class Key
{
    Width,
    Height,
    MousePosition,
    Color,
    ShowAgain,
    HelperAsked,
    Shortcut
};

// The range a number read from the store is kept in.
struct Bounds
{
    int minimum;
    int maximum;
};

// One key the program keeps: its name in the store, the text a read gives when the key is
// absent, and for a number the bounds of what the program makes of it (none for a text).
struct KeyInfo
{
    Key key;
    const char* name;
    const char* defaultText;
    std::optional<Bounds> bounds;
};

// Read whole, any int: ShowAgain and HelperAsked take every number as it is.
inline constexpr Bounds kAnyNumber{std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()};

// Every key, in the order of Key. "2" for the side matches neither side on purpose: the
// window's own choice stays.
inline constexpr std::array<KeyInfo, 7> kKeys{{
    {Key::Width, "Width", "1000", Bounds{1, 2000}},
    {Key::Height, "Height", "2", Bounds{1, 20}},
    {Key::MousePosition, "Mouse Position", "2", std::nullopt},
    {Key::Color, "Color", "16711680", Bounds{0, 0xFFFFFF}},
    {Key::ShowAgain, "ShowAgain", "0", kAnyNumber},
    // 0 not asked yet, 1 said yes, 2 said no; read by the rule of ShowAgain.
    {Key::HelperAsked, "HelperAsked", "0", kAnyNumber},
    // Written only when the user sets one; kDefaultShortcut in portable text.
    {Key::Shortcut, "Shortcut", "Meta+Alt+R", std::nullopt},
}};

constexpr const KeyInfo& keyInfo(Key key)
{
    return kKeys[static_cast<std::size_t>(key)];
}

// The bounds of a number key.
constexpr Bounds bounds(Key key)
{
    return *keyInfo(key).bounds;
}

// The end of the line at which the pointer sits, stored as "1" (left) and "3" (right).
enum class Side
{
    Left,
    Right
};

// Switches the line from any program; taken from no desktop's or common program's own keys.
inline const QKeySequence kDefaultShortcut{Qt::META | Qt::ALT | Qt::Key_R};

// A store file bigger than this is damaged: the program writes a few short lines, and every
// change rewrites the whole file.
inline constexpr qint64 kMaxStoreBytes = 64 * 1024;
// Damaged store files are kept under names of their own; the oldest goes when there are more.
inline constexpr std::size_t kKeptDamagedCopies = 5;
// How long the end of the program waits for the last writes.
inline constexpr int kFinishWritesMs = 5000;

// The per-user settings store: organisation "Quillmark", application "Glintrow Software", seven
// keys at the top level, values as plain text (numbers in decimal). Keys, defaults and bounds live
// in one table. Every write goes to disk at once (see Writes), or stays in memory for the run (and
// goes with the next write) when the store can't be written or locked; that is said once on stderr.
// A damaged file is moved aside, never overwritten.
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
        // loses only what wasn't written yet.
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
    QKeySequence shortcut() const; // empty: none

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The conversions of stored texts, on their own so that they can be tested and fuzzed.
namespace convert {
// The decimal number at the start of the text, rounded to a whole number; 0 without one.
int leadingNumber(const QString& text);
// leadingNumber clamped into [minimum, maximum].
int sliderValue(const QString& text, int minimum, int maximum);
int sliderValue(const QString& text, Bounds bounds);
// A whole number 0 to 16777215, else the default blue 16711680.
platform::Colour colour(const QString& text);
// "1" Left, "3" Right; any other text is no side.
std::optional<Side> side(const QString& text);
// The stored text of a side.
QString sideText(Side side);
// The whole text as a number; a text that is not a number counts as 0.
int showAgain(const QString& text);
// Whether a program may take these keys from the whole desktop: one key, not itself a modifier,
// with Ctrl, Alt or Super (Shift alone would take a character from typing), or a function key.
bool usableShortcut(const QKeySequence& keys);
// A shortcut in Qt's portable text ("Meta+Alt+R"; "Super" and "Win" are read as "Meta"):
// empty for an empty text (no shortcut), nothing for a text that is no usable shortcut.
std::optional<QKeySequence> shortcut(const QString& text);
} // namespace convert

} // namespace settings
