#include "settings/Store.h"
#include "settings/StoreFile.h"
#include "support/Fifo.h"
#include "support/StoreFiles.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using settings::Key;
using settings::Store;
using support::contents;
using support::ini;
using support::put;

namespace {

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

} // namespace

// What may lie on disk in the store's place: damage, a byte-order mark, a file far too big, a
// file or a lock that can't be read or taken.
class TestStoreFile : public QObject
{
    Q_OBJECT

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
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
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
};

QTEST_GUILESS_MAIN(TestStoreFile)

#include "TestStoreFile.moc"
