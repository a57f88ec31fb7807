#pragma once

#include <QByteArrayView>
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <optional>

namespace platform {

struct CursorImage
{
    QImage image;
    QPoint hotspot; // always inside the image
};

// The first image of a Windows cursor file (.cur) and its hotspot. Nothing when the data is
// not a cursor this reader can trust; a hotspot outside the image is moved to its nearest edge.
std::optional<CursorImage> readCursorFile(QByteArrayView data);

// The cursor in the file at `path`; nothing, silently, for a missing, damaged or unreadable file
// and for anything that is no ordinary file (a pipe or a link to one is never waited on).
std::optional<QCursor> loadCursorFile(const QString& path);

} // namespace platform
