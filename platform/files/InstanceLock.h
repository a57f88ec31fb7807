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

// Where the lock and its socket go when the system names no runtime folder of the user's own:
// a folder of the user's in the temporary folder (named with the user id where the temporary
// folder is shared by all users), or the temporary folder itself where it is the user's alone.
QString privateTempFolder();

// Makes `folder` for this user alone if it is missing. Whatever another user can put there
// might be taken for the running copy, so a folder that exists but belongs to another user, or
// that others may write into, is not used: the result says why. Empty otherwise, also when the
// folder can't be made at all (the lock then says why).
QString makePrivateFolder(const QString& folder);

} // namespace platform
