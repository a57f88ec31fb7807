#include "overlay/Form2.h"

#include "platform/Colour.h"
#include "platform/window/Native.h"

#include <QMouseEvent>

namespace overlay {

namespace {

constexpr float kDesignWidthTwips = 2265;
constexpr float kDesignHeightTwips = 2280;

} // namespace

Form2::Form2(const platform::Screen& screen)
    : platform::ImageWindow(nullptr, Qt::Window | Qt::FramelessWindowHint |
                                         Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      twips_(*this, screen)
{
    setWindowTitle(QStringLiteral("Form1"));
    // The title is never shown; a screen reader listing windows should say what this one is.
    setAccessibleName(QStringLiteral("Reading line"));
    setBackground(platform::toQColor(platform::kButtonFace));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    // Made so before its window exists; drawn opaque, it looks as any other line.
    if (platform::native::blendsOverlayPixels())
        setAttribute(Qt::WA_TranslucentBackground);
    twips_.setWidth(kDesignWidthTwips);
    twips_.setHeight(kDesignHeightTwips);
}

void Form2::setVisible(bool visible)
{
    // The window system's window is made at the first show, not when the settings load sizes
    // the line at start: the settings window comes up sooner.
    if (visible && !prepared_) {
        prepared_ = true;
        platform::native::prepareOverlay(*this);
    }
    platform::ImageWindow::setVisible(visible);
}

void Form2::mouseMoveEvent(QMouseEvent* event)
{
    Form_MouseMove();
    event->accept();
}

void Form2::Form_MouseMove()
{
    setCursor(Qt::ArrowCursor);
}

} // namespace overlay
