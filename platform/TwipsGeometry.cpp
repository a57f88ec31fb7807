#include "platform/TwipsGeometry.h"

#include "platform/Failure.h"
#include "platform/Screen.h"
#include "platform/ScreenPixels.h"
#include "platform/Twips.h"
#include "platform/window/Native.h"

#include <QEvent>
#include <QWidget>
#include <utility>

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

// Qt's reports of the overlay's geometry: each tells whether the place last set still holds.
class OverlayTwips::Watcher final : public QObject
{
public:
    Watcher(QWidget& window, OverlayTwips& owner) : owner_(owner)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            owner_.reported();
            break;
        case QEvent::WinIdChange:
            owner_.known_.reset();
            break;
        default:
            break;
        }
        return false;
    }

private:
    OverlayTwips& owner_;
};

OverlayTwips::OverlayTwips(QWidget& window, const Screen& screen)
    : window_(window), screen_(screen), watcher_(std::make_unique<Watcher>(window, *this))
{
}

OverlayTwips::~OverlayTwips() = default;

float OverlayTwips::left() const
{
    return left_.read(pixels().x(), screen_.twipsPerPixelX());
}

float OverlayTwips::top() const
{
    return top_.read(pixels().y(), screen_.twipsPerPixelY());
}

float OverlayTwips::width() const
{
    return width_.read(pixels().width(), screen_.twipsPerPixelX());
}

float OverlayTwips::height() const
{
    return height_.read(pixels().height(), screen_.twipsPerPixelY());
}

void OverlayTwips::setLeft(float twips)
{
    const int x = twipsToPixels(twips, screen_.twipsPerPixelX());
    QRect at = pixels();
    if (x != at.x()) {
        at.moveLeft(x);
        place(at, false);
    }
    left_.remember(twips, x);
}

void OverlayTwips::setTop(float twips)
{
    const int y = twipsToPixels(twips, screen_.twipsPerPixelY());
    QRect at = pixels();
    if (y != at.y()) {
        at.moveTop(y);
        place(at, false);
    }
    top_.remember(twips, y);
}

void OverlayTwips::setWidth(float twips)
{
    const int width = twipsToPixels(twips, screen_.twipsPerPixelX());
    if (width < 0)
        throw Failure(QString::fromLatin1(kInvalidPropertyValue));
    QRect at = pixels();
    at.setWidth(width);
    resizeScaled(at.size());
    place(at, true);
    width_.remember(twips, width);
}

void OverlayTwips::setHeight(float twips)
{
    const int height = twipsToPixels(twips, screen_.twipsPerPixelY());
    if (height < 0)
        throw Failure(QString::fromLatin1(kInvalidPropertyValue));
    QRect at = pixels();
    at.setHeight(height);
    resizeScaled(at.size());
    place(at, true);
    height_.remember(twips, height);
}

QRect OverlayTwips::pixels() const
{
    if (!known_)
        known_ = native::windowPixels(window_);
    return known_ ? *known_ : pixels::fromScaled(window_.geometry(), window_.screen());
}

void OverlayTwips::releaseMoves()
{
    holding_ = false;
    if (const std::optional<QRect> at = std::exchange(held_, std::nullopt))
        place(*at, false);
}

void OverlayTwips::place(const QRect& at, bool sized)
{
    if (holding_ && !sized) {
        held_ = at;
        known_ = at;
        return;
    }
    held_.reset();
    if (native::placeWindowPixels(window_, at, sized)) {
        if (sized)
            known_ = at;
        else if (known_)
            known_->moveTopLeft(at.topLeft());
        return;
    }
    // Before the window system has the window, or where it can't place one: Qt's nearest.
    known_.reset();
    window_.move(pixels::toScaled(at, window_.screen()).topLeft());
}

void OverlayTwips::resizeScaled(QSize at)
{
    // A resize through Qt moves the window to the nearest scaled pixel as well: the window
    // system then places it again, exactly.
    const qreal scale = window_.devicePixelRatioF();
    window_.resize(qRound(at.width() / scale), qRound(at.height() / scale));
}

void OverlayTwips::reported()
{
    if (known_ && window_.geometry() != pixels::toScaled(*known_, window_.screen()))
        known_.reset();
}

} // namespace platform
