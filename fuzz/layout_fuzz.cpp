// A compositor's helper sends the outputs' layout as text over the session bus, where any
// program of the user's may call too: whatever arrives, the layout read from it stays in range,
// and mapping a point through it stays finite and in range.
#include "fuzz/FuzzCheck.h"
#include "platform/desktop/OutputMapping.h"

#include <QString>
#include <cstdint>
#include <cstring>

using namespace platform::outputs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    std::int32_t x;
    std::int32_t y;
    std::memcpy(&x, data, 4);
    std::memcpy(&y, data + 4, 4);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 8),
                                           static_cast<qsizetype>(size - 8));

    const QList<QRect> outputs = parseLayout(text);
    FUZZ_CHECK(outputs.size() <= 64);
    for (const QRect& output : outputs) {
        FUZZ_CHECK(output.width() > 0 && output.height() > 0);
        FUZZ_CHECK(qAbs(output.x()) <= (1 << 20) && qAbs(output.y()) <= (1 << 20));
    }
    // What the helpers write reads back as it was.
    FUZZ_CHECK(parseLayout(layoutText(outputs)) == outputs);

    // Points come clamped to ±2^20 from the bus.
    const QPoint point(x % (1 << 20), y % (1 << 20));
    // Screens that are the outputs themselves leave a point inside one of them where it is.
    const QPoint same = toScreen(point, outputs, outputs);
    for (const QRect& output : outputs) {
        if (output.contains(point)) {
            FUZZ_CHECK(same == point);
            break;
        }
    }
    // Any other screens: the result is a point, not an overflow.
    const QList<QRect> screens = parseLayout(text.right(text.size() / 2));
    const QPoint mapped = toScreen(point, outputs, screens);
    FUZZ_CHECK(qAbs(qint64(mapped.x())) < (qint64(1) << 31));
    return 0;
}
