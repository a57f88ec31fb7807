#include "settings/Form1.h"

#include "app/Main.h"
#include "overlay/ReadingLine.h"
#include "platform/ColourDialog.h"
#include "platform/ScreenPixels.h"
#include "platform/Twips.h"
#include "settings/Convert.h"
#include "settings/Store.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace settings {

namespace {

constexpr float kClientWidthTwips = 8040;
constexpr float kClientHeightTwips = 4995;

QSlider* makeSlider(QWidget* parent, Bounds bounds)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(bounds.minimum, bounds.maximum);
    slider->setSingleStep(1);
    slider->setPageStep(5);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setValue(bounds.minimum);
    return slider;
}

QLabel* makeLabel(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

// Qt gives a plain widget, a top-level one too, the role of a client area, which screen readers
// hear as a 'filler': the settings window is a window, named by its title.
QAccessibleInterface* accessibleSettingsWindow(const QString& className, QObject* object)
{
    if (className == QLatin1String(Form1::staticMetaObject.className()) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

// Steps of the colour choice, numbered as the error report shows them. After a failure it goes
// on with the next step (GuardedHandler): a dialog that fails, like one that is cancelled,
// leaves the colour set in 100, which is then taken, written and drawn all the same.
const Form1::Guard::Step Form1::kColourSteps[] = {
    Guard::action(
        100,
        [](Form1& form) { form.services_.colourDialog.setColour(form.line_->currentColour()); },
        102),
    Guard::action(
        102, [](Form1& form) { form.services_.colourDialog.show(); }, 104),
    Guard::action(
        104,
        [](Form1& form) { form.line_->setCurrentColour(form.services_.colourDialog.colour()); },
        106),
    Guard::action(
        106,
        [](Form1& form) {
            form.store_.write(Key::Color, QString::number(form.line_->currentColour()));
        },
        108),
    Guard::action(
        108, [](Form1& form) { form.line_->LineRedraw(); }, Guard::kEnd),
};

// A fixed frame without a maximise button. With its fixed size alone (buildLayout) the window
// would still get a sizing border on Windows, by which a window manager can maximise it.
Form1::Form1(const platform::Services& services, Store& store)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      services_(services), store_(store),
      colourChoice_("in Glintrow11/7/2013.Form1.PushButton1_Click ", kColourSteps)
{
    static const bool accessibleAsWindow =
        (QAccessible::installFactory(accessibleSettingsWindow), true);
    Q_UNUSED(accessibleAsWindow);
    line_ = std::make_unique<overlay::ReadingLine>(*this, services_);
    buildLayout();
    connectHandlers();
    keepButtonsWhole();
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
    setFont(app::controlFont(9));

    // Created bottom to top, a frame's contents right after the frame.
    Frame1 = new QGroupBox(QStringLiteral("Line Width"), this);
    place(Frame1, 120, 120, 7800, 1350);
    Slider1 = makeSlider(Frame1, bounds(Key::Width));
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
    Slider2 = makeSlider(Frame2, bounds(Key::Height));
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
    PushButton1->setFont(app::controlFont(11.25));
    PushButton3 = new QPushButton(QStringLiteral("Start Using Glintrow"), this);
    place(PushButton3, 120, 4470, 7800, 405);
    PushButton3->setFont(app::controlFont(11.25));

    // Names a screen reader speaks; each value label is announced with its slider.
    Slider1->setAccessibleName(QStringLiteral("Line Width"));
    Slider2->setAccessibleName(QStringLiteral("Line Thickness"));
    lblWidth->setBuddy(Slider1);
    lblHeight->setBuddy(Slider2);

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
}

void Form1::connectHandlers()
{
    // A slider reports every change, the program's own included, like the user's.
    connect(Slider1, &QSlider::valueChanged, this, &Form1::Slider1_Change);
    connect(Slider2, &QSlider::valueChanged, this, &Form1::Slider2_Change);
    connect(Option1, &QRadioButton::clicked, this, &Form1::Option1_Click);
    connect(Option3, &QRadioButton::clicked, this, &Form1::Option3_Click);
    // Tab enters the side group at the selected button, whichever it is. Qt only moves the
    // Tab stop when a button of the group takes the focus, not when the program selects one.
    connect(Option1, &QRadioButton::toggled, this, &Form1::keepSideTabStop);
    connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(PushButton3, &QPushButton::clicked, line_.get(),
            &overlay::ReadingLine::PushButton3_Click);

    // Pointer shape: custom over the push buttons, default over the frames and the bare
    // window; elsewhere it stays as it was.
    for (QWidget* watched :
         std::initializer_list<QWidget*>{this, Frame1, Frame2, Frame3, PushButton1, PushButton3}) {
        watched->setMouseTracking(true);
        watched->installEventFilter(this);
    }
}

void Form1::keepSideTabStop()
{
    for (QRadioButton* option : {Option1, Option3})
        option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void Form1::loadSettings()
{
    Slider1->setValue(store_.width());
    Slider2->setValue(store_.height());
    showValue(lblWidth, Slider1, "Width = ");
    // "Thickness = " here, "Height = " once the slider moves (Slider2_Change): the label has
    // always read so, and people who use the program know it so; not a slip to make alike.
    // This replaces what the change handling wrote while the slider took its stored value.
    showValue(lblHeight, Slider2, "Thickness = ");
    const std::optional<Side> side = store_.side();
    if (side == Side::Left) {
        Option1->setChecked(true);
    } else if (side == Side::Right) {
        Option3->setChecked(true);
        Option3_Click();
    }
    line_->setCurrentColour(store_.color());
    overlay::Band& band = line_->band();
    band.setHeight(store_.bandHeight());
    band.setLook(store_.bandColor(), store_.bandOpacity());
    line_->setBandOn(store_.band());
    line_->setLineOpacity(store_.lineOpacity());
}

void Form1::showValue(QLabel* label, QSlider* slider, const char* prefix)
{
    label->setText(QLatin1String(prefix) + QString::number(slider->value()));
    slider->setAccessibleDescription(label->text());
}

void Form1::setCustomPointer(const QCursor& cursor)
{
    customPointer_ = cursor;
}

void Form1::Slider1_Change()
{
    showValue(lblWidth, Slider1, "Width = ");
    store_.write(Key::Width, QString::number(Slider1->value()));
    line_->LineRedraw();
}

void Form1::Slider2_Change()
{
    // "Height = ", after the stored key, where the load says "Thickness = " (loadSettings).
    showValue(lblHeight, Slider2, "Height = ");
    store_.write(Key::Height, QString::number(Slider2->value()));
    line_->LineRedraw();
}

void Form1::Option1_Click()
{
    store_.write(Key::MousePosition, convert::sideText(Side::Left));
}

void Form1::Option3_Click()
{
    store_.write(Key::MousePosition, convert::sideText(Side::Right));
}

void Form1::toggleLine()
{
    line_->PushButton3_Click();
}

bool Form1::lineOn() const
{
    return startCaption() == overlay::ReadingLine::kTurnOffCaption;
}

void Form1::shutDownLine()
{
    line_->shutDown();
}

bool Form1::bandOn() const
{
    return line_->band().on();
}

void Form1::setBandOn(bool on)
{
    line_->setBandOn(on);
    store_.write(Key::Band, QString::number(on ? 1 : 0));
    emit bandChanged(on);
}

void Form1::PushButton1_Click()
{
    colourChoice_.run(*this, services_.messages);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        if (watched == PushButton1 || watched == PushButton3) {
            setCursor(customPointer_);
        } else {
            // Only over the bare frame or window: moves over their controls bubble up here.
            auto* widget = static_cast<QWidget*>(watched);
            const auto* move = static_cast<QMouseEvent*>(event);
            if (!widget->childAt(move->position().toPoint()))
                setCursor(Qt::ArrowCursor);
        }
    }
    return QWidget::eventFilter(watched, event);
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
    emit startCaptionChanged(caption);
}

// ---- the full-width buttons at fractional scales ----------------------------------------------

void Form1::keepButtonsWhole()
{
    // At 125 % a button 27 pixels high is 33.75 of the screen's own, and the styles cut its
    // bottom border off; one pixel more (35 of the screen's) draws it whole. Their twips stay.
    for (QPushButton* button : {PushButton1, PushButton3})
        platform::pixels::keepWhole(*button);
}

} // namespace settings
