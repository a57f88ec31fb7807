#include "app/SingleInstance.h"
#include "support/OtherCopy.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The test executable doubles as a separate copy of the program: run with --copy FOLDER it
// tries to become the running copy, prints "running" or "refused", and then waits to be
// killed, holding whatever it got.
int runAsCopy(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    app::SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    std::puts(instance.acquire() ? "running" : "refused");
    std::fflush(stdout);
    return application.exec();
}

struct Copy
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    void start(const QString& folder)
    {
        process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--copy"), folder});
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
    void init() { QVERIFY(folder_.isValid()); }

    void laterCopyIsRefusedUntilTheFirstEnds()
    {
        app::SingleInstance first(folder_.path());
        app::SingleInstance second(folder_.path());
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
        QSKIP("Windows: the running copy keeps its lock file open against writers, so no other "
              "process can age it, nor remove it whatever its age");
#endif
        Copy first;
        first.start(folder_.path());
        QCOMPARE(first.answer(), QStringLiteral("running"));
        QFile lock(folder_.filePath(QStringLiteral("glintrow.lock")));
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                 QFileDevice::FileModificationTime));
        lock.close();

        app::SingleInstance second(folder_.path());
        QVERIFY(!second.acquire());
    }

    void killedCopyDoesNotBlockTheNext()
    {
        Copy crashed;
        crashed.start(folder_.path());
        QCOMPARE(crashed.answer(), QStringLiteral("running"));
        QVERIFY(QFileInfo::exists(folder_.filePath(QStringLiteral("glintrow.lock"))));
        crashed.killHard();

        app::SingleInstance next(folder_.path());
        QVERIFY(next.acquire());
        // The socket the killed copy left behind is replaced, so the new copy can be reached.
        QSignalSpy asked(&next, &app::SingleInstance::showRequested);
        QVERIFY(support::askFromAnotherCopy(folder_.path()));
        QTRY_COMPARE(asked.count(), 1);
    }

    // A lock left by an earlier process that had this one's id doesn't count: Wine gives the
    // same ids out again after its server restarts.
    void leftoverNamingThisProcessDoesNotBlock()
    {
        // A folder of its own, so that a leftover this test fails to clear can't hold up others.
        const QString folder = folder_.filePath(QStringLiteral("leftover"));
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
            copy.start(folder_.path());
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
        app::SingleInstance first(folder_.path());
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

    void askingWithoutARunningCopyFails()
    {
        app::SingleInstance alone(folder_.path());
        QVERIFY(!alone.askRunningCopyToShow());
    }

private:
    QTemporaryDir folder_;
};

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--copy") == 0)
        return runAsCopy(argc, argv);
    QCoreApplication application(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestSingleInstance.moc"
