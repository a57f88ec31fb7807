#pragma once

#include "overlay/LineControls.h"
#include "platform/Services.h"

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

// The settings window: width, thickness, side and colour of the line, and its on/off button.
// Its controls hold the live settings that the line reads.
class Form1 final : public QWidget, public overlay::LineControls
{
    Q_OBJECT

public:
    explicit Form1(const platform::Services& services);
    ~Form1() override;

    overlay::ReadingLine& line() { return *line_; }

    // overlay::LineControls
    int lineWidth() const override;
    int lineThickness() const override;
    bool leftSelected() const override;
    bool rightSelected() const override;
    QString startCaption() const override;
    void setStartCaption(const QString& caption) override;

    void Slider1_Change();
    void Slider2_Change();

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

private:
    void buildLayout();
    void place(QWidget* control, float left, float top, float width, float height);
    void setStartingValues();

    platform::Services services_;
    std::unique_ptr<overlay::ReadingLine> line_;
};

} // namespace settings
