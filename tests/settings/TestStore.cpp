#include "settings/Store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <limits>

using settings::Key;
using settings::Store;
namespace convert = settings::convert;

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();
constexpr auto kChildEnv = "GLINTROW_TEST_STORE_CHILD";

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of an INI file as QSettings writes it here, with the system's line ends.
QByteArray ini(QByteArray text)
{
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Run as a child: write one value, then die without any clean-up, as a kill would.
[[noreturn]] void writeAndDie(const QString& path)
{
    Store store(path);
    store.write(Key::Width, QStringLiteral("1234"));
    std::_Exit(0);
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

    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("no number") << "abc" << 0;
        QTest::newRow("plain") << "1000" << 1000;
        QTest::newRow("leading blanks") << " \t 42" << 42;
        QTest::newRow("trailing text") << "12px" << 12;
        QTest::newRow("plus") << "+5" << 5;
        QTest::newRow("minus") << "-5" << -5;
        QTest::newRow("half rounds up") << "2.5" << 3;
        QTest::newRow("below half rounds down") << "2.49" << 2;
        QTest::newRow("negative half away from zero") << "-2.5" << -3;
        QTest::newRow("fraction only") << ".5" << 1;
        QTest::newRow("trailing point") << "7." << 7;
        QTest::newRow("point alone") << "." << 0;
        QTest::newRow("sign alone") << "-" << 0;
        QTest::newRow("blank after sign") << "- 5" << 0;
        QTest::newRow("stops at blank") << "1 000" << 1;
        QTest::newRow("no exponent") << "1e3" << 1;
        QTest::newRow("non-ASCII digit") << QString(QChar(0x0663)) << 0;
        QTest::newRow("int max") << "2147483647" << kMax;
        QTest::newRow("rounds past int max") << "2147483647.5" << kMax;
        QTest::newRow("huge saturates") << QString(400, QLatin1Char('9')) << kMax;
        QTest::newRow("huge negative saturates") << "-" + QString(400, QLatin1Char('9')) << kMin;
        QTest::newRow("huge fraction") << "3." + QString(400, QLatin1Char('4')) << 3;
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(convert::leadingNumber(text), expected);
    }

    void sliderValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside") << "1000" << 1000;
        QTest::newRow("no number becomes minimum") << "wide" << 1;
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("negative") << "-40" << 1;
        QTest::newRow("above") << "2001" << 2000;
        QTest::newRow("huge") << "99999999999999999999" << 2000;
        QTest::newRow("rounded to maximum") << "1999.5" << 2000;
    }
    void sliderValue()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(convert::sliderValue(text, 1, 2000), expected);
    }

    void colour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        const int blue = 16711680;
        QTest::newRow("red") << "255" << 255;
        QTest::newRow("black") << "0" << 0;
        QTest::newRow("white") << "16777215" << 16777215;
        QTest::newRow("blanks around") << " 255 " << 255;
        QTest::newRow("one too many") << "16777216" << blue;
        QTest::newRow("negative") << "-1" << blue;
        QTest::newRow("system colour") << "-2147483633" << blue;
        QTest::newRow("fraction") << "255.0" << blue;
        QTest::newRow("trailing text") << "255x" << blue;
        QTest::newRow("empty") << "" << blue;
        QTest::newRow("word") << "red" << blue;
        QTest::newRow("huge") << "4294967551" << blue;
    }
    void colour()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(convert::colour(text), expected);
    }

    void showAgain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("hide") << "1" << 1;
        QTest::newRow("show") << "0" << 0;
        QTest::newRow("blanks around") << " 1 " << 1;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("word") << "yes" << 0;
        QTest::newRow("trailing text") << "1x" << 0;
    }
    void showAgain()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(convert::showAgain(text), expected);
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
        QVERIFY(!QFile::exists(path()));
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

    void damagedFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray random(512, '\0');
        quint32 state = 12345;
        for (char& byte : random) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<char>(state >> 24);
        }
        QTest::newRow("random bytes") << random;
        // Lines that split at '=' are what QSettings accepts silently.
        QTest::newRow("binary with equals signs")
            << QByteArray("\x01\x02=\x03\nWidth=\x00\x05", 12);
        QTest::newRow("invalid UTF-8") << QByteArray("[General]\nWidth=\xff\xfe\n");
        QTest::newRow("unclosed section") << QByteArray("[General\nWidth=5\n");
        QTest::newRow("line without value") << QByteArray("[General]\nWidth 5\n");
    }
    void damagedFileIsSetAside()
    {
        QFETCH(QByteArray, bytes);
        put(path(), bytes);
        put(path() + QStringLiteral(".bad"), "an older damaged copy");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is damaged")));
        noMoreWarnings();

        Store store(path());
        QCOMPARE(contents(path() + QStringLiteral(".bad")), bytes);
        QCOMPARE(store.width(), 1000);
        QCOMPARE(store.read(Key::MousePosition), QStringLiteral("2"));

        store.write(Key::Height, QStringLiteral("3"));
        QCOMPARE(contents(path()), ini("[General]\nHeight=3\n"));
        QCOMPARE(contents(path() + QStringLiteral(".bad")), bytes);
    }

    void abandonedEmptyLockDoesNotHoldUpWrites()
    {
        // A kill -9 between creating QSettings' lock and writing its owner leaves it empty.
        const QString lock = path(QStringLiteral("store.conf.lock"));
        {
            QFile empty(lock);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        settings::Store store(path());
        QVERIFY(!QFile::exists(lock));
        store.write(settings::Key::Width, QStringLiteral("1001"));
        QCOMPARE(settings::Store(path()).read(settings::Key::Width), QStringLiteral("1001"));
    }

    void wellFormedFileIsKept()
    {
        noMoreWarnings();
        const QByteArray text = "; a note\n\n[General]\r\nWidth=\t40\r\n";
        put(path(), text);
        Store store(path());
        QCOMPARE(store.width(), 40);
        QVERIFY(!QFile::exists(path() + QStringLiteral(".bad")));
        QCOMPARE(contents(path()), text);
    }

    // When the damage can't be moved away, nothing may overwrite it either.
    void damagedFileThatCannotBeSetAsideIsLeftAlone()
    {
        const QByteArray bytes("\x00\x01garbage=\x02", 11);
        put(path(), bytes);
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("store.conf.bad/occupied")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("could not be set aside")));
        noMoreWarnings();

        Store store(path());
        QCOMPARE(store.width(), 1000);
        store.write(Key::Width, QStringLiteral("640"));
        QCOMPARE(store.width(), 640);
        QCOMPARE(contents(path()), bytes);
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

    void unreadableStoreGivesDefaults()
    {
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("store.conf")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be read")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("could not be saved")));
        noMoreWarnings();

        Store store(path());
        QCOMPARE(store.width(), 1000);
        store.write(Key::Width, QStringLiteral("12"));
        store.write(Key::Width, QStringLiteral("13"));
        QCOMPARE(store.width(), 13);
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
    QCoreApplication app(argc, argv);
    TestStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestStore.moc"
