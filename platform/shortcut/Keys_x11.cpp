#include "platform/shortcut/Keys_x11.h"

#include <QChar>
#include <X11/keysym.h>

namespace platform {

xcb_keysym_t keysymFor(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    // Latin-1 keys share their codes with their keysyms; letters are listed in lower case.
    if ((key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) ||
        (key >= Qt::Key_nobreakspace && key <= Qt::Key_ydiaeresis)) {
        const QChar character(static_cast<char16_t>(key));
        return character.toLower().unicode();
    }
    switch (key) {
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Insert:
        return XK_Insert;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Pause:
        return XK_Pause;
    case Qt::Key_Print:
        return XK_Print;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_PageUp:
        return XK_Prior;
    case Qt::Key_PageDown:
        return XK_Next;
    case Qt::Key_Menu:
        return XK_Menu;
    default:
        return 0;
    }
}

void X11Modifiers::take(xcb_keysym_t keysym, uint16_t mask)
{
    if ((keysym == XK_Alt_L || keysym == XK_Alt_R) && !altSeen_) {
        alt = mask;
        altSeen_ = true;
    } else if ((keysym == XK_Super_L || keysym == XK_Super_R) && !superSeen_) {
        super = mask;
        superSeen_ = true;
    } else if (keysym == XK_Num_Lock && !numLockSeen_) {
        numLock = mask;
        numLockSeen_ = true;
    }
}

uint16_t X11Modifiers::bits(Qt::KeyboardModifiers modifiers) const
{
    uint16_t wanted = 0;
    if (modifiers & Qt::ShiftModifier)
        wanted |= shift;
    if (modifiers & Qt::ControlModifier)
        wanted |= control;
    if (modifiers & Qt::AltModifier)
        wanted |= alt;
    if (modifiers & Qt::MetaModifier)
        wanted |= super;
    return wanted;
}

} // namespace platform
