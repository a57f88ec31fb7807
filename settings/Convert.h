#pragma once

#include "platform/Colour.h"
#include "settings/Keys.h"

#include <QKeySequence>
#include <QString>
#include <optional>

// The conversions of stored texts, on their own so that they can be tested and fuzzed. The texts
// come from a file the user (or a damaged disk) may have changed: each conversion takes any text.
namespace settings::convert {

// The decimal number at the start of the text, rounded to a whole number; 0 without one.
int leadingNumber(const QString& text);
// leadingNumber clamped into [minimum, maximum].
int sliderValue(const QString& text, int minimum, int maximum);
int sliderValue(const QString& text, Bounds bounds);
// A whole number 0 to 16777215, else the key's default colour in the key table.
platform::Colour colour(const QString& text, Key key = Key::Color);
// "1" Left, "3" Right; any other text is no side.
std::optional<Side> side(const QString& text);
// The stored text of a side.
QString sideText(Side side);
// The whole text as a number; a text that is not a number counts as 0.
int showAgain(const QString& text);
// The text as a number kept within StepSize's bounds; a text that is no number reads as the
// default, not as the smallest step.
int stepSize(const QString& text);
// Whether a program may take these keys from the whole desktop: one key, not itself a modifier,
// with Ctrl, Alt or Super (Shift alone would take a character from typing), or a function key.
bool usableShortcut(const QKeySequence& keys);
// A shortcut in Qt's portable text ("Meta+Alt+R"; "Super" and "Win" are read as "Meta"):
// empty for an empty text (no shortcut), nothing for a text that is no usable shortcut.
std::optional<QKeySequence> shortcut(const QString& text);

} // namespace settings::convert
