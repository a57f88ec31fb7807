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

// Asks the running copy in `folder` to show its window from another thread, serving this
// thread's events meanwhile; the result of askRunningCopyToShow.
inline bool askFromAnotherCopy(const QString& folder)
{
    auto asked = std::async(std::launch::async, [folder] {
        return app::SingleInstance(folder).askRunningCopyToShow();
    });
    while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    return asked.get();
}

// A copy holding the lock in `folder` and answering on a thread of its own.
class RunningCopy
{
public:
    explicit RunningCopy(const QString& folder) : instance_(folder)
    {
        QObject::connect(&instance_, &app::SingleInstance::showRequested, &instance_,
                         [this] { ++shows_; });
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

private:
    QThread thread_;
    app::SingleInstance instance_;
    std::atomic<int> shows_{0};
};

} // namespace support
