#pragma once

#include <QString>

namespace platform {

// Opens an address the desktop's own way, without waiting for it.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QString& address) = 0;
};

} // namespace platform
