#include "settings/Store.h"
#include "support/StoreFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cstdlib>

using settings::Key;
using settings::Store;
using support::contents;
using support::ini;
using support::put;

namespace {

constexpr auto kChildEnv = "GLINTROW_TEST_STORE_CHILD";

// The key lines of an INI file, sorted: QSettings orders new keys one way here and another on
// Windows.
QByteArrayList keyLines(const QByteArray& file)
{
    QByteArrayList lines;
    for (const QByteArray& line : file.split('\n')) {
        const QByteArray bare = line.trimmed();
        if (!bare.isEmpty() && bare != "[General]")
            lines << bare;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

constexpr auto kBackgroundChildEnv = "GLINTROW_TEST_STORE_BACKGROUND_CHILD";

// Run as a child: write one value, then die without any clean-up, as a kill would.
[[noreturn]] void writeAndDie(const QString& path)
{
    Store store(path);
    store.write(Key::Width, QStringLiteral("1234"));
    std::_Exit(0);
}

// Run as a child: one value known to be on disk, then a burst handed to the writer thread and
// death the moment the last one is handed over.
[[noreturn]] void writeInBackgroundAndDie(const QString& path)
{
    Store store(path, Store::Writes::Background);
    store.write(Key::Width, QStringLiteral("1000"));
    store.finishWrites();
    for (int width = 1001; width <= 1100; ++width)
        store.write(Key::Width, QString::number(width));
    std::_Exit(0);
}

constexpr auto kExitChildEnv = "GLINTROW_TEST_STORE_EXIT_CHILD";

// Run as a child: exit() while the store's thread writes one value and holds the next, as Qt
// ends the program from its event loop when the display goes. Nothing on the stack is taken
// down; Qt's static objects are.
[[noreturn]] void exitWhileWritingInBackground(const QString& path)
{
    QSemaphore writing;
    Store store(path, Store::Writes::Background);
    store.setBeforeWrite([&writing] {
        writing.release();
        QThread::msleep(300);
    });
    store.write(Key::Width, QStringLiteral("1234"));
    writing.acquire();
    store.write(Key::Width, QStringLiteral("1235"));
    std::exit(1);
}

} // namespace

class TestStore : public QObject
{
    Q_OBJECT

    QTemporaryDir configHome;
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString& name = QStringLiteral("store.conf")) const
    {
        return dir->filePath(name);
    }
    // Fails the running test if the store says anything beyond what it was told to expect.
    static void noMoreWarnings()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^Glintrow:")));
    }

private slots:
    void initTestCase()
    {
        // Before anything reads it: the user's store must resolve into a private folder.
        QVERIFY(configHome.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    // The shortcut is written only when the user sets one: a stored text the program can't use
    // means the default, and stays for the user to see and mend.
    void shortcutInTheStore()
    {
        noMoreWarnings();
        {
            Store store(path());
            QCOMPARE(store.shortcut(), QKeySequence(Qt::META | Qt::ALT | Qt::Key_R));
        }
        put(path(), "[General]\nWidth=1000\nShortcut=Meta+Alt+R garbage\n");
        {
            Store store(path());
            QCOMPARE(store.shortcut(), QKeySequence(Qt::META | Qt::ALT | Qt::Key_R));
            store.write(Key::Width, QStringLiteral("900"));
        }
        QVERIFY(contents(path()).contains("Shortcut=Meta+Alt+R garbage"));
        {
            Store store(path());
            store.write(Key::Shortcut, QStringLiteral("Ctrl+,"));
        }
        {
            Store store(path());
            QCOMPARE(store.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
            store.write(Key::Shortcut, QString());
        }
        Store store(path());
        QVERIFY(store.shortcut().isEmpty());
        const QSettings file(path(), QSettings::IniFormat);
        QVERIFY(file.contains(QStringLiteral("Shortcut")));
    }

    // The hold's keys are read by the same rules, each key with its own default; none of them
    // is written by reading.
    void holdKeysInTheStore()
    {
        noMoreWarnings();
        put(path(), "[General]\nShortcut=\nHoldShortcut=Ctrl+Alt+Banana\n"
                    "StepDownShortcut=Ctrl+Alt+PgDown\nStepSize=1000\n");
        const QByteArray before = contents(path());
        Store store(path());
        QVERIFY(store.shortcut().isEmpty());
        QCOMPARE(store.shortcut(Key::HoldShortcut), QKeySequence(Qt::META | Qt::ALT | Qt::Key_H));
        QCOMPARE(store.shortcut(Key::StepDownShortcut),
                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_PageDown));
        QCOMPARE(store.shortcut(Key::StepUpShortcut),
                 QKeySequence(Qt::META | Qt::ALT | Qt::Key_Up));
        QCOMPARE(store.stepSize(), 400);
        QCOMPARE(contents(path()), before);
    }

    void emptyStoreGivesDefaults()
    {
        noMoreWarnings();
        Store store(path());
        QCOMPARE(store.read(Key::Width), QStringLiteral("1000"));
        QCOMPARE(store.read(Key::Height), QStringLiteral("2"));
        QCOMPARE(store.read(Key::MousePosition), QStringLiteral("2"));
        QCOMPARE(store.read(Key::Color), QStringLiteral("16711680"));
        QCOMPARE(store.read(Key::ShowAgain), QStringLiteral("0"));
        QCOMPARE(store.width(), 1000);
        QCOMPARE(store.height(), 2);
        QCOMPARE(store.color(), 16711680);
        QCOMPARE(store.showAgain(), 0);
        // The band off and the line solid: a plain start as before.
        QCOMPARE(store.band(), false);
        QCOMPARE(store.bandHeight(), 40);
        QCOMPARE(store.bandColor(), 0);
        QCOMPARE(store.bandOpacity(), 60);
        QCOMPARE(store.lineOpacity(), 100);
        QVERIFY(!QFile::exists(path()));
    }

    // The band's keys kept in their bounds, whatever the file says; a dim colour that is no
    // colour is black, not the line's blue.
    void bandKeysKeepTheirBounds()
    {
        noMoreWarnings();
        put(path(), "[General]\nBand=7\nBandHeight=2\nBandColor=-5\nBandOpacity=100\n"
                    "LineOpacity=0\n");
        Store store(path());
        QCOMPARE(store.band(), true);
        QCOMPARE(store.bandHeight(), 8);
        QCOMPARE(store.bandColor(), 0);
        QCOMPARE(store.bandOpacity(), 95);
        QCOMPARE(store.lineOpacity(), 10);
        put(path(), "[General]\nBand=-1\nBandHeight=99999\nBandColor=255\nBandOpacity=1\n"
                    "LineOpacity=abc\n");
        Store again(path());
        QCOMPARE(again.band(), false);
        QCOMPARE(again.bandHeight(), 1000);
        QCOMPARE(again.bandColor(), 255);
        QCOMPARE(again.bandOpacity(), 10);
        QCOMPARE(again.lineOpacity(), 10);
    }

    void writesPlainTextUnderTheKeyNames()
    {
        noMoreWarnings();
        Store store(path());
        store.write(Key::Width, QStringLiteral("1000"));
        store.write(Key::Height, QStringLiteral("2"));
        store.write(Key::MousePosition, QStringLiteral("3"));
        store.write(Key::Color, QStringLiteral("16711680"));
        store.write(Key::ShowAgain, QStringLiteral("1"));
        // On disk while the store is still open: nothing waits for an event loop or exit.
        const QByteArray file = contents(path());
        for (const char* line : {"Width=1000\n", "Height=2\n", "Mouse%20Position=3\n",
                                 "Color=16711680\n", "ShowAgain=1\n"})
            QVERIFY2(file.contains(ini(line)), file.constData());
    }

    void textsReadBackExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << "1000";
        QTest::newRow("leading zero") << "0100";
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << " 7 ";
        QTest::newRow("comma") << "1, 2";
        QTest::newRow("at sign") << "@Invalid()";
        QTest::newRow("non-ASCII") << QString::fromUtf8("größer");
    }
    void textsReadBackExactly()
    {
        QFETCH(QString, text);
        noMoreWarnings();
        {
            Store store(path());
            store.write(Key::MousePosition, text);
            QCOMPARE(store.read(Key::MousePosition), text);
        }
        Store again(path());
        QCOMPARE(again.read(Key::MousePosition), text);
    }

    // Files edited by hand: every key is found under its name and converted as the program
    // needs it.
    void readsHandWrittenFile()
    {
        noMoreWarnings();
        put(path(), "[General]\nWidth=5000\nHeight=abc\nMouse%20Position=1\nColor=255\n"
                    "ShowAgain=1\n");
        Store store(path());
        QCOMPARE(store.read(Key::Width), QStringLiteral("5000"));
        QCOMPARE(store.width(), 2000);
        QCOMPARE(store.height(), 1);
        QCOMPARE(store.mousePosition(), QStringLiteral("1"));
        QCOMPARE(store.color(), 255);
        QCOMPARE(store.showAgain(), 1);
    }

    void unquotedCommaReadsAsText()
    {
        put(path(), "[General]\nWidth=300, 400\n");
        Store store(path());
        QCOMPARE(store.read(Key::Width), QStringLiteral("300, 400"));
        QCOMPARE(store.width(), 300);
    }

    void writeSurvivesSuddenDeath()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChildEnv), path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(contents(path()).contains(ini("Width=1234\n")), contents(path()).constData());
    }

    // Handed over at once, written in order by the store's thread: changes made while a write
    // hangs go to the file together in one write after it, with the latest value of each key.
    void backgroundWritesFoldWhatComesWhileOneHangs()
    {
        noMoreWarnings();
        QSemaphore entered, released;
        std::atomic<int> writes = 0;
        Store store(path(), Store::Writes::Background);
        store.setBeforeWrite([&] {
            if (++writes == 1) {
                entered.release();
                released.tryAcquire(1, 10000);
            }
        });
        store.write(Key::Width, QStringLiteral("1"));
        QVERIFY(entered.tryAcquire(1, 10000));
        for (int width = 2; width <= 50; ++width)
            store.write(Key::Width, QString::number(width));
        store.write(Key::Height, QStringLiteral("7"));
        QCOMPARE(store.width(), 50);
        QCOMPARE(store.height(), 7);
        QVERIFY(!QFile::exists(path()));

        released.release();
        QVERIFY(store.finishWrites());
        QCOMPARE(writes.load(), 2);
        QCOMPARE(keyLines(contents(path())), (QByteArrayList{"Height=7", "Width=50"}));

        // And again, after the store's thread has been idle.
        store.write(Key::Width, QStringLiteral("51"));
        QVERIFY(store.finishWrites());
        QCOMPARE(keyLines(contents(path())), (QByteArrayList{"Height=7", "Width=51"}));
    }

    // The end of the store waits for its last write, however slow the disk.
    void backgroundStoreEndsWithItsLastWriteOnDisk()
    {
        noMoreWarnings();
        {
            Store store(path(), Store::Writes::Background);
            store.setBeforeWrite([] { QThread::msleep(50); });
            store.write(Key::Width, QStringLiteral("640"));
            store.write(Key::Color, QStringLiteral("255"));
        }
        QCOMPARE(keyLines(contents(path())), (QByteArrayList{"Color=255", "Width=640"}));
    }

    // A store that can't be written says so once, also from the store's thread, and keeps the
    // values for the next write that can.
    void backgroundStoreThatCannotBeWrittenSaysSoOnce()
    {
        put(dir->filePath(QStringLiteral("folder")), "not a folder");
        const QString blocked = dir->filePath(QStringLiteral("folder/store.conf"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("could not be saved")));
        noMoreWarnings();
        Store store(blocked, Store::Writes::Background);
        store.write(Key::Width, QStringLiteral("640"));
        QVERIFY(store.finishWrites());
        store.write(Key::Color, QStringLiteral("255"));
        QVERIFY(store.finishWrites());

        QVERIFY(QFile::remove(dir->filePath(QStringLiteral("folder"))));
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder")));
        store.write(Key::Height, QStringLiteral("4"));
        QVERIFY(store.finishWrites());
        QCOMPARE(keyLines(contents(blocked)),
                 (QByteArrayList{"Color=255", "Height=4", "Width=640"}));
    }

    // Killed while its thread writes: the file holds a complete write, the last one on disk or a
    // later one, never a part of one.
    void backgroundWriteSurvivesSuddenDeath()
    {
        for (int round = 0; round < 5; ++round) {
            QFile::remove(path());
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QLatin1String(kBackgroundChildEnv), path());
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            const QByteArray file = contents(path());
            const QRegularExpression written(
                QStringLiteral("^\\[General\\]\r?\nWidth=(\\d+)\r?\n$"));
            const QRegularExpressionMatch match = written.match(QString::fromLatin1(file));
            QVERIFY2(match.hasMatch(), file.constData());
            const int width = match.captured(1).toInt();
            QVERIFY2(width >= 1000 && width <= 1100, file.constData());
        }
    }

    // exit() while the store's thread writes: the process ends with the status it was given, and
    // the last change is on disk.
    void backgroundWritesFinishAtExit()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows ends the other threads before the main thread's thread_local objects; Qt "
              "never ends the program by exit() there");
