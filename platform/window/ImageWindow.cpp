#include "platform/window/ImageWindow.h"

#include <QPaintEvent>
#include <QPainter>

namespace platform {

ImageWindow::ImageWindow(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), background_(palette().color(QPalette::Button))
{
    // The image covers every pixel, so Qt need not erase the window first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageWindow::setBackground(const QColor& colour)
{
    background_ = colour;
    update();
}

void ImageWindow::clearImage()
{
    // Nothing drawn is kept, so the image may shrink to the window here.
    if (image_.size() != size())
        image_ = QImage(size(), QImage::Format_RGB32);
    image_.fill(background_);
}

void ImageWindow::drawLine(QPoint from, QPoint to, const QColor& colour)
{
    syncImageSize();
    if (image_.isNull())
        return;
    QPainter painter(&image_);
    painter.setPen(QPen(colour, 1));
    painter.drawLine(from, to);
}

void ImageWindow::refresh()
{
    update();
}

void ImageWindow::setOpacity(qreal opacity)
{
    if (!testAttribute(Qt::WA_TranslucentBackground)) {
        if (!qFuzzyCompare(windowOpacity(), opacity))
            setWindowOpacity(opacity);
        return;
    }
    if (qFuzzyCompare(opacity_, opacity))
        return;
    opacity_ = opacity;
    update();
}

void ImageWindow::paintEvent(QPaintEvent* event)
{
    syncImageSize();
    QPainter painter(this);
    const QRect area = event->rect();
    if (opacity_ < 1) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(opacity_);
    }
    painter.fillRect(area, background_);
    painter.drawImage(area.topLeft(), image_, area);
}

void ImageWindow::syncImageSize()
{
    // The image only ever grows. The window system may report a size the window had a moment
    // ago (a newly shown window is echoed at its first size after the program has resized it);
    // cutting the image to that size would lose what was drawn, and the window, back at its
    // real size, would show the background where the drawing was. A grown area shows the
    // background, as a grown canvas would. Done on use because a hidden window gets no resize
    // event until it is shown.
    const QSize wanted = image_.size().expandedTo(size());
    if (image_.size() == wanted)
        return;
    QImage grown(wanted, QImage::Format_RGB32);
    grown.fill(background_);
    if (!image_.isNull()) {
        QPainter painter(&grown);
        painter.drawImage(0, 0, image_);
    }
    image_ = std::move(grown);
}

} // namespace platform
