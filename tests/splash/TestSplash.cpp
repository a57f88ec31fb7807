#include "settings/Store.h"
#include "splash/Splash.h"
#include "support/Fakes.h"
#include "support/FileSystem.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// A clock that moves `step` milliseconds at every reading, or runs in real time when `step`
// is 0; `onRead` runs at each reading, which during the hold is while the splash is shown.
class TestClock final : public platform::Clock
{
public:
    qint64 step = 0;
    std::function<void()> onRead;
    mutable std::vector<qint64> reads;

    TestClock() { real_.start(); }
    qint64 monotonicMs() const override
    {
        now_ = step ? now_ + step : real_.elapsed();
        reads.push_back(now_);
        if (onRead)
            onRead();
        return now_;
    }
    double secondsSinceMidnight() const override { return 0; }

private:
    QElapsedTimer real_;
    mutable qint64 now_ = 0;
};

QImage picture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A bitmap whose header claims 60000 x 60000 pixels over a few bytes of data.
QByteArray hugeBitmapHeader()
{
    QByteArray bytes = encoded(picture(2, 2, Qt::red), "BMP");
    const auto put = [&bytes](int offset, qint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
    };
    put(18, 60000);
    put(22, 60000);
    return bytes;
}

// Counts the times a window is shown.
class ShowCounter : public QObject
{
public:
    int shows = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        shows += event->type() == QEvent::Show;
        return false;
    }
};

} // namespace

