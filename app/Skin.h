#pragma once

#include <QString>

class QWidget;

namespace app {

// Where the skin lies, relative to the program folder.
inline constexpr const char* kSkinPath = "/x/o.cjs";

// Sheets larger than this are not read: a skin is a few kilobytes of text.
inline constexpr qint64 kMaxSkinBytes = 1024 * 1024;

// The sheet with every url() that names no ordinary file replaced by "none", so that applying it
// never opens a pipe, a device or a folder (opening a pipe waits for a writer that never comes).
QString withSafeUrls(const QString& sheet);

// Restyles the window from the skin beside the program: the backgrounds of the window and of
// its frames, labels, option buttons and check boxes become the button-face colour, then the
// sheet in the file is applied to the window. Without the file nothing changes; a sheet that
// can't be read leaves only the reset.
void ApplySkin(QWidget& window, const QString& programFolder);

} // namespace app
