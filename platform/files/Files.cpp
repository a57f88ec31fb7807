#include "platform/files/Files.h"

#include <QFile>

namespace platform {

std::optional<QByteArray> readSmallFile(const QString& path, qint64 maxBytes)
{
    QFile file;
    if (!openRegularFile(path, file) || file.size() > maxBytes)
        return std::nullopt;
    // One byte more than allowed tells a file that grew since its size was read.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

} // namespace platform
