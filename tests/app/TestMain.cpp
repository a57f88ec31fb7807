#include "app/Main.h"
#include "platform/TwipsGeometry.h"
#include "support/Fakes.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records what a window is told, unrounded.
class RecordingWindow final : public platform::TwipsGeometry
{
public:
    float w = 0, h = 0;
    QList<QString> calls;
    float leftSet = 0, topSet = 0;

    float left() const override { return leftSet; }
    float top() const override { return topSet; }
    float width() const override
    {
        const_cast<RecordingWindow*>(this)->calls << QStringLiteral("width");
        return w;
    }
    float height() const override
    {
        const_cast<RecordingWindow*>(this)->calls << QStringLiteral("height");
        return h;
    }
    void setLeft(float twips) override
    {
        calls << QStringLiteral("setLeft");
        leftSet = twips;
    }
    void setTop(float twips) override
    {
        calls << QStringLiteral("setTop");
        topSet = twips;
    }
    void setWidth(float) override {}
    void setHeight(float) override {}
};

} // namespace

class TestMain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void centreKeepsHalfTwipsAndOverhangs_data()
    {
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        // Screen 1280 x 1024 px at 15 twips per pixel: 19200 x 15360 twips.
        QTest::newRow("even") << 8040.f << 5000.f << 5580.f << 5180.f;
        QTest::newRow("odd differences") << 8041.f << 4995.f << 5579.5f << 5182.5f;
        QTest::newRow("wider and taller than the screen") << 20000.f << 16000.f << -400.f << -320.f;
    }
    void centreKeepsHalfTwipsAndOverhangs()
    {
        QFETCH(float, width);
        QFETCH(float, height);
        QFETCH(float, left);
        QFETCH(float, top);
        fakes::Screen screen;
        RecordingWindow window;
        window.w = width;
        window.h = height;
        app::CenterForm(window, screen);
        QCOMPARE(window.leftSet, left);
        QCOMPARE(window.topSet, top);
        // The left edge is set before the height is read.
        QCOMPARE(window.calls, (QList<QString>{"width", "setLeft", "height", "setTop"}));
    }

    void fileExistsOnlyForFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile empty(dir.filePath(QStringLiteral("empty")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

        QVERIFY(app::FileExists(empty.fileName()));
        QVERIFY(!app::FileExists(QString()));
        QVERIFY(!app::FileExists(dir.filePath(QStringLiteral("folder"))));
        QVERIFY(!app::FileExists(dir.filePath(QStringLiteral("folder/"))));
        QVERIFY(!app::FileExists(dir.filePath(QStringLiteral("missing"))));
    }
};

QTEST_GUILESS_MAIN(TestMain)
#include "TestMain.moc"
