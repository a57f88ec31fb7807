#include "app/SingleInstance.h"
#include "support/Fifo.h"
#include "support/OtherCopy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <vector>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

const char* commandName(app::Command command)
{
    switch (command) {
    case app::Command::Toggle:
        return "toggle";
    case app::Command::Show:
        return "show";
    case app::Command::Quit:
        return "quit";
    case app::Command::Hold:
        return "hold";
    case app::Command::Down:
        return "down";
    case app::Command::Up:
        return "up";
    case app::Command::Background:
        return "background";
    case app::Command::Options:
        return "options";
    case app::Command::Band:
        return "band";
    }
    return "?";
}

// The test executable doubles as a separate copy of the program: run with --copy FOLDER it
// tries to become the running copy, prints "running" or "refused", and then waits to be
// killed, holding whatever it got. It prints each command it gets, and ends on quit, as the
// program does. With --deaf it answers nothing, as a hung copy; with --lock-only it holds the
// lock without listening, as a copy between taking the lock and listening; with --two-left it
// has used up all its descriptors but two.
int runAsCopy(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (qstrcmp(argv[1], "--lock-only") == 0) {
        platform::InstanceLock lock(QDir(folder).filePath(QStringLiteral("glintrow.lock")));
        std::puts(lock.tryLock() == platform::InstanceLock::Result::Acquired ? "running"
                                                                             : "refused");
        std::fflush(stdout);
        return application.exec();
    }
    app::SingleInstance instance(folder);
    QObject::connect(&instance, &app::SingleInstance::commandReceived, [&](app::Command command) {
        std::printf("command %s\n", commandName(command));
        std::fflush(stdout);
        if (command == app::Command::Quit) {
            instance.release();
            std::_Exit(0);
        }
    });
    std::puts(instance.acquire() ? "running" : "refused");
    std::fflush(stdout);
#ifndef Q_OS_WIN
    if (qstrcmp(argv[1], "--two-left") == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 128);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        std::vector<int> used;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            used.push_back(fd);
        for (int i = 0; i < 2 && !used.empty(); ++i) {
            ::close(used.back());
            used.pop_back();
        }
    }
#endif
    if (qstrcmp(argv[1], "--deaf") == 0) {
        for (;;)
            QThread::sleep(1);
    }
    return application.exec();
}

struct Copy
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    void start(const QString& folder, const QString& mode = QStringLiteral("--copy"))
    {
        process->start(QCoreApplication::applicationFilePath(), {mode, folder});
    }
    QString answer()
    {
        if (!process->canReadLine())
            process->waitForReadyRead(10000);
        return QString::fromLatin1(process->readLine()).trimmed();
    }
    void killHard()
    {
        // SIGKILL on POSIX, TerminateProcess on Windows: no clean-up runs either way.
        process->kill();
        process->waitForFinished(5000);
    }
    ~Copy()
    {
        if (process->state() != QProcess::NotRunning)
            killHard();
    }
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
    }

    void laterCopyIsRefusedUntilTheFirstEnds()
    {
        app::SingleInstance first(folder_->path());
        app::SingleInstance second(folder_->path());
        QVERIFY(first.acquire());
        QVERIFY(!second.acquire());
        QVERIFY(!second.running());
        first.release();
        QVERIFY(second.acquire());
        QVERIFY(second.running());
    }

    // A copy that has run for a day still holds its lock: age alone never makes it stale.
    void longRunningCopyKeepsItsLock()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows: the running copy keeps its lock file open without sharing, so no other "
              "process can open it to age it");
