#include "app/ShortcutDialog.h"
#include "app/Switchboard.h"
#include "overlay/Form2.h"
#include "overlay/ReadingLine.h"
#include "settings/Form1.h"
#include "settings/Store.h"
#include "support/Fakes.h"
#include "support/FileSystem.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using State = platform::GlobalShortcut::State;

namespace {

const QString kStart = QStringLiteral("Start Using Glintrow");
const QString kStop = QStringLiteral("Turn Off Line");
const QKeySequence kDefault(Qt::META | Qt::ALT | Qt::Key_R);
const QKeySequence kOther(Qt::CTRL | Qt::ALT | Qt::Key_G);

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
    app::ShortcutDialog& openDialog()
    {
        board_->shortcutAction->trigger();
        app::ShortcutDialog& dialog = board_->dialog();
        return dialog;
    }
    // Types keys into the dialog's field, as the user does.
    static void type(app::ShortcutDialog& dialog, const QKeySequence& keys)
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
        store_ = std::make_unique<settings::Store>(storePath());
        form_ = std::make_unique<settings::Form1>(fake_->services(), *store_);
        form_->loadSettings();
        quits_ = 0;
        board_ =
            std::make_unique<app::Switchboard>(*form_, *store_, *desktop_, [this] { ++quits_; });
        form_->show();
        board_->start();
    }
    void cleanup()
    {
        board_.reset();
        form_.reset();
        store_.reset();
        desktop_.reset();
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

    void menuItemsDoWhatTheySay()
    {
        const QList<QAction*> actions = board_->menu().actions();
        QStringList texts;
        for (QAction* action : actions)
            texts << action->text();
        QCOMPARE(texts, (QStringList{kStart, "Show Settings", "Shortcut...", QString(), "Quit",
                                     "Reading Band"}));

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
        board_ =
            std::make_unique<app::Switchboard>(*form_, *store_, *desktop_, [this] { ++quits_; });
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
        app::ShortcutDialog& dialog = openDialog();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.keys->keySequence(), kDefault);
        QCOMPARE(dialog.keys->findChild<QLineEdit*>()->text(),
                 super(QStringLiteral("Super+Alt+R")));
        QCOMPARE(dialog.message->text(), super(QStringLiteral("Super+Alt+R switches the line on "
                                                              "and off.")));

        type(dialog, kOther);
        QVERIFY(dialog.buttons->button(QDialogButtonBox::Ok)->hasFocus());
        dialog.buttons->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(desktop_->asked.last(), kOther);
        QCOMPARE(stored(), std::optional<QString>(QStringLiteral("Ctrl+Alt+G")));

        // Reopened: the keys in force, not what was typed before.
        QCOMPARE(&openDialog(), &dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.keys->keySequence(), kOther);
        type(dialog, kDefault);
        dialog.buttons->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(desktop_->asked.last(), kDefault);
        QCOMPARE(stored(), std::optional<QString>(QStringLiteral("Meta+Alt+R")));
    }

    // Keys another program holds: the dialog stays open and says so; nothing changes.
    void dialogWithTakenKeys()
    {
        desktop_->taken << kOther;
        app::ShortcutDialog& dialog = openDialog();
        type(dialog, kOther);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Ctrl\\+Alt\\+G "
                                                                             "could not be")));
        dialog.buttons->button(QDialogButtonBox::Ok)->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.message->text(),
                 super(QStringLiteral("Ctrl+Alt+G could not be registered: another program uses "
                                      "it. The shortcut stays Super+Alt+R.")));
        QCOMPARE(desktop_->asked.last(), kDefault);
        QCOMPARE(desktop_->state(), State::Active);
        QVERIFY(!stored());

        // A plain letter would take a character from all typing.
        dialog.keys->setKeySequence(QKeySequence(Qt::Key_R));
        dialog.buttons->button(QDialogButtonBox::Ok)->click();
        QVERIFY(dialog.isVisible());
        QVERIFY2(dialog.message->text().startsWith(QLatin1String("R can't switch the line")),
                 qPrintable(dialog.message->text()));

        // Cleared: no shortcut.
        dialog.keys->clear();
        dialog.buttons->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(desktop_->state(), State::Off);
        QCOMPARE(stored(), std::optional<QString>(QStringLiteral("")));
    }

    void dialogKeepsOneKey()
    {
        app::ShortcutDialog& dialog = openDialog();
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

    // Escape alone cancels, as in any dialog; Cancel changes nothing either.
    void dialogCancelled()
    {
        app::ShortcutDialog& dialog = openDialog();
        dialog.keys->setFocus();
        QTest::keyClick(dialog.keys, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        openDialog();
        type(dialog, kOther);
        dialog.buttons->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(desktop_->asked, QList<QKeySequence>{kDefault});
        QVERIFY(!stored());
    }
};

QTEST_MAIN(TestSwitchboard)
#include "TestSwitchboard.moc"
