#include "platform/Failure.h"

namespace platform {

Failure::Failure(QString description)
    : description_(std::move(description)), utf8_(description_.toUtf8())
{
}

} // namespace platform