#endif
        Copy first;
        first.start(folder_->path());
        QCOMPARE(first.answer(), QStringLiteral("running"));
        QFile lock(folder_->filePath(QStringLiteral("glintrow.lock")));
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                 QFileDevice::FileModificationTime));
        lock.close();

        app::SingleInstance second(folder_->path());
        QVERIFY(!second.acquire());
    }

    void killedCopyDoesNotBlockTheNext()
    {
        Copy crashed;
        crashed.start(folder_->path());
        QCOMPARE(crashed.answer(), QStringLiteral("running"));
        QVERIFY(QFileInfo::exists(folder_->filePath(QStringLiteral("glintrow.lock"))));
        crashed.killHard();

        app::SingleInstance next(folder_->path());
        QVERIFY(next.acquire());
        // The socket the killed copy left behind is replaced, so the new copy can be reached.
        QSignalSpy asked(&next, &app::SingleInstance::showRequested);
        QVERIFY(support::askFromAnotherCopy(folder_->path()));
        QTRY_COMPARE(asked.count(), 1);
    }

    // A lock file naming this very process, left by an earlier one that had the same id (Wine
    // hands ids out again after its server restarts), doesn't count: only a held lock does.
    void leftoverNamingThisProcessDoesNotBlock()
    {
        // A folder of its own, so that a leftover this test fails to clear can't hold up others.
        const QString folder = folder_->filePath(QStringLiteral("leftover"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("glintrow.lock"));
        QByteArray leftover;
        {
            QLockFile earlier(path);
            QVERIFY(earlier.tryLock(0));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            leftover = file.readAll();
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(leftover), leftover.size());
        file.close();

        app::SingleInstance next(folder);
        QVERIFY(next.acquire());
    }

    void copiesStartedTogetherLeaveExactlyOneRunning()
    {
        std::vector<Copy> copies(8);
        for (Copy& copy : copies)
            copy.start(folder_->path());
        int running = 0, refused = 0;
        for (Copy& copy : copies) {
            const QString answer = copy.answer();
            running += answer == QLatin1String("running");
            refused += answer == QLatin1String("refused");
        }
        QCOMPARE(running, 1);
        QCOMPARE(refused, 7);
    }

    void requestsToTheRunningCopy_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("shows");
        QTest::newRow("show") << QByteArray("show\n") << 1;
        QTest::newRow("anything else") << QByteArray("quit\n") << 0;
        QTest::newRow("cut short") << QByteArray("sh") << 0;
        QTest::newRow("nothing") << QByteArray() << 0;
    }
    void requestsToTheRunningCopy()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, shows);
        app::SingleInstance first(folder_->path());
        QVERIFY(first.acquire());
        QSignalSpy asked(&first, &app::SingleInstance::showRequested);

        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(request);
        // Served, not waited for: on Windows the write completes only when the copy reads it.
        QTRY_COMPARE(socket.bytesToWrite(), 0);
        socket.disconnectFromServer();
        QTest::qWait(200);
        QCOMPARE(asked.count(), shows);
    }

    // What the lock file holds doesn't matter: only a live copy holds the lock.
    void leftoverLockFileIsNoCopy_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x00\x7f\xff garbage\n", 13);
        QTest::newRow("a live process's id")
            << QByteArray("1\nglintrow\n") + QSysInfo::machineHostName().toUtf8() + "\n";
        QTest::newRow("a lot") << QByteArray(1 << 20, 'x');
    }
    void leftoverLockFileIsNoCopy()
    {
        QFETCH(QByteArray, content);
        QFile lock(folder_->filePath(QStringLiteral("glintrow.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                 QFileDevice::FileModificationTime));
        lock.close();
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        app::SingleInstance first(folder_->path());
        QVERIFY(first.acquire());
        app::SingleInstance second(folder_->path());
        QVERIFY(!second.acquire());
        first.release();
        QVERIFY(second.acquire());
    }

    // When no lock can be had at all, a copy starts all the same and says why: refusing would
    // leave the user with no copy running.
    void copyStartsWhenNoLockCanBeHad_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("the folder is a file") << "file";
        QTest::newRow("a folder at the lock") << "folder";
        QTest::newRow("a pipe at the lock") << "pipe";
        QTest::newRow("a link at the lock") << "link";
    }
    void copyStartsWhenNoLockCanBeHad()
    {
        QFETCH(QString, kind);
        QString folder = folder_->path();
        const QString lock = folder_->filePath(QStringLiteral("glintrow.lock"));
        if (kind == QLatin1String("file")) {
            folder = folder_->filePath(QStringLiteral("runtime"));
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(lock));
        } else if (kind == QLatin1String("pipe")) {
            MAKE_FIFO_OR_SKIP(lock);
        } else {
#ifdef Q_OS_WIN
            QSKIP("Windows: QFile::link makes a shortcut, which is an ordinary file");
#endif
            QFile target(folder_->filePath(QStringLiteral("target")));
            QVERIFY(target.open(QIODevice::WriteOnly));
            QVERIFY(QFile::link(target.fileName(), lock));
        }
        const QRegularExpression said(
            QStringLiteral("^Glintrow: could not check for another running copy \\(lock file "
                           ".*glintrow.lock\": .+\\); starting anyway\\.$"));
        QTest::ignoreMessage(QtWarningMsg, said);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        app::SingleInstance copy(folder);
        QVERIFY(copy.acquire());
        QVERIFY(copy.running());
        // Asked again, it is still the running copy and says nothing more.
        QVERIFY(copy.acquire());
    }

    // A folder that takes no new file still holds the lock file from before, and the check
    // works with it; without one, the copy starts and says why.
    void readOnlyFolder()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows: a folder's read-only mark doesn't keep new files out");
#endif
        const QString folder = folder_->filePath(QStringLiteral("ro"));
        QVERIFY(QDir().mkpath(folder));
        {
            app::SingleInstance before(folder);
            QVERIFY(before.acquire());
        }
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        });
        QFile probe(folder + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("this user writes into read-only folders");

        app::SingleInstance first(folder);
        QVERIFY(first.acquire());
        app::SingleInstance second(folder);
        QVERIFY(!second.acquire());
        first.release();

        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
        QVERIFY(QFile::remove(folder + QStringLiteral("/glintrow.lock")));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("starting anyway")));
        app::SingleInstance alone(folder);
        QVERIFY(alone.acquire());
    }

    // A copy out of descriptors can't take a connection, and Qt then stops listening and
    // removes the socket; the copy listens again, and its idle connections end, so commands
    // reach it once descriptors are free.
    void copyOutOfDescriptorsListensAgain()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows: no descriptor limit to run into");
