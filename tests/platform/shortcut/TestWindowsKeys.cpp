#include "platform/shortcut/Keys_win.h"

#include <QtTest>
#include <windows.h>

class TestWindowsKeys : public QObject
{
    Q_OBJECT

private slots:
    void virtualKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<uint>("code");
        QTest::newRow("A") << int(Qt::Key_A) << uint('A');
        QTest::newRow("Z") << int(Qt::Key_Z) << uint('Z');
        QTest::newRow("0") << int(Qt::Key_0) << uint('0');
        QTest::newRow("7") << int(Qt::Key_7) << uint('7');
        QTest::newRow("F1") << int(Qt::Key_F1) << uint(VK_F1);
        QTest::newRow("F24") << int(Qt::Key_F24) << uint(VK_F24);
        QTest::newRow("F25: none") << int(Qt::Key_F25) << 0u;
        QTest::newRow("Left") << int(Qt::Key_Left) << uint(VK_LEFT);
        QTest::newRow("Down") << int(Qt::Key_Down) << uint(VK_DOWN);
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << uint(VK_NEXT);
        QTest::newRow("Enter") << int(Qt::Key_Enter) << uint(VK_RETURN);
        QTest::newRow("Print") << int(Qt::Key_Print) << uint(VK_SNAPSHOT);
        // From the keyboard layout.
        QTest::newRow("comma") << int(Qt::Key_Comma) << uint(VK_OEM_COMMA);
        QTest::newRow("a modifier alone") << int(Qt::Key_Control) << 0u;
        QTest::newRow("no name for it") << int(Qt::Key_MediaPlay) << 0u;
    }
    void virtualKeys()
    {
        QFETCH(int, key);
        QFETCH(uint, code);
        QCOMPARE(platform::virtualKeyFor(Qt::Key(key)), code);
    }

    // Qt's Meta is the Windows key.
    void modifiers()
    {
        QCOMPARE(platform::hotkeyModifiers(Qt::ControlModifier | Qt::ShiftModifier),
                 unsigned(MOD_CONTROL | MOD_SHIFT));
        QCOMPARE(platform::hotkeyModifiers(Qt::AltModifier | Qt::MetaModifier),
                 unsigned(MOD_ALT | MOD_WIN));
        QCOMPARE(platform::hotkeyModifiers(Qt::KeypadModifier), 0u);
    }
};

QTEST_GUILESS_MAIN(TestWindowsKeys)
#include "TestWindowsKeys.moc"
