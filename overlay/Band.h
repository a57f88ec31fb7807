#pragma once

#include "platform/Colour.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <memory>

class QWidget;

namespace platform {
class BandWindows;
}

namespace overlay {

// Rows below the line's bottom that stay clear, in the desktop's pixels: the line stands on the
// page's own background, not on the dim, while the next line of text, a few pixels further down
// at any common size, is dimmed already.
inline constexpr int kBandBelowLine = 3;

// Where the dim windows stand, each as large as the desktop: the upper one ends right above the
// clear strip, the lower one begins right below it.
struct BandPlacement
{
    QRect upper;
    QRect lower;
};

// The strip runs from `above` rows over the line's top to `below` rows under its bottom, across
// the whole desktop; all in the screen's own pixels.
BandPlacement bandPlacement(const QRect& desktop, const QRect& line, int above, int below);

// The reading band: while it is on and the line shows, everything on the desktop outside a clear
// strip around the line is dimmed. It follows each placement of the line, in the same turn.
class Band final : public QObject
{
    Q_OBJECT

public:
    Band();
    ~Band() override;

    bool on() const { return on_; }
    void setOn(bool on);
    // The strip's height above the line, in the desktop's pixels (BandHeight).
    int height() const { return height_; }
    void setHeight(int pixels);
    platform::Colour colour() const { return colour_; }
    int strength() const { return strength_; }
    // The dim colour and its percent (BandColor, BandOpacity).
    void setLook(platform::Colour colour, int percent);

    // The line window now stands at `line`, in the screen's own pixels, at the desktop's
    // `scale`: the band follows it, if on.
    void follow(QWidget& lineWindow, const QRect& line, qreal scale);
    // The line is off: so is the dim, whatever the setting.
    void hide();
    // Whether the desktop blends the dim with what lies beneath, and the line with the page,
    // now: false where it can only draw the dim as a pattern of rows.
    bool blends();
    // Why the band can't be shown on this desktop, in one line; empty where it can.
    const QString& problem();

private:
    // The window system's windows, made on first use; null where it has none for the band.
    platform::BandWindows* windows();
    // The whole desktop in the screen's own pixels.
    static QRect desktop();

    bool on_ = false;
    int height_ = 40;
    platform::Colour colour_ = 0;
    int strength_ = 60;
    std::unique_ptr<platform::BandWindows> windows_;
    bool made_ = false;
    QString problem_;
    QRect desktop_;
};

} // namespace overlay
