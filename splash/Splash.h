#pragma once

#include "platform/Services.h"
#include "platform/TwipsGeometry.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <array>

class QCheckBox;

namespace settings {
class Store;
}

namespace splash {

// Pictures larger than this are not shown: a header may claim any size, and the picture is
// held in memory whole.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr qint64 kMaxPicturePixels = 32LL * 1024 * 1024;

// An optional picture shown at start for a few seconds, above a strip with a check box that
// switches it off for later starts.
class Splash final : public QWidget
{
    Q_OBJECT

public:
    struct TwipsLine
    {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };

    Splash(const platform::Services& services, settings::Store& store, QString programFolder,
           bool developmentRun);

    // Shows the picture, holds it and hides it again; returns at once when it is switched off
    // or there is no picture to show.
    void SplashShow();
    // Waits the given time while the event queue keeps being served.
    void SplashWait(double seconds);
    void Check1_Click();

    platform::TwipsGeometry& twips() { return twips_; }
    const QImage& picture() const { return picture_; }
    // The picture's place and the frame lines, in twips, as the last show set them.
    float image1WidthTwips() const { return image1Width_; }
    float image1HeightTwips() const { return image1Height_; }
    float check1TopTwips() const { return check1Top_; }
    const std::array<TwipsLine, 4>& lines() const { return lines_; }

    QCheckBox* Check1 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint toPixels(float x, float y) const;

    platform::Services services_;
    settings::Store& store_;
    QString programFolder_;
    bool developmentRun_;
    platform::WidgetTwips twips_;
    QImage picture_;
    float image1Width_ = 0;
    float image1Height_ = 0;
    float check1Top_ = 0;
    std::array<TwipsLine, 4> lines_{};
};

} // namespace splash
