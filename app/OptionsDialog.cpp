#include "app/OptionsDialog.h"

#include "app/ShortcutKeeper.h"
#include "overlay/ReadingLine.h"
#include "platform/ColourDialog.h"
#include "platform/files/Autostart.h"
#include "platform/window/WindowSystem.h"
#include "settings/Form1.h"
#include "settings/Store.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <optional>

namespace app {

namespace {

// How often the dialog asks whether the desktop blends, while it is open: a flag the band's
// windows keep, no question to the window system.
constexpr int kBlendWatchMs = 1000;

// A spin box that takes any number typed and, once the typing ends, clamps it to its bounds,
// rather than refusing the keys of a number above them.
class BoundedSpinBox final : public QSpinBox
{
public:
    BoundedSpinBox(settings::Key key, const QString& suffix, QWidget* parent) : QSpinBox(parent)
    {
        const settings::Bounds bounds = settings::bounds(key);
        setRange(bounds.minimum, bounds.maximum);
        setSuffix(suffix);
        // What is no number at all, such as an emptied box, leaves the value as it was.
        setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
        // A number is in force once typed, not at each of its digits.
        setKeyboardTracking(false);
    }

protected:
    QValidator::State validate(QString& text, int& pos) const override
    {
        const QValidator::State state = QSpinBox::validate(text, pos);
        if (state != QValidator::Invalid)
            return state;
        return number(text) ? QValidator::Intermediate : QValidator::Invalid;
    }
    void fixup(QString& text) const override
    {
        if (const std::optional<int> typed = number(text))
            text = prefix() + textFromValue(std::clamp(*typed, minimum(), maximum())) + suffix();
    }

private:
    std::optional<int> number(QString text) const
    {
        text = text.trimmed();
        const QString unit = suffix().trimmed();
        if (!unit.isEmpty() && text.endsWith(unit))
            text.chop(unit.size());
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    }
};

} // namespace

OptionsDialog::OptionsDialog(const Shortcuts& shortcuts, settings::Form1& form,
                             settings::Store& store, platform::Autostart& autostart,
                             platform::ColourDialog& colours, QWidget* parent)
    : QDialog(parent), form_(form), store_(store), autostart_(autostart), colours_(colours)
{
    setWindowTitle(tr("Glintrow Options"));
    Row& lineRow = addRow(shortcuts.line);
    keys = lineRow.field;
    message = lineRow.message;
    Row& bandRow = addRow(shortcuts.band);
    Row& holdRow = addRow(shortcuts.hold);
    Row& downRow = addRow(shortcuts.down);
    Row& upRow = addRow(shortcuts.up);

    // Mnemonics, none of them C: that is Close's on some desktops.
    bandOn = new QCheckBox(tr("&Reading band"), this);
    bandOn->setAccessibleName(tr("Reading band"));
    bandHeight = new BoundedSpinBox(settings::Key::BandHeight, tr(" px"), this);
    bandHeight->setAccessibleName(tr("Band height"));
    bandColour = new QPushButton(tr("Change..."), this);
    bandColour->setAccessibleName(tr("Dim colour"));
    bandStrength = new BoundedSpinBox(settings::Key::BandOpacity, tr(" %"), this);
    bandStrength->setAccessibleName(tr("Dim strength"));
    lineOpacity = new BoundedSpinBox(settings::Key::LineOpacity, tr(" %"), this);
    lineOpacity->setAccessibleName(tr("Line opacity"));
    blendNote = new QLabel(tr("Without a compositing manager the band is drawn as dimmed rows and "
                              "the line can't be seen through; one gives true dimming."),
                           this);
    blendNote->setWordWrap(true);
    blendNote->hide();

    auto* band = new QFormLayout;
    band->addRow(bandOn);
    band->addRow(tr("Band &height:"), bandHeight);
    band->addRow(tr("&Dim colour:"), bandColour);
    band->addRow(tr("Dim &strength:"), bandStrength);
    band->addRow(tr(shortcuts.band.role().field) + QLatin1Char(':'), bandRow.field);
    band->addRow(QString(), bandRow.message);
    band->addRow(tr("Line &opacity:"), lineOpacity);
    band->addRow(blendNote);
    auto* hold = new QFormLayout;
    for (Row* row : {&holdRow, &downRow, &upRow}) {
        hold->addRow(tr(row->keeper->role().field) + QLatin1Char(':'), row->field);
        hold->addRow(QString(), row->message);
    }

    startWithDesktop = new QCheckBox(tr("Start with the desktop"), this);
    startWithDesktop->setAccessibleName(startWithDesktop->text());
    startProblem = new QLabel(this);
    startProblem->setWordWrap(true);
    startProblem->setTextFormat(Qt::PlainText);
    startProblem->hide();
    lineAtStart = new QCheckBox(tr("Switch the line on at start"), this);
    lineAtStart->setAccessibleName(lineAtStart->text());

    auto* label = new QLabel(tr("Keys that switch the line on and off from any program "
                                "(Backspace for none):"),
                             this);
    label->setWordWrap(true);
    label->setBuddy(keys);
    buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(tr("Close"));

    // The band's part first: the start's boxes and the line's keys keep their places in the
    // order of the focus, right before Close.
    // Framed by what they are for; the frames take no focus.
    const auto framed = [this](const QString& title, QLayout* inside) {
        auto* box = new QGroupBox(title, this);
        box->setLayout(inside);
        return box;
    };
    auto* start = new QVBoxLayout;
    start->addWidget(startWithDesktop);
    start->addWidget(startProblem);
    start->addWidget(lineAtStart);
    auto* switching = new QVBoxLayout;
    switching->addWidget(label);
    switching->addWidget(keys);
    switching->addWidget(message);
    // Two columns, so that the dialog fits a screen 768 pixels high.
    auto* right = new QVBoxLayout;
    right->addWidget(framed(tr("Holding the line"), hold));
    right->addWidget(framed(tr("Starting"), start));
    right->addWidget(framed(tr("Switching the line"), switching));
    right->addStretch();
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(framed(tr("Reading band"), band));
    left->addStretch();
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);
    // The field sets the width; the texts wrap to it.
    keys->setMinimumWidth(400);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QWidget* const order[] = {bandOn,
                              bandHeight,
                              bandColour,
                              bandStrength,
                              bandRow.field,
                              lineOpacity,
                              holdRow.field,
                              downRow.field,
                              upRow.field,
                              startWithDesktop,
                              lineAtStart,
                              keys,
                              buttons->button(QDialogButtonBox::Close)};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(buttons, &QDialogButtonBox::rejected, this, &OptionsDialog::reject);
    // Toggled, not clicked: a screen reader's toggle action comes as no click.
    connect(startWithDesktop, &QCheckBox::toggled, this, &OptionsDialog::startWithDesktopToggled);
    connect(lineAtStart, &QCheckBox::toggled, this, &OptionsDialog::lineAtStartToggled);

