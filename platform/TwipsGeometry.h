#pragma once

class QWidget;

namespace platform {

class Screen;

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
    // The twips value last set for an edge or size reads back exactly, for as long as the
    // window still stands at the pixels it became; after any other change, pixels tell.
    struct Remembered
    {
        float twips = 0;
        int pixels = 0;
        bool valid = false;

        float read(int actualPixels, float factor) const
        {
            return valid && actualPixels == pixels ? twips
                                                   : static_cast<float>(actualPixels) * factor;
        }
        void remember(float value, int valuePixels)
        {
            *this = Remembered{value, valuePixels, true};
        }
    };

    QWidget& widget_;
    const Screen& screen_;
    Remembered left_, top_, width_, height_;
};

} // namespace platform
