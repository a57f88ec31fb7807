#include "app/PointerHelperCheck.h"

#include "platform/Identity.h"
#include "platform/MessageBox.h"
#include "settings/Store.h"

#include <QWidget>

namespace app {

using Desktop = platform::PointerHelper::Desktop;
using State = platform::PointerHelper::State;

namespace {
const QString kTitle = QString::fromLatin1(platform::kCaption);
}

PointerHelperCheck::PointerHelperCheck(platform::PointerHelper& helper,
                                       platform::MessageBox& messages, settings::Store& store,
                                       const QWidget* window)
    : helper_(helper), messages_(messages), store_(store), window_(window)
{
}

void PointerHelperCheck::run()
{
    QPointer<PointerHelperCheck> self(this);
    helper_.check([self](platform::PointerHelper::Status status) {
        if (self)
            self->checked(status);
    });
}

QString PointerHelperCheck::question(const QString& helperName)
{
    return QStringLiteral(
               "On this desktop Glintrow needs a small helper in GNOME Shell, the extension "
               "\"%1\", to follow the pointer over every window. Without it, the line stops "
               "while the pointer is over most GNOME programs.\n\n"
               "Switch the helper on now?")
        .arg(helperName);
}

QString PointerHelperCheck::followsX11Only(Desktop desktop, State state, const QString& helperName)
{
    const QString x11Only = QStringLiteral("the line follows the pointer over X11 programs only");
    switch (desktop) {
    case Desktop::GnomeShell:
        if (state == State::Off)
            return QStringLiteral("Glintrow: %1 until the GNOME Shell extension \"%2\" is "
                                  "switched on (in the Extensions app).")
                .arg(x11Only, helperName);
        if (state == State::Missing)
            return QStringLiteral("Glintrow: GNOME Shell has not loaded the extension \"%1\" "
                                  "(it is installed with Glintrow and loaded at the next "
                                  "login); until then %2.")
                .arg(helperName, x11Only);
        return QStringLiteral("Glintrow: GNOME Shell does not run the extension \"%1\"; %2.")
            .arg(helperName, x11Only);
    case Desktop::KWin:
        return QStringLiteral("Glintrow: KWin could not start Glintrow's pointer helper \"%1\"; "
                              "%2.")
            .arg(helperName, x11Only);
    case Desktop::Wayland:
        // Where the pointer can't be followed, a held line still serves.
        return QStringLiteral("Glintrow: this desktop does not tell programs where the pointer "
                              "is, so %1; over other windows a held line works all the same "
                              "(bind \"glintrow --hold\", \"--down\" and \"--up\" to keys).")
            .arg(x11Only);
    case Desktop::Other:
        break;
    }
    return {};
}

QString PointerHelperCheck::howToEnable(const QString& helperName, const QString& command)
{
    return QStringLiteral("Glintrow could not switch on the GNOME Shell extension \"%1\".\n\n"
                          "Open the Extensions app and switch on \"%1\" there, or run this "
                          "command:\n%2\n\n"
                          "Until then the line follows the pointer over X11 programs only.")
        .arg(helperName, command);
}

void PointerHelperCheck::checked(platform::PointerHelper::Status status)
{
    desktop_ = status.desktop;
    if (status.desktop == Desktop::Other || status.state == State::Working)
        return;
    if (status.desktop == Desktop::GnomeShell && status.state == State::Off &&
        store_.helperAsked() == kNotAsked) {
        QPointer<PointerHelperCheck> self(this);
        messages_.ask(question(helper_.helperName()), kTitle, window_.data(), [self](bool yes) {
            if (self)
                self->answered(yes);
        });
        return;
    }
    tell(status.state);
}

void PointerHelperCheck::answered(bool yes)
{
    store_.write(settings::Key::HelperAsked, QString::number(yes ? kSwitchedOn : kDeclined));
    if (!yes) {
        tell(State::Off);
        return;
    }
    QPointer<PointerHelperCheck> self(this);
    helper_.enable([self](bool works) {
        if (self)
            self->enabled(works);
    });
}

void PointerHelperCheck::enabled(bool works)
{
    if (works)
        return;
    messages_.show(howToEnable(helper_.helperName(), helper_.enableCommand()), kTitle,
                   platform::MessageBox::Icon::Information);
}

void PointerHelperCheck::tell(State state)
{
    if (told_)
        return;
    told_ = true;
    helper_.notify(followsX11Only(desktop_, state, helper_.helperName()));
}

} // namespace app
