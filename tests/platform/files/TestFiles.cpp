#include "platform/files/CursorFile.h"
#include "platform/files/Files.h"
#include "platform/files/PictureFile.h"
#include "support/Fifo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Files beside the program are opened for reading only when they are ordinary files, and never
// in a way that waits: a pipe nobody writes to would hold up the start for good.
class TestFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QFile file(path("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("contents");
    }

    void opensOrdinaryFilesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("linkTo"); // what the row's link leads to; none when empty
        QTest::addColumn<bool>("opens");
        QTest::newRow("file") << "file"
                              << "" << true;
        QTest::newRow("link to a file") << "link"
                                        << "file" << true;
        QTest::newRow("missing") << "missing"
                                 << "" << false;
        QTest::newRow("empty path") << ""
                                    << "" << false;
        QTest::newRow("folder") << "folder"
                                << "" << false;
        QTest::newRow("dangling link") << "link"
                                       << "gone" << false;
        QTest::newRow("pipe") << "pipe"
                              << "" << false;
        QTest::newRow("link to a pipe") << "link"
                                        << "pipe" << false;
        QTest::newRow("device") << "/dev/zero"
                                << "" << false;
    }
    void opensOrdinaryFilesOnly()
    {
        QFETCH(QString, name);
        QFETCH(QString, linkTo);
        QFETCH(bool, opens);
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("folder")));
        if (name == QLatin1String("pipe") || linkTo == QLatin1String("pipe"))
            MAKE_FIFO_OR_SKIP(path("pipe"));
        if (!linkTo.isEmpty()) {
#ifdef Q_OS_WIN
            QSKIP("Windows: QFile::link makes a shortcut, which is an ordinary file");
#endif
            QVERIFY(QFile::link(path(linkTo), path(name)));
        }
        const QString target =
            name.startsWith(QLatin1Char('/')) || name.isEmpty() ? name : path(name);
        if (name.startsWith(QLatin1Char('/')) && !QFile::exists(name))
            QSKIP("no such device here");

        QFile file;
        QCOMPARE(platform::openRegularFile(target, file), opens);
        QCOMPARE(file.isOpen(), opens);
        if (opens) {
            QCOMPARE(file.size(), qint64(8));
            QCOMPARE(file.readAll(), QByteArray("contents"));
        }
        QCOMPARE(platform::readSmallFile(target, 100),
                 opens ? std::optional<QByteArray>("contents") : std::nullopt);
    }

    // Up to the cap a file reads whole; one byte more and it doesn't read at all. An empty file
    // is an empty text, not a missing one.
    void smallFilesReadWhole()
    {
        QCOMPARE(platform::readSmallFile(path("file"), 8), std::optional<QByteArray>("contents"));
        QCOMPARE(platform::readSmallFile(path("file"), 7), std::nullopt);
        QFile empty(path("empty"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QCOMPARE(platform::readSmallFile(path("empty"), 8), std::optional<QByteArray>(""));
    }

    // The pointer file and the pictures go through the same door.
    void readersRefuseALinkToAPipe()
    {
        MAKE_FIFO_OR_SKIP(path("pipe"));
        QVERIFY(QFile::link(path("pipe"), path("link")));
        QVERIFY(!platform::loadCursorFile(path("link")));
        QVERIFY(platform::loadPicture(path("link"), 100, 10000).isNull());
    }

private:
    QString path(const char* name) const
    {
        return dir_->filePath(QLatin1String(name));
    }
    QString path(const QString& name) const
    {
        return dir_->filePath(name);
    }

    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(TestFiles)
#include "TestFiles.moc"
