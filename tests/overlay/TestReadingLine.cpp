#include "overlay/Band.h"
#include "overlay/Form2.h"
#include "overlay/LineControls.h"
#include "overlay/ReadingLine.h"
#include "support/Fakes.h"

#include <QPointer>
#include <QtTest>

using overlay::ReadingLine;

namespace {

// The settings window's controls as the line reads them, with failures on request.
class Controls final : public overlay::LineControls
{
public:
    int width = 1000;
    int thickness = 2;
    bool left = true;
    bool right = false;
    QString caption = QStringLiteral("Start Using Glintrow");
    bool failSideQueries = false;
    bool failCaptionRead = false;
    bool failCaptionWrite = false;
    // Each placement asks for the left side first: this counts placements.
    mutable int placements = 0;

    int lineWidth() const override { return width; }
    int lineThickness() const override { return thickness; }
    bool leftSelected() const override
    {
        ++placements;
        failIf(failSideQueries);
        return left;
    }
    bool rightSelected() const override
    {
        failIf(failSideQueries);
        return right;
    }
    QString startCaption() const override
    {
        failIf(failCaptionRead);
        return caption;
    }
    void setStartCaption(const QString& text) override
    {
        failIf(failCaptionWrite);
        caption = text;
    }

private:
    static void failIf(bool fail)
    {
        if (fail)
            throw platform::Failure(QStringLiteral("Invalid property value"));
    }
};

const QString kTickLocation = QStringLiteral("in Glintrow11/7/2013.Form1.Timer1 ");
const QString kClickLocation = QStringLiteral("in Glintrow11/7/2013.Form1.PushButton3_Click ");

// The step numbers of the reports shown, in order, for the given location text.
QList<int> reportedSteps(const fakes::MessageBox& box, const QString& location)
{
    QList<int> steps;
    for (const auto& shown : box.shown) {
        const QString marker = location + QStringLiteral("at line ");
        const qsizetype at = shown.text.indexOf(marker);
        if (at >= 0)
            steps << shown.text.mid(at + marker.size()).section(QLatin1Char('\r'), 0, 0).toInt();
    }
    return steps;
}

// The places a window is told it has moved to.
class Moves final : public QObject
{
public:
    explicit Moves(QWidget& window) { window.installEventFilter(this); }
    QList<QPoint> seen;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move)
            seen << static_cast<QMoveEvent*>(event)->pos();
        return false;
    }
};

} // namespace

class TestReadingLine : public QObject
{
    Q_OBJECT

    std::unique_ptr<fakes::Services> fake;
    Controls controls;
    std::unique_ptr<ReadingLine> line;

private Q_SLOTS:
    void init()
    {
        fake = std::make_unique<fakes::Services>();
        controls = Controls();
        line = std::make_unique<ReadingLine>(controls, fake->services());
        line->setCurrentColour(16711680);
    }
    void cleanup()
    {
        line.reset();
        fake.reset();
    }

private:
    // The line switched on, with the timer stopped: only what a test does places the bar.
    void lineOnWithoutTicks()
    {
        line->PushButton3_Click();
        line->Timer1().stop();
        controls.placements = 0;
        fake->pointer.queries = 0;
    }

private Q_SLOTS:

    // The tick, a pushed position and a native report of motion all place the bar by the same
    // rule, each with one look at the pointer at most.
    void placementPutsTheBarByTheSelectedSide_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<float>("expectedLeft");
        QTest::addColumn<float>("expectedTop");
        QTest::addColumn<QPoint>("expectedPixels");