#endif
#ifdef __SANITIZE_ADDRESS__
        // The sanitizers' runtime opens a pipe to check a pointer; out of descriptors, it
        // reports every virtual call as undefined behaviour.
        QSKIP("the sanitizers need descriptors of their own");
#endif
        Copy running;
        running.start(folder_->path(), QStringLiteral("--two-left"));
        QCOMPARE(running.answer(), QStringLiteral("running"));
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < 3; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(folder_->filePath(QStringLiteral("glintrow.socket")));
            idle.back()->waitForConnected(1000);
        }
        app::SingleInstance later(folder_->path());
        QCOMPARE(later.relay(app::Command::Toggle, 10000), app::SingleInstance::Relay::Taken);
        QCOMPARE(running.answer(), QStringLiteral("command toggle"));
    }

    // Without a runtime folder of the user's own (Qt's fallback for a missing XDG_RUNTIME_DIR
    // taken by something else), the lock goes into a folder of the user's own, not into the
    // temporary folder all users share.
    void fallbackFolderIsTheUsersOwn()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows: the temporary folder is the user's own");
#endif
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray temp = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", runtime);
            qputenv("TMPDIR", temp);
        });
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(folder_->path()));
        const QString user = QFileInfo(folder_->path()).owner();
        QFile taken(folder_->filePath(QStringLiteral("runtime-") + user));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QStandardPaths: ")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QStandardPaths: ")));

        const QString folder = app::SingleInstance::defaultFolder();
        QVERIFY2(QDir(folder) != QDir(folder_->path()), qPrintable(folder));
        app::SingleInstance copy(folder);
        QVERIFY(copy.acquire());
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("glintrow.lock"))));
        const QFileInfo made(folder);
        QCOMPARE(made.ownerId(), QFileInfo(folder_->path()).ownerId());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(made.permissions() & others, QFileDevice::Permissions());
    }

    // A folder another user owns, or one open to others, is not used at all: whatever lies in
    // it could be another user's. The copy starts all the same, and says why.
    void sharedFolderIsNotUsed_data()
    {
        QTest::addColumn<bool>("otherUser");
        QTest::newRow("open to others") << false;
        QTest::newRow("another user's") << true;
    }
    void sharedFolderIsNotUsed()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows: the temporary folder is the user's own");
