#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace platform {
class Screen;
class TwipsGeometry;
} // namespace platform

namespace app {

// Centres a window on the primary screen, in twips and unrounded: (screen - window) / 2.
void CenterForm(platform::TwipsGeometry& window, const platform::Screen& screen);

// Puts a window above all ordinary windows, leaving its place, size and the focus alone.
void MakeTopmost(QWidget& window);

// True for an existing ordinary file, empty or not; false for a folder and an empty path.
bool FileExists(const QString& path);

// True in a development build; false in a Release build of the program.
bool IsDevelopmentRun();

// The font of the program's controls: bold Arial of the given size in points.
QFont controlFont(qreal points);

// The folder that holds the executable, without a trailing separator.
QString ProgramFolder();

} // namespace app
