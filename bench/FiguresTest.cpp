#include "Figures.h"

#include <QTest>

// The figures are only worth what their arithmetic and /proc parsing are worth.
class FiguresTest : public QObject
{
    Q_OBJECT

private slots:
    void percentile_data()
    {
        QTest::addColumn<QList<double>>("samples");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("expected");
        QTest::newRow("none") << QList<double>{} << 50.0 << 0.0;
        QTest::newRow("one") << QList<double>{7} << 99.0 << 7.0;
        QTest::newRow("median of unsorted") << QList<double>{5, 1, 4, 2, 3} << 50.0 << 3.0;
        QTest::newRow("median of even count is the lower")
            << QList<double>{4, 1, 3, 2} << 50.0 << 2.0;
        QTest::newRow("max") << QList<double>{3, 9, 1} << 100.0 << 9.0;
        QTest::newRow("tiny percent is the least") << QList<double>{3, 9, 1} << 0.1 << 1.0;
    }
    void percentile()
    {
        QFETCH(QList<double>, samples);
        QFETCH(double, percent);
        QFETCH(double, expected);
        QCOMPARE(bench::percentile({samples.begin(), samples.end()}, percent), expected);
    }

    void p99OfHundredSamplesIsTheSecondLargest()
    {
        std::vector<double> samples;
        for (int i = 1; i <= 100; ++i)
            samples.push_back(i);
        QCOMPARE(bench::percentile(samples, 99), 99.0);
        samples.push_back(1000);
        QCOMPARE(bench::percentile(samples, 99), 100.0);
    }

    void cpuTicks_data()
    {
        QTest::addColumn<QString>("stat");
        QTest::addColumn<qint64>("expected"); // -1: not a stat line
        const QString tail = " S 1 1234 1234 0 -1 4194560 900 0 0 0 %1 %2 0 0 20 0 3 0 55 1000";
        QTest::newRow("plain") << QString("4321 (glintrow)" + tail).arg(17).arg(5) << qint64(22);
        QTest::newRow("name with blanks and parentheses")
            << QString("4321 (a) b (c)" + tail).arg(100).arg(1) << qint64(101);
        QTest::newRow("empty") << QString() << qint64(-1);
        QTest::newRow("cut short") << QString("4321 (glintrow) S 1 1234") << qint64(-1);
    }
    void cpuTicks()
    {
        QFETCH(QString, stat);
        QFETCH(qint64, expected);
        const auto ticks = bench::cpuTicksFromStat(stat.toStdString());
        QCOMPARE(ticks ? qint64(*ticks) : qint64(-1), expected);
    }

    void switchesAddBothKinds()
    {
        const std::string status = "Name:\tglintrow\nvoluntary_ctxt_switches:\t120\n"
                                   "nonvoluntary_ctxt_switches:\t7\n";
        QCOMPARE(bench::switchesFromStatus(status).value_or(0), 127u);
        QVERIFY(!bench::switchesFromStatus("Name:\tglintrow\n"));
    }

    void residentMemoryFromStatus()
    {
        const std::string status = "Name:\tglintrow\nVmPeak:\t  400000 kB\nVmRSS:\t   30812 kB\n"
                                   "RssAnon:\t    9000 kB\n";
        QCOMPARE(bench::residentKbFromStatus(status).value_or(0), 30812u);
        QVERIFY(!bench::residentKbFromStatus("Name:\tglintrow\n"));
        QVERIFY(!bench::residentKbFromStatus("VmRSS:\t12 pages\n"));
    }

    void schedstatTakesRunTime()
    {
        QCOMPARE(bench::runNanosFromSchedstat("3708367 737996 3\n").value_or(0), 3708367u);
        QVERIFY(!bench::runNanosFromSchedstat(""));
    }
};

QTEST_APPLESS_MAIN(FiguresTest)
#include "FiguresTest.moc"
