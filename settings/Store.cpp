#include "settings/Store.h"

#include "platform/Identity.h"
#include "platform/files/Files.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

namespace settings {

namespace {

constexpr platform::Colour kDefaultColour = 0xFF0000; // pure blue

constexpr std::size_t index(Key key)
{
    return static_cast<std::size_t>(key);
}

constexpr bool tableFollowsKeys()
{
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (index(kKeys[i].key) != i)
            return false;
    }
    return true;
}
static_assert(tableFollowsKeys(), "kKeys is looked up by Key");

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

struct Number
{
    int value = 0;
    qsizetype end = 0; // index just past the number
    bool fraction = false;
};

// [sign] digits [. digits] from `pos` on, rounded half away from zero. Magnitudes beyond int's
// range saturate instead of wrapping, whatever the number of digits.
std::optional<Number> readNumber(QStringView text, qsizetype pos)
{
    constexpr qint64 kCap = qint64(std::numeric_limits<int>::max()) + 1;
    const qsizetype size = text.size();
    qsizetype i = pos;
    bool negative = false;
    if (i < size && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 magnitude = 0;
    bool digits = false;
    for (; i < size && isDigit(text[i]); ++i) {
        magnitude = std::min(kCap, magnitude * 10 + (text[i].unicode() - '0'));
        digits = true;
    }
    bool roundUp = false;
    bool fraction = false;
    if (i < size && text[i] == QLatin1Char('.')) {
        qsizetype j = i + 1;
        if (j < size && isDigit(text[j])) {
            roundUp = text[j] >= QLatin1Char('5');
            fraction = true;
            while (j < size && isDigit(text[j]))
                ++j;
            i = j;
            digits = true;
        } else if (digits) {
            i = j;
        }
    }
    if (!digits)
        return std::nullopt;
    if (roundUp)
        magnitude = std::min(kCap, magnitude + 1);
    const qint64 signedValue = negative ? -magnitude : magnitude;
    const qint64 clamped = std::clamp<qint64>(signedValue, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max());
    return Number{static_cast<int>(clamped), i, fraction};
}

// The whole text, blanks around it aside, as one number.
std::optional<Number> wholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    const auto number = readNumber(trimmed, 0);
    if (!number || number->end != trimmed.size())
        return std::nullopt;
    return number;
}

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

} // namespace

