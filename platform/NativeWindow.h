#pragma once

class QWidget;

// The few window-system calls Qt lacks. One backend per window system is compiled in, chosen
// by the build; on any other system these do what Qt alone can.
namespace platform::native {

// Before the first show of an overlay: no taskbar or pager entry, never activated by showing,
// and standing exactly where the program puts it, also partly or wholly off the screen.
void prepareOverlay(QWidget& window);

// Puts a shown window into the topmost band without moving, resizing or activating it. An
// overlay stays above windows raised or activated later.
void makeTopmost(QWidget& window);

// Before the first show of a splash window: it stands exactly where the program puts it, also
// when it is larger than the screen.
void prepareSplash(QWidget& window);

} // namespace platform::native
