#include "platform/files/CursorFile.h"

#include "platform/files/Files.h"
#include "platform/files/PictureFile.h"

#include <QPixmap>
#include <QtEndian>
#include <algorithm>

namespace platform {

namespace {

constexpr qsizetype kDirectorySize = 6;
constexpr qsizetype kEntrySize = 16;
constexpr qsizetype kInfoHeaderSize = 40;
constexpr quint16 kCursorType = 2;
constexpr qint32 kMaxSide = 256;
// Far beyond any real cursor (a 256 x 256 true-colour one is about 270 KiB).
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

quint16 u16(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.data() + at);
}

quint32 u32(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.data() + at);
}

qint32 i32(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<qint32>(data.data() + at);
}

void putU16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// A device-independent bitmap as cursors hold it: an info header, a palette for up to 8 bits
// per pixel, the colour rows and the 1-bit mask rows, each row padded to 4 bytes, bottom up.
struct Bitmap
{
    int width;
    int height; // of the picture; the header counts colour and mask rows together
    int bitCount;
    int colours;
};

std::optional<Bitmap> checkBitmap(QByteArrayView dib)
{
    if (dib.size() < kInfoHeaderSize || u32(dib, 0) != kInfoHeaderSize)
        return std::nullopt;
    const qint32 width = i32(dib, 4);
    const qint32 doubledHeight = i32(dib, 8);
    const quint16 planes = u16(dib, 12);
    const quint16 bitCount = u16(dib, 14);
    const quint32 compression = u32(dib, 16);
    const quint32 coloursUsed = u32(dib, 32);

    if (width < 1 || width > kMaxSide || doubledHeight < 2 || doubledHeight > 2 * kMaxSide ||
        doubledHeight % 2 != 0 || planes != 1 || compression != 0)
        return std::nullopt;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return std::nullopt;

    qint64 colours = 0;
    if (bitCount <= 8) {
        const qint64 most = qint64(1) << bitCount;
        if (coloursUsed > most)
            return std::nullopt;
        colours = coloursUsed ? coloursUsed : most;
    } else if (coloursUsed != 0) {
        return std::nullopt;
    }

    const qint64 height = doubledHeight / 2;
    const qint64 colourRow = (qint64(width) * bitCount + 31) / 32 * 4;
    const qint64 maskRow = (qint64(width) + 31) / 32 * 4;
    const qint64 needed = kInfoHeaderSize + colours * 4 + (colourRow + maskRow) * height;
    if (needed > dib.size())
        return std::nullopt;
    return Bitmap{width, static_cast<int>(height), bitCount, static_cast<int>(colours)};
}

// The bitmap alone in a well-formed one-image icon file, so that the image reader sees
// nothing but bytes that were checked.
QImage decodeBitmap(QByteArrayView dib, const Bitmap& bitmap)
{
    QByteArray icon;
    icon.reserve(kDirectorySize + kEntrySize + dib.size());
    putU16(icon, 0);
    putU16(icon, 1); // icon
    putU16(icon, 1); // one image
    icon.append(static_cast<char>(bitmap.width % kMaxSide));
    icon.append(static_cast<char>(bitmap.height % kMaxSide));
    icon.append(static_cast<char>(bitmap.colours % 256));
    icon.append('\0');
    putU16(icon, 1); // planes
    putU16(icon, static_cast<quint16>(bitmap.bitCount));
    putU32(icon, static_cast<quint32>(dib.size()));
    putU32(icon, static_cast<quint32>(kDirectorySize + kEntrySize));
    icon.append(dib.data(), dib.size());
    return QImage::fromData(icon, "ICO");
}

// A PNG inside a cursor must be cursor-sized and whole; see pngChunksFit.
bool pngFits(QByteArrayView png)
{
    constexpr qsizetype kIhdrEnd = 8 + 8 + 13; // signature, chunk length and type, header
    if (png.size() < kIhdrEnd || png.sliced(12, 4) != QByteArrayView("IHDR"))
        return false;
    const quint32 width = qFromBigEndian<quint32>(png.data() + 16);
    const quint32 height = qFromBigEndian<quint32>(png.data() + 20);
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
        return false;
    return pngChunksFit(png);
}

QImage decodeImage(QByteArrayView image)
{
    if (isPng(image))
        return pngFits(image) ? QImage::fromData(image, "PNG") : QImage();
    const auto bitmap = checkBitmap(image);
    if (!bitmap)
        return {};
    QImage decoded = decodeBitmap(image, *bitmap);
    if (decoded.size() != QSize(bitmap->width, bitmap->height))
        return {};
    return decoded;
}

} // namespace

std::optional<CursorImage> readCursorFile(QByteArrayView data)
{
    if (data.size() < kDirectorySize + kEntrySize)
        return std::nullopt;
    if (u16(data, 0) != 0 || u16(data, 2) != kCursorType || u16(data, 4) == 0)
        return std::nullopt;

    // The first directory entry: size bytes, colour count, reserved, hotspot x and y where an
    // icon keeps planes and bit count, then the image's length and offset.
    const qsizetype entry = kDirectorySize;
    const int hotspotX = u16(data, entry + 4);
    const int hotspotY = u16(data, entry + 6);
    const qint64 length = u32(data, entry + 8);
    const qint64 offset = u32(data, entry + 12);
    if (length == 0 || offset < kDirectorySize + kEntrySize || offset > data.size() ||
        length > data.size() - offset)
        return std::nullopt;

    const QImage image = decodeImage(data.sliced(offset, length));
    if (image.isNull())
        return std::nullopt;
    const QPoint hotspot(std::min(hotspotX, image.width() - 1),
                         std::min(hotspotY, image.height() - 1));
    return CursorImage{image, hotspot};
}

std::optional<QCursor> loadCursorFile(const QString& path)
{
    const std::optional<QByteArray> bytes = readSmallFile(path, kMaxFileSize);
    if (!bytes)
        return std::nullopt;
    const auto cursor = readCursorFile(*bytes);
    if (!cursor)
        return std::nullopt;
    return QCursor(QPixmap::fromImage(cursor->image), cursor->hotspot.x(), cursor->hotspot.y());
}

} // namespace platform
