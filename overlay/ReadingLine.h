#pragma once

#include "app/GuardedHandler.h"
#include "overlay/Band.h"
#include "platform/Colour.h"
#include "platform/Services.h"

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <memory>
#include <optional>

namespace overlay {

class Form2;
class LineControls;

// The top of a line `height` pixels high at `top`, moved by `distance` pixels (down when
// positive) but no further than the edges of a screen from row `screenTop` to the row before
// `screenBottom`; a line already past an edge doesn't move further out, nor jumps back in.
int steppedTop(int top, int height, int distance, int screenTop, int screenBottom);

// The line's behaviour on the settings window: switching it on and off, the tracking tick
// that keeps it beside the pointer, and the redraw that sizes and paints it. While the line is
// on, the pointer's own motion runs the tick's placement as well, at once, so that the bar
// needn't wait for the next tick.
class ReadingLine : public QObject
{
    Q_OBJECT

public:
    static inline const QString kTurnOffCaption = QStringLiteral("Turn Off Line");

    ReadingLine(LineControls& controls, const platform::Services& services);
    ~ReadingLine() override;

    void PushButton3_Click();
    void Timer1_Timer();
    // The tick's placement for a pointer known to be at `position`, or read when unknown.
    void PlaceAtPointer(std::optional<QPoint> position);
    // Sizes the line window from the sliders and fills it with the current line colour.
    void LineRedraw();

    // A held line stays where it is whatever the pointer does, until it is let go or switched
    // off. Only a line that is on can be held.
    bool held() const { return held_; }
    void setHeld(bool held);
    // Moves the held line down (positive) or up by `pixels` of the desktop's scaled pixels, to
    // the edge of the monitor it is on at most; false when it didn't move.
    bool step(int pixels);

    // The line window, created hidden on first use.
    Form2& form2();
    // At shutdown: the tick and the pointer's motion stop, so nothing loads the line window
    // again while the last events are served, and the window goes.
    void shutDown();
    bool form2Loaded() const { return form2_ != nullptr; }

    // The reading band that dims all but a strip around the line, while the line shows.
    Band& band() { return band_; }
    void setBandOn(bool on);
    // The strip's height above the line (BandHeight), in force at once.
    void setBandHeight(int pixels);
    // Percent of the line's colour over what lies under it, where the desktop can blend.
    int lineOpacity() const { return lineOpacity_; }
    void setLineOpacity(int percent);

    platform::Colour currentColour() const { return currentColour_; }
    void setCurrentColour(platform::Colour colour) { currentColour_ = colour; }

    QTimer& Timer1() { return timer1_; }
    const QString& SavedCaption() const { return savedCaption_; }

signals:
    void heldChanged(bool held);

private:
    using Guard = app::GuardedHandler<ReadingLine>;

    // Destroys the line window, if there is one; the tick may load it again.
    void unloadForm2();
    // The tick, the desktop's pointer helper and the pointer's motion start or stop together.
    void track(bool on);
    // The pointer's motion places the line exactly while the timer runs.
    void followMotion(bool follow);

    // The pointer for this placement: read once, for both edges.
    QPoint placementPointer();
    // The band to where the line stands now.
    // `pointer`: where the placement read the pointer, if it did; its screen's scale sizes the
    // strip.
    void followLine(std::optional<QPoint> pointer = std::nullopt);
    void applyLineOpacity();

    static const Guard::Step kClickSteps[];
    static const Guard::Step kTickSteps[];

    LineControls& controls_;
    platform::Services services_;
    std::unique_ptr<Form2> form2_;
    QTimer timer1_;
    QString savedCaption_;
    platform::Colour currentColour_ = 0;
    // The pointer of the placement that runs, once known.
    std::optional<QPoint> placementPointer_;
    Guard click_;
    Guard tick_;
    bool held_ = false;
    Band band_;
    int lineOpacity_ = 100;
};

} // namespace overlay
