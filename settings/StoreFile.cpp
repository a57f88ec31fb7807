#include "settings/StoreFile.h"

#include "platform/files/Files.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

namespace settings::storefile {

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
// A writer fills its lock within moments; one that stays empty or unreadable this long is
// abandoned.
constexpr unsigned long kLockSettleMs = 100;
// How long a write waits for a lock that a live process holds, the first time. Writers hold it
// for milliseconds; a lock held longer isn't released soon, and later writes don't wait.
constexpr int kLockWaitMs = 1000;
// A lock file is a process id and two names; anything much bigger is not one.
constexpr qint64 kMaxLockBytes = 4096;

// QSettings reads any line it can split at '=' as a key, so a file of random bytes often
// "parses". A real store file is UTF-8 text without control characters; anything else is
// damage, not settings.
bool looksLikeStoreText(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r') &&
                c != QLatin1Char('\n')) ||
               c.unicode() == 0x7F;
    });
}

// QSettings reads a BOM fine but calls the file damaged; a copy without it tells whether the rest
// parses. When no copy can be made, the keys have been read and the file is taken as it is.
bool parsesWithoutBom(const QByteArray& bytes)
{
    QTemporaryFile copy;
    if (!copy.open() || copy.write(bytes.sliced(qsizetype(sizeof kBom) - 1)) < 0 || !copy.flush())
        return true;
    QSettings settings(copy.fileName(), QSettings::IniFormat);
    settings.allKeys();
    return settings.status() != QSettings::FormatError;
}

Opened unreadable(const QString& path)
{
    qWarning().noquote() << QStringLiteral("Glintrow: the settings file \"%1\" could not be "
                                           "read; the default settings are used.")
                                .arg(path);
    return {State::Unreadable, nullptr};
}

// Moves the damaged file to a name of its own, "<store>.<UTC date>-<time>[-n].bad", and keeps the
// newest few of those. The name of the copy, or empty when it couldn't be moved.
QString setAside(const QString& path)
{
    const QFileInfo store(path);
    const QDir folder = store.dir();
    const QString name = store.fileName();
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept;
    // rename() never replaces: a copy from the same second gets a number.
    for (int n = 1; n <= 100 && kept.isEmpty(); ++n) {
        const QString candidate =
            folder.filePath(n == 1 ? QStringLiteral("%1.%2.bad").arg(name, stamp)
                                   : QStringLiteral("%1.%2-%3.bad").arg(name, stamp).arg(n));
        if (QFile::rename(path, candidate))
            kept = candidate;
        else if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return {}; // not for want of a free name
    }
    if (kept.isEmpty())
        return {};

    // Oldest first; the single ".bad" of earlier versions counts as the oldest.
    struct Copy
    {
        QString stamp;
        int number;
        QString file;
    };
    std::vector<Copy> copies;
    const QRegularExpression pattern(QStringLiteral("^%1\\.(\\d{8}-\\d{6})(?:-(\\d+))?\\.bad$")
                                         .arg(QRegularExpression::escape(name)));
    const QStringList names =
        folder.entryList({name + QStringLiteral(".*bad")}, QDir::Files | QDir::Hidden);
    for (const QString& file : names) {
        if (file == name + QStringLiteral(".bad")) {
            copies.push_back({QString(), 0, file});
        } else if (const QRegularExpressionMatch match = pattern.match(file); match.hasMatch()) {
            copies.push_back({match.captured(1),
                              match.captured(2).isEmpty() ? 1 : match.captured(2).toInt(), file});
        }
    }
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return std::tie(a.stamp, a.number) < std::tie(b.stamp, b.number);
    });
    for (std::size_t i = 0; i + kKeptDamagedCopies < copies.size(); ++i)
        QFile::remove(folder.filePath(copies[i].file));
    return kept;
}

Opened damaged(const QString& path, const QString& why)
{
    const QString what = why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why);
    const QString kept = setAside(path);
    if (kept.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Glintrow: the settings file \"%1\" is damaged%2 "
                                               "and could not be set aside; the default "
                                               "settings are used and changes are not kept.")
                                    .arg(path, what);
        return {State::LeftAlone, nullptr};
    }
    qWarning().noquote() << QStringLiteral("Glintrow: the settings file \"%1\" is damaged%2; "
                                           "kept it as \"%3\" and started with the default "
                                           "settings.")
                                .arg(path, what, kept);
    return {State::SetAside, nullptr};
}

