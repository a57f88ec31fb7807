#include "platform/files/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

InstanceLock::InstanceLock(QString path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock()
{
    unlock();
}

bool InstanceLock::isLocked() const
{
    return handle_ >= 0;
}

InstanceLock::Result InstanceLock::tryLock()
{
    if (isLocked())
        return Result::Acquired;
    error_.clear();
    const QByteArray name = QFile::encodeName(path_);
    // Never through a link (a dangling one would make us create a file elsewhere), never waiting
    // on a pipe. A folder that can't take a new file may still hold the lock file from before,
    // and a lock needs no write access.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | kFlags, 0600);
    if (fd < 0 && errno != ELOOP)
        fd = ::open(name.constData(), O_RDONLY | kFlags);
    if (fd < 0) {
        error_ = systemError(errno);
        return Result::Unavailable;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        error_ = QStringLiteral("not an ordinary file");
        return Result::Unavailable;
    }
    // flock, not fcntl: two opens in one process exclude each other too, and the lock goes with
    // the last descriptor, also in a killed process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Result::HeldElsewhere;
        error_ = systemError(error);
        return Result::Unavailable;
    }
    handle_ = fd;
    // The holder's process id, for a person looking; nothing reads it. A full disk only loses
    // this note.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, pid.constData(), size_t(pid.size()));
    }
    return Result::Acquired;
}

void InstanceLock::unlock()
{
    if (!isLocked())
        return;
    // The file stays: removing it would let a copy that opened it just before take a lock on
    // a file nobody else can see any more.
    ::close(static_cast<int>(handle_));
    handle_ = -1;
}

QString privateTempFolder()
{
    // The temporary folder is shared by all users here.
    return QDir::tempPath() + QStringLiteral("/glintrow-%1").arg(::geteuid());
}

QString makePrivateFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) == 0 || errno != EEXIST)
        return {};
    const uid_t user = ::geteuid();
    struct stat status;
    // In a shared folder such as /tmp, a link another user made may lead anywhere.
    if (::lstat(name.constData(), &status) != 0)
        return {};
    if (S_ISLNK(status.st_mode) && status.st_uid != user)
        return QStringLiteral("is a link made by another user (user id %1)").arg(status.st_uid);
    if (::stat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return {};
    if (status.st_uid != user)
        return QStringLiteral("belongs to another user (user id %1)").arg(status.st_uid);
    // Others may look in, but not put anything there.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("is open to other users (mode %1)")
            .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

} // namespace platform