    connect(bandOn, &QCheckBox::toggled, &form_, &settings::Form1::setBandOn);
    // Switched from the tray or by glintrow --band while open.
    connect(&form_, &settings::Form1::bandChanged, this, [this](bool on) {
        const QSignalBlocker quiet(bandOn);
        bandOn->setChecked(on);
    });
    connect(bandHeight, &QSpinBox::valueChanged, this, [this](int pixels) {
        line().setBandHeight(pixels);
        store_.write(settings::Key::BandHeight, QString::number(pixels));
    });
    connect(bandStrength, &QSpinBox::valueChanged, this, [this](int percent) {
        overlay::Band& band = line().band();
        band.setLook(band.colour(), percent);
        store_.write(settings::Key::BandOpacity, QString::number(percent));
    });
    connect(lineOpacity, &QSpinBox::valueChanged, this, [this](int percent) {
        line().setLineOpacity(percent);
        store_.write(settings::Key::LineOpacity, QString::number(percent));
    });
    connect(bandColour, &QPushButton::clicked, this, &OptionsDialog::chooseBandColour);
    blendWatch_.setInterval(kBlendWatchMs);
    connect(&blendWatch_, &QTimer::timeout, this, &OptionsDialog::showBlending);
}

OptionsDialog::Row& OptionsDialog::addRow(ShortcutKeeper& keeper)
{
    const QString name = tr(keeper.role().field);
    auto* field = new QKeySequenceEdit(this);
    field->setClearButtonEnabled(true);
    field->setAccessibleName(name);
    // The field inside is what a screen reader meets.
    if (auto* inside = field->findChild<QLineEdit*>())
        inside->setAccessibleName(name);
    auto* said = new QLabel(this);
    said->setWordWrap(true);
    said->setTextFormat(Qt::PlainText);
    Row& row = rows_.emplace_back(Row{&keeper, field, said});

    connect(field, &QKeySequenceEdit::editingFinished, this, [this, &row] { keysEntered(row); });
    // The field's clear button. The field also empties itself for a moment when the first key
    // of new ones comes: only a field still empty once that key is handled was cleared.
    connect(field, &QKeySequenceEdit::keySequenceChanged, this,
            [this, &row](const QKeySequence& now) {
                if (row.showing || !now.isEmpty())
                    return;
                QTimer::singleShot(0, this, [this, &row] {
                    if (isVisible() && row.field->keySequence().isEmpty() &&
                        !row.keeper->keys().isEmpty())
                        useKeys(row, QKeySequence());
                });
            });
    connect(&keeper, &ShortcutKeeper::changed, this, [this, &row] {
        if (isVisible() && row.field->keySequence() == row.keeper->keys())
            row.message->setText(row.keeper->status());
    });
    field->installEventFilter(this);
    return row;
}

