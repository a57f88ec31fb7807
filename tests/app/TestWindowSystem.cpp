#include "platform/WindowSystem.h"

#include <QtTest>

class TestWindowSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waylandSessionsRunThroughXWayland_data()
    {
        QTest::addColumn<QByteArray>("qpa");
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("forced");
        QTest::newRow("X11 session") << QByteArray() << QByteArray("x11") << QByteArray()
                                     << QByteArray(":0") << QByteArray();
        QTest::newRow("Wayland session")
            << QByteArray() << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0")
            << QByteArray("xcb");
        QTest::newRow("Wayland display only")
            << QByteArray() << QByteArray() << QByteArray("wayland-0") << QByteArray(":1")
            << QByteArray("xcb");
        QTest::newRow("session type in capitals")
            << QByteArray() << QByteArray("Wayland") << QByteArray() << QByteArray(":0")
            << QByteArray("xcb");
        QTest::newRow("user's choice is kept")
            << QByteArray("wayland") << QByteArray("wayland") << QByteArray("wayland-0")
            << QByteArray(":0") << QByteArray();
        QTest::newRow("no XWayland") << QByteArray() << QByteArray("wayland")
                                     << QByteArray("wayland-0") << QByteArray() << QByteArray();
        QTest::newRow("no session at all")
            << QByteArray() << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    }
    void waylandSessionsRunThroughXWayland()
    {
        QFETCH(QByteArray, qpa);
        QFETCH(QByteArray, session);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, forced);
        QCOMPARE(platform::platformToForce({qpa, session, wayland, display}), forced);
    }
};

QTEST_GUILESS_MAIN(TestWindowSystem)
#include "TestWindowSystem.moc"
