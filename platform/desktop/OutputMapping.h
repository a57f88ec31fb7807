#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringView>

// From a compositor's logical coordinates to the program's screen coordinates.
//
// A Wayland compositor reports the pointer in its logical coordinates. The program, running
// through XWayland, reads the pointer and places the line in the screens' own pixels (X11's),
// which may differ from those by a scale per output: XWayland may be scaled as a whole (KWin's
// "apply scaling themselves", mutter's native scaling). Each output is therefore mapped onto
// the screen that stands for it, given in its own pixels, not in Qt's scaled coordinates: one
// mapping and one rounding.
namespace platform::outputs {

// The outputs in a helper's layout text: "x,y,width,height" per output, separated by ';'.
// Entries that aren't four whole numbers with a positive size, or lie absurdly far out, are
// skipped; at most 64 outputs are read.
QList<QRect> parseLayout(QStringView text);

// The layout text for the given outputs, as the helpers write it.
QString layoutText(const QList<QRect>& outputs);

// Maps `logical` from the compositor's outputs onto the program's screens. With as many screens
// as outputs, they are paired in the order of their top-left corners (left to right, then top
// to bottom) and the point is mapped within its output (the nearest one when it lies in none);
// otherwise the outputs' bounding box is mapped onto the screens'. Without outputs or screens
// the point stays as it is.
QPoint toScreen(QPoint logical, const QList<QRect>& outputs, const QList<QRect>& screens);

// For each output, the rectangle of the program's screens that stands for it, paired as toScreen
// pairs them: the paired screen, or the output's part of the screens' bounding box. Empty
// without usable outputs or screens.
QList<QRect> screensFor(const QList<QRect>& outputs, const QList<QRect>& screens);

} // namespace platform::outputs
