#include "platform/window/Native.h"
#include "platform/window/WindowSystem.h"

#include <QtTest>
#include <optional>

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

    void noDisplayNamesWhatWasTried_data()
    {
        QTest::addColumn<QByteArray>("qpa");
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("named");
        QTest::newRow("dead X display") << QByteArray("xcb") << QByteArray() << QByteArray()
                                        << QByteArray(":99") << QByteArray(R"(X display ":99")");
        QTest::newRow("no DISPLAY") << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                                    << QByteArray("X display: DISPLAY is not set");
        QTest::newRow("Wayland session without XWayland")
            << QByteArray() << QByteArray("wayland") << QByteArray("wayland-3") << QByteArray()
            << QByteArray(R"(Wayland display "wayland-3", X display: DISPLAY is not set)");
        QTest::newRow("Wayland chosen, no name")
            << QByteArray("wayland") << QByteArray() << QByteArray() << QByteArray(":0")
            << QByteArray(R"(Wayland display "wayland-0")");
        QTest::newRow("a list with options, named once")
            << QByteArray("wayland-egl;xcb:nograb; xcb") << QByteArray() << QByteArray("w")
            << QByteArray(":1") << QByteArray(R"(Wayland display "w", X display ":1")");
        QTest::newRow("unknown window system")
            << QByteArray("bogus") << QByteArray() << QByteArray() << QByteArray(":0")
            << QByteArray(R"(window system "bogus")");
    }
    void noDisplayNamesWhatWasTried()
    {
        QFETCH(QByteArray, qpa);
        QFETCH(QByteArray, session);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, named);
        QCOMPARE(platform::noDisplayMessage({qpa, session, wayland, display}),
                 "Glintrow: no display could be opened (" + named + ").");
    }

    // What this process is told to use in a Wayland session, and what it says if that fails.
    void thisProcessInAWaylandSession()
    {
        const QList<const char*> names{"QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "WAYLAND_DISPLAY",
                                       "DISPLAY"};
        QList<std::optional<QByteArray>> saved;
        for (const char* name : names)
            saved << (qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                      : std::nullopt);
        const auto restore = qScopeGuard([&] {
            for (qsizetype i = 0; i < names.size(); ++i) {
                if (saved[i])
                    qputenv(names[i], *saved[i]);
                else
                    qunsetenv(names[i]);
            }
        });
        qunsetenv("QT_QPA_PLATFORM");
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        qputenv("DISPLAY", ":0");

        platform::native::selectWindowSystem();
#ifdef Q_OS_WIN
        // Wine passes a Linux session's variables on; Qt for Windows has no X11 to force.
        QVERIFY(!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
        QCOMPARE(platform::native::startFailureMessage(),
                 QByteArray(R"(Glintrow: the window system could not be started: Qt's platform )"
                            R"(plugin "windows" is missing beside the program or broken.)"));
#else
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));
        QCOMPARE(platform::native::startFailureMessage(),
                 QByteArray(R"(Glintrow: no display could be opened (X display ":0").)"));
#endif
    }
};

QTEST_GUILESS_MAIN(TestWindowSystem)
#include "TestWindowSystem.moc"
