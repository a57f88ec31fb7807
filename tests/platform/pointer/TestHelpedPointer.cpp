#include "platform/pointer/HelpedPointer.h"
#include "support/Fakes.h"

#include <QtTest>

using platform::HelpedPointer;

namespace {

QPoint read(const platform::Pointer& pointer)
{
    QPoint position(-1, -1);
    if (!pointer.position(position))
        return QPoint(-2, -2);
    return position;
}

} // namespace

class TestHelpedPointer : public QObject
{
    Q_OBJECT

    fakes::Pointer windowSystem;
    fakes::Clock clock;
    fakes::PointerMotion motion;
    fakes::PointerHelper helper;
    std::unique_ptr<HelpedPointer> pointer;

private Q_SLOTS:
    void init()
    {
        windowSystem = fakes::Pointer();
        windowSystem.positions = {QPoint(10, 10)};
        clock = fakes::Clock();
        helper.following.clear();
        pointer = std::make_unique<HelpedPointer>(windowSystem, clock, motion);
        pointer->setHelper(&helper);
    }

    void withoutReportsTheWindowSystemAnswers()
    {
        pointer->setFollowing(true);
        QCOMPARE(read(*pointer), QPoint(10, 10));
        QVERIFY(!pointer->helperLive());
        windowSystem.fails = true;
        QCOMPARE(read(*pointer), QPoint(-2, -2));
    }

    void theHelperRunsWhileFollowing()
    {
        pointer->setFollowing(true);
        pointer->setFollowing(true);
        pointer->setFollowing(false);
        pointer->setFollowing(false);
        pointer->setFollowing(true);
        pointer->setFollowing(false);
        QCOMPARE(helper.following, (std::vector<bool>{true, false, true, false}));
    }

    void aFreshReportWinsWithoutAskingTheWindowSystem()
    {
        pointer->setFollowing(true);
        pointer->reported(QPoint(500, 300));
        windowSystem.queries = 0;
        clock.now = HelpedPointer::kFreshMs - 1;
        QCOMPARE(read(*pointer), QPoint(500, 300));
        QCOMPARE(windowSystem.queries, 0);
        QVERIFY(pointer->helperLive());
    }

    // XWayland stands still while the pointer is over a native window; the helper's position
    // holds however long the pointer rests there.
    void aQuietHelperHoldsWhileTheWindowSystemStandsStill()
    {
        pointer->setFollowing(true);
        pointer->reported(QPoint(500, 300));
        for (qint64 at : {qint64(300), qint64(5000), qint64(60000)}) {
            clock.now = at;
            QCOMPARE(read(*pointer), QPoint(500, 300));
        }
        QVERIFY(pointer->helperLive());
    }

    // A helper that stopped without a word (a KWin script unloaded by someone else): the
    // window system's moves count from then on, until the helper reports again.
    void aSilentHelperGivesWayToTheWindowSystem()
    {
        pointer->setFollowing(true);
        pointer->reported(QPoint(500, 300));
        clock.now = 1000;
        QCOMPARE(read(*pointer), QPoint(500, 300));
        windowSystem.positions = {QPoint(40, 50)};
        QCOMPARE(read(*pointer), QPoint(40, 50));
        QVERIFY(!pointer->helperLive());
        // Back where it started: still the window system's, which is the one that moves.
        windowSystem.positions = {QPoint(10, 10)};
        QCOMPARE(read(*pointer), QPoint(10, 10));

        pointer->reported(QPoint(600, 400));
        QCOMPARE(read(*pointer), QPoint(600, 400));
        QVERIFY(pointer->helperLive());
    }

    void aStoppedHelperLeavesTheWindowSystem()
    {
        pointer->setFollowing(true);
        pointer->reported(QPoint(500, 300));
        pointer->helperStopped();
        QCOMPARE(read(*pointer), QPoint(10, 10));
    }

    // Switching the line off forgets the reports, so a restarted line doesn't jump to where the
    // pointer was a while ago; a helper still reporting while the line is off is ignored.
    void reportsLastOnlyWhileFollowing()
    {
        pointer->setFollowing(true);
        pointer->reported(QPoint(500, 300));
        pointer->setFollowing(false);
        pointer->reported(QPoint(700, 300));
        pointer->setFollowing(true);
        QCOMPARE(read(*pointer), QPoint(10, 10));
        pointer->reported(QPoint(800, 300));
        QCOMPARE(read(*pointer), QPoint(800, 300));
    }

    // Each report moves the line at once, as the window system's own motion does.
    void eachReportIsPassedOnAsItArrives()
    {
        std::vector<QPoint> moves;
        motion.start([&moves](std::optional<QPoint> p) { moves.push_back(p.value_or(QPoint())); });
        const auto report = [this](QPoint position) {
            pointer->reported(position);
            QCoreApplication::processEvents();
        };
        report(QPoint(1, 1)); // not following: dropped
        pointer->setFollowing(true);
        report(QPoint(2, 2));
        report(QPoint(3, 3));
        motion.stop();
        QCOMPARE(moves, (std::vector<QPoint>{QPoint(2, 2), QPoint(3, 3)}));
    }

    void whenTheWindowSystemFailsTheReportStands()
    {
        pointer->setFollowing(true);
        pointer->reported(QPoint(500, 300));
        clock.now = 1000;
        windowSystem.fails = true;
        QCOMPARE(read(*pointer), QPoint(500, 300));
    }

    void withoutAHelperFollowingChangesNothing()
    {
        HelpedPointer bare(windowSystem, clock, motion);
        bare.setFollowing(true);
        QCOMPARE(read(bare), QPoint(10, 10));
        bare.setFollowing(false);
    }
};

QTEST_MAIN(TestHelpedPointer)
#include "TestHelpedPointer.moc"
