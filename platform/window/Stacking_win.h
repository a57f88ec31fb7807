#pragma once

#include <vector>
#include <windows.h>

// What the Windows backends share about the topmost band. Defined in Native_win.cpp, beside the
// keeper that puts the line back on top.
namespace platform::win {

// Windows kept right under an overlay, topmost first (none: forget them): the keeper puts them
// back there each time it brings the overlay to the top again.
void keepUnder(HWND overlay, std::vector<HWND> windows);
// Puts the overlay at the top of the topmost windows, and the windows kept under it right under
// it, without activating any.
void bringToTop(HWND overlay);

} // namespace platform::win
