#pragma once

// Another copy of the program, as the single-instance rule sees it, for tests that play both
// copies in one process. Each copy gets a thread of its own, as it has a process of its own
// outside tests: on Windows a local-socket write completes only once the other end has read
// it, so a copy that asks and the copy that answers must not share a thread.

#include "app/SingleInstance.h"

#include <QMetaObject>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <future>

namespace support {

// Runs `ask` with a later copy in `folder` on another thread, serving this thread's events
// meanwhile; what `ask` returns.
template <class Ask> auto fromAnotherCopy(const QString& folder, Ask ask)
{
    auto asked = std::async(std::launch::async, [folder, ask] {
        app::SingleInstance later(folder);
        return ask(later);
    });
    while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    return asked.get();
}

// Asks the running copy in `folder` to show its window; the result of askRunningCopyToShow.
inline bool askFromAnotherCopy(const QString& folder)
{
    return fromAnotherCopy(folder,
                           [](app::SingleInstance& later) { return later.askRunningCopyToShow(); });
}

// Passes a command to the running copy in `folder`, as a later start with it does.
inline app::SingleInstance::Relay relayFromAnotherCopy(const QString& folder, app::Command command)
{
    return fromAnotherCopy(folder,
                           [command](app::SingleInstance& later) { return later.relay(command); });
}

// A copy holding the lock in `folder` and answering on a thread of its own.
class RunningCopy
{
public:
    explicit RunningCopy(const QString& folder) : instance_(folder)
    {
        QObject::connect(&instance_, &app::SingleInstance::showRequested, &instance_,
                         [this] { ++shows_; });
        QObject::connect(&instance_, &app::SingleInstance::commandReceived, &instance_,
                         [this](app::Command command) {
                             if (command == app::Command::Toggle)
                                 ++toggles_;
                         });
        instance_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &instance_, [this] { instance_.acquire(); }, Qt::BlockingQueuedConnection);
    }
    ~RunningCopy()
    {
        QMetaObject::invokeMethod(
            &instance_, [this] { instance_.release(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    // Read while the copy's thread waits for events, which leave this alone.
    bool running() const { return instance_.running(); }
    int shows() const { return shows_; }
    int toggles() const { return toggles_; }

private:
    QThread thread_;
    app::SingleInstance instance_;
    std::atomic<int> shows_{0};
    std::atomic<int> toggles_{0};
};

} // namespace support
