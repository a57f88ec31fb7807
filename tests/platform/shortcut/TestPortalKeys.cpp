#include "platform/shortcut/Keys_portal.h"

#include <QtTest>

class TestPortalKeys : public QObject
{
    Q_OBJECT

private slots:
    void triggers_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("default") << QKeySequence(Qt::META | Qt::ALT | Qt::Key_R) << "ALT+LOGO+r";
        QTest::newRow("all four") << QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::META |
                                                  Qt::Key_F5)
                                  << "CTRL+ALT+SHIFT+LOGO+F5";
        QTest::newRow("digit") << QKeySequence(Qt::CTRL | Qt::Key_7) << "CTRL+7";
        QTest::newRow("punctuation") << QKeySequence(Qt::CTRL | Qt::Key_Comma) << "CTRL+comma";
        QTest::newRow("page") << QKeySequence(Qt::ALT | Qt::Key_PageDown) << "ALT+Page_Down";
        QTest::newRow("arrow") << QKeySequence(Qt::SHIFT | Qt::Key_Left) << "SHIFT+Left";
        QTest::newRow("no name for it") << QKeySequence(Qt::CTRL | Qt::Key_Adiaeresis) << "";
        QTest::newRow("a modifier alone") << QKeySequence(Qt::CTRL | Qt::Key_Alt) << "";
        QTest::newRow("none") << QKeySequence() << "";
    }
    void triggers()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, trigger);
        QCOMPARE(platform::portalTrigger(keys), trigger);
    }
};

QTEST_GUILESS_MAIN(TestPortalKeys)
#include "TestPortalKeys.moc"
