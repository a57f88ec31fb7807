#include "platform/files/PictureFile.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A text chunk right after the header that claims `length` bytes but holds none.
QByteArray withHollowChunk(QByteArray bytes, quint32 length)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(length, chunk.data());
    chunk += "tEXt";
    bytes.insert(8 + 25, chunk);
    return bytes;
}

QByteArray withClaimedSize(QByteArray bytes, quint32 width, quint32 height)
{
    qToBigEndian(width, bytes.data() + 16);
    qToBigEndian(height, bytes.data() + 20);
    return bytes;
}

// The size of the picture loadPicture reads from a file holding `bytes`, or an empty size
// when it refuses it.
QSize loadedSize(const QByteArray& bytes, int maxSide, qint64 maxPixels)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("picture.png")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QSize(-1, -1);
    file.close();
    const QImage picture = platform::loadPicture(file.fileName(), maxSide, maxPixels);
    return picture.isNull() ? QSize() : picture.size();
}

} // namespace

class TestPictureFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chunksMustFitTheFile()
    {
        const QByteArray good = png(QSize(30, 20));
        QVERIFY(platform::pngChunksFit(good));
        QVERIFY(!platform::pngChunksFit(withHollowChunk(good, 0x7FFFFFF0u)));
        QVERIFY(!platform::pngChunksFit(withHollowChunk(good, 1)));
        QVERIFY(!platform::pngChunksFit(good.chopped(1))); // no end chunk
        QVERIFY(!platform::pngChunksFit(QByteArray("GIF89a")));
    }

    void onlyWholeReasonablePicturesLoad_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("expected");
        const QByteArray good = png(QSize(30, 20));
        QTest::newRow("good") << good << QSize(30, 20);
        QTest::newRow("empty") << QByteArray() << QSize();
        QTest::newRow("cut short") << good.left(good.size() / 2) << QSize();
        QTest::newRow("text named as a picture") << QByteArray("not a picture\n") << QSize();
        QTest::newRow("chunk claims 2 GiB") << withHollowChunk(good, 0x7FFFFFF0u) << QSize();
        QTest::newRow("header claims 60000 x 60000")
            << withClaimedSize(good, 60000, 60000) << QSize();
        QTest::newRow("wider than allowed") << png(QSize(101, 1)) << QSize();
    }
    void onlyWholeReasonablePicturesLoad()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, expected);
        QCOMPARE(loadedSize(bytes, 100, 100 * 100), expected);
    }

    // Each side within its cap and still too many pixels in all: the count decides, at the
    // header's claim and at the picture read.
    void pixelCountHasACapOfItsOwn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("at the cap") << png(QSize(80, 100)) << QSize(80, 100);
        QTest::newRow("one row over") << png(QSize(80, 101)) << QSize();
        QTest::newRow("square, each side fits") << png(QSize(95, 95)) << QSize();
    }
    void pixelCountHasACapOfItsOwn()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, expected);
        QCOMPARE(loadedSize(bytes, 200, 80 * 100), expected);
    }
};

QTEST_GUILESS_MAIN(TestPictureFile)
#include "TestPictureFile.moc"
