#include "platform/files/Files.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

bool openRegularFile(const QString& path, QFile& file)
{
    file.close();
    if (path.isEmpty())
        return false;
    // Pipes and devices have no names among ordinary files here; a folder or a link to one is
    // what remains to refuse.
    if (!QFileInfo(path).isFile())
        return false;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
}

QString userSettingsFile(const QString&, const QString&)
{
    // The native settings live in the registry.
    return {};
}

} // namespace platform
