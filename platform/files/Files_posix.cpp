#include "platform/files/Files.h"

#include <QFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool openRegularFile(const QString& path, QFile& file)
{
    file.close();
    if (path.isEmpty())
        return false;
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer. The check comes
    // after the open, on what was opened, so nothing can be swapped in between.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    // Plain blocking reads from here on; an ordinary file never waits anyway.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

QString userSettingsFile(const QString& organisation, const QString& application)
{
    // Where QSettings keeps a user's native settings here: an INI file under the XDG config home.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + organisation + QLatin1Char('/') + application +
           QLatin1String(".conf");
}

} // namespace platform
