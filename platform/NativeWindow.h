#pragma once

class QWidget;

// The few window-system calls Qt lacks. One backend per window system is compiled in, chosen
// by the build; on any other system these do what Qt alone can.
namespace platform::native {

// Before the first show of an overlay: no taskbar or pager entry, never activated by showing.
void prepareOverlay(QWidget& window);

// Puts a shown window into the topmost band without moving, resizing or activating it.
void makeTopmost(QWidget& window);

} // namespace platform::native
