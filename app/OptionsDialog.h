#pragma once

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QKeySequenceEdit;
class QLabel;

namespace platform {
class Autostart;
}

namespace settings {
class Store;
}

namespace app {

class ShortcutKeeper;

// "Glintrow Options": whether the program starts with the desktop, whether the line comes on at
// start, and the keys that switch the line from any program. Each change is in force and
// stored the moment it is made; what can't be done is said in the dialog and changes nothing.
// Reopened, it shows what is in force, the autostart entry as it is on disk.
class OptionsDialog final : public QDialog
{
    Q_OBJECT

public:
    OptionsDialog(ShortcutKeeper& keeper, settings::Store& store, platform::Autostart& autostart,
                  QWidget* parent = nullptr);

    ~OptionsDialog() override;

    // Shows the dialog with the values in force, or brings it forward when it is open already.
    void open() override;
    void done(int result) override;

    QCheckBox* startWithDesktop = nullptr;
    QCheckBox* lineAtStart = nullptr;
    QKeySequenceEdit* keys = nullptr;
    // What the keys do, or why the ones typed were not taken.
    QLabel* message = nullptr;
    // Why the program can't start with the desktop; empty when nothing went wrong.
    QLabel* startProblem = nullptr;
    QDialogButtonBox* buttons = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startWithDesktopToggled(bool on);
    void lineAtStartToggled(bool on);
    void keysEntered();
    void useKeys(const QKeySequence& chosen);
    void showKeys(const QKeySequence& shown);

    ShortcutKeeper& keeper_;
    settings::Store& store_;
    platform::Autostart& autostart_;
    // The field is being set by the program, not by the user.
    bool showingKeys_ = false;
};

} // namespace app
