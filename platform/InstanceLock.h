#pragma once

#include <QString>

namespace platform {

// An exclusive lock on a file that the system itself gives up when its holder ends, however it
// ends (a crash, kill -9, a power cut of the session). What the file holds doesn't matter: a
// lock left empty, cut short or full of garbage is free as soon as nobody holds it.
class InstanceLock
{
public:
    enum class Result
    {
        Acquired,      // this process holds it now
        HeldElsewhere, // a live process holds it
        Unavailable    // no lock can be taken here; errorString() says why
    };

    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Never waits.
    Result tryLock();
    void unlock();
    bool isLocked() const;
    const QString& path() const { return path_; }
    const QString& errorString() const { return error_; }

private:
    QString path_;
    QString error_;
    // The open file that carries the lock: a descriptor or a handle.
    qintptr handle_ = -1;
};

} // namespace platform
