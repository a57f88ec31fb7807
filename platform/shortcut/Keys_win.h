#pragma once

#include <Qt>

// Windows' names for the keys: virtual-key codes (VK_...) and hotkey modifiers (MOD_...).
namespace platform {

// The virtual-key code of a Qt key, or 0 for one that has none. Punctuation is looked up in the
// current keyboard layout.
unsigned virtualKeyFor(Qt::Key key);

// The hotkey modifier flags (MOD_SHIFT, ...) for Qt's modifiers; Qt's Meta is the Windows key.
unsigned hotkeyModifiers(Qt::KeyboardModifiers modifiers);

} // namespace platform
