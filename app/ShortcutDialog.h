#pragma once

#include <QDialog>

class QDialogButtonBox;
class QKeySequenceEdit;
class QLabel;

namespace app {

class ShortcutKeeper;

// Where the user sets the keys that switch the line from any program: a key field, OK and
// Cancel. Keys the desktop refuses keep the dialog open with the reason; the keys held so far
// stay in force.
class ShortcutDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit ShortcutDialog(ShortcutKeeper& keeper, QWidget* parent = nullptr);

    // Shows the dialog with the keys in force, or brings it forward when it is open already.
    void open() override;
    void accept() override;

    QKeySequenceEdit* keys = nullptr;
    QLabel* message = nullptr;
    QDialogButtonBox* buttons = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keysEntered();
    void showKeyNames();

    ShortcutKeeper& keeper_;
};

} // namespace app
