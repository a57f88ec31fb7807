#include "platform/shortcut/Keys_x11.h"

#include <QtTest>
#include <X11/keysym.h>

class TestX11Keys : public QObject
{
    Q_OBJECT

private slots:
    void keysyms_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<uint>("keysym");
        // A keyboard map lists letters in lower case.
        QTest::newRow("A") << int(Qt::Key_A) << uint(XK_a);
        QTest::newRow("Z") << int(Qt::Key_Z) << uint(XK_z);
        QTest::newRow("Ä") << int(Qt::Key_Adiaeresis) << uint(XK_adiaeresis);
        QTest::newRow("0") << int(Qt::Key_0) << uint(XK_0);
        QTest::newRow("7") << int(Qt::Key_7) << uint(XK_7);
        QTest::newRow("comma") << int(Qt::Key_Comma) << uint(XK_comma);
        QTest::newRow("F1") << int(Qt::Key_F1) << uint(XK_F1);
        QTest::newRow("F12") << int(Qt::Key_F12) << uint(XK_F12);
        QTest::newRow("Left") << int(Qt::Key_Left) << uint(XK_Left);
        QTest::newRow("Down") << int(Qt::Key_Down) << uint(XK_Down);
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << uint(XK_Prior);
        // Qt's Enter is the keypad's.
        QTest::newRow("Return") << int(Qt::Key_Return) << uint(XK_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter) << uint(XK_KP_Enter);
        QTest::newRow("a modifier alone") << int(Qt::Key_Control) << 0u;
        QTest::newRow("no name for it") << int(Qt::Key_MediaPlay) << 0u;
    }
    void keysyms()
    {
        QFETCH(int, key);
        QFETCH(uint, keysym);
        QCOMPARE(uint(platform::keysymFor(Qt::Key(key))), keysym);
    }

    // Alt and Super sit where the keyboard map puts them; Qt's Meta is Super.
    void modifiers()
    {
        platform::X11Modifiers usual;
        QCOMPARE(usual.bits(Qt::ControlModifier | Qt::ShiftModifier),
                 uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
        QCOMPARE(usual.bits(Qt::AltModifier | Qt::MetaModifier),
                 uint16_t(XCB_MOD_MASK_1 | XCB_MOD_MASK_4));
        QCOMPARE(usual.bits(Qt::KeypadModifier), uint16_t(0));

        platform::X11Modifiers moved;
        moved.take(XK_Super_R, XCB_MOD_MASK_3);
        moved.take(XK_Super_L, XCB_MOD_MASK_4); // the first key found tells
        moved.take(XK_Alt_L, XCB_MOD_MASK_5);
        moved.take(XK_Num_Lock, XCB_MOD_MASK_1);
        moved.take(XK_a, XCB_MOD_MASK_2);
        QCOMPARE(moved.bits(Qt::MetaModifier), uint16_t(XCB_MOD_MASK_3));
        QCOMPARE(moved.bits(Qt::AltModifier | Qt::ControlModifier),
                 uint16_t(XCB_MOD_MASK_5 | XCB_MOD_MASK_CONTROL));
        QCOMPARE(moved.numLock, uint16_t(XCB_MOD_MASK_1));
    }
};

QTEST_GUILESS_MAIN(TestX11Keys)
#include "TestX11Keys.moc"
