#include "settings/Convert.h"

#include <algorithm>
#include <limits>

namespace settings {

namespace {

// A text of decimal digits as its number, at compile time.
constexpr int decimal(const char* digits)
{
    int value = 0;
    for (; *digits; ++digits)
        value = value * 10 + (*digits - '0');
    return value;
}

constexpr platform::Colour kDefaultColour = decimal(keyInfo(Key::Color).defaultText);
static_assert(kDefaultColour >= bounds(Key::Color).minimum &&
                  kDefaultColour <= bounds(Key::Color).maximum,
              "the default colour is a colour");
static_assert(decimal(keyInfo(Key::BandColor).defaultText) <= bounds(Key::BandColor).maximum,
              "the default dim colour is a colour");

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

platform::Colour colour(const QString& text, Key key)
{
    const auto number = wholeNumber(text);
    if (!number || number->fraction || number->value < bounds(key).minimum ||
        number->value > bounds(key).maximum)
        return key == Key::Color ? kDefaultColour : decimal(keyInfo(key).defaultText);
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

int stepSize(const QString& text)
{
    const Bounds range = bounds(Key::StepSize);
    if (const auto number = wholeNumber(text))
        return std::clamp(number->value, range.minimum, range.maximum);
    return decimal(keyInfo(Key::StepSize).defaultText);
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
    // Names people write by hand for the key Qt calls Meta, as a modifier (a part before a
    // "+"). Taken apart by hand: a regular expression would load its compiler at every start.
    QStringList parts = portable.split(QLatin1Char('+'));
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i].compare(QLatin1String("super"), Qt::CaseInsensitive) == 0 ||
            parts[i].compare(QLatin1String("win"), Qt::CaseInsensitive) == 0)
            parts[i] = QStringLiteral("Meta");
    }
    portable = parts.join(QLatin1Char('+'));
    const QKeySequence keys = QKeySequence::fromString(portable, QKeySequence::PortableText);
    if (!usableShortcut(keys))
        return std::nullopt;
    return keys;
}

} // namespace convert

} // namespace settings