#endif
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kExitChildEnv), path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        QCOMPARE(keyLines(contents(path())), QByteArrayList{"Width=1235"});
    }

    void unwritableStoreKeepsLiveValuesAndRecovers()
    {
        // A plain file where the folder should be: no write can succeed, not even as root.
        put(dir->filePath(QStringLiteral("folder")), "not a folder");
        const QString blocked = dir->filePath(QStringLiteral("folder/store.conf"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("could not be saved")));
        noMoreWarnings();

        Store store(blocked);
        store.write(Key::Width, QStringLiteral("640"));
        store.write(Key::Color, QStringLiteral("255"));
        QCOMPARE(store.width(), 640);
        QCOMPARE(store.color(), 255);

        QVERIFY(QFile::remove(dir->filePath(QStringLiteral("folder"))));
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder")));
        store.write(Key::Height, QStringLiteral("4"));
        const QByteArray file = contents(blocked);
        for (const char* line : {"Width=640\n", "Color=255\n", "Height=4\n"})
            QVERIFY2(file.contains(ini(line)), file.constData());
    }

    void userStoreLivesInTheConfigHome()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows keeps the user's store in the registry; TestRegistryStore checks it");
#endif
        noMoreWarnings();
        const QString folder = configHome.filePath(QStringLiteral("Quillmark"));
        // An organisation-wide file must not leak into this program's settings.
        QVERIFY(QDir().mkpath(folder));
        put(configHome.filePath(QStringLiteral("Quillmark.conf")), "[General]\nHeight=9\n");

        Store store;
        store.write(Key::Width, QStringLiteral("1000"));
        QCOMPARE(contents(folder + QStringLiteral("/Glintrow Software.conf")),
                 QByteArray("[General]\nWidth=1000\n"));
        QCOMPARE(store.height(), 2);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kChildEnv))
        writeAndDie(qEnvironmentVariable(kChildEnv));
    if (qEnvironmentVariableIsSet(kBackgroundChildEnv))
        writeInBackgroundAndDie(qEnvironmentVariable(kBackgroundChildEnv));
    if (qEnvironmentVariableIsSet(kExitChildEnv))
        exitWhileWritingInBackground(qEnvironmentVariable(kExitChildEnv));
    QCoreApplication app(argc, argv);
    TestStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestStore.moc"
