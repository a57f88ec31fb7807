#include "platform/shortcut/GlobalShortcut.h"

namespace platform {

namespace {

// A window system without any way for a program to take keys from the whole desktop.
class NoGlobalShortcut final : public GlobalShortcut
{
public:
    void setKeys(const QKeySequence& keys) override
    {
        setState(keys.isEmpty() ? State::Off : State::Unsupported);
    }
};

} // namespace

std::unique_ptr<GlobalShortcut> makeGlobalShortcut(const ShortcutPurpose&)
{
    return std::make_unique<NoGlobalShortcut>();
}

QString superKeyName()
{
    return QStringLiteral("Meta");
}

} // namespace platform
