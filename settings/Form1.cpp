#include "settings/Form1.h"

#include "overlay/ReadingLine.h"
#include "platform/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace settings {

namespace {

constexpr float kClientWidthTwips = 8040;
constexpr float kClientHeightTwips = 4995;

QFont controlFont(qreal points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

QSlider* makeSlider(QWidget* parent, int maximum)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(1, maximum);
    slider->setSingleStep(1);
    slider->setPageStep(5);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setValue(1);
    return slider;
}

QLabel* makeLabel(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

} // namespace

Form1::Form1(const platform::Services& services)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      services_(services)
{
    line_ = std::make_unique<overlay::ReadingLine>(*this, services_);
    buildLayout();
    setStartingValues();
}

Form1::~Form1() = default;

void Form1::place(QWidget* control, float left, float top, float width, float height)
{
    control->setGeometry(platform::twipsToPixels(left, top, width, height, services_.screen));
}

void Form1::buildLayout()
{
    const QSize client =
        platform::twipsToPixels(0, 0, kClientWidthTwips, kClientHeightTwips, services_.screen)
            .size();
    setFixedSize(client);

    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    setFont(controlFont(9));

    // Created bottom to top, a frame's contents right after the frame.
    Frame1 = new QGroupBox(QStringLiteral("Line Width"), this);
    place(Frame1, 120, 120, 7800, 1350);
    Slider1 = makeSlider(Frame1, 2000);
    place(Slider1, 60, 315, 7650, 540);
    Label2 = makeLabel(Frame1, QStringLiteral("Min."));
    place(Label2, 150, 960, 375, 195);
    Label3 = makeLabel(Frame1, QStringLiteral("Max."));
    place(Label3, 7290, 960, 405, 225);
    Label3->adjustSize();
    lblWidth = makeLabel(Frame1, QStringLiteral("Width"));
    place(lblWidth, 600, 960, 6555, 285);
    lblWidth->setAlignment(Qt::AlignCenter);

    Frame3 = new QGroupBox(QStringLiteral("Mouse Position Relative To Line"), this);
    place(Frame3, 120, 2760, 7800, 1035);
    Option3 = new QRadioButton(QStringLiteral("Right"), Frame3);
    place(Option3, 240, 650, 825, 255);
    Option1 = new QRadioButton(QStringLiteral("Left"), Frame3);
    place(Option1, 240, 300, 705, 255);
    Option1->setChecked(true);

    Frame2 = new QGroupBox(QStringLiteral("Line Thickness"), this);
    place(Frame2, 120, 1560, 7800, 1110);
    Slider2 = makeSlider(Frame2, 20);
    place(Slider2, 60, 315, 7650, 315);
    lblHeight = makeLabel(Frame2, QString());
    place(lblHeight, 585, 675, 6675, 330);
    lblHeight->setAlignment(Qt::AlignCenter);
    Label4 = makeLabel(Frame2, QStringLiteral("Max."));
    place(Label4, 7290, 720, 405, 225);
    Label4->adjustSize();
    Label1 = makeLabel(Frame2, QStringLiteral("Min."));
    place(Label1, 150, 720, 375, 195);

    PushButton1 = new QPushButton(QStringLiteral("Select Color"), this);
    place(PushButton1, 120, 3930, 7800, 405);
    PushButton1->setFont(controlFont(11.25));
    PushButton3 = new QPushButton(QStringLiteral("Start Using Glintrow"), this);
    place(PushButton3, 120, 4470, 7800, 405);
    PushButton3->setFont(controlFont(11.25));

    for (QWidget* passive : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2),
                             static_cast<QWidget*>(Frame3), static_cast<QWidget*>(Label1),
                             static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                             static_cast<QWidget*>(Label4), static_cast<QWidget*>(lblWidth),
                             static_cast<QWidget*>(lblHeight)})
        passive->setFocusPolicy(Qt::NoFocus);
    QWidget::setTabOrder(Slider1, Slider2);
    QWidget::setTabOrder(Slider2, Option1);
    QWidget::setTabOrder(Option1, Option3);
    QWidget::setTabOrder(Option3, PushButton1);
    QWidget::setTabOrder(PushButton1, PushButton3);
    Slider1->setFocus();

    connect(Slider1, &QSlider::valueChanged, this, &Form1::Slider1_Change);
    connect(Slider2, &QSlider::valueChanged, this, &Form1::Slider2_Change);
    connect(PushButton3, &QPushButton::clicked, line_.get(),
            &overlay::ReadingLine::PushButton3_Click);
}

void Form1::setStartingValues()
{
    // Until the stored settings are loaded, start at their defaults so the line is usable.
    Slider1->setValue(1000);
    Slider2->setValue(2);
    lblWidth->setText(QStringLiteral("Width = ") + QString::number(Slider1->value()));
    lblHeight->setText(QStringLiteral("Thickness = ") + QString::number(Slider2->value()));
    line_->setCurrentColour(16711680);
}

void Form1::Slider1_Change()
{
    lblWidth->setText(QStringLiteral("Width = ") + QString::number(Slider1->value()));
    line_->LineRedraw();
}

void Form1::Slider2_Change()
{
    lblHeight->setText(QStringLiteral("Height = ") + QString::number(Slider2->value()));
    line_->LineRedraw();
}

int Form1::lineWidth() const
{
    return Slider1->value();
}

int Form1::lineThickness() const
{
    return Slider2->value();
}

bool Form1::leftSelected() const
{
    return Option1->isChecked();
}

bool Form1::rightSelected() const
{
    return Option3->isChecked();
}

QString Form1::startCaption() const
{
    return PushButton3->text();
}

void Form1::setStartCaption(const QString& caption)
{
    PushButton3->setText(caption);
}

} // namespace settings
