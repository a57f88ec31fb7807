#include "app/ShortcutDialog.h"

#include "app/ShortcutKeeper.h"
#include "platform/window/WindowSystem.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

ShortcutDialog::ShortcutDialog(ShortcutKeeper& keeper, QWidget* parent)
    : QDialog(parent), keeper_(keeper)
{
    setWindowTitle(tr("Glintrow Shortcut"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Keys that switch the line on and off from any program (clear "
                                "the field for none):"),
                             this);
    label->setWordWrap(true);
    keys = new QKeySequenceEdit(this);
    keys->setClearButtonEnabled(true);
    keys->setAccessibleName(tr("Shortcut"));
    label->setBuddy(keys);
    message = new QLabel(this);
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(label);
    layout->addWidget(keys);
    layout->addWidget(message);
    layout->addWidget(buttons);
    // The field sets the width; the texts wrap to it.
    keys->setMinimumWidth(400);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(buttons, &QDialogButtonBox::accepted, this, &ShortcutDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ShortcutDialog::reject);
    connect(keys, &QKeySequenceEdit::editingFinished, this, &ShortcutDialog::keysEntered);
    keys->installEventFilter(this);
}

void ShortcutDialog::showKeyNames()
{
    // The field names keys as Qt does; the rest of the program as the desktop does ("Super").
    if (auto* field = keys->findChild<QLineEdit*>())
        field->setText(ShortcutKeeper::keyName(keys->keySequence()));
}

void ShortcutDialog::open()
{
    if (!isVisible()) {
        keys->setKeySequence(keeper_.keys());
        showKeyNames();
        message->setText(keeper_.status());
        keys->setFocus();
        show();
    }
    platform::bringForward(*this);
}

void ShortcutDialog::keysEntered()
{
    // A global shortcut is one key with its modifiers; the field would take up to four.
    const QKeySequence entered = keys->keySequence();
    if (entered.count() > 1)
        keys->setKeySequence(QKeySequence(entered[0]));
    showKeyNames();
    // Every key typed in the field is taken as the shortcut, Tab and Return too: from the
    // keyboard, OK is reached only this way.
    buttons->button(QDialogButtonBox::Ok)->setFocus();
}

void ShortcutDialog::accept()
{
    const QKeySequence entered = keys->keySequence();
    const QKeySequence chosen = entered.isEmpty() ? QKeySequence() : QKeySequence(entered[0]);
    const QString name = ShortcutKeeper::keyName(chosen);
    const QString kept =
        keeper_.keys().isEmpty()
            ? tr("There is no shortcut.")
            : tr("The shortcut stays %1.").arg(ShortcutKeeper::keyName(keeper_.keys()));
    switch (keeper_.change(chosen)) {
    case ShortcutKeeper::Change::Done:
        QDialog::accept();
        return;
    case ShortcutKeeper::Change::Unusable:
        message->setText(tr("%1 can't switch the line from any program: hold Ctrl, Alt or %2 "
                            "with the key (a function key may stand alone).")
                             .arg(name, platform::superKeyName()));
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
    keys->setFocus();
}

bool ShortcutDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == keys && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape alone cancels, as in any dialog, instead of becoming the shortcut.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            reject();
            return true;
        }
        // A lock key switched on or off on the way is no part of the keys.
        if (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock ||
            key->key() == Qt::Key_ScrollLock)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace app