namespace convert {

int leadingNumber(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    const auto number = readNumber(text, start);
    return number ? number->value : 0;
}

int sliderValue(const QString& text, int minimum, int maximum)
{
    return std::clamp(leadingNumber(text), minimum, maximum);
}

int sliderValue(const QString& text, Bounds bounds)
{
    return sliderValue(text, bounds.minimum, bounds.maximum);
}

platform::Colour colour(const QString& text)
{
    const auto number = wholeNumber(text);
    if (!number || number->fraction || number->value < bounds(Key::Color).minimum ||
        number->value > bounds(Key::Color).maximum)
        return kDefaultColour;
    return number->value;
}

std::optional<Side> side(const QString& text)
{
    if (text == sideText(Side::Left))
        return Side::Left;
    if (text == sideText(Side::Right))
        return Side::Right;
    return std::nullopt;
}

QString sideText(Side side)
{
    return side == Side::Left ? QStringLiteral("1") : QStringLiteral("3");
}

int showAgain(const QString& text)
{
    const auto number = wholeNumber(text);
    return number ? number->value : 0;
}

bool usableShortcut(const QKeySequence& keys)
{
    if (keys.count() != 1)
        return false;
    const QKeyCombination combination = keys[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    const Qt::KeyboardModifiers held =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (modifiers & ~held)
        return false;
    const Qt::Key key = combination.key();
    const bool modifierKey =
        key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta ||
        key == Qt::Key_Alt || key == Qt::Key_AltGr || key == Qt::Key_CapsLock ||
        key == Qt::Key_NumLock || key == Qt::Key_ScrollLock || key == Qt::Key_Super_L ||
        key == Qt::Key_Super_R || key == Qt::Key_Hyper_L || key == Qt::Key_Hyper_R;
    if (key == Qt::Key_unknown || key == 0 || modifierKey)
        return false;
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F35;
    return functionKey || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

std::optional<QKeySequence> shortcut(const QString& text)
{
    QString portable = text.trimmed();
    if (portable.isEmpty())
        return QKeySequence();
    // Names people write by hand for the key Qt calls Meta.
    static const QRegularExpression superKey(QStringLiteral("(^|\\+)(super|win)(?=\\+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    portable.replace(superKey, QStringLiteral("\\1Meta"));
    const QKeySequence keys = QKeySequence::fromString(portable, QKeySequence::PortableText);
    if (!usableShortcut(keys))
        return std::nullopt;
    return keys;
}

} // namespace convert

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

} // namespace

struct Store::Private
{
    using Factory = std::function<std::unique_ptr<QSettings>()>;
    using Values = std::array<std::optional<QString>, kKeys.size()>;

    Private(QString file, Factory makeSettings, Writes writes);

    // The file is first looked at when it is first used: a copy that ends at once because
    // another copy runs must leave the store as that copy has it.
    void ensureOpen()
    {
        if (!opened) {
            opened = true;
            open();
        }
    }
    void open();
    void openFile();
    void damaged(const QString& why);
    std::unique_ptr<QSettings> newSettings() const;
    void takeStoredValues(QSettings& from);
    QString setAside();
    void flush();
    QString lockProblem();
    void reportWriteFailure(const QString& why = {});
    // Background writes: hands a value to the writer thread, which the first one starts.
    void handOver(std::size_t key, const QString& text);
    void writeLoop();
    bool handedOverPending() const;
    bool finishWrites(QDeadlineTimer deadline);

    // The store's file; empty when the system keeps the settings elsewhere (the registry).
    QString path;
    Factory make;
    // What the store held at start, and what this run wrote since.
    Values stored;
    Values current;
    // False when the store couldn't be read at start: then only what the user changes is
    // written, never the defaults the load puts back, which would replace unseen values.
    bool readAtStart = true;
    bool opened = false;
    std::array<bool, kKeys.size()> changed{};

    // Writing; on the writer thread once it runs (each field is set up by the interface
    // thread's open() before the first value is handed over).
    // Written this run and not yet known to be on disk: they go with every later write.
    Values unsaved;
    // A damaged file that couldn't be moved out of the way: nothing may replace it.
    bool keepOff = false;
    // The lock was held or unusable at the last write; the next one doesn't wait for it.
    bool lockBlocked = false;
    bool writeFailureReported = false;
    std::function<void()> beforeWrite;

    // Handing over to the writer thread.
    const Writes writes;
    QMutex handover;
    QWaitCondition handedOver;
    QWaitCondition allWritten;
    Values handed;
    bool writing = false;
    bool stopping = false;
    std::unique_ptr<QThread> writer;
};

Store::Private::Private(QString file, Factory makeSettings, Writes writesMode)
    : path(std::move(file)), make(std::move(makeSettings)), writes(writesMode)
{
}

std::unique_ptr<QSettings> Store::Private::newSettings() const
{
    auto created = make();
    // Only the user's own file counts, not organisation-wide or system files.
    created->setFallbacksEnabled(false);
    // Never write in place: a crash mid-write must leave the old file whole.
    created->setAtomicSyncRequired(true);
    return created;
}

void Store::Private::takeStoredValues(QSettings& from)
{
    for (const KeyInfo& k : kKeys) {
        const QVariant value = from.value(QLatin1String(k.name));
        if (!value.isValid())
            continue;
        // An unquoted text with commas in it reads back as a list; give the text as it stood.
        stored[index(k.key)] = value.typeId() == QMetaType::QStringList
                                   ? value.toStringList().join(QStringLiteral(", "))
                                   : value.toString();
    }
}

void Store::Private::open()
{
    if (path.isEmpty()) {
        const std::unique_ptr<QSettings> settings = newSettings();
        settings->allKeys();
        if (settings->status() == QSettings::NoError)
            takeStoredValues(*settings);
        else
            readAtStart = false;
        return;
    }
    openFile();
}

void Store::Private::openFile()
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return; // a first run: nothing to read
    // Never QSettings on what isn't an ordinary file: it would wait forever on a pipe.
    QFile file;
    if (!platform::openRegularFile(path, file)) {
        readAtStart = false;
        qWarning().noquote() << QStringLiteral("Glintrow: the settings file \"%1\" could not be "
                                               "read; the default settings are used.")
                                    .arg(path);
        return;
    }
    // The program writes a few short lines; a file far bigger is not its settings, and reading
    // it (and writing it again at every change) would freeze the window.
    if (file.size() > kMaxStoreBytes) {
        const qint64 size = file.size();
        // Closed first: Windows renames no file that is open.
        file.close();
        damaged(QStringLiteral("%1 bytes, far more than settings take").arg(size));
        return;
    }
    const QByteArray bytes = file.read(kMaxStoreBytes + 1);
    file.close();
    if (bytes.size() > kMaxStoreBytes) {
        damaged(QStringLiteral("more than %1 bytes").arg(kMaxStoreBytes));
        return;
    }
    if (!looksLikeStoreText(bytes)) {
        damaged(QString());
        return;
    }
    const bool bom = bytes.startsWith(kBom);
    if (bom) {
        if (!parsesWithoutBom(bytes)) {
            damaged(QString());
            return;
        }
        // Without the mark QSettings reads it cleanly and can tell a failed write from a good
        // one. The same text, replaced whole; if that fails, the keys read fine all the same.
        QSaveFile plain(path);
        if (plain.open(QIODevice::WriteOnly) &&
            plain.write(bytes.sliced(qsizetype(sizeof kBom) - 1)) >= 0)
            plain.commit();
    }
    std::unique_ptr<QSettings> settings = newSettings();
    // Sections are parsed lazily; ask for every key so that a syntax error shows in status().
    settings->allKeys();
    if (!bom && settings->status() == QSettings::FormatError) {
        settings.reset();
        damaged(QString());
        return;
    }
    if (settings->status() == QSettings::AccessError) {
        settings.reset();
        readAtStart = false;
        qWarning().noquote() << QStringLiteral("Glintrow: the settings file \"%1\" could not be "
                                               "read; the default settings are used.")
                                    .arg(path);
        return;
    }
    takeStoredValues(*settings);
}

void Store::Private::damaged(const QString& why)
{
    const QString what = why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why);
    const QString kept = setAside();
    if (kept.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Glintrow: the settings file \"%1\" is damaged%2 "
                                               "and could not be set aside; the default "
                                               "settings are used and changes are not kept.")
                                    .arg(path, what);
        keepOff = true;
        readAtStart = false;
        writeFailureReported = true;
        return;
    }
    qWarning().noquote() << QStringLiteral("Glintrow: the settings file \"%1\" is damaged%2; "
                                           "kept it as \"%3\" and started with the default "
                                           "settings.")
                                .arg(path, what, kept);
}

