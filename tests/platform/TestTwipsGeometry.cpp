#include "platform/Failure.h"
#include "platform/TwipsGeometry.h"
#include "support/Fakes.h"

#include <QWidget>
#include <QtTest>

class TestTwipsGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sizes in twips are the window's outer size: a framed window's client area is what is left
    // inside its frame, and the size reads back as set.
    void framedWindowIsSizedFrameIncluded()
    {
        fakes::Screen screen;
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize frame = window.frameGeometry().size() - window.size();
        QVERIFY(frame.width() > 0 && frame.height() > 0);

        platform::WidgetTwips twips(window, screen);
        twips.setWidth(300 * 15);
        twips.setHeight(200 * 15);
        QCOMPARE(window.size(), QSize(300, 200) - frame);
        QCOMPARE(window.frameGeometry().size(), QSize(300, 200));
        QCOMPARE(twips.width(), 300.f * 15);
        QCOMPARE(twips.height(), 200.f * 15);

        // Smaller than its own frame: no size a window can have.
        QVERIFY_THROWS_EXCEPTION(platform::Failure, twips.setWidth(15));
        QVERIFY_THROWS_EXCEPTION(platform::Failure, twips.setHeight(15));
        QCOMPARE(window.frameGeometry().size(), QSize(300, 200));
    }
};

QTEST_MAIN(TestTwipsGeometry)
#include "TestTwipsGeometry.moc"
