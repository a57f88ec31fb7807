#include "platform/pointer/PointerMotion.h"

namespace platform {

namespace {

// No window system source here: only pushed positions arrive.
class PushedPointerMotion final : public PointerMotion
{
public:
    ~PushedPointerMotion() override { stop(); }

protected:
    bool watch() override { return false; }
    void unwatch() override {}
};

} // namespace

std::unique_ptr<PointerMotion> makeDesktopPointerMotion()
{
    return std::make_unique<PushedPointerMotion>();
}

} // namespace platform