OptionsDialog::Row* OptionsDialog::rowOf(const QObject* field)
{
    for (Row& row : rows_) {
        if (row.field == field)
            return &row;
    }
    return nullptr;
}

QKeySequenceEdit* OptionsDialog::keysOf(const ShortcutKeeper& keeper) const
{
    for (const Row& row : rows_) {
        if (row.keeper == &keeper)
            return row.field;
    }
    return nullptr;
}

QLabel* OptionsDialog::messageOf(const ShortcutKeeper& keeper) const
{
    for (const Row& row : rows_) {
        if (row.keeper == &keeper)
            return row.message;
    }
    return nullptr;
}

OptionsDialog::~OptionsDialog()
{
    // A field reports the end of its editing as it loses the focus, also while this dialog is
    // taken down.
    for (Row& row : rows_)
        row.field->disconnect(this);
}

void OptionsDialog::done(int result)
{
    blendWatch_.stop();
    // Keys still being typed are dropped, not taken when the field loses the focus.
    for (Row& row : rows_)
        showKeys(row, row.keeper->keys());
    QDialog::done(result);
}

void OptionsDialog::open()
{
    if (!isVisible()) {
        // An entry left by a moved program names this one again; then it reads as ticked.
        autostart_.renew();
        const QSignalBlocker quietStart(startWithDesktop);
        const QSignalBlocker quietLine(lineAtStart);
        startWithDesktop->setChecked(autostart_.enabled());
        startProblem->clear();
        startProblem->hide();
        lineAtStart->setChecked(store_.lineAtStart());
        for (Row& row : rows_) {
            showKeys(row, row.keeper->keys());
            row.message->setText(row.keeper->status());
        }
        showBand();
        showBlending();
        blendWatch_.start();
        startWithDesktop->setFocus();
        show();
    }
    platform::bringForward(*this);
}

overlay::ReadingLine& OptionsDialog::line()
{
    return form_.line();
}

void OptionsDialog::showBand()
{
    const overlay::Band& band = line().band();
    const QSignalBlocker quietOn(bandOn);
    const QSignalBlocker quietHeight(bandHeight);
    const QSignalBlocker quietStrength(bandStrength);
    const QSignalBlocker quietOpacity(lineOpacity);
    bandOn->setChecked(form_.bandOn());
    bandHeight->setValue(band.height());
    bandStrength->setValue(band.strength());
    lineOpacity->setValue(line().lineOpacity());
    showBandColour();
}

void OptionsDialog::showBandColour()
{
    const QColor colour = platform::toQColor(line().band().colour());
    QPixmap swatch(32, 16);
    swatch.fill(colour);
    QPainter frame(&swatch);
    frame.setPen(palette().color(QPalette::WindowText));
    frame.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    frame.end();
    bandColour->setIcon(QIcon(swatch));
    bandColour->setIconSize(swatch.size());
    bandColour->setAccessibleDescription(colour.name());
}

void OptionsDialog::chooseBandColour()
{
    overlay::Band& band = line().band();
    colours_.setColour(band.colour());
    colours_.show();
    // A cancelled dialog leaves the colour as it was.
    const platform::Colour chosen = colours_.colour();
    if (chosen == band.colour())
        return;
    band.setLook(chosen, band.strength());
    store_.write(settings::Key::BandColor, QString::number(chosen));
    showBandColour();
}

void OptionsDialog::showBlending()
{
    // Where no band can be shown at all, that is what the line says.
    overlay::Band& band = line().band();
    const QString& problem = band.problem();
    if (!problem.isEmpty()) {
        const QString said = problem.left(1).toUpper() + problem.mid(1);
        if (blendNote->text() != said)
            blendNote->setText(said);
    }
    blendNote->setVisible(!problem.isEmpty() || !band.blends());
}

