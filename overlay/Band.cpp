#include "overlay/Band.h"

#include "platform/ScreenPixels.h"
#include "platform/window/BandWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdio>

namespace overlay {

BandPlacement bandPlacement(const QRect& desktop, const QRect& line, int above, int below)
{
    const int top = line.top() - above;       // first clear row
    const int bottom = line.bottom() + below; // last clear row
    QRect upper(desktop.topLeft(), desktop.size());
    upper.moveBottom(top - 1);
    QRect lower(desktop.topLeft(), desktop.size());
    lower.moveTop(bottom + 1);
    return {upper, lower};
}

Band::Band()
{
    // A screen added, removed or resized changes the desktop the dim spans.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const auto forget = [this] { desktop_ = QRect(); };
        connect(application, &QGuiApplication::screenAdded, this, forget);
        connect(application, &QGuiApplication::screenRemoved, this, forget);
        if (QScreen* screen = application->primaryScreen())
            connect(screen, &QScreen::virtualGeometryChanged, this, forget);
    }
}

Band::~Band() = default;

void Band::setOn(bool on)
{
    on_ = on;
    if (!on_)
        hide();
}

void Band::setHeight(int pixels)
{
    height_ = pixels;
}

void Band::setLook(platform::Colour colour, int percent)
{
    colour_ = colour;
    strength_ = percent;
    if (windows_)
        windows_->setLook(colour_, strength_);
}

void Band::follow(QWidget& lineWindow, const QRect& line, qreal scale)
{
    if (!on_ || line.isEmpty() || !windows())
        return;
    if (desktop_.isEmpty())
        desktop_ = desktop();
    const auto screenPixels = [scale](int pixels) { return int(std::lround(pixels * scale)); };
    const BandPlacement placement =
        bandPlacement(desktop_, line, screenPixels(height_), screenPixels(kBandBelowLine));
    windows_->place(lineWindow, placement.upper, placement.lower);
}

void Band::hide()
{
    if (windows_)
        windows_->hide();
}

const QString& Band::problem()
{
    windows();
    return problem_;
}

bool Band::blends()
{
    return !windows() || windows_->blends();
}

platform::BandWindows* Band::windows()
{
    if (!made_) {
        made_ = true;
        windows_ = platform::makeBandWindows(&problem_);
        if (!problem_.isEmpty())
            std::fprintf(stderr, "Glintrow: %s\n", qPrintable(problem_));
        if (windows_)
            windows_->setLook(colour_, strength_);
    }
    return windows_.get();
}

QRect Band::desktop()
{
    QRect whole;
    for (const QRect& screen : platform::pixels::screens())
        whole = whole.united(screen);
    return whole;
}

} // namespace overlay
