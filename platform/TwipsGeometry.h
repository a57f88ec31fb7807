#pragma once

#include <QRect>
#include <memory>
#include <optional>

class QObject;
class QWidget;

namespace platform {

class Screen;

// The twips value last set for an edge or size reads back exactly, for as long as the window
// still stands at the pixels it became; after any other change, pixels tell.
struct RememberedTwips
{
    float twips = 0;
    int pixels = 0;
    bool valid = false;

    float read(int actualPixels, float factor) const
    {
        return valid && actualPixels == pixels ? twips : static_cast<float>(actualPixels) * factor;
    }
    void remember(float value, int valuePixels)
    {
        *this = RememberedTwips{value, valuePixels, true};
    }
};

// A top-level window's outer geometry (frame included), read and written in twips.
class TwipsGeometry
{
public:
    virtual ~TwipsGeometry() = default;

    virtual float left() const = 0;
    virtual float top() const = 0;
    virtual float width() const = 0;
    virtual float height() const = 0;
    // Each setter throws Failure when the value can't become a pixel position or size.
    virtual void setLeft(float twips) = 0;
    virtual void setTop(float twips) = 0;
    virtual void setWidth(float twips) = 0;
    virtual void setHeight(float twips) = 0;
};

// The geometry of a real widget, converted with the screen's current factors.
class WidgetTwips final : public TwipsGeometry
{
public:
    WidgetTwips(QWidget& widget, const Screen& screen) : widget_(widget), screen_(screen) {}

    float left() const override;
    float top() const override;
    float width() const override;
    float height() const override;
    void setLeft(float twips) override;
    void setTop(float twips) override;
    void setWidth(float twips) override;
    void setHeight(float twips) override;

private:
    QWidget& widget_;
    const Screen& screen_;
    RememberedTwips left_, top_, width_, height_;
};

// The geometry of a frameless overlay, in twips of the screen's own pixels rather than of the
// desktop's scaled ones, at the screen's factors: an edge set to f × x + 10 twips, for the
// pointer at x, stands one whole pixel from the pointer at any scale, as it does at 100 %.
// The window system places the window exactly there; Qt, whose coordinates are scaled and
// whole, could only put it to the nearest scaled pixel, one or two of the screen's own off.
class OverlayTwips final : public TwipsGeometry
{
public:
    OverlayTwips(QWidget& window, const Screen& screen);
    ~OverlayTwips() override;

    float left() const override;
    float top() const override;
    float width() const override;
    float height() const override;
    void setLeft(float twips) override;
    void setTop(float twips) override;
    void setWidth(float twips) override;
    void setHeight(float twips) override;

    // Where the window stands, in the screen's own pixels.
    QRect placed() const { return pixels(); }

    // Moves of the edges between these two reach the window system as one move, at the
    // release: set one edge after the other, the window would stand for a moment at the new
    // left and the old top, and the window system would do the work twice.
    void holdMoves() { holding_ = true; }
    void releaseMoves();

private:
    class Watcher;

    // Where the window stands, in the screen's own pixels.
    QRect pixels() const;
    // Moves the window to `pixels`, and sizes it as well when `sized`.
    void place(const QRect& pixels, bool sized);
    // Qt's scaled size for a size in the screen's own pixels, so that what is drawn fits.
    void resizeScaled(QSize pixels);
    // Qt has reported the window's geometry: a report that isn't of the place last set means
    // that something else (Qt itself, the window system) has moved it.
    void reported();

    QWidget& window_;
    const Screen& screen_;
    RememberedTwips left_, top_, width_, height_;
    // The place last set or asked, while nothing else has moved the window.
    mutable std::optional<QRect> known_;
    std::unique_ptr<QObject> watcher_;
    bool holding_ = false;
    // Where the held moves put the window.
    std::optional<QRect> held_;
};

} // namespace platform
