#pragma once

#include "platform/TwipsGeometry.h"
#include "platform/window/ImageWindow.h"

namespace platform {
class Screen;
}

namespace overlay {

// The reading line: a frameless bar above all ordinary windows, never in the taskbar, never
// taking the focus. What is drawn on it stays in its image.
class Form2 final : public platform::ImageWindow
{
    Q_OBJECT

public:
    explicit Form2(const platform::Screen& screen);

    platform::TwipsGeometry& twips() { return twips_; }
    // Where the line stands, in the screen's own pixels.
    QRect placed() const { return twips_.placed(); }
    // The edges set between these two move the window once.
    void holdMoves() { twips_.holdMoves(); }
    void releaseMoves() { twips_.releaseMoves(); }

    void setVisible(bool visible) override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Form_MouseMove();

    platform::OverlayTwips twips_;
    bool prepared_ = false;
};

} // namespace overlay
