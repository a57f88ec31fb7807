#include "platform/window/ImageWindow.h"

#include <QtTest>

namespace {

// The colours found in the image, with how many pixels have each.
QMap<QRgb, int> colourCounts(const QImage& image)
{
    QMap<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    return counts;
}

void fill(platform::ImageWindow& window, const QColor& colour)
{
    window.clearImage();
    for (int row = 0; row <= window.height(); ++row)
        window.drawLine(QPoint(0, row), QPoint(window.width(), row), colour);
    window.refresh();
}

} // namespace

class TestImageWindow : public QObject
{
    Q_OBJECT

    const QColor background{239, 239, 239};
    const QColor blue{0, 0, 255};

private Q_SLOTS:
    // A newly shown window is echoed at its first size after the program resized it; what was
    // drawn at the real size must still be there when the window is back at that size.
    void drawingSurvivesAnEchoOfAnEarlierSize()
    {
        platform::ImageWindow window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window.setBackground(background);
        window.resize(151, 152);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int round = 0; round < 2; ++round) {
            window.resize(600, 8);
            fill(window, blue);
            window.resize(151, 152); // the echo
            QCOMPARE(colourCounts(window.grab().toImage()).value(blue.rgb()), 151 * 8);
            window.resize(600, 8);
            const QImage shown = window.grab().toImage();
            QCOMPARE(shown.size(), QSize(600, 8));
            QCOMPARE(colourCounts(shown), (QMap<QRgb, int>{{blue.rgb(), 600 * 8}}));
        }
    }

    void grownAreaShowsTheBackgroundUntilDrawnAndClearingFitsTheImageToTheWindow()
    {
        platform::ImageWindow window;
        window.setBackground(background);
        window.resize(100, 4);
        fill(window, blue);
        window.resize(200, 4);
        QImage shown = window.grab().toImage();
        QCOMPARE(shown.pixelColor(99, 3), blue);
        QCOMPARE(shown.pixelColor(100, 0), background);

        window.resize(50, 2);
        window.clearImage();
        QCOMPARE(window.image().size(), QSize(50, 2));
        QCOMPARE(colourCounts(window.image()), (QMap<QRgb, int>{{background.rgb(), 100}}));
    }
};

QTEST_MAIN(TestImageWindow)
#include "TestImageWindow.moc"