void OptionsDialog::startWithDesktopToggled(bool on)
{
    const QString problem = on ? autostart_.enable() : autostart_.disable();
    // The box shows what is on disk, also after a failure.
    const QSignalBlocker quiet(startWithDesktop);
    startWithDesktop->setChecked(autostart_.enabled());
    if (problem.isEmpty()) {
        startProblem->clear();
        startProblem->hide();
    } else {
        startProblem->setText(problem);
        startProblem->show();
    }
}

void OptionsDialog::lineAtStartToggled(bool on)
{
    store_.write(settings::Key::LineAtStart, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void OptionsDialog::showKeys(Row& row, const QKeySequence& shown)
{
    row.showing = true;
    row.field->setKeySequence(shown);
    // The field names keys as Qt does; the rest of the program as the desktop does ("Super").
    if (auto* inside = row.field->findChild<QLineEdit*>())
        inside->setText(ShortcutKeeper::keyName(shown));
    row.showing = false;
}

void OptionsDialog::keysEntered(Row& row)
{
    if (!isVisible())
        return;
    // A global shortcut is one key with its modifiers; the field would take up to four.
    const QKeySequence entered = row.field->keySequence();
    const QKeySequence chosen = entered.isEmpty() ? QKeySequence() : QKeySequence(entered[0]);
    // The field also ends its editing when it loses the focus, with nothing new typed.
    if (chosen == row.keeper->keys()) {
        showKeys(row, chosen);
        row.message->setText(row.keeper->status());
        return;
    }
    useKeys(row, chosen);
}

void OptionsDialog::useKeys(Row& row, const QKeySequence& chosen)
{
    ShortcutKeeper& keeper = *row.keeper;
    const QString name = ShortcutKeeper::keyName(chosen);
    const QString kept =
        keeper.keys().isEmpty()
            ? tr("There is no shortcut.")
            : tr("The shortcut stays %1.").arg(ShortcutKeeper::keyName(keeper.keys()));
    const ShortcutKeeper::Change change = keeper.change(chosen);
    // The field shows the keys in force: the new ones, or the old ones after a refusal.
    showKeys(row, keeper.keys());
    switch (change) {
    case ShortcutKeeper::Change::Done:
        row.message->setText(keeper.status());
        // Every key typed in the field is taken as the shortcut, Return too: the focus goes
        // on, so that the next key is no shortcut.
        if (row.field->hasFocus())
            buttons->button(QDialogButtonBox::Close)->setFocus();
        return;
    case ShortcutKeeper::Change::Unusable:
        row.message->setText(
            tr("%1 can't %2 from any program: hold Ctrl, Alt or %3 with the "
               "key (a function key may stand alone). %4")
                .arg(name, tr(keeper.role().action), platform::superKeyName(), kept));
        break;
    case ShortcutKeeper::Change::InUse:
        row.message->setText(tr("%1 is one of Glintrow's other shortcuts. %2").arg(name, kept));
        break;
    case ShortcutKeeper::Change::Taken:
        row.message->setText(
            tr("%1 could not be registered: another program uses it. %2").arg(name, kept));
        break;
    case ShortcutKeeper::Change::Failed:
        row.message->setText(tr("%1 could not be registered. %2").arg(name, kept));
        break;
    }
    if (isActiveWindow())
        row.field->setFocus();
}

bool OptionsDialog::eventFilter(QObject* watched, QEvent* event)
{
    Row* row = event->type() == QEvent::KeyPress ? rowOf(watched) : nullptr;
    if (row) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // Escape alone closes, as in any dialog, instead of becoming the shortcut.
        if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
            reject();
            return true;
        }
        // Tab and Shift+Tab go on to the next control: no key of a shortcut on their own.
        if ((key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier) ||
            (key->key() == Qt::Key_Backtab &&
             (modifiers == Qt::ShiftModifier || modifiers == Qt::NoModifier))) {
            focusNextPrevChild(key->key() == Qt::Key_Tab);
            return true;
        }
        // Backspace or Delete alone: no shortcut.
        if ((key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) &&
            modifiers == Qt::NoModifier) {
            useKeys(*row, QKeySequence());
            return true;
        }
        // A modifier on its own is no key yet. The field would empty itself for it: Shift+Tab
        // would then leave it empty, which would mean no shortcut.
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
            return true;
        default:
            break;
        }
        // A lock key switched on or off on the way is no part of the keys.
        if (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock ||
            key->key() == Qt::Key_ScrollLock)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace app
