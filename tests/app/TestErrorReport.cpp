#include "app/ErrorReport.h"
#include "support/Fakes.h"

#include <QtTest>

class TestErrorReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportTextIsExact_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("expected");
        QTest::newRow("colour choice")
            << "Overflow"
            << "in Glintrow11/7/2013.Form1.PushButton1_Click " << 104
            << "Overflow\r\nin Glintrow11/7/2013.Form1.PushButton1_Click at line 104\r\r"
               "Please email screenshot of this message to support@glintrow.example";
        QTest::newRow("empty description starts with the line break")
            << ""
            << "in Glintrow11/7/2013.Form1.Timer1 " << 100
            << "\r\nin Glintrow11/7/2013.Form1.Timer1 at line 100\r\r"
               "Please email screenshot of this message to support@glintrow.example";
    }
    void reportTextIsExact()
    {
        QFETCH(QString, description);
        QFETCH(QString, location);
        QFETCH(int, step);
        QFETCH(QString, expected);
        fakes::MessageBox box;
        app::ShowApplicationError(box, description, location, step);
        QCOMPARE(box.shown.size(), size_t(1));
        QCOMPARE(box.shown[0].text, expected);
        QCOMPARE(box.shown[0].title, QStringLiteral("Application Error"));
        QCOMPARE(box.shown[0].icon, platform::MessageBox::Icon::Warning);
    }
};

QTEST_GUILESS_MAIN(TestErrorReport)
#include "TestErrorReport.moc"