        for (const char* source : {"tick", "pushed", "moved"}) {
            const auto row = [source](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", source, name) << QString::fromLatin1(source);
            };
            row("left") << true << false << QPoint(100, 200) << 1510.f << 3010.f
                        << QPoint(101, 201);
            row("right") << false << true << QPoint(100, 200) << -13505.f << 2965.f
                         << QPoint(-900, 198);
            row("left of primary screen")
                << true << false << QPoint(-300, -40) << -4490.f << -590.f << QPoint(-299, -39);
            row("past the right edge, unclamped")
                << true << false << QPoint(1279, 1023) << 19195.f << 15355.f << QPoint(1280, 1024);
        }
    }
    void placementPutsTheBarByTheSelectedSide()
    {
        QFETCH(QString, source);
        QFETCH(bool, left);
        QFETCH(bool, right);
        QFETCH(QPoint, pointer);
        QFETCH(float, expectedLeft);
        QFETCH(float, expectedTop);
        QFETCH(QPoint, expectedPixels);
        controls.left = left;
        controls.right = right;
        lineOnWithoutTicks();
        fake->pointer.positions = {pointer};

        if (source == QLatin1String("tick")) {
            line->Timer1_Timer();
        } else {
            if (source == QLatin1String("pushed"))
                fake->motion.push(pointer);
            else
                fake->motion.move();
            QTRY_COMPARE(controls.placements, 1);
        }

        overlay::Form2& bar = line->form2();
        QCOMPARE(bar.twips().left(), expectedLeft);
        QCOMPARE(bar.twips().top(), expectedTop);
        QCOMPARE(bar.pos(), expectedPixels);
        QCOMPARE(fake->pointer.queries, source == QLatin1String("pushed") ? 0 : 1);
        QVERIFY(fake->messages.shown.empty());
    }

    // On a scaled desktop the pointer and the bar count the screen's own pixels and the sliders
    // the scaled ones: the bar, 1000 x 2 scaled, stands exactly one of the screen's pixels beside
    // the pointer on either side, also where a half pixel would round away from it.
    void placementAtFractionalScales_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QSize>("expectedSize");
        QTest::addColumn<QPoint>("expectedPixels");

        QTest::newRow("125 %, Left")
            << 1.25 << false << QPoint(641, 41) << QSize(1250, 3) << QPoint(642, 42);
        QTest::newRow("125 %, Right")
            << 1.25 << true << QPoint(641, 41) << QSize(1250, 3) << QPoint(-609, 38);
        QTest::newRow("150 %, Left")
            << 1.5 << false << QPoint(333, 777) << QSize(1500, 3) << QPoint(334, 778);
        QTest::newRow("150 %, Right, left of and above the primary screen")
            << 1.5 << true << QPoint(-1001, -500) << QSize(1500, 3) << QPoint(-2501, -503);
        QTest::newRow("175 %, Left")
            << 1.75 << false << QPoint(1001, 500) << QSize(1750, 4) << QPoint(1002, 501);
        QTest::newRow("175 %, Right")
            << 1.75 << true << QPoint(1001, 500) << QSize(1750, 4) << QPoint(-749, 496);
    }
    void placementAtFractionalScales()
    {
        QFETCH(qreal, scale);
        QFETCH(bool, right);
        QFETCH(QPoint, pointer);
        QFETCH(QSize, expectedSize);
        QFETCH(QPoint, expectedPixels);
        fake->screen.scaling = scale;
        controls.left = !right;
        controls.right = right;
        lineOnWithoutTicks();
        fake->pointer.positions = {pointer};

        line->Timer1_Timer();

        // Qt's offscreen screen is not scaled: its pixels are the screen's own here.
        QCOMPARE(line->form2().size(), expectedSize);
        QCOMPARE(line->form2().pos(), expectedPixels);
        QVERIFY(fake->messages.shown.empty());
    }

    // A pointer that moves between two looks must not put the bar at the old x and the new y.
    void bothEdgesComeFromOneLookAtThePointer_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("left") << false;
        QTest::newRow("right") << true;
    }
    void bothEdgesComeFromOneLookAtThePointer()
    {
        QFETCH(bool, right);
        controls.left = !right;
        controls.right = right;
        line->LineRedraw();
        const QPoint offset = right ? QPoint(-1000, -2) : QPoint(1, 1);
        fake->pointer.positions = {QPoint(100, 200), QPoint(300, 400), QPoint(500, 600)};

        line->Timer1_Timer();
        QCOMPARE(fake->pointer.queries, 1);
        QCOMPARE(line->form2().pos(), QPoint(100, 200) + offset);

        line->Timer1_Timer();
        QCOMPARE(fake->pointer.queries, 2);
        QCOMPARE(line->form2().pos(), QPoint(300, 400) + offset);

        // Nor stand there for a moment: shown, the bar moves once, straight to the new place.
        line->form2().show();
        Moves moves(line->form2());
        line->Timer1_Timer();
        QCoreApplication::processEvents();
        QCOMPARE(moves.seen, QList<QPoint>{QPoint(500, 600) + offset});
    }

    // Motion between two turns of the event loop moves the bar once, to where it went last.
    void aBurstOfMotionIsOnePlacement()
    {
        lineOnWithoutTicks();
        fake->motion.push(QPoint(10, 10));
        fake->motion.push(QPoint(20, 20));
        fake->motion.push(QPoint(30, 40));
        QTRY_COMPARE(controls.placements, 1);
        QCOMPARE(line->form2().pos(), QPoint(31, 41));

        fake->pointer.positions = {QPoint(50, 60)};
        fake->motion.move();
        fake->motion.move();
        QTRY_COMPARE(controls.placements, 2);
        QCOMPARE(fake->pointer.queries, 1);
        QCOMPARE(line->form2().pos(), QPoint(51, 61));

        // The latest report decides, whether it knows the place or not.
        fake->motion.push(QPoint(70, 80));
        fake->motion.move();
        QTRY_COMPARE(controls.placements, 3);
        QCOMPARE(line->form2().pos(), QPoint(51, 61));
        fake->motion.move();
        fake->motion.push(QPoint(70, 80));
        QTRY_COMPARE(controls.placements, 4);
        QCOMPARE(line->form2().pos(), QPoint(71, 81));
        QTest::qWait(20);
        QCOMPARE(controls.placements, 4);
    }

    // Motion is watched exactly while the line is on: once per switch-on, released at each
    // switch-off and at shutdown, and nothing it reports afterwards makes or moves a bar.
    void motionIsFollowedOnlyWhileTheLineIsOn()
    {
        QCOMPARE(fake->motion.watches, 0);
        line->PushButton3_Click();
        line->Timer1().stop();
        QVERIFY(fake->motion.watching);
        fake->motion.push(QPoint(100, 100));
        QTRY_COMPARE(line->form2().pos(), QPoint(101, 101));

        fake->motion.push(QPoint(200, 200)); // still waiting for its turn at the switch-off
        line->PushButton3_Click();
        QVERIFY(!fake->motion.watching);
        fake->motion.push(QPoint(300, 300));
        QTest::qWait(20);
        QVERIFY(!line->form2Loaded());
        QCOMPARE(controls.placements, 1);

        line->PushButton3_Click();
        line->Timer1().stop();
        QCOMPARE(fake->motion.watches, 2);
        QCOMPARE(fake->motion.unwatches, 1);
        fake->motion.push(QPoint(400, 400));
        QTRY_COMPARE(line->form2().pos(), QPoint(401, 401));
        QTest::qWait(20);
        QCOMPARE(controls.placements, 2); // one listener, not one per start

        line->shutDown();
        QVERIFY(!fake->motion.watching);
        QCOMPARE(fake->motion.unwatches, 2);

        line->PushButton3_Click();
        line->Timer1().stop();
        line.reset(); // the line goes with the settings window while on
        QVERIFY(!fake->motion.watching);
        fake->motion.push(QPoint(500, 500));
        QTest::qWait(20);
    }

    // A placement that motion runs fails and reports like the tick, and never on top of an
    // open report.
    void motionPlacementReportsAsTheTick()
    {
        lineOnWithoutTicks();
        fake->screen.factorX = std::numeric_limits<float>::infinity();
        int pushedWhileOpen = 0;
        fake->messages.whileOpen = [&] {
            ++pushedWhileOpen;
            fake->motion.push(QPoint(5, 5));
            QCoreApplication::processEvents();
            line->Timer1_Timer();
        };
        fake->motion.push(QPoint(100, 200));
        QTRY_COMPARE(reportedSteps(fake->messages, kTickLocation), QList<int>{102});
        QCOMPARE(pushedWhileOpen, 1);
        // Step 104 placed the top edge from the same pointer as step 102 had.
        QCOMPARE(line->form2().pos().y(), 201);
    }

    void rightRuleUsesTheWindowsOwnSize()
    {
        controls.left = false;
        controls.right = true;
        line->LineRedraw();  // 1000 x 2
        controls.width = 10; // slider moved, but no redraw yet
        fake->pointer.positions = {QPoint(100, 200)};
        line->Timer1_Timer();
        QCOMPARE(line->form2().twips().left(), -13505.f);
    }

    void tickWithoutASideLeavesTheBarAlone()
    {
        controls.left = false;
        controls.right = false;
        line->form2().move(40, 50);
        fake->pointer.positions = {QPoint(100, 200)};
        line->Timer1_Timer();
        QCOMPARE(line->form2().pos(), QPoint(40, 50));
        QCOMPARE(fake->pointer.queries, 0);
    }

    void failedPointerQueryPlacesAsAtTheOrigin()
    {
        fake->pointer.fails = true;
        line->Timer1_Timer();
        QCOMPARE(line->form2().twips().left(), 10.f);
        QCOMPARE(line->form2().twips().top(), 10.f);
        QVERIFY(fake->messages.shown.empty());
    }

    void redrawFillsEveryPixel_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("thickness");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("default blue") << 1000 << 2 << 16711680 << QColor(0, 0, 255);
        QTest::newRow("largest, red") << 2000 << 20 << 255 << QColor(255, 0, 0);
        QTest::newRow("one pixel, green") << 1 << 1 << 0x00FF00 << QColor(0, 255, 0);
    }
    void redrawFillsEveryPixel()
    {
        QFETCH(int, width);
        QFETCH(int, thickness);
        QFETCH(int, colour);
        QFETCH(QColor, expected);
        controls.width = width;
        controls.thickness = thickness;
        line->setCurrentColour(colour);

        line->LineRedraw();

        overlay::Form2& bar = line->form2();
        QCOMPARE(bar.size(), QSize(width, thickness));
        const QImage image = bar.grab().toImage();
        QCOMPARE(image.size(), QSize(width, thickness));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 not filled").arg(x).arg(y)));
            }
        }
        QVERIFY(!bar.isVisible());
    }

    // A step stops at the edges; a line past an edge neither goes further out nor jumps in.
    void stepStopsAtTheEdges_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("expected");
        // A 4-pixel line on a screen of rows 100 to 1123 (a monitor below another).
        QTest::newRow("down") << 500 << 24 << 524;
        QTest::newRow("up") << 500 << -24 << 476;
        QTest::newRow("down to the bottom row") << 1100 << 24 << 1120;
        QTest::newRow("at the bottom") << 1120 << 24 << 1120;
        QTest::newRow("up to the top row") << 110 << -24 << 100;
        QTest::newRow("at the top") << 100 << -1 << 100;
        QTest::newRow("past the bottom, down") << 1122 << 24 << 1122;
        QTest::newRow("past the bottom, up") << 1122 << -24 << 1098;
        QTest::newRow("above the screen, up") << 90 << -24 << 90;
        QTest::newRow("above the screen, down") << 90 << 24 << 114;
    }
    void stepStopsAtTheEdges()
    {
        QFETCH(int, top);
        QFETCH(int, distance);
        QFETCH(int, expected);
        QCOMPARE(overlay::steppedTop(top, 4, distance, 100, 1124), expected);
    }

    // Held, the line stays put whatever the pointer does and moves only by steps, to the edges
    // of the monitor it is on; let go or switched off, it follows again. Twice over.
    void holdAndStep()
    {
        // A second, taller monitor to the right, at 150 %.
        fake->screen.monitors << QRect(1280, 0, 1920, 1080);
        QVERIFY(!line->held());
        line->setHeld(true);
        QVERIFY2(!line->held(), "a line that is off can't be held");
        QSignalSpy heldChanged(line.get(), &ReadingLine::heldChanged);
        for (int round = 0; round < 2; ++round) {
            lineOnWithoutTicks();
            fake->motion.push(QPoint(100, 500));
            QTRY_COMPARE(line->form2().pos(), QPoint(101, 501));
            line->setHeld(true);
            QVERIFY(line->held());
            fake->motion.push(QPoint(300, 700));
            fake->pointer.positions = {QPoint(400, 800)};
            line->Timer1_Timer();
            QTest::qWait(20);
            QCOMPARE(line->form2().pos(), QPoint(101, 501));

            QVERIFY(line->step(24));
            QCOMPARE(line->form2().pos(), QPoint(101, 525));
            QVERIFY(line->step(-600));
            QCOMPARE(line->form2().pos(), QPoint(101, 0));
            QVERIFY(!line->step(-24));
            QVERIFY(line->step(2000));
            QCOMPARE(line->form2().pos(), QPoint(101, 1022));
            QVERIFY(!line->step(24));
            QCOMPARE(line->form2().size(), QSize(1000, 2));

            // Let go: back beside the pointer at once, and following it.
            line->setHeld(false);
            QCOMPARE(line->form2().pos(), QPoint(401, 801));
            QVERIFY(!line->step(24));
            fake->motion.push(QPoint(1500, 1000));
            QTRY_COMPARE(line->form2().pos(), QPoint(1501, 1001));

            // On the taller monitor, at its scale; switching off lets go.
            line->setHeld(true);
            fake->screen.scaling = 1.5;
            QVERIFY(line->step(24));
            QCOMPARE(line->form2().pos(), QPoint(1501, 1037));
            QVERIFY(line->step(24));
            QVERIFY(line->step(24));
            QCOMPARE(line->form2().pos(), QPoint(1501, 1078));
            fake->screen.scaling = 1;
            line->PushButton3_Click();
            QVERIFY(!line->held());
        }
        QCOMPARE(heldChanged.count(), 8);
        QVERIFY(fake->messages.shown.empty());
    }

    void startStopAndStartAgain()
    {
        line->PushButton3_Click();
        QCOMPARE(controls.caption, QStringLiteral("Turn Off Line"));
        QCOMPARE(line->SavedCaption(), QStringLiteral("Start Using Glintrow"));
        QVERIFY(line->Timer1().isActive());
        QCOMPARE(line->Timer1().interval(), 10);
        QPointer<overlay::Form2> first = &line->form2();
        QVERIFY(first->isVisible());
        QCOMPARE(first->size(), QSize(1000, 2));

        line->PushButton3_Click();
        QCOMPARE(controls.caption, QStringLiteral("Start Using Glintrow"));
        QVERIFY(!line->Timer1().isActive());
        QVERIFY(first.isNull());
        QVERIFY(!line->form2Loaded());

        line->PushButton3_Click();
        QVERIFY(line->form2Loaded());
        QVERIFY(line->form2().isVisible());
        QCOMPARE(controls.caption, QStringLiteral("Turn Off Line"));
        QVERIFY(fake->messages.shown.empty());
        // The desktop's pointer helper runs exactly while the line is on.
        QCOMPARE(fake->pointer.following, (std::vector<bool>{true, false, true}));

        line->shutDown();
        QCOMPARE(fake->pointer.following.back(), false);
    }

    void onlyTheExactCaptionCountsAsOn()
    {
        controls.caption = QStringLiteral("turn off line");
        line->PushButton3_Click();
        QCOMPARE(controls.caption, QStringLiteral("Turn Off Line"));
        QCOMPARE(line->SavedCaption(), QStringLiteral("turn off line"));
        line->PushButton3_Click();
        QCOMPARE(controls.caption, QStringLiteral("turn off line"));
    }

    void tickResumesAfterFailures_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("failSides");
        QTest::addColumn<float>("factorX");
        QTest::addColumn<float>("factorY");
        QTest::addColumn<QList<int>>("reported");
        QTest::addColumn<bool>("leftPlaced");
        QTest::addColumn<bool>("topPlaced");

        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // A failed side test runs the Left branch as if it had passed.
        QTest::newRow("100 fails, Left runs though Right is chosen")
            << true << true << 15.f << 15.f << QList<int>{100} << true << true;
        QTest::newRow("102 fails, 104 still runs")
            << false << false << inf << 15.f << QList<int>{102} << false << true;
        QTest::newRow("104 fails, tick ends")
            << false << false << 15.f << nan << QList<int>{104} << true << false;
        QTest::newRow("108 fails, 110 still runs")
            << true << false << inf << 15.f << QList<int>{108} << false << true;
        QTest::newRow("108 and 110 fail")
            << true << false << nan << inf << QList<int>{108, 110} << false << false;
    }
    void tickResumesAfterFailures()
    {
        QFETCH(bool, right);
        QFETCH(bool, failSides);
        QFETCH(float, factorX);
        QFETCH(float, factorY);
        QFETCH(QList<int>, reported);
        QFETCH(bool, leftPlaced);
        QFETCH(bool, topPlaced);
        controls.left = !right;
        controls.right = right;
        line->form2().move(-5000, -5000);
        controls.failSideQueries = failSides;
        fake->screen.factorX = factorX;
        fake->screen.factorY = factorY;
        fake->pointer.positions = {QPoint(100, 200)};

        line->Timer1_Timer();

        QCOMPARE(reportedSteps(fake->messages, kTickLocation), reported);
        QCOMPARE(line->form2().pos().x() != -5000, leftPlaced);
        QCOMPARE(line->form2().pos().y() != -5000, topPlaced);
        for (const auto& shown : fake->messages.shown) {
            QCOMPARE(shown.title, QStringLiteral("Application Error"));
            QCOMPARE(shown.icon, platform::MessageBox::Icon::Warning);
        }
        if (factorX != 15.f && !failSides)
            QVERIFY(fake->messages.shown.front().text.startsWith(QStringLiteral("Overflow\r\n")));
    }

    void failingTickDoesNotStackReports()
    {
        line->form2();
        fake->screen.factorX = std::numeric_limits<float>::infinity();
        int nestedTicks = 0;
        fake->messages.whileOpen = [&] {
            // The report's modal loop keeps the timer served.
            ++nestedTicks;
            line->Timer1_Timer();
            line->Timer1_Timer();
        };

        line->Timer1_Timer();
        QCOMPARE(nestedTicks, 1);
        QCOMPARE(reportedSteps(fake->messages, kTickLocation), QList<int>{102});

        // After OK the tick runs again and, still failing, reports again.
        line->Timer1_Timer();
        QCOMPARE(reportedSteps(fake->messages, kTickLocation), (QList<int>{102, 102}));
    }

    void clickResumesAfterFailures_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QList<int>>("reported");
        QTest::addColumn<QString>("captionAfter");
        QTest::addColumn<bool>("timerActive");
        QTest::addColumn<bool>("lineShown");

        const QString start = QStringLiteral("Start Using Glintrow");
        const QString off = QStringLiteral("Turn Off Line");
        // failure: 1 caption read, 2 caption write, 3 non-finite factor
        QTest::newRow("100 fails, switch on runs; 102 fails too")
            << off << 1 << QList<int>{100, 102} << off << true << true;
        QTest::newRow("104 fails, 106 to 112 still run")
            << start << 2 << QList<int>{104} << start << true << true;
        QTest::newRow("112 fails, handler ends with the line shown")
            << start << 3 << QList<int>{112} << off << true << true;
        QTest::newRow("114 fails, 116 and 118 still run")
            << off << 2 << QList<int>{114} << off << false << false;
    }
    void clickResumesAfterFailures()
    {
        QFETCH(QString, caption);
        QFETCH(int, failure);
        QFETCH(QList<int>, reported);
        QFETCH(QString, captionAfter);
        QFETCH(bool, timerActive);
        QFETCH(bool, lineShown);
        controls.caption = caption;
        if (caption == ReadingLine::kTurnOffCaption) {
            line->Timer1().start();
            line->form2().show();
        }
        controls.failCaptionRead = failure == 1;
        controls.failCaptionWrite = failure == 2;
        if (failure == 3) {
            line->form2(); // a line window already made by an earlier redraw
            fake->screen.factorX = std::numeric_limits<float>::infinity();
        }

        line->PushButton3_Click();
        const bool active = line->Timer1().isActive();
        line->Timer1().stop(); // no real ticks against the fake screen

        QCOMPARE(reportedSteps(fake->messages, kClickLocation), reported);
        QCOMPARE(controls.caption, captionAfter);
        QCOMPARE(active, timerActive);
        QCOMPARE(line->form2Loaded() && line->form2().isVisible(), lineShown);
    }

    // The dim windows, each the desktop's size, leave exactly the strip from `above` rows over
    // the line's top to `below` rows under its bottom clear: for a line at either side of the
    // pointer, thin or thick, at the desktop's edges and past them, on one monitor or across two
    // side by side (the desktop their union, its left edge negative).
    void bandLeavesExactlyTheStripClear_data()
    {
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QRect>("line");
        QTest::addColumn<int>("above");
        QTest::addColumn<int>("below");
        const QRect screen(0, 0, 1280, 1024);
        QTest::newRow("Left, thin") << screen << QRect(101, 101, 1000, 2) << 40 << 3;
        QTest::newRow("Right, thick") << screen << QRect(100, 500, 1000, 20) << 40 << 3;
        QTest::newRow("at the top") << screen << QRect(1, 1, 1000, 2) << 40 << 3;
        QTest::newRow("past the bottom") << screen << QRect(5, 1024, 1000, 2) << 40 << 3;
        QTest::newRow("tall strip, scaled") << screen << QRect(0, 600, 1250, 3) << 1250 << 4;
        QTest::newRow("two monitors")
            << QRect(-1920, 0, 3200, 1080) << QRect(-1500, 700, 1000, 2) << 40 << 3;
    }
    void bandLeavesExactlyTheStripClear()
    {
        QFETCH(QRect, desktop);
        QFETCH(QRect, line);
        QFETCH(int, above);
        QFETCH(int, below);
        const overlay::BandPlacement band = overlay::bandPlacement(desktop, line, above, below);
        // Moved, never resized: both as large as the desktop, across all of it.
        QCOMPARE(band.upper.size(), desktop.size());
        QCOMPARE(band.lower.size(), desktop.size());
        QCOMPARE(band.upper.left(), desktop.left());
        QCOMPARE(band.lower.left(), desktop.left());
        // The rows just outside the strip are dimmed, the strip's own are not.
        QCOMPARE(band.upper.bottom(), line.top() - above - 1);
        QCOMPARE(band.lower.top(), line.bottom() + below + 1);
        QVERIFY(!band.upper.intersects(line) && !band.lower.intersects(line));
        // Whatever of the desktop lies outside the strip is covered by one of the two.
        const QRect strip(desktop.left(), line.top() - above, desktop.width(),
                          line.height() + above + below);
        QCOMPARE(QRegion(desktop).subtracted(band.upper).subtracted(band.lower),
                 QRegion(desktop).intersected(strip));
    }
};

QTEST_MAIN(TestReadingLine)
#include "TestReadingLine.moc"
