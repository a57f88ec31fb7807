#include "platform/TwipsGeometry.h"

#include "platform/Failure.h"
#include "platform/Screen.h"
#include "platform/Twips.h"

#include <QWidget>

namespace platform {

namespace {

// Frame size around the client area; zero until the window manager has framed the window.
QSize frameExtra(const QWidget& widget)
{
    return widget.frameGeometry().size() - widget.size();
}

} // namespace

float WidgetTwips::left() const
{
    return left_.read(widget_.frameGeometry().x(), screen_.twipsPerPixelX());
}

float WidgetTwips::top() const
{
    return top_.read(widget_.frameGeometry().y(), screen_.twipsPerPixelY());
}

float WidgetTwips::width() const
{
    return width_.read(widget_.frameGeometry().width(), screen_.twipsPerPixelX());
}

float WidgetTwips::height() const
{
    return height_.read(widget_.frameGeometry().height(), screen_.twipsPerPixelY());
}

void WidgetTwips::setLeft(float twips)
{
    const int x = twipsToPixels(twips, screen_.twipsPerPixelX());
    const QRect frame = widget_.frameGeometry();
    if (x != frame.x())
        widget_.move(x, frame.y());
    left_.remember(twips, x);
}

void WidgetTwips::setTop(float twips)
{
    const int y = twipsToPixels(twips, screen_.twipsPerPixelY());
    const QRect frame = widget_.frameGeometry();
    if (y != frame.y())
        widget_.move(frame.x(), y);
    top_.remember(twips, y);
}

void WidgetTwips::setWidth(float twips)
{
    const int outer = twipsToPixels(twips, screen_.twipsPerPixelX());
    const int client = outer - frameExtra(widget_).width();
    if (client < 0)
        throw Failure(QString::fromLatin1(kInvalidPropertyValue));
    widget_.resize(client, widget_.height());
    width_.remember(twips, outer);
}

void WidgetTwips::setHeight(float twips)
{
    const int outer = twipsToPixels(twips, screen_.twipsPerPixelY());
    const int client = outer - frameExtra(widget_).height();
    if (client < 0)
        throw Failure(QString::fromLatin1(kInvalidPropertyValue));
    widget_.resize(widget_.width(), client);
    height_.remember(twips, outer);
}

} // namespace platform
