#pragma once

#include "app/Command.h"
#include "platform/files/InstanceLock.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

namespace app {

// One copy of the program per user. The copy that holds the lock on a file in the runtime folder
// runs, and listens on a local socket beside it so that a later copy can pass it a command (show
// its window, switch the line, end). The system drops the lock with its holder, so only a live
// copy ever holds it. Any program of the user's can connect to the socket: the running copy
// serves a few connections at a time, each for a short while, and keeps listening.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    // The lock and the socket live in `folder`; by default the user's runtime folder, or a
    // folder of the user's own in the temporary folder.
    explicit SingleInstance(QString folder = defaultFolder());
    ~SingleInstance() override;

    static QString defaultFolder();

    // True when this copy goes on as the running one; false only when another live copy holds
    // the lock. When no lock can be taken at all (a read-only, full or missing runtime folder,
    // or one that isn't the user's alone), this copy runs anyway and says why on standard error.
    // Ask again to check again.
    bool acquire();
    bool running() const { return running_; }

    // From a copy that didn't get the lock: asks the running copy to bring its window
    // forward. False when no running copy could be reached.
    bool askRunningCopyToShow();

    enum class Relay
    {
        Taken,     // the running copy took the command (and, for Quit, has ended)
        NoCopy,    // no copy runs
        Unanswered // a copy runs but didn't take the command in time
    };
    // Passes a command to the running copy and waits for its answer; from any copy, also one
    // that holds the lock itself (then the answer is NoCopy). Waits up to `waitMs` for a copy
    // that has the lock but doesn't listen yet.
    Relay relay(Command command, int waitMs = 5000);

    // Gives up the lock and the socket, so that a new copy can start at once.
    void release();

    QString socketPath() const;

signals:
    // In the running copy: a later copy passed a command. Show also comes as showRequested.
    void commandReceived(app::Command command);
    void showRequested();

private:
    bool folderIsPrivate();
    void listen();
    void keepListening();
    void serveConnection();
    void serveRequest(QLocalSocket* socket);
    void drop(QLocalSocket* socket);

    QString folder_;
    platform::InstanceLock lock_;
    std::unique_ptr<QLocalServer> server_;
    // Connections whose request hasn't come yet, oldest first.
    std::vector<QLocalSocket*> waiting_;
    // A child, so that it goes along when the object moves to another thread.
    QTimer listenWatch_{this};
    bool running_ = false;
};

} // namespace app
