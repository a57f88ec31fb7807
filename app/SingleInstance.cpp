#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <array>
#include <utility>

namespace app {

namespace {

// One line each way: the request, then "ok" once the running copy has taken it.
constexpr std::array<std::pair<Command, const char*>, 9> kRequests{{
    {Command::Show, "show\n"},
    {Command::Toggle, "toggle\n"},
    {Command::Quit, "quit\n"},
    {Command::Hold, "hold\n"},
    {Command::Down, "down\n"},
    {Command::Up, "up\n"},
    {Command::Background, "background\n"},
    {Command::Options, "options\n"},
    {Command::Band, "band\n"},
}};
const QByteArray kTaken = QByteArrayLiteral("ok\n");
constexpr qint64 kLongestRequest = 16;
constexpr int kConnectTimeoutMs = 1000;
// A running copy answers at once, also from its splash or a dialog; one that doesn't within
// this time has hung. The same holds for a copy ending on Quit.
constexpr int kAnswerTimeoutMs = 5000;
constexpr int kEndTimeoutMs = 5000;
constexpr int kRetryMs = 50;
// Any program of the user's can connect. A later copy sends its request right after connecting,
// so the running copy serves a few connections at a time, drops the oldest silent one for a new
// one, and ends one that has sent nothing within this time.
constexpr std::size_t kMostWaiting = 4;
constexpr int kRequestTimeoutMs = 2000;
// Qt stops listening for good when it can't take a connection (with no descriptor left, say);
// the running copy looks this often and listens again.
constexpr int kListenWatchMs = 1000;

QByteArray requestFor(Command command)
{
    for (const auto& [known, text] : kRequests) {
        if (known == command)
            return QByteArray(text);
    }
    return {};
}

} // namespace

SingleInstance::SingleInstance(QString folder)
    : folder_(std::move(folder)), lock_(QDir(folder_).filePath(QStringLiteral("glintrow.lock")))
{
    listenWatch_.setInterval(kListenWatchMs);
    connect(&listenWatch_, &QTimer::timeout, this, &SingleInstance::keepListening);
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::defaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Qt names none when the folder it falls back to without XDG_RUNTIME_DIR belongs to someone
    // else. Windows has no runtime folder and Qt names the home folder instead, where the lock
    // would lie in plain sight.
    if (folder.isEmpty() ||
        folder == QStandardPaths::writableLocation(QStandardPaths::HomeLocation))
        folder = platform::privateTempFolder();
    return folder;
}

QString SingleInstance::socketPath() const
{
    return QDir(folder_).filePath(QStringLiteral("glintrow.socket"));
}

bool SingleInstance::acquire()
{
    if (running())
        return true;
    // Another user could hold a lock or listen on a socket in a folder that isn't this user's
    // alone: neither is touched then.
    const QString shared = platform::makePrivateFolder(folder_);
    if (!shared.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Glintrow: could not check for another running "
                                               "copy (the folder \"%1\" %2); starting anyway.")
                                    .arg(QDir::toNativeSeparators(folder_), shared);
        running_ = true;
        return true;
    }
    switch (lock_.tryLock()) {
    case platform::InstanceLock::Result::HeldElsewhere:
        return false;
    case platform::InstanceLock::Result::Acquired:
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
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::serveConnection);
    // Without the socket the copy still runs alone; it just can't be called forward.
    listen();
    if (server_->isListening())
        listenWatch_.start();
    return true;
}

void SingleInstance::listen()
{
    // Holding the lock, any socket file left here belongs to a copy that is gone.
    if (lock_.isLocked())
        QLocalServer::removeServer(socketPath());
    server_->listen(socketPath());
}

void SingleInstance::keepListening()
{
    if (server_ && !server_->isListening())
        listen();
}

void SingleInstance::serveConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this,
                [this, socket] { std::erase(waiting_, socket); });
        if (waiting_.size() >= kMostWaiting)
            drop(waiting_.front());
        waiting_.push_back(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serveRequest(socket); });
        QTimer::singleShot(kRequestTimeoutMs, socket, [this, socket] {
            // The connection of a copy that asked this one to quit stays open until the end.
            if (socket->parent() != this)
                drop(socket);
        });
    }
}

void SingleInstance::drop(QLocalSocket* socket)
{
    std::erase(waiting_, socket);
    socket->abort();
    socket->deleteLater();
}

void SingleInstance::serveRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kLongestRequest)
            socket->disconnectFromServer();
        return;
    }
    std::erase(waiting_, socket);
    const QByteArray request = socket->readLine(kLongestRequest + 1);
    for (const auto& [command, text] : kRequests) {
        if (request != text)
            continue;
        socket->write(kTaken);
        socket->flush();
        if (command == Command::Quit) {
            // The asking copy waits for this connection to end: it ends with this process
            // (or this object), after the lock is given up, so a start right after --quit finds
            // no copy.
            socket->setParent(this);
        } else {
            socket->disconnectFromServer();
        }
        emit commandReceived(command);
        if (command == Command::Show)
            emit showRequested();
        return;
    }
    socket->disconnectFromServer();
}

bool SingleInstance::askRunningCopyToShow()
{
    if (!platform::makePrivateFolder(folder_).isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(requestFor(Command::Show));
    const bool written = socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return written;
}

SingleInstance::Relay SingleInstance::relay(Command command, int waitMs)
{
    // Whatever listens in a folder that isn't this user's alone is no copy of this user's.
    if (running() || !platform::makePrivateFolder(folder_).isEmpty())
        return Relay::NoCopy;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            socket.write(requestFor(command));
            socket.waitForBytesWritten(kConnectTimeoutMs);
            const QDeadlineTimer answer(kAnswerTimeoutMs);
            while (!socket.canReadLine()) {
                if (socket.bytesAvailable() > kLongestRequest)
                    return Relay::Unanswered;
                if (!socket.waitForReadyRead(int(answer.remainingTime())))
                    break;
            }
            if (socket.canReadLine()) {
                if (socket.readLine(kLongestRequest + 1) != kTaken)
                    return Relay::Unanswered;
                if (command == Command::Quit && socket.state() != QLocalSocket::UnconnectedState)
                    socket.waitForDisconnected(kEndTimeoutMs);
                return Relay::Taken;
            }
            // Closed unanswered: the running copy had other connections to serve, and took
            // nothing from this one. A copy that keeps it open has hung.
            if (socket.state() != QLocalSocket::UnconnectedState || deadline.hasExpired())
                return Relay::Unanswered;
            QThread::msleep(kRetryMs);
            continue;
        }
        // Nobody listens. Only a copy that holds the lock can be running.
        switch (lock_.tryLock()) {
        case platform::InstanceLock::Result::Acquired:
            lock_.unlock();
            return Relay::NoCopy;
        case platform::InstanceLock::Result::Unavailable:
            // Without a lock a running copy would have answered on its socket.
            return Relay::NoCopy;
        case platform::InstanceLock::Result::HeldElsewhere:
            // A copy starting this moment listens right after taking the lock.
            if (deadline.hasExpired())
                return Relay::Unanswered;
            QThread::msleep(kRetryMs);
            break;
        }
    }
}

void SingleInstance::release()
{
    listenWatch_.stop();
    if (server_) {
        server_->close();
        server_.reset();
    }
    lock_.unlock();
    running_ = false;
    // A copy that asked this one to quit keeps its connection until this process has ended.
}

} // namespace app
