#pragma once

#include <QDir>

namespace platform {

// How a listing filtered by name matches names, as the system's own tools do: exactly on POSIX
// systems, where "o.cjs" and "O.CJS" are two files, regardless of case on Windows and macOS,
// where they are one.
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
inline constexpr QDir::Filters kNameCase = {};
#else
inline constexpr QDir::Filters kNameCase = QDir::CaseSensitive;
#endif

} // namespace platform
