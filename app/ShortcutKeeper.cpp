#include "app/ShortcutKeeper.h"

#include "settings/Convert.h"
#include "settings/Store.h"

#include <QDebug>

namespace app {

const ShortcutKeeper::Role ShortcutKeeper::kToggleLine{settings::Key::Shortcut,
                                                       "switches the line on and off", "--toggle",
                                                       "Shortcut", "switch the line"};
const ShortcutKeeper::Role ShortcutKeeper::kToggleBand{
    settings::Key::BandShortcut, "switches the reading band on and off", "--band", "Band shortcut",
    "switch the band"};
const ShortcutKeeper::Role ShortcutKeeper::kHoldLine{settings::Key::HoldShortcut,
                                                     "holds the line where it is, and lets it go",
                                                     "--hold", "Hold shortcut", "hold the line"};
const ShortcutKeeper::Role ShortcutKeeper::kStepDown{
    settings::Key::StepDownShortcut, "moves the line down while it is held", "--down",
    "Step down shortcut", "move the line"};
const ShortcutKeeper::Role ShortcutKeeper::kStepUp{settings::Key::StepUpShortcut,
                                                   "moves the line up while it is held", "--up",
                                                   "Step up shortcut", "move the line"};

ShortcutKeeper::ShortcutKeeper(platform::GlobalShortcut& shortcut, settings::Store& store,
                               const Role& role)
    : shortcut_(shortcut), store_(store), role_(role)
{
    connect(&shortcut_, &platform::GlobalShortcut::activated, this, &ShortcutKeeper::activated);
    connect(&shortcut_, &platform::GlobalShortcut::stateChanged, this, [this] {
        report();
        emit changed();
    });
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &ShortcutKeeper::retry);
}

void ShortcutKeeper::retry()
{
    // Not while the user's choice is being tried: that one is asked for by itself.
    if (taking_ && shortcut_.state() == State::Taken && asked_ == keys_)
        shortcut_.setKeys(keys_);
}

void ShortcutKeeper::ask(const QKeySequence& keys)
{
    shortcut_.setKeys(taking_ ? keys : QKeySequence());
}

void ShortcutKeeper::avoid(const ShortcutKeeper& other)
{
    if (&other != this)
        avoided_.push_back(&other);
}

const ShortcutKeeper* ShortcutKeeper::holderOf(const QKeySequence& keys) const
{
    if (keys.isEmpty())
        return nullptr;
    for (const ShortcutKeeper* other : avoided_) {
        if (other->keys_ == keys)
            return other;
    }
    return nullptr;
}

void ShortcutKeeper::start()
{
    keys_ = store_.shortcut(role_.key);
    if (const ShortcutKeeper* other = holderOf(keys_)) {
        // As a stored text that is no shortcut: the default, and the text stays.
        const QKeySequence stored = keys_;
        keys_ =
            *settings::convert::shortcut(QLatin1String(settings::keyInfo(role_.key).defaultText));
        if (holderOf(keys_))
            keys_ = QKeySequence();
        const QString name = QLatin1String(settings::keyInfo(role_.key).name);
        qWarning().noquote()
            << QStringLiteral("Glintrow: the keys %1 of %2 are those of %3 already; %2 is %4.")
                   .arg(keyName(stored), name,
                        QLatin1String(settings::keyInfo(other->role_.key).name),
                        keys_.isEmpty() ? QStringLiteral("none") : keyName(keys_));
    }
    asked_ = keys_;
    ask(keys_);
    report();
    emit changed();
}

void ShortcutKeeper::setTaking(bool take)
{
    if (take == taking_)
        return;
    taking_ = take;
    asked_ = keys_;
    ask(keys_);
    emit changed();
}

ShortcutKeeper::Change ShortcutKeeper::change(const QKeySequence& keys)
{
    if (!keys.isEmpty() && !settings::convert::usableShortcut(keys))
        return Change::Unusable;
    if (holderOf(keys))
        return Change::InUse;
    // Keys given up for now are tried all the same, so that the user hears at once of keys
    // another program holds.
    asked_ = keys;
    shortcut_.setKeys(keys);
    const State answer = shortcut_.state();
    if (answer == State::Taken || answer == State::Failed) {
        asked_ = keys_;
        ask(keys_);
        emit changed();
        return answer == State::Taken ? Change::Taken : Change::Failed;
    }
    keys_ = keys;
    if (!taking_)
        ask(keys_);
    store_.write(role_.key, keys.toString(QKeySequence::PortableText));
    emit changed();
    return Change::Done;
}

