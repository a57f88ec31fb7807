#include "overlay/ReadingLine.h"

#include "app/Main.h"
#include "overlay/Form2.h"
#include "overlay/LineControls.h"
#include "overlay/mMouse.h"
#include "platform/Screen.h"
#include "platform/Twips.h"
#include "platform/pointer/Pointer.h"
#include "platform/pointer/PointerMotion.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace overlay {

namespace {

constexpr int kTickMs = 10;
constexpr double kLeftOffsetTwips = 10;
constexpr double kRightOffsetTwips = 5;

constexpr int kEnd = app::GuardedHandler<ReadingLine>::kEnd;

} // namespace

using Guard = app::GuardedHandler<ReadingLine>;

int steppedTop(int top, int height, int distance, int screenTop, int screenBottom)
{
    if (distance > 0)
        return std::max(top, std::min(top + distance, screenBottom - height));
    if (distance < 0)
        return std::min(top, std::max(top + distance, screenTop));
    return top;
}

// Steps of the start/stop button, numbered as the error report shows them. After a failure the
// button goes on with the next step (GuardedHandler): a caption that can't be read starts the
// line, whatever it said, and a line window that can't be shown is still made topmost and
// drawn.
const Guard::Step ReadingLine::kClickSteps[] = {
    Guard::test(
        100, [](ReadingLine& line) { return line.controls_.startCaption() != kTurnOffCaption; },
        102, 114),
    Guard::action(
        102, [](ReadingLine& line) { line.savedCaption_ = line.controls_.startCaption(); }, 104),
    Guard::action(
        104, [](ReadingLine& line) { line.controls_.setStartCaption(kTurnOffCaption); }, 106),
    Guard::action(
        106, [](ReadingLine& line) { line.track(true); }, 108),
    Guard::action(
        108, [](ReadingLine& line) { line.form2().show(); }, 110),
    Guard::action(
        110, [](ReadingLine& line) { app::MakeTopmost(line.form2()); }, 112),
    Guard::action(
        112, [](ReadingLine& line) { line.LineRedraw(); }, kEnd),
    Guard::action(
        114, [](ReadingLine& line) { line.controls_.setStartCaption(line.savedCaption_); }, 116),
    Guard::action(
        116, [](ReadingLine& line) { line.track(false); }, 118),
    Guard::action(
        118, [](ReadingLine& line) { line.unloadForm2(); }, kEnd),
};

// Steps of the tick. Both edges come from one reading of the pointer: two readings a moment
// apart could put the bar at the old x and the new y. Each edge reads its factor and sets
// itself; an edge already where it belongs doesn't move. Offsets are in twips: 10 for Left, 5
// for Right. The pointer and the line window count the screen's own pixels at the screen's
// factors, so the offsets are two thirds and one third of a pixel at every scale: the bar
// stands one pixel beside the pointer at 125 % as at 100 %.
//
// Numbered as the error report shows them; after a failure the tick goes on with the next step
// (GuardedHandler): a side that can't be read places the line for Left, and when one edge can't
// be set, the other is set all the same.
const Guard::Step ReadingLine::kTickSteps[] = {
    Guard::test(
        100, [](ReadingLine& line) { return line.controls_.leftSelected(); }, 102, 106),
    Guard::action(
        102,
        [](ReadingLine& line) {
            const float fx = line.services_.screen.twipsPerPixelX();
            const QPoint pointer = line.placementPointer();
            line.form2().twips().setLeft(
                platform::toSingle(double(fx) * pointer.x() + kLeftOffsetTwips));
        },
        104),
    Guard::action(
        104,
        [](ReadingLine& line) {
            const float fy = line.services_.screen.twipsPerPixelY();
            const QPoint pointer = line.placementPointer();
            line.form2().twips().setTop(
                platform::toSingle(double(fy) * pointer.y() + kLeftOffsetTwips));
        },
        kEnd),
    Guard::test(
        106, [](ReadingLine& line) { return line.controls_.rightSelected(); }, 108, kEnd),
    Guard::action(
        108,
        [](ReadingLine& line) {
            const float fx = line.services_.screen.twipsPerPixelX();
            const float width = line.form2().twips().width();
            const QPoint pointer = line.placementPointer();
            line.form2().twips().setLeft(
                platform::toSingle(double(fx) * pointer.x() - double(width) - kRightOffsetTwips));
        },
        110),
    Guard::action(
        110,
        [](ReadingLine& line) {
            const float fy = line.services_.screen.twipsPerPixelY();
            const float height = line.form2().twips().height();
            const QPoint pointer = line.placementPointer();
            line.form2().twips().setTop(
                platform::toSingle(double(fy) * pointer.y() - double(height) - kRightOffsetTwips));
        },
        kEnd),
};

ReadingLine::ReadingLine(LineControls& controls, const platform::Services& services)
    : controls_(controls), services_(services),
      click_("in Glintrow11/7/2013.Form1.PushButton3_Click ", kClickSteps),
      tick_("in Glintrow11/7/2013.Form1.Timer1 ", kTickSteps)
{
    timer1_.setInterval(kTickMs);
    timer1_.setTimerType(Qt::PreciseTimer);
    connect(&timer1_, &QTimer::timeout, this, &ReadingLine::Timer1_Timer);
}

ReadingLine::~ReadingLine()
{
    followMotion(false);
}

Form2& ReadingLine::form2()
{
    if (!form2_)
        form2_ = std::make_unique<Form2>(services_.screen);
    return *form2_;
}

