#pragma once

// Named pipes for the tests of files that must never be waited on.

#include <QFile>
#include <QString>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace support {

// A named pipe at `path` that nobody writes to: opening it for reading the ordinary way waits
// forever. False where the system has no named pipes in its folders.
inline bool makeFifo(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
}

} // namespace support

#define MAKE_FIFO_OR_SKIP(path)                                                                    \
    do {                                                                                           \
        if (!support::makeFifo(path))                                                              \
            QSKIP("no named pipes here");                                                          \
    } while (false)
