#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace app {

// One copy of the program per user. The copy that holds the lock file runs, and listens on a
// local socket beside it so that a later copy can ask it to show its window.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    // The lock and the socket live in `folder`; by default the user's runtime folder.
    explicit SingleInstance(QString folder = defaultFolder());
    ~SingleInstance() override;

    static QString defaultFolder();

    // True when this copy now holds the lock and runs; false when another copy does. A lock
    // left by a copy that crashed or was killed doesn't count.
    bool acquire();
    bool running() const { return server_ != nullptr; }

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
    bool takeOverOwnLeftover();
    void serveConnection();

    QString folder_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace app
