#pragma once

#include "app/ErrorReport.h"
#include "platform/Failure.h"

#include <QString>
#include <span>

namespace platform {
class MessageBox;
}

namespace app {

// Runs a handler made of numbered steps. A step that fails is reported with the handler's
// location text and its number, and the handler goes on as the step table says:
// - after an action, with the step that follows it in its branch, or the end of the handler;
// - after a test, with the first step of the branch it guards, as if the test had passed.
//
// Both are deliberate; the guarded handlers have always worked this way. The number in the box
// is what a user's screenshot tells support, so steps keep their numbers (100, 102, ..., a test
// counts as a step), and a new step gets a number of its own instead of moving the others.
// Going on after a failure is not a missing return: the rest of the handler still does what it
// can. A tick whose left edge failed still sets the top; a colour choice whose dialog failed
// still takes, writes and draws the colour it had. Ending the handler at the first failure
// would change what the user sees after every report.
template <class Owner> class GuardedHandler
{
public:
    static constexpr int kEnd = 0;

    struct Step
    {
        int number;
        // A test answers whether its branch is taken; an action has no answer. One of the two.
        bool (*test)(Owner&);
        void (*act)(Owner&);
        int then;      // next step after an action, after a test that answers true, and after
                       // a failure
        int otherwise; // next step when a test answers false
    };

    static constexpr Step action(int number, void (*act)(Owner&), int next)
    {
        return Step{number, nullptr, act, next, next};
    }
    static constexpr Step test(int number, bool (*test)(Owner&), int branch, int otherwise)
    {
        return Step{number, test, nullptr, branch, otherwise};
    }

    GuardedHandler(const char* location, std::span<const Step> steps)
        : location_(location), steps_(steps)
    {
    }

    // While a report of this handler is open, the handler doesn't run again: the report's
    // modal loop keeps timers served, and a step that fails every time would otherwise stack
    // reports without bound.
    void run(Owner& owner, platform::MessageBox& messages)
    {
        if (reporting_)
            return;
        int current = steps_.empty() ? kEnd : steps_.front().number;
        while (current != kEnd) {
            const Step* step = find(current);
            if (!step)
                return;
            try {
                if (step->test) {
                    current = step->test(owner) ? step->then : step->otherwise;
                } else {
                    step->act(owner);
                    current = step->then;
                }
            } catch (const platform::Failure& failure) {
                report(messages, failure.description(), step->number);
                current = step->then;
            }
        }
    }

    bool reporting() const { return reporting_; }

private:
    const Step* find(int number) const
    {
        for (const Step& step : steps_) {
            if (step.number == number)
                return &step;
        }
        return nullptr;
    }

    void report(platform::MessageBox& messages, const QString& description, int number)
    {
        reporting_ = true;
        struct Reset
        {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{reporting_};
        ShowApplicationError(messages, description, QLatin1String(location_), number);
    }

    const char* location_;
    std::span<const Step> steps_;
    bool reporting_ = false;
};

} // namespace app
