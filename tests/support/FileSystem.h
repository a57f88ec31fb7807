#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QtTest>
#include <optional>

namespace support {

// Whether the file system holding `folder` tells names apart by case alone, as POSIX file
// systems do and Windows' don't.
inline bool namesDifferInCase(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/case-probe-XXXXXX"));
    if (!probe.open())
        return true;
    const QFileInfo file(probe.fileName());
    return !QFileInfo::exists(file.path() + QLatin1Char('/') + file.fileName().toUpper());
}

// Writes `content` to `relative` inside `folder`, making the folders on the way.
inline void addFile(const QString& folder, const QString& relative, const QByteArray& content)
{
    const QString path = QDir(folder).filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The text stored under `key` in the settings file at `path`, read behind the store's back;
// nothing when the key isn't there.
inline std::optional<QString> storedValue(const QString& path, const QString& key)
{
    const QSettings file(path, QSettings::IniFormat);
    if (!file.contains(key))
        return std::nullopt;
    return file.value(key).toString();
}

} // namespace support
