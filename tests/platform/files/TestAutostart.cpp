#include "platform/files/Autostart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The autostart entry of a desktop session: a desktop entry in a folder of the test's own.
class TestAutostart : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;

    QString folder() const { return dir_->filePath(QStringLiteral("config/autostart")); }
    QString entry() const
    {
        return folder() + QStringLiteral("/example.glintrow.Glintrow.desktop");
    }
    QString program(const QString& name) const
    {
        const QString path = dir_->filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return path;
    }
    QByteArray contents() const
    {
        QFile file(entry());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Fails the test when desktop-file-validate, where it is installed, finds fault.
    void validate() const
    {
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            return;
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(validator, {entry()});
        QVERIFY(process.waitForFinished());
        QVERIFY2(process.exitCode() == 0 && process.readAll().trimmed().isEmpty(),
                 contents().constData());
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // Ticked, unticked, again: the folder is made when missing, the entry is valid and starts
    // this program quietly, whatever characters its path holds.
    void writtenAndRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "bin/glintrow";
        QTest::newRow("odd characters") << "a b/$HOME \"q\" 100% `x` \\ 'y'/glintrow";
    }
    void writtenAndRemoved()
    {
        QFETCH(QString, name);
        const QString path = program(name);
        const auto autostart = platform::makeAutostart(path, folder());
        QVERIFY(!autostart->enabled());
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(autostart->enable(), QString());
            QVERIFY(autostart->enabled());
            QVERIFY2(contents().contains("\nExec=\""), contents().constData());
            QVERIFY(contents().contains("\" --background\n"));
            validate();
            // The entry names an existing program: nothing to renew.
            QVERIFY(!platform::makeAutostart(program("elsewhere"), folder())->renew());
            QCOMPARE(autostart->disable(), QString());
            QVERIFY(!autostart->enabled());
            QVERIFY(!QFile::exists(entry()));
            QCOMPARE(autostart->disable(), QString());
        }
    }

    // The program moved: the entry names a program that is gone and is written again for this
    // one; a program found by name, an entry switched off, and none at all are left alone.
    void staleEntryRenewed()
    {
        const QString old = program(QStringLiteral("old dir/glintrow"));
        QCOMPARE(platform::makeAutostart(old, folder())->enable(), QString());
        QVERIFY(QFile::remove(old));
        const QString moved = program(QStringLiteral("new/glintrow"));
        const auto autostart = platform::makeAutostart(moved, folder());
        QVERIFY(autostart->enabled());
        QVERIFY(autostart->renew());
        QVERIFY(contents().contains(("Exec=\"" + moved + "\" --background").toUtf8()));
        QVERIFY(!autostart->renew());

        QFile::remove(entry());
        QVERIFY(!autostart->renew());
        QVERIFY(!QFile::exists(entry()));

        for (const QByteArray& text :
             {QByteArray("[Desktop Entry]\nType=Application\nName=G\nExec=sh -c true\n"),
              QByteArray("[Desktop Entry]\nType=Application\nName=G\nExec=/gone/glintrow\n"
                         "Hidden=true\n")}) {
            QFile file(entry());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
            file.close();
            QVERIFY(!autostart->renew());
            QCOMPARE(contents(), text);
        }
        // Hidden=true is a removed entry.
        QVERIFY(!autostart->enabled());
    }

    // A folder that can't be made: one line says so, and nothing is there.
    void folderThatCantBeMade()
    {
        QFile blocker(dir_->filePath(QStringLiteral("config")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto autostart = platform::makeAutostart(program("glintrow"), folder());
        const QString problem = autostart->enable();
        QVERIFY(!problem.isEmpty());
        QVERIFY(!problem.contains(QLatin1Char('\n')));
        QVERIFY(!autostart->enabled());
        QCOMPARE(autostart->disable(), QString());
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "TestAutostart.moc"