#else
        QFETCH(bool, otherUser);
        const QString folder = folder_->filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(folder));
        if (otherUser) {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        } else {
            QVERIFY(
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther));
        }
        // Someone else holds a lock there.
        Copy stranger;
        stranger.start(folder, QStringLiteral("--lock-only"));
        QCOMPARE(stranger.answer(), QStringLiteral("running"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Glintrow: could not check for another running "
                                               "copy \\(the folder \".*shared\" (belongs to "
                                               "another user|is open to other users).*\\); "
                                               "starting anyway\\.$")));
        app::SingleInstance copy(folder);
        QVERIFY(copy.acquire());
        QVERIFY(!QFileInfo::exists(copy.socketPath()));
        app::SingleInstance later(folder);
        QCOMPARE(later.relay(app::Command::Toggle, 500), app::SingleInstance::Relay::NoCopy);
#endif
    }

    void askingWithoutARunningCopyFails()
    {
        app::SingleInstance alone(folder_->path());
        QVERIFY(!alone.askRunningCopyToShow());
    }

    // Commands reach the running copy, each once, and the asking copy learns it was taken.
    void commandsReachTheRunningCopy()
    {
        Copy running;
        running.start(folder_->path());
        QCOMPARE(running.answer(), QStringLiteral("running"));
        for (const auto& [command, name] : {std::pair{app::Command::Toggle, "toggle"},
                                            {app::Command::Show, "show"},
                                            {app::Command::Toggle, "toggle"},
                                            {app::Command::Hold, "hold"},
                                            {app::Command::Down, "down"},
                                            {app::Command::Up, "up"},
                                            {app::Command::Band, "band"}}) {
            app::SingleInstance later(folder_->path());
            QCOMPARE(later.relay(command), app::SingleInstance::Relay::Taken);
            QCOMPARE(running.answer(), QStringLiteral("command %1").arg(QLatin1String(name)));
            // The asking copy never took the lock.
            QVERIFY(!later.running());
        }
    }

    // After --quit returns, the copy has ended and a new one starts at once.
    void quitReturnsOnceTheCopyHasEnded()
    {
        Copy running;
        running.start(folder_->path());
        QCOMPARE(running.answer(), QStringLiteral("running"));
        app::SingleInstance later(folder_->path());
        QCOMPARE(later.relay(app::Command::Quit), app::SingleInstance::Relay::Taken);
        QVERIFY(later.acquire());
        QVERIFY(running.process->waitForFinished(5000));
        QCOMPARE(running.answer(), QStringLiteral("command quit"));
    }

    // Without a running copy the command is this start's own, and the lock is free for it.
    void commandWithoutACopy()
    {
        app::SingleInstance alone(folder_->path());
        QCOMPARE(alone.relay(app::Command::Toggle), app::SingleInstance::Relay::NoCopy);
        QVERIFY(alone.acquire());
        // The running copy itself has nobody else to ask.
        QCOMPARE(alone.relay(app::Command::Toggle), app::SingleInstance::Relay::NoCopy);
        app::SingleInstance other(folder_->path());
        QVERIFY(!other.acquire());
    }

    // A copy that holds the lock but doesn't answer, whether it has hung or never listens:
    // the command doesn't wait for ever, and doesn't start a second copy.
    void unansweredCommand_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("hung") << "--deaf";
        QTest::newRow("not listening") << "--lock-only";
    }
    void unansweredCommand()
    {
        QFETCH(QString, mode);
        Copy running;
        running.start(folder_->path(), mode);
        QCOMPARE(running.answer(), QStringLiteral("running"));
        app::SingleInstance later(folder_->path());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(later.relay(app::Command::Toggle, 500), app::SingleInstance::Relay::Unanswered);
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!later.running());
    }

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

int main(int argc, char* argv[])
{
    if (argc == 3 && (qstrcmp(argv[1], "--copy") == 0 || qstrcmp(argv[1], "--deaf") == 0 ||
                      qstrcmp(argv[1], "--lock-only") == 0 || qstrcmp(argv[1], "--two-left") == 0))
        return runAsCopy(argc, argv);
    QCoreApplication application(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestSingleInstance.moc"
