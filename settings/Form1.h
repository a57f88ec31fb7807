#pragma once

#include "app/GuardedHandler.h"
#include "overlay/LineControls.h"
#include "platform/Services.h"

#include <QCursor>
#include <QWidget>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace overlay {
class ReadingLine;
}

namespace settings {

class Store;

// The settings window: width, thickness, side and colour of the line, and its on/off button.
// Its controls hold the live settings that the line reads.
class Form1 final : public QWidget, public overlay::LineControls
{
    Q_OBJECT

public:
    Form1(const platform::Services& services, Store& store);
    ~Form1() override;

    // Puts the stored width, thickness, side and colour into the controls.
    void loadSettings();
    // The picture shown while the pointer is over the push buttons.
    void setCustomPointer(const QCursor& cursor);

    overlay::ReadingLine& line() { return *line_; }
    // What a click on the start/stop button does, its error report included.
    void toggleLine();
    // Whether the line is on, as the start/stop button's caption says.
    bool lineOn() const;
    // At shutdown: the line stops following the pointer and its window goes.
    void shutDownLine();
    // The reading band, on or off; a change is stored.
    bool bandOn() const;
    void setBandOn(bool on);
    void toggleBand() { setBandOn(!bandOn()); }

    // overlay::LineControls
    int lineWidth() const override;
    int lineThickness() const override;
    bool leftSelected() const override;
    bool rightSelected() const override;
    QString startCaption() const override;
    void setStartCaption(const QString& caption) override;

    void Slider1_Change();
    void Slider2_Change();
    void Option1_Click();
    void Option3_Click();
    void PushButton1_Click();

    QGroupBox* Frame1 = nullptr;
    QSlider* Slider1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblWidth = nullptr;
    QGroupBox* Frame3 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QSlider* Slider2 = nullptr;
    QLabel* lblHeight = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton3 = nullptr;

signals:
    // The start/stop button's caption changed, so the line went on or off.
    void startCaptionChanged(const QString& caption);
    // The reading band was switched on or off.
    void bandChanged(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Guard = app::GuardedHandler<Form1>;

    void buildLayout();
    void place(QWidget* control, float left, float top, float width, float height);
    void connectHandlers();
    void keepSideTabStop();
    void showValue(QLabel* label, QSlider* slider, const char* prefix);
    // The push buttons a whole number of the screen's own pixels high, whatever its scale.
    void keepButtonsWhole();

    // Steps of the colour choice.
    static const Guard::Step kColourSteps[];

    platform::Services services_;
    Store& store_;
    std::unique_ptr<overlay::ReadingLine> line_;
    QCursor customPointer_{Qt::ArrowCursor};
    Guard colourChoice_;
};

} // namespace settings
