#include <QWidget>

namespace platform::detail {

// Qt's raise and activation are all this window system offers.
void requestActivation(QWidget&) {}

} // namespace platform::detail
