#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>

namespace settings {

enum class Key
{
    Width,
    Height,
    MousePosition,
    Color,
    ShowAgain,
    HelperAsked,
    Shortcut,
    HoldShortcut,
    StepDownShortcut,
    StepUpShortcut,
    StepSize,
    LineAtStart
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

// Every key, in the order of Key, with the one place its default is written. "2" for the side
// matches neither side on purpose: the window's own choice stays.
inline constexpr std::array<KeyInfo, 12> kKeys{{
    {Key::Width, "Width", "1000", Bounds{1, 2000}},
    {Key::Height, "Height", "2", Bounds{1, 20}},
    {Key::MousePosition, "Mouse Position", "2", std::nullopt},
    // Pure blue (0xFF0000; red is the low byte). Also what a colour text that is no colour
    // reads as.
    {Key::Color, "Color", "16711680", Bounds{0, 0xFFFFFF}},
    {Key::ShowAgain, "ShowAgain", "0", kAnyNumber},
    // 0 not asked yet, 1 said yes, 2 said no; read by the rule of ShowAgain.
    {Key::HelperAsked, "HelperAsked", "0", kAnyNumber},
    // Switches the line from any program; taken from no desktop's or common program's own keys.
    // Written only when the user sets one; a stored text that is no usable shortcut reads as
    // this one.
    {Key::Shortcut, "Shortcut", "Meta+Alt+R", std::nullopt},
    // Hold the line where it is, and move it while held; read and written as Shortcut is. The
    // step keys are taken from the desktop only while the line is held.
    {Key::HoldShortcut, "HoldShortcut", "Meta+Alt+H", std::nullopt},
    {Key::StepDownShortcut, "StepDownShortcut", "Meta+Alt+Down", std::nullopt},
    {Key::StepUpShortcut, "StepUpShortcut", "Meta+Alt+Up", std::nullopt},
    // How far a step moves the held line, in the desktop's scaled pixels as the sliders count.
    {Key::StepSize, "StepSize", "24", Bounds{1, 400}},
    // 1 switches the line on at every start, as the start button does.
    {Key::LineAtStart, "LineAtStart", "0", Bounds{0, 1}},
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

} // namespace settings
