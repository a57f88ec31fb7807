// A bare Qt window with the settings window's controls, labels, fonts and size and nothing
// behind them: no store, no single-instance lock, no line. The yardstick for how fast the
// program's window can come up and how little memory it can take.

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <cmath>

namespace {

// The settings window's geometry is given in twips; 15 of them are one pixel at 96 dpi.
QRect pixels(double left, double top, double width, double height)
{
    const auto px = [](double twips) { return static_cast<int>(std::lround(twips / 15.0)); };
    return QRect(px(left), px(top), px(width), px(height));
}

QFont controlFont(qreal points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

QSlider* slider(QWidget* parent, int maximum, int value)
{
    auto* made = new QSlider(Qt::Horizontal, parent);
    made->setRange(1, maximum);
    made->setPageStep(5);
    made->setTickPosition(QSlider::TicksBelow);
    made->setTickInterval(1);
    made->setValue(value);
    return made;
}

QLabel* label(QWidget* parent, const QString& text, QRect at)
{
    auto* made = new QLabel(text, parent);
    made->setGeometry(at);
    return made;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                Qt::WindowCloseButtonHint);
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(pixels(0, 0, 8040, 4995).size());
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    window.setPalette(white);
    window.setAutoFillBackground(true);
    window.setFont(controlFont(9));

    auto* frame1 = new QGroupBox(QStringLiteral("Line Width"), &window);
    frame1->setGeometry(pixels(120, 120, 7800, 1350));
    slider(frame1, 2000, 400)->setGeometry(pixels(60, 315, 7650, 540));
    label(frame1, QStringLiteral("Min."), pixels(150, 960, 375, 195));
    label(frame1, QStringLiteral("Max."), pixels(7290, 960, 405, 225))->adjustSize();
    label(frame1, QStringLiteral("Width = 400"), pixels(600, 960, 6555, 285))
        ->setAlignment(Qt::AlignCenter);

    auto* frame3 = new QGroupBox(QStringLiteral("Mouse Position Relative To Line"), &window);
    frame3->setGeometry(pixels(120, 2760, 7800, 1035));
    (new QRadioButton(QStringLiteral("Right"), frame3))->setGeometry(pixels(240, 650, 825, 255));
    auto* left = new QRadioButton(QStringLiteral("Left"), frame3);
    left->setGeometry(pixels(240, 300, 705, 255));
    left->setChecked(true);

    auto* frame2 = new QGroupBox(QStringLiteral("Line Thickness"), &window);
    frame2->setGeometry(pixels(120, 1560, 7800, 1110));
    slider(frame2, 20, 3)->setGeometry(pixels(60, 315, 7650, 315));
    label(frame2, QStringLiteral("Thickness = 3"), pixels(585, 675, 6675, 330))
        ->setAlignment(Qt::AlignCenter);
    label(frame2, QStringLiteral("Max."), pixels(7290, 720, 405, 225))->adjustSize();
    label(frame2, QStringLiteral("Min."), pixels(150, 720, 375, 195));

    for (const auto& [text, top] : {std::pair{QStringLiteral("Select Color"), 3930},
                                    {QStringLiteral("Start Using Glintrow"), 4470}}) {
        auto* button = new QPushButton(text, &window);
        button->setGeometry(pixels(120, top, 7800, 405));
        button->setFont(controlFont(11.25));
    }

    window.show();
    return application.exec();
}
