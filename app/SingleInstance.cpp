#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace app {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
constexpr int kConnectTimeoutMs = 1000;

} // namespace

SingleInstance::SingleInstance(QString folder)
    : folder_(std::move(folder)), lock_(QDir(folder_).filePath(QStringLiteral("glintrow.lock")))
{
    // Never stale by age: a copy may run for weeks. A lock whose process is gone is stale
    // whatever its age, which is what lets a start after a crash or kill -9 go ahead.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::defaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Windows has no runtime folder and Qt names the home folder instead, where the lock would
    // lie in plain sight; the temporary folder is the user's own there too.
    if (folder.isEmpty() ||
        folder == QStandardPaths::writableLocation(QStandardPaths::HomeLocation))
        folder = QDir::tempPath();
    return folder;
}

QString SingleInstance::lockPath() const
{
    return QDir(folder_).filePath(QStringLiteral("glintrow.lock"));
}

QString SingleInstance::socketPath() const
{
    return QDir(folder_).filePath(QStringLiteral("glintrow.socket"));
}

bool SingleInstance::acquire()
{
    if (running())
        return true;
    QDir().mkpath(folder_);
    if (!lock_.tryLock(0) && !takeOverOwnLeftover())
        return false;
    // Holding the lock, any socket file left here belongs to a copy that is gone.
    QLocalServer::removeServer(socketPath());
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::serveConnection);
    // Without the socket the copy still runs alone; it just can't be called forward.
    server->listen(socketPath());
    server_ = std::move(server);
    return true;
}

bool SingleInstance::takeOverOwnLeftover()
{
    // A lock naming this very process was left by an earlier one that had the same id: Wine
    // hands out the same ids again after its server restarts, and so does a fresh PID
    // namespace. That process is gone. Removal fails while a live holder keeps the file locked
    // (open without delete sharing on Windows, flock elsewhere), also one in this process.
    qint64 pid = 0;
    QString host, application;
    return lock_.getLockInfo(&pid, &host, &application) &&
           pid == QCoreApplication::applicationPid() && lock_.removeStaleLockFile() &&
           lock_.tryLock(0);
}

void SingleInstance::serveConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < kShowRequest.size())
                return;
            const QByteArray request = socket->read(kShowRequest.size());
            socket->disconnectFromServer();
            if (request == kShowRequest)
                emit showRequested();
        });
    }
}

bool SingleInstance::askRunningCopyToShow()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(kShowRequest);
    const bool written = socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return written;
}

void SingleInstance::release()
{
    if (server_) {
        server_->close();
        server_.reset();
    }
    lock_.unlock();
}

} // namespace app
