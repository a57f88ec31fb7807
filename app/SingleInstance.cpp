#include "app/SingleInstance.h"

#include <QDebug>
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
    switch (lock_.tryLock()) {
    case platform::InstanceLock::Result::HeldElsewhere:
        return false;
    case platform::InstanceLock::Result::Acquired:
        // Holding the lock, any socket file left here belongs to a copy that is gone.
        QLocalServer::removeServer(socketPath());
        break;
    case platform::InstanceLock::Result::Unavailable:
        // Refusing to start would leave the user without the program, and no copy may be
        // running at all. Another copy's socket, if there is one, is left alone.
        qWarning().noquote() << QStringLiteral("Glintrow: could not check for another running "
                                               "copy (lock file \"%1\": %2); starting anyway.")
                                    .arg(QDir::toNativeSeparators(lock_.path()),
                                         lock_.errorString());
        break;
    }
    running_ = true;
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::serveConnection);
    // Without the socket the copy still runs alone; it just can't be called forward.
    server->listen(socketPath());
    server_ = std::move(server);
    return true;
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
    running_ = false;
}

} // namespace app
