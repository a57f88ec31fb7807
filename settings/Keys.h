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
    LineAtStart,
    Band,
    BandHeight,
    BandColor,
    BandOpacity,
    LineOpacity,
    BandShortcut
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
inline constexpr std::array<KeyInfo, 18> kKeys{{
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
    // The reading band: 0 off, 1 on. Off by default, so that a plain start looks as it always has.
    {Key::Band, "Band", "0", Bounds{0, 1}},
    // The clear strip's height above the line's top, in the desktop's pixels like the line's
    // thickness: 40 keeps two lines of body text clear (the one read and the one before it, some
    // 20 px each at 96 dpi); 8 still holds one line of small print, 1000 is half a 4K screen.
    {Key::BandHeight, "BandHeight", "40", Bounds{8, 1000}},
    // The dim colour, stored as the line's colour is; black by default.
    {Key::BandColor, "BandColor", "0", Bounds{0, 0xFFFFFF}},
    // Percent of the dim colour over what lies outside the strip: below 10 nothing shows dimmed,
    // above 95 nothing of it is left to read.
    {Key::BandOpacity, "BandOpacity", "60", Bounds{10, 95}},
    // Percent of the line's colour over what lies under it; 100 is the solid line of old.
    {Key::LineOpacity, "LineOpacity", "100", Bounds{10, 100}},
    // Switches the reading band from any program; read and written as Shortcut is.
    {Key::BandShortcut, "BandShortcut", "Meta+Alt+B", std::nullopt},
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