// Moves the damaged file to a name of its own, "<store>.<UTC date>-<time>[-n].bad", and keeps the
// newest few of those. The name of the copy, or empty when it couldn't be moved.
QString Store::Private::setAside()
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

namespace {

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

// Why the store can't be locked for a write now, or empty when it can. QSettings waits for its
// lock without end and reads whatever lies at the lock's path (and at the path of the lock it
// takes to remove a stale one), so both are looked at first, and a lock nobody holds is cleared.
QString Store::Private::lockProblem()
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
    if (probe.tryLock(lockBlocked ? 0 : kLockWaitMs)) {
        probe.unlock();
        return {};
    }
    if (probe.error() == QLockFile::PermissionError)
        return QStringLiteral("its lock \"%1\" can't be taken").arg(lockPath);
    return QStringLiteral("its lock \"%1\" is held by another program").arg(lockPath);
}

void Store::Private::flush()
{
    if (keepOff) {
        reportWriteFailure();
        return;
    }
    if (!path.isEmpty()) {
        const QString problem = lockProblem();
        lockBlocked = !problem.isEmpty();
        if (lockBlocked) {
            reportWriteFailure(problem);
            return;
        }
        const QFileInfo file(path);
        if (file.exists() && !file.isFile()) {
            reportWriteFailure();
            return;
        }
    }
    if (beforeWrite)
        beforeWrite();
    // Made for each write: QSettings keeps its first error, and it asks an event loop to sync
    // it again later, which the writer thread hasn't.
    const std::unique_ptr<QSettings> settings = newSettings();
    for (const KeyInfo& k : kKeys) {
        if (const std::optional<QString>& value = unsaved[index(k.key)])
            settings->setValue(QLatin1String(k.name), *value);
    }
    settings->sync();
    if (settings->status() == QSettings::NoError)
        unsaved.fill(std::nullopt);
    else
        reportWriteFailure();
}

void Store::Private::reportWriteFailure(const QString& why)
{
    if (writeFailureReported)
        return;
    writeFailureReported = true;
    const QString place = path.isEmpty() ? QStringLiteral("the registry") : path;
    qWarning().noquote() << QStringLiteral("Glintrow: the settings could not be saved to "
                                           "\"%1\"%2; changes last until the program ends.")
                                .arg(place, why.isEmpty() ? QString() : QStringLiteral(": ") + why);
}

bool Store::Private::handedOverPending() const
{
    return std::any_of(handed.begin(), handed.end(),
                       [](const auto& value) { return value.has_value(); });
}

