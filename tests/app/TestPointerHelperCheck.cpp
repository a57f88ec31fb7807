#include "app/PointerHelperCheck.h"
#include "settings/Store.h"
#include "support/Fakes.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using app::PointerHelperCheck;
using Desktop = platform::PointerHelper::Desktop;
using State = platform::PointerHelper::State;

Q_DECLARE_METATYPE(Desktop)
Q_DECLARE_METATYPE(State)

class TestPointerHelperCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    fakes::PointerHelper helper;
    fakes::MessageBox messages;
    std::unique_ptr<settings::Store> store;
    QWidget window;

    QString storePath() const { return folder.filePath(QStringLiteral("store.conf")); }

    // One start of the program: a new check on the same store.
    void start()
    {
        PointerHelperCheck check(helper, messages, *store, &window);
        check.run();
    }

    std::unique_ptr<PointerHelperCheck> startKept()
    {
        auto check = std::make_unique<PointerHelperCheck>(helper, messages, *store, &window);
        check->run();
        return check;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(folder.isValid());
        QFile::remove(storePath());
        helper = fakes::PointerHelper();
        messages = fakes::MessageBox();
        store = std::make_unique<settings::Store>(storePath());
    }

    void quietWhereTheHelperWorks_data()
    {
        QTest::addColumn<Desktop>("desktop");
        QTest::newRow("X11 or Windows") << Desktop::Other;
        QTest::newRow("KWin") << Desktop::KWin;
        QTest::newRow("GNOME Shell") << Desktop::GnomeShell;
    }
    void quietWhereTheHelperWorks()
    {
        QFETCH(Desktop, desktop);
        helper.status = {desktop, State::Working};
        start();
        QCOMPARE(helper.checks, 1);
        QVERIFY(messages.asked.empty());
        QVERIFY(messages.shown.empty());
        QVERIFY(helper.notices.isEmpty());
    }

    void saysOnceWhereNoHelperCanWork_data()
    {
        QTest::addColumn<Desktop>("desktop");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("says");
        QTest::newRow("sway and other compositors")
            << Desktop::Wayland << State::Missing
            << QStringLiteral("the line follows the pointer over X11 programs only");
        QTest::newRow("KWin without the script")
            << Desktop::KWin << State::Missing << QStringLiteral("KWin could not start");
        QTest::newRow("GNOME extension not loaded")
            << Desktop::GnomeShell << State::Missing << QStringLiteral("next login");
        QTest::newRow("GNOME extension broken")
            << Desktop::GnomeShell << State::Unusable << QStringLiteral("does not run");
    }
    void saysOnceWhereNoHelperCanWork()
    {
        QFETCH(Desktop, desktop);
        QFETCH(State, state);
        QFETCH(QString, says);
        helper.status = {desktop, state};
        start();
        QCOMPARE(helper.notices.size(), 1);
        QVERIFY2(helper.notices[0].contains(says), qPrintable(helper.notices[0]));
        QVERIFY(helper.notices[0].contains(QStringLiteral("X11 programs only")));
        QVERIFY(!helper.notices[0].contains(QLatin1Char('\n')));
        QVERIFY(messages.asked.empty());
        QCOMPARE(store->helperAsked(), PointerHelperCheck::kNotAsked);
    }

    void asksOnceAndSwitchesTheExtensionOn()
    {
        helper.status = {Desktop::GnomeShell, State::Off};
        start();
        QCOMPARE(messages.asked.size(), std::size_t(1));
        QCOMPARE(messages.asked[0].beside, &window);
        QVERIFY(messages.asked[0].text.contains(QStringLiteral("\"Helper\"")));
        QVERIFY(helper.notices.isEmpty());

        // The check object is gone by now in this start; the answer still counts.
        auto kept = startKept();
        QCOMPARE(messages.asked.size(), std::size_t(2));
        messages.asked[1].answer(true);
        QCOMPARE(helper.enables, 1);
        QCOMPARE(store->helperAsked(), PointerHelperCheck::kSwitchedOn);
        QVERIFY(messages.shown.empty());
        QVERIFY(helper.notices.isEmpty());

        // Later starts don't ask again, whatever the extension's state.
        kept.reset();
        settings::Store reopened(storePath());
        PointerHelperCheck again(helper, messages, reopened, &window);
        again.run();
        QCOMPARE(messages.asked.size(), std::size_t(2));
        QCOMPARE(helper.notices.size(), 1);
    }

    void aFailedSwitchSaysHow()
    {
        helper.status = {Desktop::GnomeShell, State::Off};
        helper.enableWorks = false;
        auto check = startKept();
        messages.asked.at(0).answer(true);
        QCOMPARE(messages.shown.size(), std::size_t(1));
        QVERIFY(messages.shown[0].text.contains(QStringLiteral("enable-helper")));
        QCOMPARE(messages.shown[0].icon, platform::MessageBox::Icon::Information);
    }

    void noIsRememberedAndSaidOnce()
    {
        helper.status = {Desktop::GnomeShell, State::Off};
        auto check = startKept();
        messages.asked.at(0).answer(false); // also what closing the box gives
        QCOMPARE(helper.enables, 0);
        QCOMPARE(store->helperAsked(), PointerHelperCheck::kDeclined);
        QCOMPARE(helper.notices.size(), 1);
        QVERIFY(helper.notices[0].contains(QStringLiteral("Extensions app")));

        check = startKept();
        QCOMPARE(messages.asked.size(), std::size_t(1));
        QCOMPARE(helper.notices.size(), 2);
    }

    void aDamagedAnswerCountsAsNotAsked()
    {
        store->write(settings::Key::HelperAsked, QStringLiteral("yes please"));
        helper.status = {Desktop::GnomeShell, State::Off};
        start();
        QCOMPARE(messages.asked.size(), std::size_t(1));
    }

    // The desktop may answer late, or after the program has begun to end.
    void lateAnswersAreTakenOrDropped()
    {
        helper.status = {Desktop::Wayland, State::Missing};
        helper.answerAtOnce = false;
        auto check = startKept();
        QVERIFY(helper.notices.isEmpty());
        helper.answerPending();
        QCOMPARE(helper.notices.size(), 1);

        check = startKept();
        check.reset();
        helper.answerPending();
        QCOMPARE(helper.notices.size(), 1);
    }
};

QTEST_MAIN(TestPointerHelperCheck)
#include "TestPointerHelperCheck.moc"
