#include "platform/Colour.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform {

namespace {

QColor systemColour(int index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 5: // window background
        return palette.color(QPalette::Base);
    case 8: // window text
        return palette.color(QPalette::WindowText);
    case 18: // button text
        return palette.color(QPalette::ButtonText);
    case 15: // button face
    default:
        return palette.color(QPalette::Button);
    }
}

} // namespace

QColor toQColor(Colour colour)
{
    const auto value = static_cast<quint32>(colour);
    if (value & 0x80000000u)
        return systemColour(static_cast<int>(value & 0xFFu));
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

Colour fromQColor(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return static_cast<Colour>(static_cast<quint32>(rgb.red()) |
                               (static_cast<quint32>(rgb.green()) << 8) |
                               (static_cast<quint32>(rgb.blue()) << 16));
}

} // namespace platform