class TestSplash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        program_ = std::make_unique<QTemporaryDir>();
        QVERIFY(program_->isValid());
        store_ = std::make_unique<settings::Store>(program_->filePath(QStringLiteral("s.conf")));
        clock_ = std::make_unique<TestClock>();
        clock_->step = 1000;
    }
    void cleanup()
    {
        splash_.reset();
        store_.reset();
        program_.reset();
    }

    void pictureOf300x200SetsTheWindowAndItsFrame()
    {
        support::addFile(program_->path(), QStringLiteral("Splash/picture.png"),
                         encoded(picture(300, 200, QColor(10, 200, 30)), "PNG"));
        makeSplash(true);
        struct Seen
        {
            bool visible = false;
            QRect geometry;
            QRect check;
            QString caption;
            float width = 0, height = 0;
            QImage shown;
        } seen;
        clock_->onRead = [&] {
            if (seen.visible || !splash_->isVisible())
                return;
            seen = {true,
                    splash_->geometry(),
                    splash_->Check1->geometry(),
                    splash_->windowTitle(),
                    splash_->twips().width(),
                    splash_->twips().height(),
                    splash_->grab().toImage()};
        };

        splash_->SplashShow();

        QVERIFY(seen.visible);
        QCOMPARE(seen.caption, QStringLiteral("Glintrow Software"));
        QCOMPARE(splash_->image1WidthTwips(), 4500.0f);
        QCOMPARE(splash_->image1HeightTwips(), 3300.0f);
        QCOMPARE(seen.width, 4500.0f);
        QCOMPARE(seen.height, 3300.0f);
        QCOMPARE(splash_->check1TopTwips(), 2905.0f);
        const auto& lines = splash_->lines();
        QCOMPARE(lines[0].x1, 0.0f); // left edge
        QCOMPARE(lines[1].y1, 0.0f); // top edge
        QCOMPARE(lines[2].x1, 4490.0f);
        QCOMPARE(lines[2].x2, 4490.0f);
        QCOMPARE(lines[3].y1, 3290.0f);
        QCOMPARE(lines[3].y2, 3290.0f);

        // In pixels on a 1280 x 1024 screen at 15 twips per pixel: centred, the box in the strip.
        QCOMPARE(seen.geometry, QRect(490, 402, 300, 220));
        QCOMPARE(seen.check, QRect(8, 194, 281, 25));

        // The picture covers the frame lines where both overlap; the strip shows them.
        const QColor lineColour = splash_->palette().color(QPalette::WindowText);
        const QColor green(10, 200, 30);
        QCOMPARE(seen.shown.size(), QSize(300, 220));
        QCOMPARE(seen.shown.pixelColor(0, 100), green);
        QCOMPARE(seen.shown.pixelColor(299, 100), green);
        QCOMPARE(seen.shown.pixelColor(299, 205), lineColour); // right line, in the strip
        QCOMPARE(seen.shown.pixelColor(0, 205), lineColour);   // left line
        QCOMPARE(seen.shown.pixelColor(295, 219), lineColour); // bottom line
        QCOMPARE(seen.shown.pixelColor(295, 205), QColor(Qt::white));
        // The check box lies on the strip in white, over the picture's lowest rows too; only
        // its box and caption, at its left, are drawn on it.
        for (int y = 194; y < 219; ++y)
            for (int x = 230; x < 289; ++x)
                QVERIFY2(seen.shown.pixelColor(x, y) == QColor(Qt::white),
                         qPrintable(QStringLiteral("(%1,%2) is %3")
                                        .arg(x)
                                        .arg(y)
                                        .arg(seen.shown.pixelColor(x, y).name())));

        // Hidden after the hold, not destroyed.
        QVERIFY(splash_->isHidden());
    }

    void holdLastsFourSecondsOrFourTenthsInADevelopmentRun_data()
    {
        QTest::addColumn<bool>("development");
        QTest::addColumn<qint64>("hold");
        QTest::newRow("ordinary run") << false << qint64(4000);
        QTest::newRow("development run") << true << qint64(400);
    }
    void holdLastsFourSecondsOrFourTenthsInADevelopmentRun()
    {
        QFETCH(bool, development);
        QFETCH(qint64, hold);
        support::addFile(program_->path(), QStringLiteral("Splash/p.png"),
                         encoded(picture(20, 10, Qt::blue), "PNG"));
        clock_->step = 350;
        makeSplash(development);
        splash_->SplashShow();
        const qint64 held = clock_->reads.back() - clock_->reads.front();
        QVERIFY2(held >= hold && held < hold + clock_->step, QByteArray::number(held));
    }

    void nothingIsShown_data()
    {
        QTest::addColumn<QString>("showAgain");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QByteArray>>("contents");
        const QByteArray png = encoded(picture(40, 30, Qt::red), "PNG");
        QTest::newRow("switched off")
            << "1" << QStringList{"Splash/p.png"} << QList<QByteArray>{png};
        QTest::newRow("switched off, other number")
            << "2" << QStringList{"Splash/p.png"} << QList<QByteArray>{png};
        QTest::newRow("no folder") << "0" << QStringList{} << QList<QByteArray>{};
        QTest::newRow("empty folder") << "0" << QStringList{"Splash/"} << QList<QByteArray>{{}};
        QTest::newRow("only a sub-folder and a hidden file")
            << "0" << QStringList{"Splash/inner/", "Splash/.hidden.png"}
            << QList<QByteArray>{{}, png};
        QTest::newRow("text") << "0" << QStringList{"Splash/a.png"}
                              << QList<QByteArray>{"not a picture at all\n"};
        QTest::newRow("zero bytes")
            << "0" << QStringList{"Splash/a.png"} << QList<QByteArray>{QByteArray()};
        QTest::newRow("truncated")
            << "0" << QStringList{"Splash/a.png"}
            << QList<QByteArray>{encoded(picture(300, 200, Qt::red), "PNG").left(60)};
        QTest::newRow("header claims 60000 x 60000")
            << "0" << QStringList{"Splash/a.bmp"} << QList<QByteArray>{hugeBitmapHeader()};
        QTest::newRow("first file unreadable, second fine")
            << "0" << QStringList{"Splash/a.txt", "Splash/b.png"} << QList<QByteArray>{"text", png};
    }
    void nothingIsShown()
    {
        QFETCH(QString, showAgain);
        QFETCH(QStringList, names);
        QFETCH(QList<QByteArray>, contents);
        store_->write(settings::Key::ShowAgain, showAgain);
        for (int i = 0; i < names.size(); ++i) {
            if (names[i].endsWith(QLatin1Char('/')))
                QDir(program_->path()).mkpath(names[i]);
            else
                support::addFile(program_->path(), names[i], contents[i]);
        }
        makeSplash(false);
        ShowCounter counter;
        splash_->installEventFilter(&counter);

        splash_->SplashShow();

        QCOMPARE(counter.shows, 0);
        QVERIFY(clock_->reads.empty()); // no hold
        QCOMPARE(store_->read(settings::Key::ShowAgain), showAgain);
    }

    void firstFileInNameOrderIsTheOneShown()
    {
        support::addFile(program_->path(), QStringLiteral("Splash/b.png"),
                         encoded(picture(30, 20, Qt::red), "PNG"));
        support::addFile(program_->path(), QStringLiteral("Splash/C.png"),
                         encoded(picture(30, 20, Qt::green), "PNG"));
        support::addFile(program_->path(), QStringLiteral("Splash/A.png"),
                         encoded(picture(30, 20, Qt::blue), "PNG"));
        makeSplash(true);
        splash_->SplashShow();
        QCOMPARE(splash_->picture().pixelColor(0, 0), QColor(Qt::blue));
    }

    // The hold serves events: clicks on the box during it are stored, the last one wins.
    void clicksDuringTheHoldAreStored_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ticked") << 1 << "1";
        QTest::newRow("ticked and unticked") << 2 << "0";
        QTest::newRow("three clicks") << 3 << "1";
    }
    void clicksDuringTheHoldAreStored()
    {
        QFETCH(int, clicks);
        QFETCH(QString, stored);
        support::addFile(program_->path(), QStringLiteral("Splash/p.png"),
                         encoded(picture(300, 200, Qt::gray), "PNG"));
        clock_->step = 0; // real time
        makeSplash(true);
        QTimer::singleShot(50, this, [&] {
            for (int i = 0; i < clicks; ++i)
                QTest::mouseClick(splash_->Check1, Qt::LeftButton, {}, QPoint(8, 12));
        });
        splash_->SplashShow();
        QCOMPARE(store_->read(settings::Key::ShowAgain), stored);
    }

    void boxStartsUntickedAtEachShow()
    {
        support::addFile(program_->path(), QStringLiteral("Splash/p.png"),
                         encoded(picture(30, 20, Qt::gray), "PNG"));
        makeSplash(true);
        splash_->Check1->setChecked(true);
        bool tickedWhileShown = true;
        clock_->onRead = [&] { tickedWhileShown = splash_->Check1->isChecked(); };
        splash_->SplashShow();
        QVERIFY(!tickedWhileShown);
        // Setting the box by program is no click: nothing is written.
        QCOMPARE(store_->read(settings::Key::ShowAgain), QStringLiteral("0"));
    }

private:
    void makeSplash(bool development)
    {
        const platform::Services services{fake_.pointer,      fake_.screen, fake_.messages,
                                          fake_.colourDialog, *clock_,      fake_.random,
                                          fake_.urls,         fake_.motion};
        splash_ =
            std::make_unique<splash::Splash>(services, *store_, program_->path(), development);
    }

    fakes::Services fake_;
    std::unique_ptr<TestClock> clock_;
    std::unique_ptr<QTemporaryDir> program_;
    std::unique_ptr<settings::Store> store_;
    std::unique_ptr<splash::Splash> splash_;
};

QTEST_MAIN(TestSplash)
#include "TestSplash.moc"
