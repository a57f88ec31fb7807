#pragma once

#include <QtGlobal>

namespace platform {

class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds from an arbitrary start; never goes back, not even at midnight.
    virtual qint64 monotonicMs() const = 0;
    // Local time of day in seconds, fraction included.
    virtual double secondsSinceMidnight() const = 0;
};

} // namespace platform
