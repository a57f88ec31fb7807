#include "platform/pointer/PointerMotion.h"

namespace platform {

PointerMotion::PointerMotion() = default;

// A backend's destructor calls stop(): here unwatch() is no longer the backend's.
PointerMotion::~PointerMotion() = default;

void PointerMotion::start(Listener listener)
{
    listener_ = std::move(listener);
    if (started_)
        return;
    started_ = true;
    ++generation_;
    watching_ = watch();
}

void PointerMotion::stop()
{
    if (!started_)
        return;
    started_ = false;
    ++generation_;
    queued_ = false;
    latest_.reset();
    listener_ = nullptr;
    if (watching_)
        unwatch();
    watching_ = false;
}

void PointerMotion::report(std::optional<QPoint> position)
{
    if (!started_)
        return;
    latest_ = position;
    if (queued_)
        return;
    queued_ = true;
    QMetaObject::invokeMethod(
        &context_, [this, generation = generation_] { deliver(generation); }, Qt::QueuedConnection);
}

void PointerMotion::deliver(unsigned generation)
{
    if (generation != generation_ || !started_)
        return;
    queued_ = false;
    const std::optional<QPoint> position = latest_;
    latest_.reset();
    // The listener may stop this or start it again; it runs from a copy.
    const Listener listener = listener_;
    if (listener)
        listener(position);
}

} // namespace platform
