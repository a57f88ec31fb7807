#include "app/ShortcutKeeper.h"

#include "settings/Convert.h"
#include "settings/Store.h"

#include <QDebug>

namespace app {

ShortcutKeeper::ShortcutKeeper(platform::GlobalShortcut& shortcut, settings::Store& store)
    : shortcut_(shortcut), store_(store)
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
    if (shortcut_.state() == State::Taken && asked_ == keys_)
        shortcut_.setKeys(keys_);
}

void ShortcutKeeper::start()
{
    keys_ = store_.shortcut();
    asked_ = keys_;
    shortcut_.setKeys(keys_);
    report();
    emit changed();
}

ShortcutKeeper::Change ShortcutKeeper::change(const QKeySequence& keys)
{
    if (!keys.isEmpty() && !settings::convert::usableShortcut(keys))
        return Change::Unusable;
    asked_ = keys;
    shortcut_.setKeys(keys);
    const State answer = shortcut_.state();
    if (answer == State::Taken || answer == State::Failed) {
        asked_ = keys_;
        shortcut_.setKeys(keys_);
        emit changed();
        return answer == State::Taken ? Change::Taken : Change::Failed;
    }
    keys_ = keys;
    store_.write(settings::Key::Shortcut, keys.toString(QKeySequence::PortableText));
    emit changed();
    return Change::Done;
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
    switch (shortcut_.state()) {
    case State::Off:
        return tr("No shortcut is set.");
    case State::Pending:
        return tr("%1: waiting for the desktop to take the shortcut.").arg(keys);
    case State::Active:
        return tr("%1 switches the line on and off.").arg(trigger);
    case State::Limited:
        return tr("%1 switches the line on and off while an X11 program has the focus; for "
                  "every program, bind \"glintrow --toggle\" to a key in the desktop's "
                  "keyboard settings.")
            .arg(keys);
    case State::Taken:
        return tr("No shortcut: %1 could not be registered, another program uses it.").arg(keys);
    case State::Failed:
        return tr("No shortcut: %1 could not be registered.").arg(keys);
    case State::Unsupported:
        return tr("No shortcut: this desktop lets no program take one; bind \"glintrow "
                  "--toggle\" to a key in its keyboard settings.");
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
        return tr("No shortcut on this desktop: bind \"glintrow --toggle\" in its keyboard "
                  "settings");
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
