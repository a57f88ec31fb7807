#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QFile;

namespace platform {

// Opens an ordinary file for reading, or refuses at once. A pipe, a device, a socket, a folder or
// a link to any of them is never opened in a way that could wait for a writer, so a hostile file
// beside the program can't hold up the start. False, with `file` closed, when refused.
bool openRegularFile(const QString& path, QFile& file);

// The whole content of an ordinary file of at most `maxBytes`, opened as openRegularFile opens
// it; nothing when it is refused or larger, also when it grows while it is read.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 maxBytes);

// The file that keeps the user's settings of this organisation and application, or empty where
// the system keeps them elsewhere (the registry on Windows).
QString userSettingsFile(const QString& organisation, const QString& application);

} // namespace platform
