#pragma once

// Stand-ins for the platform services, so that tests control the pointer, the screen, the
// clock and the draw, and never open a dialog or a browser.

#include "platform/Clock.h"
#include "platform/ColourDialog.h"
#include "platform/Failure.h"
#include "platform/MessageBox.h"
#include "platform/RandomDraw.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/UrlOpener.h"
#include "platform/desktop/PointerHelper.h"
#include "platform/files/Autostart.h"
#include "platform/pointer/Pointer.h"
#include "platform/pointer/PointerMotion.h"
#include "platform/shortcut/GlobalShortcut.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace fakes {

class Pointer final : public platform::Pointer
{
public:
    // Positions handed out one per query; the last one repeats.
    std::deque<QPoint> positions{QPoint(0, 0)};
    bool fails = false;
    mutable int queries = 0;
    // Every setFollowing call, in order.
    std::vector<bool> following;

    void setFollowing(bool on) override { following.push_back(on); }

    bool position(QPoint& position) const override
    {
        ++queries;
        if (fails)
            return false;
        position = positions.front();
        if (positions.size() > 1)
            const_cast<std::deque<QPoint>&>(positions).pop_front();
        return true;
    }
};

// Motion reports on the test's word: move() is a native source's report, push() another
// source's. Counts how often the window system would be watched and released.
class PointerMotion final : public platform::PointerMotion
{
public:
    int watches = 0;
    int unwatches = 0;
    bool watching = false;

    ~PointerMotion() override { stop(); }

    // The native source saw the pointer move, to `position` when it knows where.
    void move(std::optional<QPoint> position = std::nullopt) { report(position); }

protected:
    bool watch() override
    {
        ++watches;
        watching = true;
        return true;
    }
    void unwatch() override
    {
        ++unwatches;
        watching = false;
    }
};

class Screen final : public platform::Screen
{
public:
    float factorX = 15;
    float factorY = 15;
    QSize pixels{1280, 1024};
    qreal scaling = 1;
    // Side by side, of other heights; a point on none of them is on the first.
    QList<QRect> monitors{QRect(0, 0, 1280, 1024)};

    float twipsPerPixelX() const override { return factorX; }
    float twipsPerPixelY() const override { return factorY; }
    QSize sizePixels() const override { return pixels; }
    qreal scale() const override { return scaling; }
    QRect monitorAt(QPoint pixel) const override
    {
        for (const QRect& monitor : monitors) {
            if (monitor.contains(pixel))
                return monitor;
        }
        return monitors.first();
    }
};

class MessageBox final : public platform::MessageBox
{
public:
    struct Shown
    {
        QString text;
        QString title;
        Icon icon;
    };
    std::vector<Shown> shown;
    // Runs while the box is "open", as the modal loop would run timers and other events.
    std::function<void()> whileOpen;

    void show(const QString& text, const QString& title, Icon icon) override
    {
        shown.push_back({text, title, icon});
        if (whileOpen)
            whileOpen();
    }

    struct Asked
    {
        QString text;
        QString title;
        const QWidget* beside;
        std::function<void(bool)> answer;
    };
    // Questions asked; a test answers one by calling its `answer`.
    std::vector<Asked> asked;

    void ask(const QString& text, const QString& title, const QWidget* beside,
             std::function<void(bool)> answered) override
    {
        asked.push_back({text, title, beside, std::move(answered)});
    }
};

// A desktop whose answers the test sets, given at once or when the test says.
class PointerHelper final : public platform::PointerHelper
{
public:
    Status status;
    bool enableWorks = true;
    bool answerAtOnce = true;
    std::vector<std::function<void()>> pending;
    int checks = 0;
    int enables = 0;
    QStringList notices;
    // Every start (true) and stop (false), in order.
    std::vector<bool> following;

    void check(std::function<void(Status)> done) override
    {
        ++checks;
        answer([this, done] { done(status); });
    }
    void enable(std::function<void(bool)> done) override
    {
        ++enables;
        answer([this, done] { done(enableWorks); });
    }
    QString helperName() const override { return QStringLiteral("Helper"); }
    QString enableCommand() const override { return QStringLiteral("enable-helper"); }
    void notify(const QString& text) override { notices << text; }
    void start() override { following.push_back(true); }
    void stop() override { following.push_back(false); }

    // Gives the answers held back so far.
    void answerPending()
    {
        const auto held = std::move(pending);
        pending.clear();
        for (const auto& give : held)
            give();
    }

private:
    void answer(std::function<void()> give)
    {
        if (answerAtOnce)
            give();
        else
            pending.push_back(std::move(give));
    }
};

class ColourDialog final : public platform::ColourDialog
{
public:
    // What the user picks; nothing means the dialog is cancelled.
    std::optional<platform::Colour> pick;
    bool failOnShow = false;
    int shows = 0;

    void setColour(platform::Colour colour) override { colour_ = colour; }
    void show() override
    {
        ++shows;
        if (failOnShow)
            throw platform::Failure(QStringLiteral("Dialog failed"));
        if (pick)
            colour_ = *pick;
    }
    platform::Colour colour() const override { return colour_; }

private:
    platform::Colour colour_ = 0;
};

class Clock final : public platform::Clock
{
public:
    qint64 now = 0;
    double timeOfDay = 0;

    qint64 monotonicMs() const override { return now; }
    double secondsSinceMidnight() const override { return timeOfDay; }
};

class RandomDraw final : public platform::RandomDraw
{
public:
    double value = 0.5;
    std::vector<double> seeds;

    void seed(double seed) override { seeds.push_back(seed); }
    double draw() override { return value; }
};

class UrlOpener final : public platform::UrlOpener
{
public:
    QStringList opened;
    void open(const QString& address) override { opened << address; }
};

// A desktop that takes keys at once, like X11 and Windows, or answers later, like the portal.
class GlobalShortcut final : public platform::GlobalShortcut
{
public:
    QList<QKeySequence> taken;   // held by another program
    QList<QKeySequence> failing; // refused: no key of the keyboard gives them
    bool unsupported = false;
    bool answersLater = false;
    QList<QKeySequence> asked;

    void setKeys(const QKeySequence& keys) override
    {
        asked << keys;
        if (keys.isEmpty())
            setState(State::Off);
        else if (unsupported)
            setState(State::Unsupported);
        else if (taken.contains(keys))
            setState(State::Taken);
        else if (failing.contains(keys))
            setState(State::Failed);
        else
            setState(answersLater ? State::Pending : State::Active);
    }
    // The desktop's late answer.
    void answer(State state, const QString& trigger = QString()) { setState(state, trigger); }
    void press() { emit activated(); }
};

// One of each, handed out as the services a class takes.
// An autostart entry in memory: `failure` makes the next changes fail with that line.
class Autostart final : public platform::Autostart
{
public:
    bool on = false;
    QString failure;
    int renewals = 0;

    bool enabled() const override { return on; }
    QString enable() override
    {
        on = on || failure.isEmpty();
        return failure;
    }
    QString disable() override
    {
        on = on && !failure.isEmpty();
        return failure;
    }
    bool renew() override
    {
        ++renewals;
        return false;
    }
};

struct Services
{
    Pointer pointer;
    Screen screen;
    MessageBox messages;
    ColourDialog colourDialog;
    Clock clock;
    RandomDraw random;
    UrlOpener urls;
    PointerMotion motion;

    platform::Services services()
    {
        return platform::Services{pointer, screen, messages, colourDialog,
                                  clock,   random, urls,     motion};
    }
};

} // namespace fakes
