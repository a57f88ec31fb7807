#pragma once

// A session bus of the test's own, so that stand-ins for the desktop's services can own their
// names on it and nothing reaches the user's session.

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace support {

class PrivateBus
{
public:
    ~PrivateBus() { stop(); }

    // Starts a dbus-daemon; false when there is none (package dbus). Its address is empty
    // when it started but never said where it listens.
    bool start()
    {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
        if (!daemon_.waitForStarted(5000))
            return false;
        if (daemon_.waitForReadyRead(5000))
            address_ = QString::fromLatin1(daemon_.readLine()).trimmed();
        return true;
    }
    const QString& address() const { return address_; }

    void stop()
    {
        if (daemon_.state() == QProcess::NotRunning)
            return;
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    // A connection of its own, as another program would have.
    QDBusConnection connect(const QString& name)
    {
        return QDBusConnection::connectToBus(address_,
                                             QStringLiteral("%1-%2").arg(name).arg(++connections_));
    }

private:
    QProcess daemon_;
    QString address_;
    int connections_ = 0;
};

} // namespace support
