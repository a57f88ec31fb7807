#include "settings/Store.h"

#include "platform/Identity.h"
#include "platform/files/Files.h"
#include "platform/files/Process.h"
#include "settings/Convert.h"
#include "settings/StoreFile.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace settings {

namespace {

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
    std::unique_ptr<QSettings> newSettings() const;
    void takeStoredValues(QSettings& from);
    void flush();
    void reportWriteFailure(const QString& why = {});
    // Background writes: hands a value to the writer thread, which the first one starts.
    void handOver(std::size_t key, const QString& text);
    void writeLoop();
    bool handedOverPending() const;
    bool finishWrites(QDeadlineTimer deadline);
    // Waits for the writes handed over and ends the writer thread, both by the deadline; true
    // when the thread has ended.
    bool stopWriter(QDeadlineTimer deadline);

    // Qt ends the program with exit() from its event loop when the display goes. That takes down
    // no object on the stack, this store and its writer among them, but it does destroy the
    // static ones, Qt's own too, the files QSettings keeps among them: a writer in the middle of
    // a write would use them as they go (a crash), or be cut off with the last change not yet
    // on disk. Before any static object, exit() destroys the thread_local ones of the thread
    // that calls it: this one, on the thread that started the writers, lets each finish and
    // stops it while all of Qt still stands.
    struct WritersAtExit
    {
        ~WritersAtExit();
        std::vector<Private*> stores;
    };
    static WritersAtExit& writersAtExit();
    // Where this store's writer is listed; none before it starts and once exit() has stopped it.
    WritersAtExit* atExit = nullptr;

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
    const storefile::Opened file = storefile::open(path, [this] { return newSettings(); });
    switch (file.state) {
    case storefile::State::Absent:
    case storefile::State::SetAside:
        return;
    case storefile::State::Read:
        takeStoredValues(*file.settings);
        return;
    case storefile::State::Unreadable:
        readAtStart = false;
        return;
    case storefile::State::LeftAlone:
        keepOff = true;
        readAtStart = false;
        // Already said, with what it means for changes.
        writeFailureReported = true;
        return;
    }
}

void Store::Private::flush()
{
    if (keepOff) {
        reportWriteFailure();
        return;
    }
    if (!path.isEmpty()) {
        const QString problem = storefile::lockProblem(path, !lockBlocked);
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
    atExit = &writersAtExit();
    atExit->stores.push_back(this);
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

bool Store::Private::stopWriter(QDeadlineTimer deadline)
{
    const bool finished = finishWrites(deadline);
    {
        const QMutexLocker lock(&handover);
        stopping = true;
        handedOver.wakeAll();
    }
    return finished && writer->wait(deadline);
}

Store::Private::WritersAtExit& Store::Private::writersAtExit()
{
    thread_local WritersAtExit writers;
    return writers;
}

Store::Private::WritersAtExit::~WritersAtExit()
{
    // Too late: the writers are gone with their threads, and waiting for them would hang the
    // process's end.
    if (platform::otherThreadsEnded())
        return;
    const QDeadlineTimer deadline(kFinishWritesMs);
    for (Private* store : stores) {
        store->atExit = nullptr;
        store->stopWriter(deadline);
    }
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
    if (d->atExit)
        std::erase(d->atExit->stores, d.get());
    // A writer stuck in the file system still uses all of this; it goes with the process.
    if (!d->stopWriter(QDeadlineTimer(kFinishWritesMs)))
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

QKeySequence Store::shortcut(Key key) const
{
    if (const std::optional<QKeySequence> keys = convert::shortcut(read(key)))
        return *keys;
    return *convert::shortcut(QLatin1String(keyInfo(key).defaultText));
}

int Store::stepSize() const
{
    return convert::stepSize(read(Key::StepSize));
}

bool Store::lineAtStart() const
{
    return convert::sliderValue(read(Key::LineAtStart), bounds(Key::LineAtStart)) == 1;
}

bool Store::band() const
{
    return convert::sliderValue(read(Key::Band), bounds(Key::Band)) == 1;
}

int Store::bandHeight() const
{
    return convert::sliderValue(read(Key::BandHeight), bounds(Key::BandHeight));
}

platform::Colour Store::bandColor() const
{
    return convert::colour(read(Key::BandColor), Key::BandColor);
}

int Store::bandOpacity() const
{
    return convert::sliderValue(read(Key::BandOpacity), bounds(Key::BandOpacity));
}

int Store::lineOpacity() const
{
    return convert::sliderValue(read(Key::LineOpacity), bounds(Key::LineOpacity));
}

} // namespace settings
