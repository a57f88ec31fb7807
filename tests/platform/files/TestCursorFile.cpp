#include "platform/files/CursorFile.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using platform::loadCursorFile;
using platform::readCursorFile;

namespace {

void setU16(QByteArray& data, qsizetype at, quint16 value)
{
    qToLittleEndian(value, data.data() + at);
}

void setU32(QByteArray& data, qsizetype at, quint32 value)
{
    qToLittleEndian(value, data.data() + at);
}

void appendU16(QByteArray& data, quint16 value)
{
    data.append(2, '\0');
    setU16(data, data.size() - 2, value);
}

void appendU32(QByteArray& data, quint32 value)
{
    data.append(4, '\0');
    setU32(data, data.size() - 4, value);
}

// A 32 x 32 picture: transparent, with a red diagonal.
QImage diagonal()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int i = 0; i < 32; ++i)
        image.setPixel(i, i, qRgba(255, 0, 0, 255));
    return image;
}

// An icon file as Qt writes it, turned into a cursor: type 2, hotspot where the icon keeps
// planes and bit count.
QByteArray cursorFromQtIcon(const QImage& image, quint16 x, quint16 y)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    if (!writer.write(image))
        qFatal("can't write an icon: %s", qPrintable(writer.errorString()));
    setU16(data, 2, 2);
    setU16(data, 10, x);
    setU16(data, 12, y);
    return data;
}

// A one-image cursor file around the given image bytes.
QByteArray cursorAround(const QByteArray& image, int width, int height, quint16 x, quint16 y)
{
    QByteArray data;
    appendU16(data, 0);
    appendU16(data, 2);
    appendU16(data, 1);
    data.append(static_cast<char>(width % 256));
    data.append(static_cast<char>(height % 256));
    data.append(2, '\0');
    appendU16(data, x);
    appendU16(data, y);
    appendU32(data, static_cast<quint32>(image.size()));
    appendU32(data, 22);
    return data + image;
}

