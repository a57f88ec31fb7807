#pragma once

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <memory>

class QSettings;

namespace settings {

// A store file bigger than this is damaged: the program writes a few short lines, and every
// change rewrites the whole file.
inline constexpr qint64 kMaxStoreBytes = 64 * 1024;
// Damaged store files are kept under names of their own; the oldest goes when there are more.
inline constexpr std::size_t kKeptDamagedCopies = 5;

// The store's file on disk, looked at before QSettings may touch it: QSettings takes random
// bytes for settings, calls a byte-order mark damage, waits forever on a pipe and on a lock it
// can't take. Damage is moved aside under a name of its own, never overwritten.
namespace storefile {

enum class State
{
    Absent,     // a first run: nothing to read
    Read,       // parsed; the QSettings that read it comes along
    Unreadable, // said on stderr; the defaults stand in
    SetAside,   // damaged, said, and kept under a name of its own: the store starts empty
    LeftAlone   // damaged, said, and it couldn't be moved: nothing may replace it
};

struct Opened
{
    State state;
    std::unique_ptr<QSettings> settings; // for Read
};

// Opens the store file at `path` with settings made by `makeSettings`. A byte-order mark is
// taken off the file (the same text, replaced whole).
Opened open(const QString& path, const std::function<std::unique_ptr<QSettings>()>& makeSettings);

// Why the store file at `path` can't be locked for a write now, or empty when it can. A lock
// that a live process holds is waited for a moment when `waitForHolder`.
QString lockProblem(const QString& path, bool waitForHolder);

} // namespace storefile

} // namespace settings
