#pragma once

#include <QDialog>
#include <QTimer>
#include <deque>

class QCheckBox;
class QDialogButtonBox;
class QKeySequenceEdit;
class QLabel;
class QPushButton;
class QSpinBox;

namespace overlay {
class ReadingLine;
}

namespace platform {
class Autostart;
class ColourDialog;
} // namespace platform

namespace settings {
class Form1;
class Store;
} // namespace settings

namespace app {

class ShortcutKeeper;

// "Glintrow Options": the reading band (on or off, its height, dim colour and strength), the
// line's opacity, the keys of the program's shortcuts, whether the program starts with the
// desktop and whether the line comes on at start. Each change is in force and stored the moment
// it is made; what can't be done is said in the dialog and changes nothing. Reopened, it shows
// what is in force, the autostart entry as it is on disk; while open, it follows the band
// switched from elsewhere.
class OptionsDialog final : public QDialog
{
    Q_OBJECT

public:
    // The program's shortcuts, each with a field of its own.
    struct Shortcuts
    {
        ShortcutKeeper& line;
        ShortcutKeeper& band;
        ShortcutKeeper& hold;
        ShortcutKeeper& down;
        ShortcutKeeper& up;
    };

    // `form` switches the band and holds the line it dims around; `colours` picks the dim colour.
    OptionsDialog(const Shortcuts& shortcuts, settings::Form1& form, settings::Store& store,
                  platform::Autostart& autostart, platform::ColourDialog& colours,
                  QWidget* parent = nullptr);

    ~OptionsDialog() override;

    // Shows the dialog with the values in force, or brings it forward when it is open already.
    void open() override;
    void done(int result) override;

    // The field of one of the shortcuts, and what it says of the keys.
    QKeySequenceEdit* keysOf(const ShortcutKeeper& keeper) const;
    QLabel* messageOf(const ShortcutKeeper& keeper) const;

    QCheckBox* bandOn = nullptr;
    QSpinBox* bandHeight = nullptr;
    QPushButton* bandColour = nullptr;
    QSpinBox* bandStrength = nullptr;
    QSpinBox* lineOpacity = nullptr;
    // Shown where the desktop can't blend the band or the line.
    QLabel* blendNote = nullptr;
    QCheckBox* startWithDesktop = nullptr;
    QCheckBox* lineAtStart = nullptr;
    // The line's shortcut.
    QKeySequenceEdit* keys = nullptr;
    // What the keys do, or why the ones typed were not taken.
    QLabel* message = nullptr;
    // Why the program can't start with the desktop; empty when nothing went wrong.
    QLabel* startProblem = nullptr;
    QDialogButtonBox* buttons = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One shortcut's field and what it says.
    struct Row
    {
        ShortcutKeeper* keeper;
        QKeySequenceEdit* field;
        QLabel* message;
        // The field is being set by the program, not by the user.
        bool showing = false;
    };

    Row& addRow(ShortcutKeeper& keeper);
    Row* rowOf(const QObject* field);
    void startWithDesktopToggled(bool on);
    void lineAtStartToggled(bool on);
    void keysEntered(Row& row);
    void useKeys(Row& row, const QKeySequence& chosen);
    void showKeys(Row& row, const QKeySequence& shown);

    void showBand();
    void chooseBandColour();
    void showBandColour();
    void showBlending();
    overlay::ReadingLine& line();

    settings::Form1& form_;
    settings::Store& store_;
    platform::Autostart& autostart_;
    platform::ColourDialog& colours_;
    // The line's first. A deque: the rows' handlers hold on to them.
    std::deque<Row> rows_;
    // A compositing manager that starts or stops while the dialog is open.
    QTimer blendWatch_;
};

} // namespace app
