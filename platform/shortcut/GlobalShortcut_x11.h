#pragma once

#include "platform/shortcut/GlobalShortcut.h"
#include "platform/shortcut/Keys_x11.h"

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <vector>
#include <xcb/xcb.h>

namespace platform {

// Passive grabs of the keys on the root window, on Qt's own connection, so that the X server
// sends them to this program whatever window has the focus. Each key is grabbed also with
// Caps Lock and Num Lock on. `limited`: the X server is XWayland, which sees keys only while
// an X11 window has the focus.
class X11KeyGrab final : public GlobalShortcut, public QAbstractNativeEventFilter
{
public:
    X11KeyGrab(xcb_connection_t* connection, bool limited);
    ~X11KeyGrab() override;

    void setKeys(const QKeySequence& keys) override;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    class KeyboardMap;

    void grab();
    void ungrab();
    X11Modifiers readModifiers(const KeyboardMap& keyboard) const;
    // Every key code that gives the keysym, and whether it takes Shift to give it.
    static std::vector<std::pair<xcb_keycode_t, bool>> keycodesFor(const KeyboardMap& keyboard,
                                                                   xcb_keysym_t keysym);
    std::vector<uint16_t> lockVariants() const;
    bool matches(xcb_keycode_t keycode, uint16_t state) const;

    xcb_connection_t* connection_;
    xcb_window_t root_;
    bool limited_;
    QKeySequence keys_;
    X11Modifiers modifiers_;
    // The grabbed keys: each key code with the modifiers it takes.
    std::vector<std::pair<xcb_keycode_t, uint16_t>> grabbed_;
    // Held keys repeat; only the first press counts.
    bool held_ = false;
    xcb_timestamp_t lastPress_ = 0;
    xcb_timestamp_t lastRelease_ = 0;
    bool regrabQueued_ = false;
};

} // namespace platform
