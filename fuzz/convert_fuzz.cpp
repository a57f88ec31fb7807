// Stored texts come from a file the user (or a damaged disk) may have changed: whatever it
// holds, the conversions must stay in range and agree with each other.
#include "fuzz/FuzzCheck.h"
#include "settings/Convert.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace settings::convert;

namespace {

// What a text that is no colour reads as.
const platform::Colour kDefaultColour =
    std::atoi(settings::keyInfo(settings::Key::Color).defaultText);

void checkText(const QString& text)
{
    const int leading = leadingNumber(text);
    for (const settings::Key key : {settings::Key::Width, settings::Key::Height}) {
        const settings::Bounds range = settings::bounds(key);
        FUZZ_CHECK(sliderValue(text, range) == std::clamp(leading, range.minimum, range.maximum));
    }
    // Blanks before the number never change it.
    FUZZ_CHECK(leadingNumber(QStringLiteral(" \t") + text) == leading);

    const platform::Colour colour = settings::convert::colour(text);
    const settings::Bounds colours = settings::bounds(settings::Key::Color);
    FUZZ_CHECK(colour >= colours.minimum && colour <= colours.maximum);
    // A text taken as a colour is one whole number between blanks (any kind the text trims):
    // the same number every reading sees.
    if (colour != kDefaultColour) {
        FUZZ_CHECK(colour == leadingNumber(text.trimmed()));
        FUZZ_CHECK(showAgain(text) == colour);
    }

    // Any text gives a step within its bounds.
    const settings::Bounds steps = settings::bounds(settings::Key::StepSize);
    const int step = settings::convert::stepSize(text);
    FUZZ_CHECK(step >= steps.minimum && step <= steps.maximum);

    // A shortcut taken from a text is one a program may take, and reads back from the text the
    // program would write for it.
    if (const auto keys = settings::convert::shortcut(text); keys && !keys->isEmpty()) {
        FUZZ_CHECK(usableShortcut(*keys));
        const auto again = settings::convert::shortcut(keys->toString(QKeySequence::PortableText));
        FUZZ_CHECK(again && *again == *keys);
    }
}

// Any int written as the program writes numbers reads back as itself, also when text that
// cannot continue the number follows it.
void checkRoundTrip(std::int32_t value, const QString& tail)
{
    const QString written = QString::number(value);
    FUZZ_CHECK(leadingNumber(written) == value);
    FUZZ_CHECK(showAgain(written) == value);
    const settings::Bounds widths = settings::bounds(settings::Key::Width);
    FUZZ_CHECK(sliderValue(written, widths) == std::clamp(value, widths.minimum, widths.maximum));
    const settings::Bounds colours = settings::bounds(settings::Key::Color);
    if (value >= colours.minimum && value <= colours.maximum)
        FUZZ_CHECK(settings::convert::colour(written) == value);
    const bool continues =
        !tail.isEmpty() && (tail[0] == QLatin1Char('.') ||
                            (tail[0] >= QLatin1Char('0') && tail[0] <= QLatin1Char('9')));
    if (!continues)
        FUZZ_CHECK(leadingNumber(written + tail) == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    // The store file is UTF-8; UTF-16 reaches characters that UTF-8 decoding rarely makes.
    checkText(QString::fromUtf8(bytes, static_cast<qsizetype>(size)));
    checkText(QString::fromUtf16(reinterpret_cast<const char16_t*>(data),
                                 static_cast<qsizetype>(size / 2)));
    if (size >= 4) {
        std::int32_t value;
        std::memcpy(&value, data, 4);
        checkRoundTrip(value, QString::fromUtf8(bytes + 4, static_cast<qsizetype>(size - 4)));
    }
    return 0;
}