// The classic black-and-white cursor bitmap, 32 x 32: opaque black on the left half,
// transparent on the right.
QByteArray monochromeBitmap()
{
    QByteArray dib;
    appendU32(dib, 40);
    appendU32(dib, 32);
    appendU32(dib, 64); // colour rows and mask rows
    appendU16(dib, 1);
    appendU16(dib, 1);
    dib.append(24, '\0');
    appendU32(dib, 0x000000);
    appendU32(dib, 0xFFFFFF);
    dib.append(32 * 4, '\0');
    for (int row = 0; row < 32; ++row)
        dib.append(QByteArray("\x00\x00\xff\xff", 4));
    return dib;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace

class TestCursorFile : public QObject
{
    Q_OBJECT

private slots:
    void readsImageAndHotspot_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("hotspot");
        QTest::addColumn<QPoint>("opaque");
        QTest::addColumn<QPoint>("transparent");

        const QSize size(32, 32);
        QTest::newRow("true colour") << cursorFromQtIcon(diagonal(), 5, 7) << size << QPoint(5, 7)
                                     << QPoint(3, 3) << QPoint(3, 4);
        QTest::newRow("black and white") << cursorAround(monochromeBitmap(), 32, 32, 0, 31) << size
                                         << QPoint(0, 31) << QPoint(2, 2) << QPoint(20, 2);
        QTest::newRow("PNG") << cursorAround(pngBytes(diagonal()), 32, 32, 10, 20) << size
                             << QPoint(10, 20) << QPoint(9, 9) << QPoint(9, 10);
        QTest::newRow("hotspot on the last pixel")
            << cursorFromQtIcon(diagonal(), 31, 31) << size << QPoint(31, 31) << QPoint(0, 0)
            << QPoint(1, 0);
        QTest::newRow("hotspot outside") << cursorFromQtIcon(diagonal(), 40, 65535) << size
                                         << QPoint(31, 31) << QPoint(0, 0) << QPoint(1, 0);
        // Directory sizes that lie don't matter: the bitmap's own header says what it holds.
        QByteArray wrongSizes = cursorFromQtIcon(diagonal(), 1, 2);
        wrongSizes[6] = 16;
        wrongSizes[7] = 0;
        QTest::newRow("directory sizes wrong")
            << wrongSizes << size << QPoint(1, 2) << QPoint(3, 3) << QPoint(3, 4);
    }
    void readsImageAndHotspot()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        QFETCH(QPoint, hotspot);
        QFETCH(QPoint, opaque);
        QFETCH(QPoint, transparent);

        const auto cursor = readCursorFile(data);
        QVERIFY(cursor);
        QCOMPARE(cursor->image.size(), size);
        QCOMPARE(cursor->hotspot, hotspot);
        QCOMPARE(qAlpha(cursor->image.pixel(opaque)), 255);
        QCOMPARE(qAlpha(cursor->image.pixel(transparent)), 0);
    }

    void rejectsWhatIsNotACursor_data()
    {
        QTest::addColumn<QByteArray>("data");
        const QByteArray good = cursorFromQtIcon(diagonal(), 5, 7);
        const auto patched16 = [&good](qsizetype at, quint16 value) {
            QByteArray copy = good;
            setU16(copy, at, value);
            return copy;
        };
        const auto patched32 = [&good](qsizetype at, quint32 value) {
            QByteArray copy = good;
            setU32(copy, at, value);
            return copy;
        };
        const qsizetype length = 14, offset = 18, dib = 22;

        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("directory without entry") << good.left(6);
        QTest::newRow("truncated entry") << good.left(16);
        QTest::newRow("entry without image") << good.left(22);
        QTest::newRow("image cut short") << good.left(good.size() - 1);
        QTest::newRow("icon, not cursor") << patched16(2, 1);
        QTest::newRow("reserved field set") << patched16(0, 1);
        QTest::newRow("no images") << patched16(4, 0);
        QTest::newRow("offset past the end") << patched32(offset, good.size() + 1);
        QTest::newRow("offset inside the directory") << patched32(offset, 2);
        QTest::newRow("length past the end") << patched32(length, good.size());
        QTest::newRow("offset and length wrap") << patched32(offset, 0xFFFFFFF0u);
        QTest::newRow("zero length") << patched32(length, 0);
        QTest::newRow("bitmap taller than its data") << patched32(dib + 8, 2 * 256);
        QTest::newRow("bitmap wider than its data") << patched32(dib + 4, 256);
        QTest::newRow("top-down bitmap") << patched32(dib + 8, quint32(-64));
        QTest::newRow("odd row count") << patched32(dib + 8, 63);
        QTest::newRow("unknown bit count") << patched16(dib + 14, 7);
        QTest::newRow("compressed bitmap") << patched32(dib + 16, 1);
        QTest::newRow("mask cut short")
            << cursorAround(monochromeBitmap().chopped(4), 32, 32, 0, 0);
        QTest::newRow("palette larger than bit count allows") << cursorAround(
            [] {
                QByteArray dib = monochromeBitmap();
                setU32(dib, 32, 3);
                return dib;
            }(),
            32, 32, 0, 0);
        QByteArray hugePng = pngBytes(diagonal());
        qToBigEndian(quint32(100000), hugePng.data() + 16);
        QTest::newRow("PNG too large") << cursorAround(hugePng, 32, 32, 0, 0);
        // A sound picture whose last chunk claims 2 GiB: the decoder would allocate it all.
        QTest::newRow("PNG chunk longer than the file")
            << cursorAround(pngBytes(diagonal()).chopped(12) +
                                QByteArray::fromHex("7FFFFF00744558746B65790041424344"),
                            32, 32, 0, 0);
        QTest::newRow("PNG without end chunk")
            << cursorAround(pngBytes(diagonal()).chopped(12), 32, 32, 0, 0);
        QTest::newRow("PNG signature only")
            << cursorAround(QByteArray("\x89PNG\r\n\x1a\n", 8), 32, 32, 0, 0);
        QTest::newRow("text") << QByteArray("this is not a cursor at all, not even close.");
    }
    void rejectsWhatIsNotACursor()
    {
        QFETCH(QByteArray, data);
        QVERIFY(!readCursorFile(data));
    }

    // Every shorter prefix of a valid file is a truncated file.
    void everyTruncationIsRejected()
    {
        const QByteArray good = cursorAround(monochromeBitmap(), 32, 32, 3, 3);
        QVERIFY(readCursorFile(good));
        for (qsizetype size = 0; size < good.size(); ++size)
            QVERIFY2(!readCursorFile(good.left(size)), qPrintable(QString::number(size)));
    }

    void loadsFileIntoCursor()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("HAND-M.CUR"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cursorFromQtIcon(diagonal(), 5, 7));
        file.close();

        const auto cursor = loadCursorFile(path);
        QVERIFY(cursor);
        QCOMPARE(cursor->shape(), Qt::BitmapCursor);
        QCOMPARE(cursor->hotSpot(), QPoint(5, 7));
        QCOMPARE(cursor->pixmap().size(), QSize(32, 32));
    }

    void unusableFilesGiveNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString empty = dir.filePath(QStringLiteral("empty.cur"));
        QFile file(empty);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QVERIFY(!loadCursorFile(dir.filePath(QStringLiteral("missing.cur"))));
        QVERIFY(!loadCursorFile(empty));
        QVERIFY(!loadCursorFile(dir.path()));
    }
};

QTEST_MAIN(TestCursorFile)
#include "TestCursorFile.moc"