void ReadingLine::unloadForm2()
{
    band_.hide();
    form2_.reset();
}

void ReadingLine::shutDown()
{
    track(false);
    unloadForm2();
}

void ReadingLine::track(bool on)
{
    if (on)
        timer1_.start();
    else
        timer1_.stop();
    if (!on)
        band_.hide();
    // A desktop's pointer helper, where one is needed, runs while the timer does.
    services_.pointer.setFollowing(on);
    followMotion(on);
    // A line switched off is let go: on again, it follows the pointer.
    if (!on)
        setHeld(false);
}

void ReadingLine::setHeld(bool held)
{
    const bool shown = form2_ && form2_->isVisible();
    if (held && !shown)
        return;
    if (held == held_)
        return;
    held_ = held;
    // Let go, the line goes back to the pointer at once rather than at its next move.
    if (!held_ && shown)
        PlaceAtPointer(std::nullopt);
    emit heldChanged(held_);
}

bool ReadingLine::step(int pixels)
{
    if (!held_ || !form2_)
        return false;
    const platform::Screen& screen = services_.screen;
    const float fx = screen.twipsPerPixelX();
    const float fy = screen.twipsPerPixelY();
    platform::TwipsGeometry& line = form2_->twips();
    const QRect at(int(std::lround(line.left() / fx)), int(std::lround(line.top() / fy)),
                   int(std::lround(line.width() / fx)), int(std::lround(line.height() / fy)));
    // The monitor of the end at which the pointer stood.
    const QRect monitor =
        screen.monitorAt(controls_.rightSelected() ? at.bottomRight() : at.topLeft());
    const int distance = int(std::lround(pixels * screen.scale()));
    const int top = steppedTop(at.top(), at.height(), distance, monitor.top(),
                               monitor.top() + monitor.height());
    if (top == at.top())
        return false;
    line.setTop(platform::toSingle(double(fy) * top));
    // The band stays with the held line.
    followLine();
    return true;
}

void ReadingLine::PushButton3_Click()
{
    click_.run(*this, services_.messages);
}

void ReadingLine::Timer1_Timer()
{
    PlaceAtPointer(std::nullopt);
}

void ReadingLine::PlaceAtPointer(std::optional<QPoint> position)
{
    // A report of this placement is open: another run now would take its pointer.
    if (held_ || tick_.reporting())
        return;
    placementPointer_ = position;
    // Both edges set, the line moves once.
    Form2* line = form2_.get();
    if (line)
        line->holdMoves();
    tick_.run(*this, services_.messages);
    if (line && line == form2_.get())
        line->releaseMoves();
    const std::optional<QPoint> pointer = std::exchange(placementPointer_, std::nullopt);
    // In the same turn as the line: the strip never lags it by a placement.
    followLine(pointer);
}

void ReadingLine::followLine(std::optional<QPoint> pointer)
{
    if (!form2_ || !form2_->isVisible())
        return;
    // The pointer is read once per placement: a second reading costs the band a round trip to
    // the window system before it can follow the line.
    const platform::Screen& screen = services_.screen;
    band_.follow(*form2_, form2_->placed(),
                 pointer ? screen.scaleAtPixel(*pointer) : screen.scale());
}

void ReadingLine::setBandOn(bool on)
{
    band_.setOn(on);
    followLine();
}

void ReadingLine::setBandHeight(int pixels)
{
    band_.setHeight(pixels);
    followLine();
}

void ReadingLine::setLineOpacity(int percent)
{
    lineOpacity_ = percent;
    if (form2_)
        applyLineOpacity();
}

void ReadingLine::applyLineOpacity()
{
    // Only once it differs: a line at full strength stays as it always was.
    form2().setOpacity(lineOpacity_ / 100.0);
}

void ReadingLine::followMotion(bool follow)
{
    // Both are no-ops when already so: a second start doesn't listen twice.
    if (follow)
        services_.motion.start([this](std::optional<QPoint> at) { PlaceAtPointer(at); });
    else
        services_.motion.stop();
}

void ReadingLine::LineRedraw()
{
    const platform::Screen& screen = services_.screen;
    const int width = controls_.lineWidth();
    const int thickness = controls_.lineThickness();
    // The sliders count the desktop's scaled pixels, the line window the screen's own, in which
    // the tick places it: a 1000-pixel line is 1250 of them at 125 %.
    const qreal scale = screen.scale();
    const auto screenPixels = [scale](int pixels) { return double(std::lround(pixels * scale)); };
    Form2& line = form2();
    line.twips().setWidth(
        platform::toSingle(double(screen.twipsPerPixelX()) * screenPixels(width)));
    line.twips().setHeight(
        platform::toSingle(double(screen.twipsPerPixelY()) * screenPixels(thickness)));
    line.clearImage();
    const QColor colour = platform::toQColor(currentColour_);
    // One row more than the window is high; the last falls outside it.
    for (int row = 0; row <= thickness; ++row)
        line.drawLine(QPoint(0, row), QPoint(width, row), colour);
    line.refresh();
    applyLineOpacity();
    // A thicker or thinner line moves the strip's lower edge.
    followLine();
}

// The pointer for this placement: read once, for both edges.
QPoint ReadingLine::placementPointer()
{
    if (!placementPointer_)
        placementPointer_ = mMouse::GetMousePosition(services_.pointer);
    return *placementPointer_;
}

} // namespace overlay
