#include "platform/desktop/OutputMapping.h"

#include <QtTest>

using platform::outputs::layoutText;
using platform::outputs::parseLayout;
using platform::outputs::screensFor;
using platform::outputs::toScreen;

using Rects = QList<QRect>;

class TestOutputMapping : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mapsOntoTheScreens_data()
    {
        QTest::addColumn<Rects>("outputs");
        QTest::addColumn<Rects>("screens");
        QTest::addColumn<QPoint>("logical");
        QTest::addColumn<QPoint>("expected");

        const QRect fullHd(0, 0, 1920, 1080);
        QTest::newRow("one output at scale 1")
            << Rects{fullHd} << Rects{fullHd} << QPoint(700, 30) << QPoint(700, 30);
        // KWin with XWayland applying the scale itself: X11 sees the physical pixels.
        QTest::newRow("XWayland scaled by 2") << Rects{fullHd} << Rects{QRect(0, 0, 3840, 2160)}
                                              << QPoint(100, 50) << QPoint(200, 100);
        QTest::newRow("XWayland scaled by 1.5")
            << Rects{QRect(0, 0, 1280, 720)} << Rects{fullHd} << QPoint(101, 33) << QPoint(152, 50);
        // Two outputs, the right one at scale 2 (1280x720 logical). XWayland scaled by 2.
        const Rects mixed{fullHd, QRect(1920, 0, 1280, 720)};
        QTest::newRow("mixed scales, second output")
            << mixed << Rects{QRect(0, 0, 3840, 2160), QRect(3840, 0, 2560, 1440)}
            << QPoint(2000, 100) << QPoint(4000, 200);
        QTest::newRow("mixed scales, first output")
            << mixed << Rects{QRect(0, 0, 3840, 2160), QRect(3840, 0, 2560, 1440)}
            << QPoint(1919, 1079) << QPoint(3838, 2158);
        // Qt divides each screen by its own pixel ratio but keeps its native corner.
        QTest::newRow("Qt's own ratio per screen")
            << mixed << Rects{QRect(0, 0, 1920, 1080), QRect(3840, 0, 1280, 720)}
            << QPoint(2000, 100) << QPoint(3920, 100);
        QTest::newRow("screens listed in another order")
            << mixed << Rects{QRect(3840, 0, 2560, 1440), QRect(0, 0, 3840, 2160)}
            << QPoint(2000, 100) << QPoint(4000, 200);
        QTest::newRow("output above and left of the primary")
            << Rects{QRect(-1280, -720, 1280, 720), fullHd}
            << Rects{QRect(-2560, -1440, 2560, 1440), QRect(0, 0, 3840, 2160)} << QPoint(-10, -20)
            << QPoint(-20, -40);
        QTest::newRow("stacked outputs of one width")
            << Rects{fullHd, QRect(0, 1080, 1920, 1080)}
            << Rects{QRect(0, 2160, 3840, 2160), QRect(0, 0, 3840, 2160)} << QPoint(10, 1100)
            << QPoint(20, 2200);
        // XWayland may show one screen for two outputs: the whole desktop maps at once.
        QTest::newRow("fewer screens than outputs")
            << mixed << Rects{QRect(0, 0, 6400, 2160)} << QPoint(2000, 100) << QPoint(4000, 200);
        // Past the edge, as when the layout changes under a move: the nearest output's scale.
        QTest::newRow("outside every output")
            << mixed << Rects{QRect(0, 0, 3840, 2160), QRect(3840, 0, 2560, 1440)}
            << QPoint(3300, 10) << QPoint(6600, 20);
        QTest::newRow("no layout known yet")
            << Rects{} << Rects{fullHd} << QPoint(5, 6) << QPoint(5, 6);
        QTest::newRow("no screens") << Rects{fullHd} << Rects{} << QPoint(5, 6) << QPoint(5, 6);
        QTest::newRow("an empty screen")
            << Rects{fullHd} << Rects{QRect(0, 0, 0, 0)} << QPoint(5, 6) << QPoint(5, 6);
    }
    void mapsOntoTheScreens()
    {
        QFETCH(Rects, outputs);
        QFETCH(Rects, screens);
        QFETCH(QPoint, logical);
        QFETCH(QPoint, expected);
        QCOMPARE(toScreen(logical, outputs, screens), expected);
    }

    void readsTheHelpersLayoutText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rects>("expected");

        QTest::newRow("one") << QStringLiteral("0,0,1280,720") << Rects{QRect(0, 0, 1280, 720)};
        QTest::newRow("two, blanks and a trailing separator")
            << QStringLiteral(" 0, 0,1920,1080;1920,-10,1280,720;")
            << Rects{QRect(0, 0, 1920, 1080), QRect(1920, -10, 1280, 720)};
        QTest::newRow("empty") << QString() << Rects{};
        QTest::newRow("bad entries skipped")
            << QStringLiteral("a,b,c,d;1,2,3;0,0,0,5;0,0,-4,5;1.5,0,2,2;0,0,9999999,5;4,5,6,7")
            << Rects{QRect(4, 5, 6, 7)};
    }
    void readsTheHelpersLayoutText()
    {
        QFETCH(QString, text);
        QFETCH(Rects, expected);
        QCOMPARE(parseLayout(text), expected);
    }

    void layoutTextRoundTrips()
    {
        const Rects outputs{QRect(-1280, 0, 1280, 1024), QRect(0, 0, 2560, 1440)};
        QCOMPARE(parseLayout(layoutText(outputs)), outputs);
    }

    void readsAtMostSixtyFourOutputs()
    {
        QStringList many;
        for (int i = 0; i < 1000; ++i)
            many << QStringLiteral("%1,0,10,10").arg(i * 10);
        QCOMPARE(parseLayout(many.join(QLatin1Char(';'))).size(), 64);
    }

    // The band's surfaces are cut per output from the strip in the screens' pixels: each output
    // must get its own screen, whatever order the compositor lists them in.
    void pairsEachOutputWithItsScreen()
    {
        const Rects outputs{QRect(1920, 0, 1280, 720), QRect(0, 0, 1920, 1080)};
        const Rects screens{QRect(0, 0, 3840, 2160), QRect(3840, 0, 2560, 1440)};
        QCOMPARE(screensFor(outputs, screens), (Rects{screens[1], screens[0]}));
        // Fewer screens than outputs: each output's share of the screens' bounding box.
        QCOMPARE(screensFor(outputs, Rects{QRect(0, 0, 6400, 2160)}),
                 (Rects{QRect(3840, 0, 2560, 1440), QRect(0, 0, 3840, 2160)}));
        QVERIFY(screensFor(outputs, Rects{}).isEmpty());
        QVERIFY(screensFor(Rects{QRect(0, 0, 0, 720)}, screens).isEmpty());
    }

    void hostileValuesStayInRange()
    {
        // A tiny output mapped onto a huge screen must not overflow.
        const QPoint mapped = toScreen(QPoint(1 << 20, -(1 << 20)), Rects{QRect(0, 0, 1, 1)},
                                       Rects{QRect(0, 0, 1 << 20, 1 << 20)});
        QVERIFY(mapped.x() > 0);
        QVERIFY(mapped.y() < 0);
    }
};

QTEST_MAIN(TestOutputMapping)
#include "TestOutputMapping.moc"
