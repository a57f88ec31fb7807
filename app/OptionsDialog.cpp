#include "app/OptionsDialog.h"

#include "app/ShortcutKeeper.h"
#include "platform/files/Autostart.h"
#include "platform/window/WindowSystem.h"
#include "settings/Store.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

OptionsDialog::OptionsDialog(ShortcutKeeper& keeper, settings::Store& store,
                             platform::Autostart& autostart, QWidget* parent)
    : QDialog(parent), keeper_(keeper), store_(store), autostart_(autostart)
{
    setWindowTitle(tr("Glintrow Options"));
    auto* layout = new QVBoxLayout(this);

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
    keys = new QKeySequenceEdit(this);
    keys->setClearButtonEnabled(true);
    keys->setAccessibleName(tr("Shortcut"));
    // The field inside is what a screen reader meets.
    if (auto* field = keys->findChild<QLineEdit*>())
        field->setAccessibleName(tr("Shortcut"));
    label->setBuddy(keys);
    message = new QLabel(this);
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(tr("Close"));

    layout->addWidget(startWithDesktop);
    layout->addWidget(startProblem);
    layout->addWidget(lineAtStart);
    layout->addSpacing(8);
    layout->addWidget(label);
    layout->addWidget(keys);
    layout->addWidget(message);
    layout->addWidget(buttons);
    // The field sets the width; the texts wrap to it.
    keys->setMinimumWidth(400);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(startWithDesktop, lineAtStart);
    setTabOrder(lineAtStart, keys);
    setTabOrder(keys, buttons->button(QDialogButtonBox::Close));

    connect(buttons, &QDialogButtonBox::rejected, this, &OptionsDialog::reject);
    // Toggled, not clicked: a screen reader's toggle action comes as no click.
    connect(startWithDesktop, &QCheckBox::toggled, this, &OptionsDialog::startWithDesktopToggled);
    connect(lineAtStart, &QCheckBox::toggled, this, &OptionsDialog::lineAtStartToggled);
    connect(keys, &QKeySequenceEdit::editingFinished, this, &OptionsDialog::keysEntered);
    // The field's clear button. The field also empties itself for a moment when the first key
    // of new ones comes: only a field still empty once that key is handled was cleared.
    connect(keys, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& now) {
        if (showingKeys_ || !now.isEmpty())
            return;
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && keys->keySequence().isEmpty() && !keeper_.keys().isEmpty())
                useKeys(QKeySequence());
        });
    });
    connect(&keeper_, &ShortcutKeeper::changed, this, [this] {
        if (isVisible() && keys->keySequence() == keeper_.keys())
            message->setText(keeper_.status());
    });
    keys->installEventFilter(this);
}

OptionsDialog::~OptionsDialog()
{
    // The field reports the end of its editing as it loses the focus, also while this dialog is
    // taken down.
    keys->disconnect(this);
}

void OptionsDialog::done(int result)
{
    // Keys still being typed are dropped, not taken when the field loses the focus.
    showKeys(keeper_.keys());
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
        showKeys(keeper_.keys());
        message->setText(keeper_.status());
        startWithDesktop->setFocus();
        show();
    }
    platform::bringForward(*this);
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

void OptionsDialog::showKeys(const QKeySequence& shown)
{
    showingKeys_ = true;
    keys->setKeySequence(shown);
    // The field names keys as Qt does; the rest of the program as the desktop does ("Super").
    if (auto* field = keys->findChild<QLineEdit*>())
        field->setText(ShortcutKeeper::keyName(shown));
    showingKeys_ = false;
}

void OptionsDialog::keysEntered()
{
    if (!isVisible())
        return;
    // A global shortcut is one key with its modifiers; the field would take up to four.
    const QKeySequence entered = keys->keySequence();
    const QKeySequence chosen = entered.isEmpty() ? QKeySequence() : QKeySequence(entered[0]);
    // The field also ends its editing when it loses the focus, with nothing new typed.
    if (chosen == keeper_.keys()) {
        showKeys(chosen);
        message->setText(keeper_.status());
        return;
    }
    useKeys(chosen);
}

void OptionsDialog::useKeys(const QKeySequence& chosen)
{
    const QString name = ShortcutKeeper::keyName(chosen);
    const QString kept =
        keeper_.keys().isEmpty()
            ? tr("There is no shortcut.")
            : tr("The shortcut stays %1.").arg(ShortcutKeeper::keyName(keeper_.keys()));
    const ShortcutKeeper::Change change = keeper_.change(chosen);
    // The field shows the keys in force: the new ones, or the old ones after a refusal.
    showKeys(keeper_.keys());
    switch (change) {
    case ShortcutKeeper::Change::Done:
        message->setText(keeper_.status());
        // Every key typed in the field is taken as the shortcut, Return too: the focus goes
        // on, so that the next key is no shortcut.
        if (keys->hasFocus())
            buttons->button(QDialogButtonBox::Close)->setFocus();
        return;
    case ShortcutKeeper::Change::Unusable:
        message->setText(tr("%1 can't switch the line from any program: hold Ctrl, Alt or %2 "
                            "with the key (a function key may stand alone). %3")
                             .arg(name, platform::superKeyName(), kept));
        break;
    case ShortcutKeeper::Change::InUse:
        message->setText(tr("%1 is one of Glintrow's other shortcuts. %2").arg(name, kept));
        break;
    case ShortcutKeeper::Change::Taken:
        message->setText(
            tr("%1 could not be registered: another program uses it. %2").arg(name, kept));
        break;
    case ShortcutKeeper::Change::Failed:
        message->setText(tr("%1 could not be registered. %2").arg(name, kept));
        break;
    }
    if (isActiveWindow())
        keys->setFocus();
}

bool OptionsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == keys && event->type() == QEvent::KeyPress) {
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
            useKeys(QKeySequence());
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
