#include "settings/Store.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <optional>

namespace settings {

namespace {

constexpr auto kOrganisation = "Quillmark";
constexpr auto kApplication = "Glintrow Software";

constexpr int kWidthMinimum = 1;
constexpr int kWidthMaximum = 2000;
constexpr int kHeightMinimum = 1;
constexpr int kHeightMaximum = 20;
constexpr int kColourMaximum = 0xFFFFFF;
constexpr platform::Colour kDefaultColour = 0xFF0000; // pure blue

struct KeyInfo
{
    Key key;
    const char* name;
    const char* defaultText;
};

// Every key the program keeps, with the text a read gives when the key is absent. "2" for the
// side matches neither side on purpose: the window's own choice stays.
constexpr std::array<KeyInfo, 6> kKeys{{
    {Key::Width, "Width", "1000"},
    {Key::Height, "Height", "2"},
    {Key::MousePosition, "Mouse Position", "2"},
    {Key::Color, "Color", "16711680"},
    {Key::ShowAgain, "ShowAgain", "0"},
    {Key::HelperAsked, "HelperAsked", "0"},
}};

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

const KeyInfo& info(Key key)
{
    return kKeys[index(key)];
}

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

platform::Colour colour(const QString& text)
{
    const auto number = wholeNumber(text);
    if (!number || number->fraction || number->value < 0 || number->value > kColourMaximum)
        return kDefaultColour;
    return number->value;
}

int showAgain(const QString& text)
{
    const auto number = wholeNumber(text);
    return number ? number->value : 0;
}

} // namespace convert

struct Store::Private
{
    using Factory = std::function<std::unique_ptr<QSettings>()>;

    explicit Private(Factory makeSettings) : make(std::move(makeSettings)) { open(); }

    void open();
    std::unique_ptr<QSettings> newSettings() const;
    bool setAside(const QString& path);
    void reportWriteFailure();

    Factory make;
    QString path;
    // Null when a damaged file couldn't be moved out of the way: nothing may replace it.
    std::unique_ptr<QSettings> settings;
    // Values written this run that aren't known to be on disk; they win over what is stored and
    // go with every later write. (QSettings keeps its first error for good, so after one failure
    // they stay here.)
    std::array<std::optional<QString>, kKeys.size()> unsaved;
    bool writeFailureReported = false;
};

std::unique_ptr<QSettings> Store::Private::newSettings() const
{
    auto created = make();
    // Only the user's own file counts, not organisation-wide or system files.
    created->setFallbacksEnabled(false);
    // Never write in place: a crash mid-write must leave the old file whole.
    created->setAtomicSyncRequired(true);
    return created;
}

// QSettings locks its file while it writes. A program killed between creating the lock and
// writing its owner into it leaves an empty lock that nobody owns, and every later start would
// wait half a minute for it to grow stale. A live writer fills its lock at once, so a lock
// still empty a moment later is abandoned.
void removeAbandonedLock(const QString& lockPath)
{
    const auto isEmptyFile = [&lockPath] {
        const QFileInfo lock(lockPath);
        return lock.isFile() && lock.size() == 0;
    };
    if (!isEmptyFile())
        return;
    QThread::msleep(100);
    if (isEmptyFile())
        QFile::remove(lockPath);
}

void Store::Private::open()
{
    settings = newSettings();
    path = settings->fileName();
    removeAbandonedLock(path + QStringLiteral(".lock"));

    bool damaged = false;
    const QFileInfo file(path);
    if (file.isFile()) {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly))
            damaged = !looksLikeStoreText(in.readAll());
    }
    // Sections are parsed lazily; ask for every key so that a syntax error shows in status().
    settings->allKeys();
    damaged = damaged || settings->status() == QSettings::FormatError;

    if (damaged) {
        settings.reset();
        const QString bad = path + QStringLiteral(".bad");
        if (setAside(path)) {
            qWarning().noquote() << QStringLiteral("Glintrow: the settings file \"%1\" is damaged; "
                                                   "kept it as \"%2\" and started with the "
                                                   "default settings.")
                                        .arg(path, bad);
            settings = newSettings();
        } else {
            qWarning().noquote() << QStringLiteral("Glintrow: the settings file \"%1\" is damaged "
                                                   "and could not be set aside; the default "
                                                   "settings are used and changes are not kept.")
                                        .arg(path);
            writeFailureReported = true;
        }
    } else if (settings->status() == QSettings::AccessError) {
        qWarning().noquote() << QStringLiteral("Glintrow: the settings file \"%1\" could not be "
                                               "read; the default settings are used.")
                                    .arg(path);
    }
}

bool Store::Private::setAside(const QString& damagedPath)
{
    const QString bad = damagedPath + QStringLiteral(".bad");
    // A copy set aside by an earlier run makes way for the newer damage.
    if (QFile::exists(bad) && !QFile::remove(bad))
        return false;
    return QFile::rename(damagedPath, bad);
}

void Store::Private::reportWriteFailure()
{
    if (writeFailureReported)
        return;
    writeFailureReported = true;
    qWarning().noquote() << QStringLiteral("Glintrow: the settings could not be saved to \"%1\"; "
                                           "changes last until the program ends.")
                                .arg(path);
}

Store::Store()
    : d(std::make_unique<Private>([] {
          return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QLatin1String(kOrganisation),
                                             QLatin1String(kApplication));
      }))
{
}

Store::Store(const QString& filePath)
    : d(std::make_unique<Private>(
          [filePath] { return std::make_unique<QSettings>(filePath, QSettings::IniFormat); }))
{
}

Store::~Store() = default;

QString Store::read(Key key) const
{
    const KeyInfo& k = info(key);
    if (const auto& pending = d->unsaved[index(key)])
        return *pending;
    if (!d->settings)
        return QLatin1String(k.defaultText);
    const QVariant value = d->settings->value(QLatin1String(k.name));
    if (!value.isValid())
        return QLatin1String(k.defaultText);
    // An unquoted text with commas in it reads back as a list; give the text as it stood.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void Store::write(Key key, const QString& text)
{
    d->unsaved[index(key)] = text;
    if (!d->settings) {
        d->reportWriteFailure();
        return;
    }
    for (const KeyInfo& k : kKeys) {
        if (const auto& pending = d->unsaved[index(k.key)])
            d->settings->setValue(QLatin1String(k.name), *pending);
    }
    d->settings->sync();
    if (d->settings->status() == QSettings::NoError)
        d->unsaved.fill(std::nullopt);
    else
        d->reportWriteFailure();
}

int Store::width() const
{
    return convert::sliderValue(read(Key::Width), kWidthMinimum, kWidthMaximum);
}

int Store::height() const
{
    return convert::sliderValue(read(Key::Height), kHeightMinimum, kHeightMaximum);
}

QString Store::mousePosition() const
{
    return read(Key::MousePosition);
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

} // namespace settings
