#pragma once

#include "platform/Services.h"
#include "platform/desktop/PointerHelper.h"

#include <memory>

namespace platform {

// The real desktop's services. Made after the application object and gone before it: the
// colour dialog is a window, and no window may outlive the application. Should the process
// end without unwinding (the window system gone), nothing here is taken down at all.
class DesktopServices
{
public:
    DesktopServices();
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    Services services();
    // The pointer helper of a Wayland desktop, behind the services' pointer.
    PointerHelper& pointerHelper();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace platform
