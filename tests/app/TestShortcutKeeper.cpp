#include "app/ShortcutKeeper.h"
#include "settings/Store.h"
#include "support/Fakes.h"
#include "support/FileSystem.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using State = platform::GlobalShortcut::State;
using Change = app::ShortcutKeeper::Change;

namespace {

const QKeySequence kDefault(Qt::META | Qt::ALT | Qt::Key_R);
const QKeySequence kOther(Qt::CTRL | Qt::ALT | Qt::Key_G);

QKeySequence keys(const char* portable)
{
    return QKeySequence::fromString(QLatin1String(portable), QKeySequence::PortableText);
}

} // namespace

class TestShortcutKeeper : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<settings::Store> store_;
    std::unique_ptr<fakes::GlobalShortcut> desktop_;
    std::unique_ptr<app::ShortcutKeeper> keeper_;

    QString storePath() const { return dir_->filePath(QStringLiteral("store.conf")); }
    // The stored shortcut text, read behind the store's back; nothing when there is none.
    std::optional<QString> stored() const
    {
        return support::storedValue(storePath(), QStringLiteral("Shortcut"));
    }
    void reopen()
    {
        keeper_.reset();
        store_ = std::make_unique<settings::Store>(storePath());
        keeper_ = std::make_unique<app::ShortcutKeeper>(*desktop_, *store_);
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        desktop_ = std::make_unique<fakes::GlobalShortcut>();
        reopen();
    }

    // The stored keys are taken at start; none stored, or a text that is no usable shortcut,
    // means the default, and nothing is written.
    void startTakesTheStoredKeys_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QKeySequence>("expected");
        QTest::newRow("nothing stored") << QByteArray() << kDefault;
        QTest::newRow("stored") << QByteArray("Shortcut=Ctrl+Alt+G\n") << kOther;
        QTest::newRow("none") << QByteArray("Shortcut=\n") << QKeySequence();
        QTest::newRow("garbage") << QByteArray("Shortcut=Ctrl+Alt+Banana\n") << kDefault;
        QTest::newRow("a plain letter") << QByteArray("Shortcut=R\n") << kDefault;
    }
    void startTakesTheStoredKeys()
    {
        QFETCH(QByteArray, file);
        QFETCH(QKeySequence, expected);
        if (!file.isEmpty()) {
            QFile out(storePath());
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("[General]\n" + file);
        }
        const auto bytes = [this] {
            QFile in(storePath());
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        };
        const QByteArray before = bytes();
        reopen();
        QSignalSpy changed(keeper_.get(), &app::ShortcutKeeper::changed);
        keeper_->start();
        QCOMPARE(desktop_->asked, QList<QKeySequence>{expected});
        QCOMPARE(keeper_->keys(), expected);
        QCOMPARE(keeper_->state(), expected.isEmpty() ? State::Off : State::Active);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(bytes(), before);
    }

    // The user's choice is stored only once the desktop took it; refused keys leave the old
    // ones in force. Changing and changing back works every time.
    void changes()
    {
        keeper_->start();
        desktop_->taken << keys("Ctrl+Alt+K");
        desktop_->failing << keys("Ctrl+Alt+F35");

        QCOMPARE(keeper_->change(kOther), Change::Done);
        QCOMPARE(keeper_->keys(), kOther);
        QCOMPARE(stored(), std::optional<QString>(QStringLiteral("Ctrl+Alt+G")));

        QTest::ignoreMessage(QtWarningMsg, "Glintrow: the shortcut Ctrl+Alt+K could not be "
                                           "registered: another program uses it.");
        QCOMPARE(keeper_->change(keys("Ctrl+Alt+K")), Change::Taken);
        QCOMPARE(desktop_->asked.last(), kOther);
        QCOMPARE(keeper_->keys(), kOther);
        QCOMPARE(keeper_->state(), State::Active);
        QCOMPARE(stored(), std::optional<QString>(QStringLiteral("Ctrl+Alt+G")));

        QTest::ignoreMessage(QtWarningMsg,
                             "Glintrow: the shortcut Ctrl+Alt+F35 could not be registered.");
        QCOMPARE(keeper_->change(keys("Ctrl+Alt+F35")), Change::Failed);
        QCOMPARE(keeper_->keys(), kOther);

        const qsizetype asked = desktop_->asked.size();
        QCOMPARE(keeper_->change(keys("R")), Change::Unusable);
        QCOMPARE(keeper_->change(keys("Ctrl+A, Ctrl+B")), Change::Unusable);
        QCOMPARE(desktop_->asked.size(), asked);

        QCOMPARE(keeper_->change(kDefault), Change::Done);
        QCOMPARE(stored(), std::optional<QString>(QStringLiteral("Meta+Alt+R")));
        QCOMPARE(keeper_->change(QKeySequence()), Change::Done);
        QCOMPARE(keeper_->state(), State::Off);
        QCOMPARE(stored(), std::optional<QString>(QStringLiteral("")));
        QCOMPARE(keeper_->change(kDefault), Change::Done);
        QCOMPARE(keeper_->state(), State::Active);

        // What was stored last is what the next start takes.
        desktop_->asked.clear();
        reopen();
        keeper_->start();
        QCOMPARE(desktop_->asked, QList<QKeySequence>{kDefault});
    }

    // The portal answers later: the choice is stored when asked for, and the desktop's own
    // name for the keys is what the user is told.
    void desktopAnsweringLater()
    {
        desktop_->answersLater = true;
        keeper_->start();
        QCOMPARE(keeper_->state(), State::Pending);
        QCOMPARE(keeper_->change(kOther), Change::Done);
        QCOMPARE(stored(), std::optional<QString>(QStringLiteral("Ctrl+Alt+G")));
        QSignalSpy changed(keeper_.get(), &app::ShortcutKeeper::changed);
        desktop_->answer(State::Active, QStringLiteral("Ctrl+Alt+H"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(keeper_->status(), QStringLiteral("Ctrl+Alt+H switches the line on and off."));
    }

    void status_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("expected");
        QTest::newRow("active") << int(State::Active)
                                << "Super+Alt+R switches the line on and off.";
        QTest::newRow("off") << int(State::Off) << "No shortcut is set.";
        QTest::newRow("pending") << int(State::Pending)
                                 << "Super+Alt+R: waiting for the desktop to take the shortcut.";
        QTest::newRow("taken")
            << int(State::Taken)
            << "No shortcut: Super+Alt+R could not be registered, another program uses it.";
        QTest::newRow("failed") << int(State::Failed)
                                << "No shortcut: Super+Alt+R could not be registered.";
        QTest::newRow("limited") << int(State::Limited)
                                 << "Super+Alt+R switches the line on and off while an X11 "
                                    "program has the focus; for every program, bind \"glintrow "
                                    "--toggle\" to a key in the desktop's keyboard settings.";
        QTest::newRow("unsupported") << int(State::Unsupported)
                                     << "No shortcut: this desktop lets no program take one; "
                                        "bind \"glintrow --toggle\" to a key in its keyboard "
                                        "settings.";
    }
    void status()
    {
        QFETCH(int, state);
        QFETCH(QString, expected);
        if (State(state) == State::Taken || State(state) == State::Failed)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Glintrow: ")));
        keeper_->start();
        desktop_->answer(State(state));
        expected.replace(QLatin1String("Super"), platform::superKeyName());
        QCOMPARE(keeper_->status(), expected);
    }

    // Keys another program holds at start are said once on standard error: where no tray
    // shows the tooltip, that is what tells.
    void takenAtStartIsSaidOnce()
    {
        desktop_->taken << kDefault;
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("Glintrow: the shortcut %1+Alt+R could "
                                                       "not be registered: another program uses "
                                                       "it.")
                                            .arg(platform::superKeyName())));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        keeper_->start();
        desktop_->answer(State::Taken);
        QCOMPARE(keeper_->state(), State::Taken);
        QCOMPARE(keeper_->keys(), kDefault);
    }

    // Keys another program held at start are asked for again until it lets them go; then they
    // switch the line, the tooltip says so, and nothing more is asked for.
    void takenKeysAreTriedAgain()
    {
        desktop_->taken << kDefault;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("another program")));
        keeper_->start();
        QCOMPARE(keeper_->state(), State::Taken);
        QTest::qWait(app::ShortcutKeeper::kRetryMs / 2);
        desktop_->taken.clear();
        QTest::ignoreMessage(QtInfoMsg,
                             qPrintable(QStringLiteral("Glintrow: the shortcut %1+Alt+R is "
                                                       "registered now.")
                                            .arg(platform::superKeyName())));
        QTRY_COMPARE_WITH_TIMEOUT(keeper_->state(), State::Active,
                                  app::ShortcutKeeper::kRetryMs * 2);
        QCOMPARE(keeper_->summary(false),
                 QStringLiteral("%1+Alt+R switches it on").arg(platform::superKeyName()));
        const qsizetype asked = desktop_->asked.size();
        QTest::qWait(app::ShortcutKeeper::kRetryMs + 500);
        QCOMPARE(desktop_->asked.size(), asked);
    }

    // Keys given up stay the keeper's: asked for again when taken up, and a change meanwhile is
    // tried, stored and given up again, or refused as ever.
    void keysGivenUpForAWhile()
    {
        keeper_->setTaking(false);
        keeper_->start();
        QCOMPARE(keeper_->state(), State::Off);
        QCOMPARE(keeper_->keys(), kDefault);
        QVERIFY(!desktop_->asked.contains(kDefault));
        QCOMPARE(keeper_->change(kOther), Change::Done);
        QCOMPARE(desktop_->asked.last(), QKeySequence());
        QCOMPARE(stored(), std::optional<QString>(QStringLiteral("Ctrl+Alt+G")));
        desktop_->taken << kDefault;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("another program")));
        QCOMPARE(keeper_->change(kDefault), Change::Taken);
        QCOMPARE(keeper_->state(), State::Off);
        keeper_->setTaking(true);
        QCOMPARE(desktop_->asked.last(), kOther);
        QCOMPARE(keeper_->state(), State::Active);
        keeper_->setTaking(false);
        QCOMPARE(keeper_->state(), State::Off);
        QCOMPARE(keeper_->keys(), kOther);
    }

    void pressesComeThrough()
    {
        keeper_->start();
        QSignalSpy activated(keeper_.get(), &app::ShortcutKeeper::activated);
        desktop_->press();
        desktop_->press();
        QCOMPARE(activated.count(), 2);
    }
};

QTEST_MAIN(TestShortcutKeeper)
#include "TestShortcutKeeper.moc"
