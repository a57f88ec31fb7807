#include "platform/desktop/OutputMapping.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace platform::outputs {

namespace {

constexpr int kMaxOutputs = 64;
// Far beyond any desktop, and small enough that no sum or product below overflows.
constexpr int kMaxCoordinate = 1 << 20;

std::vector<int> byTopLeft(const QList<QRect>& rects)
{
    std::vector<int> order(rects.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&rects](int a, int b) {
        const QRect& ra = rects[a];
        const QRect& rb = rects[b];
        return ra.left() != rb.left() ? ra.left() < rb.left() : ra.top() < rb.top();
    });
    return order;
}

QRect boundingBox(const QList<QRect>& rects)
{
    QRect box;
    for (const QRect& rect : rects)
        box = box.united(rect);
    return box;
}

// How far a point lies outside a rectangle, squared; 0 inside.
qint64 distanceSquared(QPoint point, const QRect& rect)
{
    const qint64 dx = point.x() < rect.left()    ? rect.left() - point.x()
                      : point.x() > rect.right() ? point.x() - rect.right()
                                                 : 0;
    const qint64 dy = point.y() < rect.top()      ? rect.top() - point.y()
                      : point.y() > rect.bottom() ? point.y() - rect.bottom()
                                                  : 0;
    return dx * dx + dy * dy;
}

int toInt(double value)
{
    constexpr double kLimit = std::numeric_limits<int>::max() / 2;
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::lround(std::clamp(value, -kLimit, kLimit)));
}

QPoint mapWithin(QPoint point, const QRect& from, const QRect& to)
{
    const double x = to.left() + double(point.x() - from.left()) * to.width() / from.width();
    const double y = to.top() + double(point.y() - from.top()) * to.height() / from.height();
    return QPoint(toInt(x), toInt(y));
}

bool usable(const QList<QRect>& rects)
{
    return !rects.isEmpty() && std::all_of(rects.cbegin(), rects.cend(), [](const QRect& r) {
        return r.width() > 0 && r.height() > 0;
    });
}

} // namespace

QList<QRect> parseLayout(QStringView text)
{
    QList<QRect> outputs;
    for (QStringView entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (outputs.size() >= kMaxOutputs)
            break;
        const auto fields = entry.split(QLatin1Char(','));
        if (fields.size() != 4)
            continue;
        int values[4];
        bool valid = true;
        for (int i = 0; i < 4 && valid; ++i) {
            values[i] = fields[i].trimmed().toInt(&valid);
            valid = valid && values[i] >= -kMaxCoordinate && values[i] <= kMaxCoordinate;
        }
        if (!valid || values[2] <= 0 || values[3] <= 0)
            continue;
        outputs << QRect(values[0], values[1], values[2], values[3]);
    }
    return outputs;
}

QString layoutText(const QList<QRect>& outputs)
{
    QStringList entries;
    for (const QRect& output : outputs)
        entries << QStringLiteral("%1,%2,%3,%4")
                       .arg(output.x())
                       .arg(output.y())
                       .arg(output.width())
                       .arg(output.height());
    return entries.join(QLatin1Char(';'));
}

QPoint toScreen(QPoint logical, const QList<QRect>& outputs, const QList<QRect>& screens)
{
    if (!usable(outputs) || !usable(screens))
        return logical;

    if (outputs.size() != screens.size())
        return mapWithin(logical, boundingBox(outputs), boundingBox(screens));

    int nearest = 0;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < outputs.size(); ++i) {
        const qint64 distance = distanceSquared(logical, outputs[i]);
        if (distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    const std::vector<int> outputOrder = byTopLeft(outputs);
    const std::vector<int> screenOrder = byTopLeft(screens);
    const auto rank =
        std::find(outputOrder.begin(), outputOrder.end(), nearest) - outputOrder.begin();
    return mapWithin(logical, outputs[nearest], screens[screenOrder[rank]]);
}

QList<QRect> screensFor(const QList<QRect>& outputs, const QList<QRect>& screens)
{
    if (!usable(outputs) || !usable(screens))
        return {};
    QList<QRect> paired;
    if (outputs.size() != screens.size()) {
        const QRect from = boundingBox(outputs);
        const QRect to = boundingBox(screens);
        for (const QRect& output : outputs) {
            const QPoint end = mapWithin(output.bottomRight() + QPoint(1, 1), from, to);
            paired << QRect(mapWithin(output.topLeft(), from, to), end - QPoint(1, 1));
        }
        return paired;
    }
    const std::vector<int> outputOrder = byTopLeft(outputs);
    const std::vector<int> screenOrder = byTopLeft(screens);
    paired.resize(outputs.size());
    for (size_t rank = 0; rank < outputOrder.size(); ++rank)
        paired[outputOrder[rank]] = screens[screenOrder[rank]];
    return paired;
}

} // namespace platform::outputs