enum class LockState
{
    Absent,
    InTheWay,  // no ordinary file: QLockFile would wait on a pipe, or loop on a folder
    Abandoned, // empty, cut short or garbage (or being written this very moment)
    Owned      // names its process
};

LockState lockState(const QString& lockPath)
{
    const QFileInfo lock(lockPath);
    if (!lock.exists() && !lock.isSymLink())
        return LockState::Absent;
    if (lock.isSymLink() || !lock.isFile())
        return LockState::InTheWay;
    qint64 pid = 0;
    if (lock.size() <= kMaxLockBytes && QLockFile(lockPath).getLockInfo(&pid, nullptr, nullptr))
        return LockState::Owned;
    return LockState::Abandoned;
}

} // namespace

Opened open(const QString& path, const std::function<std::unique_ptr<QSettings>()>& makeSettings)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {State::Absent, nullptr};
    // Never QSettings on what isn't an ordinary file: it would wait forever on a pipe.
    QFile file;
    if (!platform::openRegularFile(path, file))
        return unreadable(path);
    // The program writes a few short lines; a file far bigger is not its settings, and reading
    // it (and writing it again at every change) would freeze the window.
    if (file.size() > kMaxStoreBytes) {
        const qint64 size = file.size();
        // Closed first: Windows renames no file that is open.
        file.close();
        return damaged(path, QStringLiteral("%1 bytes, far more than settings take").arg(size));
    }
    const QByteArray bytes = file.read(kMaxStoreBytes + 1);
    file.close();
    if (bytes.size() > kMaxStoreBytes)
        return damaged(path, QStringLiteral("more than %1 bytes").arg(kMaxStoreBytes));
    if (!looksLikeStoreText(bytes))
        return damaged(path, QString());
    const bool bom = bytes.startsWith(kBom);
    if (bom) {
        if (!parsesWithoutBom(bytes))
            return damaged(path, QString());
        // Without the mark QSettings reads it cleanly and can tell a failed write from a good
        // one. The same text, replaced whole; if that fails, the keys read fine all the same.
        QSaveFile plain(path);
        if (plain.open(QIODevice::WriteOnly) &&
            plain.write(bytes.sliced(qsizetype(sizeof kBom) - 1)) >= 0)
            plain.commit();
    }
    std::unique_ptr<QSettings> settings = makeSettings();
    // Sections are parsed lazily; ask for every key so that a syntax error shows in status().
    settings->allKeys();
    if (!bom && settings->status() == QSettings::FormatError) {
        settings.reset();
        return damaged(path, QString());
    }
    if (settings->status() == QSettings::AccessError) {
        settings.reset();
        return unreadable(path);
    }
    return {State::Read, std::move(settings)};
}

// QSettings waits for its lock without end and reads whatever lies at the lock's path (and at the
// path of the lock it takes to remove a stale one), so both are looked at first, and a lock
// nobody holds is cleared.
QString lockProblem(const QString& path, bool waitForHolder)
{
    const QString lockPath = path + QStringLiteral(".lock");
    const std::array<QString, 2> locks{lockPath, lockPath + QStringLiteral(".rmlock")};
    bool abandoned = false;
    for (const QString& lock : locks) {
        const LockState state = lockState(lock);
        if (state == LockState::InTheWay)
            return QStringLiteral("\"%1\" is in the way of its lock").arg(lock);
        abandoned = abandoned || state == LockState::Abandoned;
    }
    if (abandoned) {
        // A writer fills its lock at once; one still without an owner a moment later is nobody's.
        QThread::msleep(kLockSettleMs);
        for (const QString& lock : locks) {
            if (lockState(lock) == LockState::Abandoned && !QFile::remove(lock))
                return QStringLiteral("its lock \"%1\" can't be cleared").arg(lock);
        }
    }
    if (lockState(lockPath) == LockState::Absent)
        return {};
    // Takes over a lock whose process is gone; waits a moment for a live one, the first time.
    QLockFile probe(lockPath);
    if (probe.tryLock(waitForHolder ? kLockWaitMs : 0)) {
        probe.unlock();
        return {};
    }
    if (probe.error() == QLockFile::PermissionError)
        return QStringLiteral("its lock \"%1\" can't be taken").arg(lockPath);
    return QStringLiteral("its lock \"%1\" is held by another program").arg(lockPath);
}

} // namespace settings::storefile
