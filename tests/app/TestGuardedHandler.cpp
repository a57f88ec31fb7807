#include "app/ErrorReport.h"
#include "app/GuardedHandler.h"
#include "platform/Failure.h"
#include "support/Fakes.h"

#include <QtTest>

namespace {

// What a handler's steps did, in order; each step fails when its number is in `failing`.
struct Owner
{
    QList<int> ran;
    QList<int> failing;
    bool answer = true;
    std::function<void()> duringStep;

    void step(int number)
    {
        ran << number;
        if (duringStep)
            duringStep();
        if (failing.contains(number))
            throw platform::Failure(QStringLiteral("Overflow"));
    }
};

using Guard = app::GuardedHandler<Owner>;
constexpr int kEnd = Guard::kEnd;
constexpr auto kLocation = "in Test.Handler ";

// 100 asks; its branch is 102, 104; otherwise 106. An unknown number ends the handler, like
// the end does.
const Guard::Step kSteps[] = {
    Guard::test(
        100,
        [](Owner& owner) {
            owner.step(100);
            return owner.answer;
        },
        102, 106),
    Guard::action(
        102, [](Owner& owner) { owner.step(102); }, 104),
    Guard::action(
        104, [](Owner& owner) { owner.step(104); }, kEnd),
    Guard::action(
        106, [](Owner& owner) { owner.step(106); }, 999),
};

} // namespace

class TestGuardedHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed step is reported with its number and the handler goes on: after an action with
    // the next step, after a test with its branch, as if it had answered yes.
    void stepsFollowTheTable_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QList<int>>("failing");
        QTest::addColumn<QList<int>>("ran");
        QTest::addColumn<QList<int>>("reported");
        QTest::newRow("yes") << true << QList<int>{} << QList<int>{100, 102, 104} << QList<int>{};
        QTest::newRow("no") << false << QList<int>{} << QList<int>{100, 106} << QList<int>{};
        QTest::newRow("failed action goes on")
            << true << QList<int>{102} << QList<int>{100, 102, 104} << QList<int>{102};
        QTest::newRow("failed test takes its branch")
            << false << QList<int>{100} << QList<int>{100, 102, 104} << QList<int>{100};
        QTest::newRow("every step fails") << true << QList<int>{100, 102, 104}
                                          << QList<int>{100, 102, 104} << QList<int>{100, 102, 104};
    }
    void stepsFollowTheTable()
    {
        QFETCH(bool, answer);
        QFETCH(QList<int>, failing);
        QFETCH(QList<int>, ran);
        QFETCH(QList<int>, reported);
        Owner owner;
        owner.answer = answer;
        owner.failing = failing;
        fakes::MessageBox messages;
        Guard handler(kLocation, kSteps);

        handler.run(owner, messages);
        QCOMPARE(owner.ran, ran);
        QCOMPARE(messages.shown.size(), size_t(reported.size()));
        for (qsizetype i = 0; i < reported.size(); ++i)
            QCOMPARE(messages.shown[i].text,
                     app::applicationErrorText(QStringLiteral("Overflow"), QLatin1String(kLocation),
                                               reported[i]));

        // A second run starts from the first step again.
        owner.ran.clear();
        handler.run(owner, messages);
        QCOMPARE(owner.ran, ran);
    }

    // While its report is open the handler doesn't run again, however often it is asked; it
    // runs again once the report is confirmed.
    void noRunWhileItsReportIsOpen()
    {
        Owner owner;
        owner.failing = {102};
        fakes::MessageBox messages;
        Guard handler(kLocation, kSteps);
        int runsWhileOpen = 0;
        messages.whileOpen = [&] {
            QVERIFY(handler.reporting());
            for (int i = 0; i < 3; ++i)
                handler.run(owner, messages);
            ++runsWhileOpen;
        };

        handler.run(owner, messages);
        QCOMPARE(runsWhileOpen, 1);
        QCOMPARE(owner.ran, (QList<int>{100, 102, 104}));
        QVERIFY(!handler.reporting());

        messages.whileOpen = nullptr;
        handler.run(owner, messages);
        QCOMPARE(owner.ran, (QList<int>{100, 102, 104, 100, 102, 104}));
        QCOMPARE(messages.shown.size(), size_t(2));
    }

    void emptyTableDoesNothing()
    {
        Owner owner;
        fakes::MessageBox messages;
        Guard handler(kLocation, {});
        handler.run(owner, messages);
        QVERIFY(owner.ran.isEmpty());
        QVERIFY(messages.shown.empty());
    }
};

QTEST_GUILESS_MAIN(TestGuardedHandler)
#include "TestGuardedHandler.moc"
