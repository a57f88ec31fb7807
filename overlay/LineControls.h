#pragma once

#include <QString>

namespace overlay {

// The settings window's controls as the line reads them: they are the live settings.
class LineControls
{
public:
    virtual ~LineControls() = default;

    virtual int lineWidth() const = 0;        // Slider1, pixels
    virtual int lineThickness() const = 0;    // Slider2, pixels
    virtual bool leftSelected() const = 0;    // Option1
    virtual bool rightSelected() const = 0;   // Option3
    virtual QString startCaption() const = 0; // PushButton3
    virtual void setStartCaption(const QString& caption) = 0;
};

} // namespace overlay
