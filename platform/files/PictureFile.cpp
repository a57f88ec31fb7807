#include "platform/files/PictureFile.h"

#include "platform/files/Files.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace platform {

namespace {

constexpr QByteArrayView kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Bigger files are no picture this program shows; reading them whole would cost their size.
constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

bool sizeAllowed(QSize size, int maxSide, qint64 maxPixels)
{
    return size.isValid() && !size.isEmpty() && size.width() <= maxSide &&
           size.height() <= maxSide && qint64(size.width()) * size.height() <= maxPixels;
}

} // namespace

bool isPng(QByteArrayView bytes)
{
    return bytes.startsWith(kPngSignature);
}

bool pngChunksFit(QByteArrayView png)
{
    constexpr qsizetype kChunkFrame = 12; // length, type, CRC
    if (!isPng(png))
        return false;
    qsizetype at = kPngSignature.size();
    while (png.size() - at >= kChunkFrame) {
        const quint32 length = qFromBigEndian<quint32>(png.data() + at);
        if (length > quint64(png.size() - at - kChunkFrame))
            return false;
        if (png.sliced(at + 4, 4) == QByteArrayView("IEND"))
            return true;
        at += kChunkFrame + qsizetype(length);
    }
    return false;
}

QImage loadPicture(const QString& path, int maxSide, qint64 maxPixels)
{
    std::optional<QByteArray> bytes = readSmallFile(path, kMaxFileBytes);
    if (!bytes || (isPng(*bytes) && !pngChunksFit(*bytes)))
        return {};

    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the header; refuse before anything of that size is allocated.
    if (!sizeAllowed(reader.size(), maxSide, maxPixels))
        return {};
    QImage picture = reader.read();
    if (picture.isNull() || !sizeAllowed(picture.size(), maxSide, maxPixels))
        return {};
    return picture;
}

} // namespace platform
