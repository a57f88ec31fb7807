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

void prepareSplash(QWidget&) {}

} // namespace platform::native
