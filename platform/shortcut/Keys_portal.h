#pragma once

#include <QKeySequence>
#include <QString>

// The desktop portal's names for the keys, as its shortcuts' triggers write them (the XDG
// shortcut form: "CTRL+ALT+F5", "LOGO+a", "SHIFT+Page_Down").
namespace platform {

// The portal's name of a key without its modifiers ("a", "7", "F5", "Page_Down", "comma"), or
// empty for a key it has no name for.
QString portalKeyName(Qt::Key key);

// The keys in the form the desktop portal takes as a preferred trigger ("LOGO+ALT+r"), or
// empty for a key it has no name for.
QString portalTrigger(const QKeySequence& keys);

} // namespace platform
