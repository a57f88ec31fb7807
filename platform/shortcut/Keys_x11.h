#pragma once

#include <Qt>
#include <cstdint>
#include <xcb/xcb.h>

// X11's names for the keys: keysyms, and the modifier bits of a keyboard map.
namespace platform {

// The X keysym of a Qt key as a keyboard mapping lists it (letters in lower case), or 0 for a
// key that has none here.
xcb_keysym_t keysymFor(Qt::Key key);

// Where a keyboard map puts the modifiers. Shift and Control have fixed bits; Alt, Super and
// Num Lock sit on Mod1 to Mod5 as the map says, on Mod1, Mod4 and Mod2 until it says otherwise.
class X11Modifiers
{
public:
    uint16_t shift = XCB_MOD_MASK_SHIFT;
    uint16_t control = XCB_MOD_MASK_CONTROL;
    uint16_t alt = XCB_MOD_MASK_1;
    uint16_t super = XCB_MOD_MASK_4;
    uint16_t numLock = XCB_MOD_MASK_2;

    // One key of the map's modifier `mask` (one of Mod1 to Mod5): the first Alt, Super and Num
    // Lock key found tells where each sits.
    void take(xcb_keysym_t keysym, uint16_t mask);

    // The bits for Qt's modifiers; Qt's Meta is X11's Super.
    uint16_t bits(Qt::KeyboardModifiers modifiers) const;

private:
    bool altSeen_ = false;
    bool superSeen_ = false;
    bool numLockSeen_ = false;
};

} // namespace platform
