#include "platform/NativeWindow.h"

#include <QWidget>

namespace platform::native {

void prepareOverlay(QWidget& window)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating);
}

void makeTopmost(QWidget& window)
{
    window.raise();
}

} // namespace platform::native