void Store::Private::handOver(std::size_t key, const QString& text)
{
    const QMutexLocker lock(&handover);
    handed[key] = text;
    if (writer) {
        handedOver.wakeOne();
        return;
    }
    writer.reset(QThread::create([this] { writeLoop(); }));
    writer->setObjectName(QStringLiteral("glintrow-store"));
    writer->start();
}

// Writes whatever was handed over, in the order of the writes: each write takes the latest value
// of every key handed over since the last one, so a burst of changes made while a write is under
// way goes to the file in one write after it.
void Store::Private::writeLoop()
{
    QMutexLocker lock(&handover);
    for (;;) {
        if (!handedOverPending()) {
            writing = false;
            allWritten.wakeAll();
            if (stopping)
                return;
            handedOver.wait(&handover);
            continue;
        }
        for (std::size_t i = 0; i < handed.size(); ++i) {
            if (handed[i]) {
                unsaved[i] = std::move(*handed[i]);
                handed[i].reset();
            }
        }
        writing = true;
        lock.unlock();
        flush();
        lock.relock();
    }
}

bool Store::Private::finishWrites(QDeadlineTimer deadline)
{
    const QMutexLocker lock(&handover);
    while (handedOverPending() || writing) {
        if (!allWritten.wait(&handover, deadline))
            break;
    }
    const bool finished = !handedOverPending() && !writing;
    if (!finished) {
        const QString place = path.isEmpty() ? QStringLiteral("the registry") : path;
        qWarning().noquote() << QStringLiteral("Glintrow: the last changes could not be saved to "
                                               "\"%1\" in time; it keeps the settings saved "
                                               "before them.")
                                    .arg(place);
    }
    return finished;
}

namespace {

// QSettings for the store in `file`, or for the system's own store when there is no file.
std::function<std::unique_ptr<QSettings>()> settingsFor(const QString& file)
{
    return [file]() -> std::unique_ptr<QSettings> {
        if (file.isEmpty())
            return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                               QLatin1String(platform::kOrganisation),
                                               QLatin1String(platform::kCaption));
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    };
}

} // namespace

Store::Store(Writes writes)
    : Store(platform::userSettingsFile(QLatin1String(platform::kOrganisation),
                                       QLatin1String(platform::kCaption)),
            writes)
{
}

Store::Store(const QString& filePath, Writes writes)
    : d(std::make_unique<Private>(filePath, settingsFor(filePath), writes))
{
}

Store::~Store()
{
    if (!d->writer)
        return;
    const QDeadlineTimer deadline(kFinishWritesMs);
    bool finished = d->finishWrites(deadline);
    {
        const QMutexLocker lock(&d->handover);
        d->stopping = true;
        d->handedOver.wakeAll();
    }
    finished = finished && d->writer->wait(deadline);
    // A writer stuck in the file system still uses all of this; it goes with the process.
    if (!finished)
        (void)d.release();
}

bool Store::finishWrites()
{
    return !d->writer || d->finishWrites(QDeadlineTimer(kFinishWritesMs));
}

void Store::setBeforeWrite(std::function<void()> hook)
{
    d->beforeWrite = std::move(hook);
}

QString Store::read(Key key) const
{
    d->ensureOpen();
    const std::size_t i = index(key);
    if (d->current[i])
        return *d->current[i];
    if (d->stored[i])
        return *d->stored[i];
    return QLatin1String(keyInfo(key).defaultText);
}

void Store::write(Key key, const QString& text)
{
    d->ensureOpen();
    const std::size_t i = index(key);
    if (!d->readAtStart && !d->changed[i]) {
        // The load putting back what it read: here, defaults standing in for unseen values.
        if (text == read(key)) {
            d->current[i] = text;
            return;
        }
        d->changed[i] = true;
    }
    d->current[i] = text;
    if (d->writes == Writes::Background) {
        d->handOver(i, text);
        return;
    }
    d->unsaved[i] = text;
    d->flush();
}

int Store::width() const
{
    return convert::sliderValue(read(Key::Width), bounds(Key::Width));
}

int Store::height() const
{
    return convert::sliderValue(read(Key::Height), bounds(Key::Height));
}

QString Store::mousePosition() const
{
    return read(Key::MousePosition);
}

std::optional<Side> Store::side() const
{
    return convert::side(mousePosition());
}

platform::Colour Store::color() const
{
    return convert::colour(read(Key::Color));
}

int Store::showAgain() const
{
    return convert::showAgain(read(Key::ShowAgain));
}

int Store::helperAsked() const
{
    return convert::showAgain(read(Key::HelperAsked));
}

QKeySequence Store::shortcut() const
{
    return convert::shortcut(read(Key::Shortcut)).value_or(kDefaultShortcut);
}

} // namespace settings
