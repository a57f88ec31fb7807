#pragma once

#include <QColor>
#include <QtGlobal>

namespace platform {

// Colours are kept as the stored form: 0x00BBGGRR, red in the low byte. A value with the top
// bit set names a system colour by its index in the low byte.
using Colour = qint32;

inline constexpr Colour kButtonFace = static_cast<Colour>(0x8000000F);

// The one place where stored colours and QColor meet.
QColor toQColor(Colour colour);
Colour fromQColor(const QColor& colour);

} // namespace platform
