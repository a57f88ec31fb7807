#pragma once

#include "platform/InstanceLock.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>

namespace app {

// One copy of the program per user. The copy that holds the lock on a file in the runtime folder
// runs, and listens on a local socket beside it so that a later copy can ask it to show its
// window. The system drops the lock with its holder, so only a live copy ever holds it.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    // The lock and the socket live in `folder`; by default the user's runtime folder.
    explicit SingleInstance(QString folder = defaultFolder());
    ~SingleInstance() override;

    static QString defaultFolder();

    // True when this copy goes on as the running one; false only when another live copy holds
    // the lock. When no lock can be taken at all (a read-only, full or missing runtime folder),
    // this copy runs anyway and says why on standard error. Ask again to check again.
    bool acquire();
    bool running() const { return running_; }

    // From a copy that didn't get the lock: asks the running copy to bring its window
    // forward. False when no running copy could be reached.
    bool askRunningCopyToShow();

    // Gives up the lock and the socket, so that a new copy can start at once.
    void release();

    QString lockPath() const;
    QString socketPath() const;

signals:
    // In the running copy: a later copy asked for the window.
    void showRequested();

private:
    void serveConnection();

    QString folder_;
    platform::InstanceLock lock_;
    std::unique_ptr<QLocalServer> server_;
    bool running_ = false;
};

} // namespace app