QString ShortcutKeeper::working() const
{
    if (state() != State::Active && state() != State::Limited)
        return {};
    return shortcut_.trigger().isEmpty() ? keyName(keys_) : shortcut_.trigger();
}

QString ShortcutKeeper::keyName(const QKeySequence& keys)
{
    QString name = keys.toString(QKeySequence::NativeText);
    name.replace(QLatin1String("Meta"), platform::superKeyName());
    return name;
}

QString ShortcutKeeper::status() const
{
    const QString keys = keyName(keys_);
    const QString trigger = shortcut_.trigger().isEmpty() ? keys : shortcut_.trigger();
    const QString does = QLatin1String(role_.does);
    const QString command = QLatin1String(role_.command);
    switch (shortcut_.state()) {
    case State::Off:
        if (!taking_ && !keys_.isEmpty())
            return tr("%1 %2.").arg(keys, does);
        return tr("No shortcut is set.");
    case State::Pending:
        return tr("%1: waiting for the desktop to take the shortcut.").arg(keys);
    case State::Active:
        return tr("%1 %2.").arg(trigger, does);
    case State::Limited:
        return tr("%1 %2 while an X11 program has the focus; for every program, bind "
                  "\"glintrow %3\" to a key in the desktop's keyboard settings.")
            .arg(keys, does, command);
    case State::Taken:
        return tr("No shortcut: %1 could not be registered, another program uses it.").arg(keys);
    case State::Failed:
        return tr("No shortcut: %1 could not be registered.").arg(keys);
    case State::Unsupported:
        return tr("No shortcut: this desktop lets no program take one; bind \"glintrow %1\" to "
                  "a key in its keyboard settings.")
            .arg(command);
    }
    return {};
}

QString ShortcutKeeper::summary(bool lineOn) const
{
    const QString keys = keyName(keys_);
    const QString trigger = shortcut_.trigger().isEmpty() ? keys : shortcut_.trigger();
    const QString does = lineOn ? tr("%1 switches it off") : tr("%1 switches it on");
    switch (shortcut_.state()) {
    case State::Off:
        return tr("No shortcut is set");
    case State::Pending:
        return tr("%1: waiting for the desktop").arg(keys);
    case State::Active:
        return does.arg(trigger);
    case State::Limited:
        return does.arg(keys) + tr(" (while an X11 program has the focus)");
    case State::Taken:
        return tr("No shortcut: %1 is taken by another program").arg(keys);
    case State::Failed:
        return tr("No shortcut: %1 could not be registered").arg(keys);
    case State::Unsupported:
        return tr("No shortcut on this desktop: bind \"glintrow %1\" in its keyboard settings")
            .arg(QLatin1String(role_.command));
    }
    return {};
}

void ShortcutKeeper::report()
{
    const State state = shortcut_.state();
    if (state == State::Taken) {
        if (!retry_.isActive())
            retry_.start();
        waitingForKeys_ = asked_ == keys_;
    } else {
        retry_.stop();
    }
    if (state != State::Taken && state != State::Failed) {
        // The keys were let go and are had at last: said where their loss was said.
        if (waitingForKeys_ && asked_ == keys_ &&
            (state == State::Active || state == State::Limited))
            qInfo().noquote() << QStringLiteral("Glintrow: the shortcut %1 is registered now.")
                                     .arg(keyName(keys_));
        waitingForKeys_ = false;
        reported_.clear();
        return;
    }
    // Where no tray shows the tooltip, this line is what tells.
    const QString line =
        QStringLiteral("Glintrow: the shortcut %1 could not be registered%2.")
            .arg(keyName(asked_),
                 state == State::Taken ? QStringLiteral(": another program uses it") : QString());
    if (line == reported_)
        return;
    reported_ = line;
    qWarning().noquote() << line;
}

} // namespace app
