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

#ifdef Q_OS_WIN
#define GLINTROW_NO_FIFO_REASON "Windows: no named pipes among the files of a folder"
#else
#define GLINTROW_NO_FIFO_REASON "no named pipes here"
#endif

#define MAKE_FIFO_OR_SKIP(path)                                                                    \
    do {                                                                                           \
        if (!support::makeFifo(path))                                                              \
            QSKIP(GLINTROW_NO_FIFO_REASON);                                                        \
    } while (false)
