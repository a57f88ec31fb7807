#include "platform/TwipsGeometry.h"

#include "platform/Failure.h"
#include "platform/Native.h"
#include "platform/Screen.h"
#include "platform/Twips.h"

#include <QWidget>

namespace platform {

namespace {

// The window's outer rectangle in pixels, frame and title bar included; the bare client area
// while the frame is unknown (on X11 until the window manager has framed the window).
QRect outerGeometry(QWidget& widget)
{
    if (const std::optional<QMargins> frame = native::frameMargins(widget))
        return widget.geometry().marginsAdded(*frame);
    return widget.frameGeometry();
}

// Puts the window's outer top-left corner there.
void moveOuter(QWidget& widget, QPoint topLeft)
{
    if (const std::optional<QMargins> frame = native::frameMargins(widget))
        widget.setGeometry(QRect(topLeft + QPoint(frame->left(), frame->top()), widget.size()));
    else
        widget.move(topLeft);
}

} // namespace

float WidgetTwips::left() const
{
    return left_.read(outerGeometry(widget_).x(), screen_.twipsPerPixelX());
}

float WidgetTwips::top() const
{
    return top_.read(outerGeometry(widget_).y(), screen_.twipsPerPixelY());
}

float WidgetTwips::width() const
{
    return width_.read(outerGeometry(widget_).width(), screen_.twipsPerPixelX());
}

float WidgetTwips::height() const
{
    return height_.read(outerGeometry(widget_).height(), screen_.twipsPerPixelY());
}

void WidgetTwips::setLeft(float twips)
{
    const int x = twipsToPixels(twips, screen_.twipsPerPixelX());
    const QRect outer = outerGeometry(widget_);
    if (x != outer.x())
        moveOuter(widget_, QPoint(x, outer.y()));
    left_.remember(twips, x);
}

void WidgetTwips::setTop(float twips)
{
    const int y = twipsToPixels(twips, screen_.twipsPerPixelY());
    const QRect outer = outerGeometry(widget_);
    if (y != outer.y())
        moveOuter(widget_, QPoint(outer.x(), y));
    top_.remember(twips, y);
}

void WidgetTwips::setWidth(float twips)
{
    const int outer = twipsToPixels(twips, screen_.twipsPerPixelX());
    const int client = outer - (outerGeometry(widget_).width() - widget_.width());
    if (client < 0)
        throw Failure(QString::fromLatin1(kInvalidPropertyValue));
    widget_.resize(client, widget_.height());
    width_.remember(twips, outer);
}

void WidgetTwips::setHeight(float twips)
{
    const int outer = twipsToPixels(twips, screen_.twipsPerPixelY());
    const int client = outer - (outerGeometry(widget_).height() - widget_.height());
    if (client < 0)
        throw Failure(QString::fromLatin1(kInvalidPropertyValue));
    widget_.resize(widget_.width(), client);
    height_.remember(twips, outer);
}

} // namespace platform
