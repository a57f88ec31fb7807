#include "app/OptionsDialog.h"
#include "app/Switchboard.h"
#include "overlay/Form2.h"
#include "overlay/ReadingLine.h"
#include "settings/Form1.h"
#include "settings/Store.h"
#include "support/Fakes.h"
#include "support/FileSystem.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using State = platform::GlobalShortcut::State;

namespace {

const QString kStart = QStringLiteral("Start Using Glintrow");
const QString kStop = QStringLiteral("Turn Off Line");
const QKeySequence kDefault(Qt::META | Qt::ALT | Qt::Key_R);
const QKeySequence kOther(Qt::CTRL | Qt::ALT | Qt::Key_G);
const QKeySequence kHold(Qt::META | Qt::ALT | Qt::Key_H);
const QKeySequence kDown(Qt::META | Qt::ALT | Qt::Key_Down);
const QKeySequence kUp(Qt::META | Qt::ALT | Qt::Key_Up);
const QKeySequence kBand(Qt::META | Qt::ALT | Qt::Key_B);

QString super(QString text)
{
    return text.replace(QLatin1String("Super"), platform::superKeyName());
}

} // namespace

class TestSwitchboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<fakes::Services> fake_;
    std::unique_ptr<fakes::GlobalShortcut> desktop_;
    // The hold's keys and the step keys.
    std::unique_ptr<fakes::GlobalShortcut> holdKeys_, downKeys_, upKeys_;
    // The band's keys.
    std::unique_ptr<fakes::GlobalShortcut> bandKeys_;
    fakes::Autostart autostart_;
    std::unique_ptr<settings::Store> store_;
    std::unique_ptr<settings::Form1> form_;
    std::unique_ptr<app::Switchboard> board_;
    int quits_ = 0;

    QString storePath() const { return dir_->filePath(QStringLiteral("store.conf")); }
    // The stored shortcut text, read behind the store's back; nothing when there is none.
    std::optional<QString> stored() const
    {
        return support::storedValue(storePath(), QStringLiteral("Shortcut"));
    }
    bool lineShown() const
    {
        return form_->line().form2Loaded() && form_->line().form2().isVisible() &&
               form_->line().Timer1().isActive();
    }
    std::unique_ptr<app::Switchboard> newBoard()
    {
        return std::make_unique<app::Switchboard>(
            *form_, *store_, *desktop_, autostart_, [this] { ++quits_; },
            app::HoldShortcuts{*holdKeys_, *downKeys_, *upKeys_}, *bandKeys_, fake_->colourDialog);
    }
    QPoint linePos() { return form_->line().form2().pos(); }
    std::optional<QString> storedAt(const char* key) const
    {
        return support::storedValue(storePath(), QLatin1String(key));
    }
    // A number typed into a spin box, which takes it as the focus moves on.
    static void typeNumber(QSpinBox* box, const char* number)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(number));
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // The line placed beside the pointer at `at` by a tick.
    void pointerAt(QPoint at)
    {
        fake_->pointer.positions = {at};
        form_->line().Timer1_Timer();
    }
    app::OptionsDialog& openDialog()
    {
        board_->optionsAction->trigger();
        app::OptionsDialog& dialog = board_->dialog();
        return dialog;
    }
    // Types keys into the dialog's field, as the user does.
    static void type(app::OptionsDialog& dialog, const QKeySequence& keys)
    {
        dialog.keys->setFocus();
        for (int i = 0; i < keys.count(); ++i)
            QTest::keyClick(dialog.keys, keys[i].key(), keys[i].keyboardModifiers());
        // The field takes a further key for a second of silence, then reports.
        QSignalSpy finished(dialog.keys, &QKeySequenceEdit::editingFinished);
        QVERIFY(finished.wait(3000));
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        fake_ = std::make_unique<fakes::Services>();
        desktop_ = std::make_unique<fakes::GlobalShortcut>();
        holdKeys_ = std::make_unique<fakes::GlobalShortcut>();
        downKeys_ = std::make_unique<fakes::GlobalShortcut>();
        upKeys_ = std::make_unique<fakes::GlobalShortcut>();
        bandKeys_ = std::make_unique<fakes::GlobalShortcut>();
        store_ = std::make_unique<settings::Store>(storePath());
        form_ = std::make_unique<settings::Form1>(fake_->services(), *store_);
        form_->loadSettings();
        quits_ = 0;
        autostart_ = fakes::Autostart();
        board_ = newBoard();
        form_->show();
        board_->start();
    }
    void cleanup()
    {
        board_.reset();
        form_.reset();
        store_.reset();
        desktop_.reset();
        holdKeys_.reset();
        downKeys_.reset();
        upKeys_.reset();
        bandKeys_.reset();
    }

    // The shortcut is a click on the start/stop button: the caption changes with the line,
    // again and again, and the menu and tooltip follow.
    void shortcutSwitchesAsTheButtonDoes()
    {
        QCOMPARE(desktop_->asked, QList<QKeySequence>{kDefault});
        for (int round = 0; round < 2; ++round) {
            desktop_->press();
            QCOMPARE(form_->PushButton3->text(), kStop);
            QVERIFY(lineShown());
            QCOMPARE(form_->line().SavedCaption(), kStart);
            QCOMPARE(board_->toggleAction->text(), kStop);
            QCOMPARE(board_->toolTip(),
                     super(QStringLiteral("Glintrow: the line is on\nSuper+Alt+R switches it "
                                          "off")));
            desktop_->press();
            QCOMPARE(form_->PushButton3->text(), kStart);
            QVERIFY(!form_->line().form2Loaded());
            QVERIFY(!form_->line().Timer1().isActive());
            QCOMPARE(board_->toggleAction->text(), kStart);
            QCOMPARE(board_->toolTip(),
                     super(QStringLiteral("Glintrow: the line is off\nSuper+Alt+R switches it "
                                          "on")));
        }
        // A click on the button itself shows in the menu as well.
        form_->PushButton3->click();
        QCOMPARE(board_->toggleAction->text(), kStop);
        desktop_->press();
        QCOMPARE(form_->PushButton3->text(), kStart);
        QVERIFY(fake_->messages.shown.empty());
    }

    // The hold shortcut holds the line that is on, and lets it go; the step keys are taken only
    // while it is held, and move it. Switching the line off lets it go as well. The menu and
    // the tooltip show the hold. Twice over.
    void holdAndStepByTheKeys()
    {
        QCOMPARE(holdKeys_->asked, QList<QKeySequence>{kHold});
        QCOMPARE(holdKeys_->state(), State::Active);
        QVERIFY(!board_->holdAction->isEnabled());
        holdKeys_->press();
        QVERIFY(!board_->hold().held());
        for (auto* keys : {downKeys_.get(), upKeys_.get()}) {
            QCOMPARE(keys->state(), State::Off);
            QVERIFY(!keys->asked.contains(kDown) && !keys->asked.contains(kUp));
        }

        for (int round = 0; round < 2; ++round) {
            desktop_->press();
            QVERIFY(board_->holdAction->isEnabled());
            QVERIFY(!board_->holdAction->isChecked());
            pointerAt(QPoint(100, 500));
            QCOMPARE(linePos(), QPoint(101, 501));

            holdKeys_->press();
            QVERIFY(board_->hold().held());
            QVERIFY(board_->holdAction->isChecked());
            QCOMPARE(downKeys_->asked.last(), kDown);
            QCOMPARE(upKeys_->asked.last(), kUp);
            QCOMPARE(downKeys_->state(), State::Active);
            QCOMPARE(board_->toolTip(),
                     super(QStringLiteral("Glintrow: the line is held\nSuper+Alt+R switches it "
                                          "off\nSuper+Alt+Down and Super+Alt+Up move it down "
                                          "and up; Super+Alt+H lets it go")));
            pointerAt(QPoint(300, 300));
            QCOMPARE(linePos(), QPoint(101, 501));
            downKeys_->press();
            QCOMPARE(linePos(), QPoint(101, 525));
            upKeys_->press();
            upKeys_->press();
            QCOMPARE(linePos(), QPoint(101, 477));

            if (round == 0) {
                holdKeys_->press();
                QCOMPARE(linePos(), QPoint(301, 301));
                QCOMPARE(board_->toolTip(),
                         super(QStringLiteral("Glintrow: the line is on\nSuper+Alt+R switches "
                                              "it off")));
                desktop_->press();
            } else {
                desktop_->press();
            }
            QCOMPARE(form_->PushButton3->text(), kStart);
            QVERIFY(!board_->hold().held());
            QVERIFY(!board_->holdAction->isChecked());
            QVERIFY(!board_->holdAction->isEnabled());
            QCOMPARE(downKeys_->state(), State::Off);
            QCOMPARE(upKeys_->state(), State::Off);
        }
        // On again: it follows the pointer.
        desktop_->press();
        QVERIFY(!board_->hold().held());
        pointerAt(QPoint(200, 200));
        QCOMPARE(linePos(), QPoint(201, 201));
        // The menu item holds and lets go as the keys do.
        board_->holdAction->trigger();
        QVERIFY(board_->hold().held());
        QVERIFY(board_->holdAction->isChecked());
        board_->holdAction->trigger();
        QVERIFY(!board_->hold().held());
        QVERIFY(fake_->messages.shown.empty());
    }

    // Keys another of the program's shortcuts has fall back to the default, else to none;
    // the stored texts stay.
    void clashingKeysFallBack()
    {
        board_.reset();
        store_->write(settings::Key::HoldShortcut, QStringLiteral("Meta+Alt+R"));
        store_->write(settings::Key::StepUpShortcut, QStringLiteral("Meta+Alt+Down"));
        store_->write(settings::Key::BandShortcut, QStringLiteral("Meta+Alt+H"));
        holdKeys_->asked.clear();
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(super(QStringLiteral(
                                 "Glintrow: the keys Super+Alt+R of HoldShortcut are those of "
                                 "Shortcut already; HoldShortcut is Super+Alt+H."))));
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(super(QStringLiteral("Glintrow: the keys Super+Alt+Down of StepUpShortcut "
                                            "are those of StepDownShortcut already; "
                                            "StepUpShortcut is Super+Alt+Up."))));
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(super(QStringLiteral(
                                 "Glintrow: the keys Super+Alt+H of BandShortcut are those of "
                                 "HoldShortcut already; BandShortcut is Super+Alt+B."))));
        board_ = newBoard();
        board_->start();
        QCOMPARE(board_->shortcut().keys(), kDefault);
        QCOMPARE(holdKeys_->asked, QList<QKeySequence>{kHold});
        QCOMPARE(board_->hold().upKeys().keys(), kUp);
        QCOMPARE(board_->bandShortcut().keys(), kBand);
        QCOMPARE(support::storedValue(storePath(), QStringLiteral("HoldShortcut")),
                 std::optional<QString>(QStringLiteral("Meta+Alt+R")));
        // A change to keys another shortcut has changes nothing.
        QCOMPARE(board_->shortcut().change(kHold), app::ShortcutKeeper::Change::InUse);
        QCOMPARE(board_->hold().downKeys().change(kDefault), app::ShortcutKeeper::Change::InUse);
        QCOMPARE(desktop_->asked.last(), kDefault);
    }

    // The band's keys switch the band as the menu's item does, twice over, and no other
    // shortcut may have them, nor the band another's.
    void bandShortcut()
    {
        QCOMPARE(bandKeys_->asked, QList<QKeySequence>{kBand});
        QCOMPARE(bandKeys_->state(), State::Active);
        desktop_->press();
        for (int round = 0; round < 2; ++round) {
            bandKeys_->press();
            QVERIFY(form_->bandOn());
            QVERIFY(board_->bandAction->isChecked());
            QCOMPARE(storedAt("Band"), std::optional<QString>(QStringLiteral("1")));
            bandKeys_->press();
            QVERIFY(!form_->bandOn());
            QVERIFY(!board_->bandAction->isChecked());
            QCOMPARE(storedAt("Band"), std::optional<QString>(QStringLiteral("0")));
        }
        QCOMPARE(form_->PushButton3->text(), kStop);
        using Change = app::ShortcutKeeper::Change;
        QCOMPARE(board_->bandShortcut().change(kDefault), Change::InUse);
        QCOMPARE(board_->bandShortcut().change(kDown), Change::InUse);
        QCOMPARE(board_->shortcut().change(kBand), Change::InUse);
        QCOMPARE(board_->hold().holdKeys().change(kBand), Change::InUse);
        QCOMPARE(bandKeys_->asked, QList<QKeySequence>{kBand});

        // Its field in the dialog, by the line's rules.
        app::OptionsDialog& dialog = openDialog();
        QKeySequenceEdit* field = dialog.keysOf(board_->bandShortcut());
        QLabel* said = dialog.messageOf(board_->bandShortcut());
        QCOMPARE(field->accessibleName(), QStringLiteral("Band shortcut"));
        QCOMPARE(said->text(),
                 super(QStringLiteral("Super+Alt+B switches the reading band on and off.")));
        const auto typeBand = [&](const QKeySequence& keys) {
            field->setFocus();
            QTest::keyClick(field, keys[0].key(), keys[0].keyboardModifiers());
            QSignalSpy finished(field, &QKeySequenceEdit::editingFinished);
            QVERIFY(finished.wait(3000));
        };
        typeBand(kDefault);
        QCOMPARE(said->text(), super(QStringLiteral("Super+Alt+R is one of Glintrow's other "
                                                    "shortcuts. The shortcut stays Super+Alt+B.")));
        QCOMPARE(field->keySequence(), kBand);
        bandKeys_->taken << kOther;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Ctrl\\+Alt\\+G "
                                                                             "could not be")));
        typeBand(kOther);
        QCOMPARE(said->text(),
                 super(QStringLiteral("Ctrl+Alt+G could not be registered: another program uses "
                                      "it. The shortcut stays Super+Alt+B.")));
        QCOMPARE(board_->bandShortcut().keys(), kBand);
        QVERIFY(!storedAt("BandShortcut"));
        typeBand(QKeySequence(Qt::Key_B));
        QVERIFY2(said->text().startsWith(QLatin1String("B can't switch the band")),
                 qPrintable(said->text()));
        const QKeySequence kF9(Qt::Key_F9);
        typeBand(kF9);
        QCOMPARE(bandKeys_->asked.last(), kF9);
        QCOMPARE(storedAt("BandShortcut"), std::optional<QString>(QStringLiteral("F9")));
        QCOMPARE(storedAt("Shortcut"), std::nullopt);
        bandKeys_->press();
        QVERIFY(form_->bandOn());
        QVERIFY(dialog.bandOn->isChecked());
    }

    // Each of the band's controls and the line's opacity is in force at once, in the running
    // band and line, and stored; typed out of bounds, a number is clamped. Reopened, the dialog
    // shows what is in force; open, it follows the band switched from the tray or --band.
    void dialogBandControls()
    {
        desktop_->press();
        pointerAt(QPoint(100, 500));
        app::OptionsDialog& dialog = openDialog();
        overlay::Band& band = form_->line().band();
        QVERIFY(!dialog.bandOn->isChecked());
        QCOMPARE(dialog.bandHeight->value(), 40);
        QCOMPARE(dialog.bandStrength->value(), 60);
        QCOMPARE(dialog.lineOpacity->value(), 100);
        QCOMPARE(dialog.bandColour->accessibleDescription(), QStringLiteral("#000000"));
        for (QWidget* control :
             std::initializer_list<QWidget*>{dialog.bandOn, dialog.bandHeight, dialog.bandColour,
                                             dialog.bandStrength, dialog.lineOpacity})
            QVERIFY(!control->accessibleName().isEmpty());
        // Qt's offscreen platform blends: no note.
        QVERIFY(!dialog.blendNote->isVisibleTo(&dialog));

        dialog.bandOn->click();
        QVERIFY(form_->bandOn());
        QVERIFY(board_->bandAction->isChecked());
        QCOMPARE(storedAt("Band"), std::optional<QString>(QStringLiteral("1")));
        dialog.bandHeight->setValue(120);
        QCOMPARE(band.height(), 120);
        QCOMPARE(storedAt("BandHeight"), std::optional<QString>(QStringLiteral("120")));
        dialog.bandStrength->stepUp();
        QCOMPARE(band.strength(), 61);
        QCOMPARE(storedAt("BandOpacity"), std::optional<QString>(QStringLiteral("61")));
        dialog.lineOpacity->setValue(50);
        QCOMPARE(form_->line().lineOpacity(), 50);
        QVERIFY(qAbs(form_->line().form2().windowOpacity() - 0.5) < 0.01);
        QCOMPARE(storedAt("LineOpacity"), std::optional<QString>(QStringLiteral("50")));

        // The colour through the platform's dialog; cancelled, nothing changes.
        fake_->colourDialog.pick = 0x0000FF;
        dialog.bandColour->click();
        QCOMPARE(band.colour(), 0x0000FF);
        QCOMPARE(band.strength(), 61);
        QCOMPARE(storedAt("BandColor"), std::optional<QString>(QStringLiteral("255")));
        QCOMPARE(dialog.bandColour->accessibleDescription(), QStringLiteral("#ff0000"));
        fake_->colourDialog.pick.reset();
        dialog.bandColour->click();
        QCOMPARE(fake_->colourDialog.shows, 2);
        QCOMPARE(band.colour(), 0x0000FF);

        // Typed past the bounds: clamped, as the store would read them.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        typeNumber(dialog.bandHeight, "5000");
        QCOMPARE(dialog.bandHeight->value(), 1000);
        QCOMPARE(band.height(), 1000);
        QCOMPARE(storedAt("BandHeight"), std::optional<QString>(QStringLiteral("1000")));
        typeNumber(dialog.bandHeight, "3");
        QCOMPARE(band.height(), 8);
        typeNumber(dialog.bandStrength, "99");
        QCOMPARE(band.strength(), 95);
        typeNumber(dialog.lineOpacity, "5");
        QCOMPARE(form_->line().lineOpacity(), 10);
        QCOMPARE(storedAt("LineOpacity"), std::optional<QString>(QStringLiteral("10")));

        // Switched from elsewhere while open.
        form_->toggleBand();
        QVERIFY(!dialog.bandOn->isChecked());
        board_->bandAction->trigger();
        QVERIFY(dialog.bandOn->isChecked());
        dialog.bandOn->click();
        QVERIFY(!form_->bandOn());
        dialog.reject();

        // Reopened: what is in force, also what changed while it was closed.
        form_->toggleBand();
        openDialog();
        QVERIFY(dialog.bandOn->isChecked());
        QCOMPARE(dialog.bandHeight->value(), 8);
        QCOMPARE(dialog.bandStrength->value(), 95);
        QCOMPARE(dialog.lineOpacity->value(), 10);
        QCOMPARE(dialog.bandColour->accessibleDescription(), QStringLiteral("#ff0000"));
        QVERIFY(fake_->messages.shown.empty());
    }

    void menuItemsDoWhatTheySay()
    {
        const QList<QAction*> actions = board_->menu().actions();
        QStringList texts;
        for (QAction* action : actions)
            texts << action->text();
        QCOMPARE(texts, (QStringList{kStart, "Hold the Line", "Reading Band", "Show Settings",
                                     "Options...", QString(), "Quit"}));
        // The settings window's context menu opens the dialog too.
        QCOMPARE(form_->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(form_->actions(), QList<QAction*>{board_->optionsAction});

        board_->toggleAction->trigger();
        QCOMPARE(form_->PushButton3->text(), kStop);
        QVERIFY(lineShown());
        board_->toggleAction->trigger();
        QCOMPARE(form_->PushButton3->text(), kStart);

        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        form_->showMinimized();
        QTRY_VERIFY(form_->isMinimized());
        board_->showAction->trigger();
        QTRY_VERIFY(!form_->isMinimized());
        QTRY_VERIFY(form_->isActiveWindow());

        // The band's item switches the band and stores it, and shows it switched from
        // elsewhere (glintrow --band), so that its next click switches it back.
        QVERIFY(board_->bandAction->isCheckable() && !board_->bandAction->isChecked());
        for (const bool on : {true, false, true}) {
            board_->bandAction->trigger();
            QCOMPARE(form_->bandOn(), on);
            QCOMPARE(store_->band(), on);
        }
        form_->toggleBand();
        QVERIFY(!board_->bandAction->isChecked());
        board_->bandAction->trigger();
        QVERIFY(form_->bandOn());

        QCOMPARE(quits_, 0);
        board_->quitAction->trigger();
        QCOMPARE(quits_, 1);
    }

    // Where the desktop has no tray (Qt's offscreen platform has none) nothing shows and
    // nothing is said; the shortcut and the menu's work go on.
    void noTray()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("(?i)tray|^Glintrow")));
        board_.reset();
        board_ = newBoard();
        board_->start();
        QTest::qWait(50);
        QVERIFY(!board_->trayIcon());
        desktop_->press();
        QCOMPARE(form_->PushButton3->text(), kStop);
    }

    void tooltipSaysWhichShortcutIsActive()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Glintrow: ")));
        desktop_->answer(State::Taken);
        QCOMPARE(board_->toolTip(),
                 super(QStringLiteral("Glintrow: the line is off\nNo shortcut: Super+Alt+R is "
                                      "taken by another program")));
        desktop_->answer(State::Off);
        QCOMPARE(board_->toolTip(), QStringLiteral("Glintrow: the line is off\nNo shortcut is "
                                                   "set"));
        desktop_->answer(State::Unsupported);
        QVERIFY(board_->toolTip().contains(QLatin1String("glintrow --toggle")));
    }

    // The dialog opens with the keys in force, takes new ones, is reopened, and changes them
    // back; the old keys stop working once the new ones are in force.
    void dialogChangesTheShortcutAndBack()
    {
        app::OptionsDialog& dialog = openDialog();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.keys->keySequence(), kDefault);
        QCOMPARE(dialog.keys->findChild<QLineEdit*>()->text(),
                 super(QStringLiteral("Super+Alt+R")));
        QCOMPARE(dialog.message->text(), super(QStringLiteral("Super+Alt+R switches the line on "
                                                              "and off.")));

        type(dialog, kOther);
        // In force and stored at once; the focus leaves the field.
        QCOMPARE(desktop_->asked.last(), kOther);
        QCOMPARE(stored(), std::optional<QString>(QStringLiteral("Ctrl+Alt+G")));
        QVERIFY(dialog.buttons->button(QDialogButtonBox::Close)->hasFocus());
        dialog.buttons->button(QDialogButtonBox::Close)->click();
        QVERIFY(!dialog.isVisible());

        // Reopened: the keys in force, not what was typed before.
        QCOMPARE(&openDialog(), &dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.keys->keySequence(), kOther);
        type(dialog, kDefault);
        dialog.buttons->button(QDialogButtonBox::Close)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(desktop_->asked.last(), kDefault);
        QCOMPARE(stored(), std::optional<QString>(QStringLiteral("Meta+Alt+R")));
    }

    // Keys another program holds: the dialog stays open and says so; nothing changes.
    void dialogWithTakenKeys()
    {
        desktop_->taken << kOther;
        app::OptionsDialog& dialog = openDialog();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Ctrl\\+Alt\\+G "
                                                                             "could not be")));
        type(dialog, kOther);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.message->text(),
                 super(QStringLiteral("Ctrl+Alt+G could not be registered: another program uses "
                                      "it. The shortcut stays Super+Alt+R.")));
        QCOMPARE(desktop_->asked.last(), kDefault);
        QCOMPARE(desktop_->state(), State::Active);
        QVERIFY(!stored());
        // The field shows the keys in force again.
        QCOMPARE(dialog.keys->keySequence(), kDefault);

        // A plain letter would take a character from all typing.
        type(dialog, QKeySequence(Qt::Key_R));
        QVERIFY(dialog.isVisible());
        QVERIFY2(dialog.message->text().startsWith(QLatin1String("R can't switch the line")),
                 qPrintable(dialog.message->text()));
        QCOMPARE(desktop_->asked.last(), kDefault);

        // Backspace: no shortcut.
        QTest::keyClick(dialog.keys, Qt::Key_Backspace);
        QVERIFY(dialog.isVisible());
        QCOMPARE(desktop_->state(), State::Off);
        QCOMPARE(stored(), std::optional<QString>(QStringLiteral("")));
    }

    void dialogKeepsOneKey()
    {
        app::OptionsDialog& dialog = openDialog();
        dialog.keys->setFocus();
        // Lock keys switched on the way are no keys of the shortcut.
        QTest::keyClick(dialog.keys, Qt::Key_CapsLock);
        QTest::keyClick(dialog.keys, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dialog.keys, Qt::Key_NumLock);
        QTest::keyClick(dialog.keys, Qt::Key_B, Qt::ControlModifier);
        QSignalSpy finished(dialog.keys, &QKeySequenceEdit::editingFinished);
        QVERIFY(finished.wait(3000));
        QCOMPARE(dialog.keys->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_A));
    }

    // Escape alone closes, as in any dialog; keys still being typed then are dropped. Tab and
    // Shift+Tab leave the field instead of becoming the keys.
    void dialogFromTheKeyboard()
    {
        app::OptionsDialog& dialog = openDialog();
        QTRY_VERIFY(dialog.startWithDesktop->hasFocus());
        dialog.keys->setFocus();
        QTest::keyClick(dialog.keys, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        openDialog();
        dialog.keys->setFocus();
        QTest::keyClick(dialog.keys, Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(dialog.keys, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QTest::qWait(1500);
        QCOMPARE(desktop_->asked, QList<QKeySequence>{kDefault});
        QVERIFY(!stored());

        openDialog();
        dialog.keys->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(dialog.keys, Qt::Key_Tab);
        QVERIFY(dialog.buttons->button(QDialogButtonBox::Close)->hasFocus());
        dialog.keys->setFocus();
        QTest::keyClick(dialog.keys, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(dialog.lineAtStart->hasFocus());
        QTest::qWait(1500);
        QCOMPARE(desktop_->asked, QList<QKeySequence>{kDefault});
        QVERIFY(!stored());
    }

    // Each box is in force and stored when clicked; reopened, the dialog shows what is on disk
    // and in the store, not what it showed before. A failure is said and leaves the box as the
    // disk has it.
    void dialogOptions()
    {
        app::OptionsDialog& dialog = openDialog();
        QVERIFY(!dialog.startWithDesktop->isChecked());
        QVERIFY(!dialog.lineAtStart->isChecked());
        QCOMPARE(autostart_.renewals, 2); // at start and when opened

        dialog.startWithDesktop->click();
        QVERIFY(autostart_.on);
        QVERIFY(dialog.startWithDesktop->isChecked());
        dialog.lineAtStart->click();
        QCOMPARE(support::storedValue(storePath(), QStringLiteral("LineAtStart")),
                 std::optional<QString>(QStringLiteral("1")));
        QVERIFY(store_->lineAtStart());
        dialog.reject();

        // The entry removed by hand reads as unticked.
        autostart_.on = false;
        openDialog();
        QVERIFY(!dialog.startWithDesktop->isChecked());
        QVERIFY(dialog.lineAtStart->isChecked());
        dialog.lineAtStart->click();
        QCOMPARE(support::storedValue(storePath(), QStringLiteral("LineAtStart")),
                 std::optional<QString>(QStringLiteral("0")));

        autostart_.failure = QStringLiteral("The folder could not be made.");
        dialog.startWithDesktop->click();
        QVERIFY(!autostart_.on);
        QVERIFY(!dialog.startWithDesktop->isChecked());
        QCOMPARE(dialog.startProblem->text(), autostart_.failure);
        QVERIFY(dialog.startProblem->isVisibleTo(&dialog));
        autostart_.failure.clear();
        dialog.startWithDesktop->click();
        QVERIFY(autostart_.on);
        QVERIFY(!dialog.startProblem->isVisibleTo(&dialog));
        dialog.reject();

        // glintrow --options, from a later start.
        board_->command(app::Command::Options);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.startWithDesktop->isChecked());
    }
};

QTEST_MAIN(TestSwitchboard)
#include "TestSwitchboard.moc"
