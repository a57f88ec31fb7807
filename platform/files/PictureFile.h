#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace platform {

// Whether the bytes begin as a PNG does.
bool isPng(QByteArrayView bytes);

// True when every chunk of a PNG, up to its end chunk, fits in the bytes there are. The PNG
// decoder reserves what a chunk claims before it finds the data missing, so a few bytes that
// claim gigabytes would otherwise cost gigabytes.
bool pngChunksFit(QByteArrayView png);

// The picture in the file, or a null image when the file is no ordinary file (never waiting on
// a pipe), no readable picture, is damaged, or claims more than `maxSide` pixels a side or
// `maxPixels` in all. Nothing of the claimed size is allocated before the claim has been checked.
QImage loadPicture(const QString& path, int maxSide, qint64 maxPixels);

} // namespace platform
