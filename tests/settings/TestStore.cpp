#include "settings/Store.h"
#include "support/Fifo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <atomic>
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

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

constexpr auto kBackgroundChildEnv = "GLINTROW_TEST_STORE_BACKGROUND_CHILD";

// A lock file as QLockFile writes it on this system (its host name spelled as it spells it),
// naming a process that is gone.
QByteArray lockOfAGoneProcess()
{
    QTemporaryDir scratch;
    QLockFile made(scratch.filePath(QStringLiteral("made.lock")));
    if (!made.tryLock(0))
        return {};
    QList<QByteArray> lines = contents(scratch.filePath(QStringLiteral("made.lock"))).split('\n');
    lines[0] = "2147480000";
    return lines.join('\n');
}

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
    // The damaged stores set aside under names of their own.
    QStringList copies() const
    {
        QStringList found;
        for (const QString& name :
             QDir(dir->path())
                 .entryList({QStringLiteral("store.conf.*.bad")}, QDir::Files, QDir::Name)) {
            if (name != QLatin1String("store.conf.notes.bad"))
                found << path(name);
        }
        return found;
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

    // Only the exact texts the window writes are a side; "2", the default, leaves the
    // window's own choice, and so does anything near a side.
    void side()
    {
        using settings::Side;
        for (const Side side : {Side::Left, Side::Right})
            QCOMPARE(convert::side(convert::sideText(side)), side);
        QCOMPARE(convert::sideText(Side::Left), QStringLiteral("1"));
        QCOMPARE(convert::sideText(Side::Right), QStringLiteral("3"));
        for (const char* text : {"2", "", " 1", "3.0", "01", "left"})
            QCOMPARE(convert::side(QLatin1String(text)), std::nullopt);
    }

    // "" is no shortcut; a text that is no shortcut a program may take from the whole desktop
    // reads as nothing, which the store turns into the default.
    void shortcut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // portable text; "-" for none usable
        QTest::newRow("default") << "Meta+Alt+R"
                                 << "Meta+Alt+R";
        QTest::newRow("any case, any order") << "alt+META+r"
                                             << "Meta+Alt+R";
        QTest::newRow("blanks around") << "  Ctrl+Alt+G \t"
                                       << "Ctrl+Alt+G";
        QTest::newRow("Super") << "Super+Alt+R"
                               << "Meta+Alt+R";
        QTest::newRow("Win") << "Ctrl+win+F5"
                             << "Meta+Ctrl+F5";
        QTest::newRow("punctuation") << "Ctrl+,"
                                     << "Ctrl+,";
        QTest::newRow("function key alone") << "F9"
                                            << "F9";
        QTest::newRow("empty: none") << ""
                                     << "";
        QTest::newRow("blanks: none") << "   "
                                      << "";
        QTest::newRow("letter alone") << "R"
                                      << "-";
        QTest::newRow("Shift is not enough") << "Shift+R"
                                             << "-";
        QTest::newRow("modifiers only") << "Meta+Alt"
                                        << "-";
        QTest::newRow("two chords") << "Ctrl+A, Ctrl+B"
                                    << "-";
        QTest::newRow("unknown modifier") << "Hyper+R"
                                          << "-";
        QTest::newRow("keypad") << "Ctrl+Num+1"
                                << "-";
        QTest::newRow("trailing garbage") << "Meta+Alt+R x"
                                          << "-";
        QTest::newRow("number") << "1000"
                                << "-";
        QTest::newRow("Super without key") << "Super"
                                           << "-";
    }
    void shortcut()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QKeySequence> keys = convert::shortcut(text);
        if (expected == QLatin1String("-")) {
            QVERIFY2(!keys, keys ? qPrintable(keys->toString(QKeySequence::PortableText)) : "");
        } else {
            QVERIFY(keys);
            QCOMPARE(keys->toString(QKeySequence::PortableText), expected);
        }
    }

    // The shortcut is written only when the user sets one: a stored text the program can't use
    // means the default, and stays for the user to see and mend.
    void shortcutInTheStore()
    {
        noMoreWarnings();
        {
            Store store(path());
            QCOMPARE(store.shortcut(), settings::kDefaultShortcut);
        }
        put(path(), "[General]\nWidth=1000\nShortcut=Meta+Alt+R garbage\n");
        {
            Store store(path());
            QCOMPARE(store.shortcut(), settings::kDefaultShortcut);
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
        // The single copy an earlier version kept stays: nothing the user had goes.
        put(path(QStringLiteral("store.conf.bad")), "an older damaged copy");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is damaged")));
        noMoreWarnings();

        Store store(path());
        QCOMPARE(store.width(), 1000);
        QCOMPARE(copies().size(), 1);
        QCOMPARE(contents(copies().first()), bytes);
        QCOMPARE(contents(path(QStringLiteral("store.conf.bad"))),
                 QByteArray("an older damaged copy"));
        QCOMPARE(store.read(Key::MousePosition), QStringLiteral("2"));

        store.write(Key::Height, QStringLiteral("3"));
        QCOMPARE(contents(path()), ini("[General]\nHeight=3\n"));
        QCOMPARE(contents(copies().first()), bytes);
    }

    // Each damaged start keeps its original under a name of its own; only beyond five copies
    // does the oldest go.
    void damagedCopiesAreKeptUpToFive()
    {
        put(path(QStringLiteral("store.conf.bad")), "legacy");
        for (int day = 1; day <= 4; ++day)
            put(path(QStringLiteral("store.conf.2020010%1-120000.bad").arg(day)),
                "old " + QByteArray::number(day));
        put(path(QStringLiteral("store.conf.notes.bad")), "not a copy");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is damaged")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is damaged")));
        noMoreWarnings();

        const auto keptContents = [this] {
            QList<QByteArray> all;
            for (const QString& copy : copies())
                all << contents(copy);
            if (QFile::exists(path(QStringLiteral("store.conf.bad"))))
                all << contents(path(QStringLiteral("store.conf.bad")));
            std::sort(all.begin(), all.end());
            return all;
        };
        // Five copies before: none goes yet.
        put(path(), "\x01"
                    "first");
        Store(path()).write(Key::Width, QStringLiteral("5"));
        QCOMPARE(keptContents(), (QList<QByteArray>{"\x01"
                                                    "first",
                                                    "old 1", "old 2", "old 3", "old 4"}));
        put(path(), "\x01"
                    "second");
        Store(path()).write(Key::Width, QStringLiteral("6"));
        QCOMPARE(keptContents(), (QList<QByteArray>{"\x01"
                                                    "first",
                                                    "\x01"
                                                    "second",
                                                    "old 2", "old 3", "old 4"}));
        QCOMPARE(contents(path(QStringLiteral("store.conf.notes.bad"))), QByteArray("not a copy"));
    }

    // A byte-order mark, as many editors write, is no damage.
    void storeWithAByteOrderMarkIsTheSameStore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("before the section")
            << QByteArray("\xEF\xBB\xBF[General]\nWidth=40\nHeight=7\n");
        QTest::newRow("before a comment")
            << QByteArray("\xEF\xBB\xBF; mine\r\n[General]\r\nWidth=40\r\nHeight=7\r\n");
    }
    void storeWithAByteOrderMarkIsTheSameStore()
    {
        QFETCH(QByteArray, bytes);
        put(path(), bytes);
        noMoreWarnings();
        {
            Store store(path());
            QCOMPARE(store.width(), 40);
            QCOMPARE(store.height(), 7);
            store.write(Key::Color, QStringLiteral("255"));
        }
        QVERIFY(copies().isEmpty());
        Store again(path());
        QCOMPARE(again.width(), 40);
        QCOMPARE(again.height(), 7);
        QCOMPARE(again.color(), 255);
    }

    void damageAfterAByteOrderMarkIsStillDamage()
    {
        const QByteArray bytes("\xEF\xBB\xBF[General\nWidth=40\n");
        put(path(), bytes);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is damaged")));
        Store store(path());
        QCOMPARE(store.width(), 1000);
        QCOMPARE(copies().size(), 1);
        QCOMPARE(contents(copies().first()), bytes);
    }

    // Far larger than anything the program writes: set aside whole, without being parsed, and
    // the defaults at once.
    void oversizedStoreIsDamaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("damaged");
        const QByteArray head("[General]\nWidth=40\n");
        const auto padded = [&head](qint64 size) {
            QByteArray text = head;
            while (text.size() < size)
                text += "; " + QByteArray(std::min<qint64>(78, size - text.size()), 'x') + "\n";
            text.truncate(size);
            text.back() = '\n';
            return text;
        };
        QTest::newRow("at the limit") << padded(settings::kMaxStoreBytes) << false;
        QTest::newRow("one byte over") << padded(settings::kMaxStoreBytes + 1) << true;
        QByteArray keys = head;
        for (int i = 0; i < 100000; ++i)
            keys += "k" + QByteArray::number(i) + "=1\n";
        QTest::newRow("100000 keys") << keys << true;
    }
    void oversizedStoreIsDamaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, damaged);
        put(path(), bytes);
        if (damaged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is damaged")));
        noMoreWarnings();

        Store store(path());
        QCOMPARE(store.width(), damaged ? 1000 : 40);
        QCOMPARE(copies().size(), damaged ? 1 : 0);
        if (damaged)
            QCOMPARE(contents(copies().first()), bytes);
    }

    // Whatever lies at the lock's path, a write never hangs: a lock nobody holds is cleared,
    // and one that can't be taken keeps the values in memory, said once, until it can.
    void lockPathInTheWay_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("saved");
        QTest::newRow("empty file") << "empty" << true;
        QTest::newRow("fresh garbage") << "garbage" << true;
        QTest::newRow("lock of a process that is gone") << "dead" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("pipe") << "pipe" << false;
        QTest::newRow("link to a pipe") << "link" << false;
        QTest::newRow("held by a live process") << "held" << false;
        // QLockFile takes a second lock to remove a stale one.
        QTest::newRow("garbage beside a stale lock") << "dead+garbage" << true;
        QTest::newRow("pipe beside a stale lock") << "dead+pipe" << false;
    }
    void lockPathInTheWay()
    {
        QFETCH(QString, kind);
        QFETCH(bool, saved);
        const QString lock = path(QStringLiteral("store.conf.lock"));
        const QByteArray before("[General]\nHeight=7\n");
        put(path(), before);
        QLockFile held(lock);
        if (kind == QLatin1String("empty"))
            put(lock, "");
        else if (kind == QLatin1String("garbage"))
            put(lock, QByteArray("\x7f\x01garbage\n\xff", 11));
        else if (kind.startsWith(QLatin1String("dead")))
            put(lock, lockOfAGoneProcess());
        if (kind == QLatin1String("dead+garbage"))
            put(lock + QStringLiteral(".rmlock"), "\x7fgarbage");
        else if (kind == QLatin1String("dead+pipe"))
            MAKE_FIFO_OR_SKIP(lock + QStringLiteral(".rmlock"));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(lock + QStringLiteral("/inside")));
        else if (kind == QLatin1String("pipe"))
            MAKE_FIFO_OR_SKIP(lock);
        else if (kind == QLatin1String("link")) {
            MAKE_FIFO_OR_SKIP(path(QStringLiteral("pipe")));
            QVERIFY(QFile::link(path(QStringLiteral("pipe")), lock));
        } else if (kind == QLatin1String("held"))
            QVERIFY(held.tryLock(0));
        if (!saved)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("could not be saved.*lock")));
        noMoreWarnings();

        Store store(path());
        QCOMPARE(store.height(), 7);
        store.write(Key::Width, QStringLiteral("640"));
        store.write(Key::Width, QStringLiteral("641"));
        QCOMPARE(store.width(), 641);
        if (saved) {
            QCOMPARE(contents(path()), ini("[General]\nHeight=7\nWidth=641\n"));
            QVERIFY(!QFileInfo::exists(lock));
            QVERIFY(!QFileInfo::exists(lock + QStringLiteral(".rmlock")));
            return;
        }
        QCOMPARE(contents(path()), before);

        // Once the way is clear, the next write takes everything along.
        held.unlock();
        QFile::remove(lock);
        QFile::remove(lock + QStringLiteral(".rmlock"));
        QDir(lock).removeRecursively();
        store.write(Key::Height, QStringLiteral("8"));
        QCOMPARE(contents(path()), ini("[General]\nHeight=8\nWidth=641\n"));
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
        // A name so long that no copy can have it beside it: renaming fails, even for root.
        const QString name = QString(240, QLatin1Char('s')) + QStringLiteral(".conf");
        const QByteArray bytes("\x00\x01garbage=\x02", 11);
        put(path(name), bytes);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("could not be set aside")));
        noMoreWarnings();

        Store store(path(name));
        QCOMPARE(store.width(), 1000);
        store.write(Key::Width, QStringLiteral("640"));
        QCOMPARE(store.width(), 640);
        QCOMPARE(contents(path(name)), bytes);
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{name});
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

    void unreadableStoreGivesDefaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("pipe") << "pipe";
    }
    void unreadableStoreGivesDefaults()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("store.conf")));
        else
            MAKE_FIFO_OR_SKIP(path());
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

    // A store that couldn't be read at start gets only what the user changes: the defaults the
    // load puts back would replace values nobody saw.
    void storeUnreadableAtStartKeepsWhatTheUserLeftAlone_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("folder in its place") << true;
        QTest::newRow("no read permission") << false;
    }
    void storeUnreadableAtStartKeepsWhatTheUserLeftAlone()
    {
        QFETCH(bool, folder);
        const QByteArray stored("[General]\nColor=255\nHeight=7\nWidth=640\n");
        if (folder) {
            QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("store.conf")));
        } else {
#ifdef Q_OS_WIN
            QSKIP("Windows: permissions set this way only make a file read-only, never unreadable");
#endif
            put(path(), stored);
            QVERIFY(QFile::setPermissions(path(), QFileDevice::WriteOwner));
            QFile probe(path());
            if (probe.open(QIODevice::ReadOnly))
                QSKIP("this user reads files without read permission");
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be read")));
        noMoreWarnings();

        Store store(path());
        QCOMPARE(store.width(), 1000);
        QCOMPARE(store.height(), 2);
        // The load puts back what it read.
        store.write(Key::Width, QStringLiteral("1000"));
        store.write(Key::Height, QStringLiteral("2"));

        if (folder) {
            QVERIFY(QDir(path()).removeRecursively());
            put(path(), stored);
        } else {
            QVERIFY(
                QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        QCOMPARE(contents(path()), stored);
        store.write(Key::Width, QStringLiteral("1001"));
        QCOMPARE(contents(path()), ini("[General]\nColor=255\nHeight=7\nWidth=1001\n"));
        // Back to the value it had: still the user's change.
        store.write(Key::Width, QStringLiteral("1000"));
        store.write(Key::Color, QStringLiteral("65280"));
        QCOMPARE(contents(path()), ini("[General]\nColor=65280\nHeight=7\nWidth=1000\n"));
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
    QCoreApplication app(argc, argv);
    TestStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestStore.moc"
