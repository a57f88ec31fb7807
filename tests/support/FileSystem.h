#pragma once

#include <QFileInfo>
#include <QTemporaryFile>

namespace support {

// Whether the file system holding `folder` tells names apart by case alone, as POSIX file
// systems do and Windows' don't.
inline bool namesDifferInCase(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/case-probe-XXXXXX"));
    if (!probe.open())
        return true;
    const QFileInfo file(probe.fileName());
    return !QFileInfo::exists(file.path() + QLatin1Char('/') + file.fileName().toUpper());
}

} // namespace support
