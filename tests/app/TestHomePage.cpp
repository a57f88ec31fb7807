#include "app/HomePage.h"
#include "support/Fakes.h"

#include <QtTest>
#include <cmath>

class TestHomePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawDecidesWhetherThePageOpens_data()
    {
        QTest::addColumn<double>("draw");
        QTest::addColumn<bool>("opens");
        QTest::newRow("lowest 7") << 0.06 << true;
        QTest::newRow("highest 7") << 0.069999 << true;
        QTest::newRow("6") << 0.059999 << false;
        QTest::newRow("8") << 0.07 << false;
        QTest::newRow("1") << 0.0 << false;
        QTest::newRow("100") << 0.999999 << false;
        // A broken generator must not open anything.
        QTest::newRow("1.0") << 1.0 << false;
        QTest::newRow("negative") << -0.94 << false;
        QTest::newRow("NaN") << std::nan("") << false;
    }
    void drawDecidesWhetherThePageOpens()
    {
        QFETCH(double, draw);
        QFETCH(bool, opens);
        fakes::Services fake;
        fake.random.value = draw;
        app::MaybeOpenHomePage(fake.random, fake.clock, fake.urls);
        QCOMPARE(fake.urls.opened,
                 opens ? QStringList{QStringLiteral("https://glintrow.example/")} : QStringList{});
    }

    void generatorIsSeededFromTheTimeOfDay()
    {
        fakes::Services fake;
        fake.clock.timeOfDay = 45296.25;
        app::MaybeOpenHomePage(fake.random, fake.clock, fake.urls);
        QCOMPARE(fake.random.seeds, std::vector<double>{45296.25});
    }
};

QTEST_GUILESS_MAIN(TestHomePage)
#include "TestHomePage.moc"
