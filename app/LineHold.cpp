#include "app/LineHold.h"

#include "overlay/ReadingLine.h"
#include "settings/Store.h"

namespace app {

LineHold::LineHold(overlay::ReadingLine& line, settings::Store& store, HoldShortcuts shortcuts)
    : line_(line), store_(store), hold_(shortcuts.hold, store, ShortcutKeeper::kHoldLine),
      down_(shortcuts.down, store, ShortcutKeeper::kStepDown),
      up_(shortcuts.up, store, ShortcutKeeper::kStepUp)
{
    down_.setTaking(false);
    up_.setTaking(false);
    for (ShortcutKeeper* keeper : {&hold_, &down_, &up_}) {
        for (ShortcutKeeper* other : {&hold_, &down_, &up_})
            keeper->avoid(*other);
        connect(keeper, &ShortcutKeeper::changed, this, &LineHold::changed);
    }
    connect(&hold_, &ShortcutKeeper::activated, this, &LineHold::toggle);
    connect(&down_, &ShortcutKeeper::activated, this, [this] { step(1); });
    connect(&up_, &ShortcutKeeper::activated, this, [this] { step(-1); });
    connect(&line_, &overlay::ReadingLine::heldChanged, this, &LineHold::heldChanged);
}

void LineHold::avoid(ShortcutKeeper& other)
{
    for (ShortcutKeeper* keeper : {&hold_, &down_, &up_}) {
        keeper->avoid(other);
        other.avoid(*keeper);
    }
}

void LineHold::start()
{
    hold_.start();
    down_.start();
    up_.start();
}

bool LineHold::held() const
{
    return line_.held();
}

void LineHold::toggle()
{
    line_.setHeld(!line_.held());
}

bool LineHold::step(int direction)
{
    return line_.step(direction * store_.stepSize());
}

void LineHold::heldChanged(bool held)
{
    down_.setTaking(held);
    up_.setTaking(held);
    emit changed();
}

QString LineHold::summary() const
{
    // Keys that don't work now (taken, or on a desktop that lets no program take keys) are
    // named by the command that does the same.
    const auto name = [](const ShortcutKeeper& keeper) {
        const QString working = keeper.working();
        return working.isEmpty()
                   ? QStringLiteral("glintrow %1").arg(QLatin1String(keeper.role().command))
                   : working;
    };
    return tr("%1 and %2 move it down and up; %3 lets it go")
        .arg(name(down_), name(up_), name(hold_));
}

} // namespace app
