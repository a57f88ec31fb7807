#pragma once

#include "app/GuardedHandler.h"
#include "platform/Colour.h"
#include "platform/Services.h"

#include <QObject>
#include <QTimer>
#include <memory>

namespace overlay {

class Form2;
class LineControls;

// The line's behaviour on the settings window: switching it on and off, the tracking tick
// that keeps it beside the pointer, and the redraw that sizes and paints it.
class ReadingLine : public QObject
{
    Q_OBJECT

public:
    static inline const QString kTurnOffCaption = QStringLiteral("Turn Off Line");

    ReadingLine(LineControls& controls, const platform::Services& services);
    ~ReadingLine() override;

    void PushButton3_Click();
    void Timer1_Timer();
    // Sizes the line window from the sliders and fills it with the current line colour.
    void LineRedraw();

    // The line window, created hidden on first use.
    Form2& form2();
    // Destroys the line window, if there is one.
    void unloadForm2();
    // At shutdown: no tick may load the line again while the last events are served.
    void stopForShutdown();
    bool form2Loaded() const { return form2_ != nullptr; }

    platform::Colour currentColour() const { return currentColour_; }
    void setCurrentColour(platform::Colour colour) { currentColour_ = colour; }

    QTimer& Timer1() { return timer1_; }
    const QString& SavedCaption() const { return savedCaption_; }

private:
    using Guard = app::GuardedHandler<ReadingLine>;

    // Steps of the start/stop button.
    bool captionIsNotTurnOff();
    bool saveCaption();
    bool setTurnOffCaption();
    bool enableTimer();
    bool showLine();
    bool makeLineTopmost();
    bool redrawStep();
    bool restoreCaption();
    bool disableTimer();
    bool unloadLine();

    // Steps of the tick.
    bool leftSelected();
    bool placeLeftX();
    bool placeLeftY();
    bool rightSelected();
    bool placeRightX();
    bool placeRightY();

    static const Guard::Step kClickSteps[];
    static const Guard::Step kTickSteps[];

    LineControls& controls_;
    platform::Services services_;
    std::unique_ptr<Form2> form2_;
    QTimer timer1_;
    QString savedCaption_;
    platform::Colour currentColour_ = 0;
    Guard click_;
    Guard tick_;
};

} // namespace overlay
