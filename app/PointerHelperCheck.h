#pragma once

#include "platform/desktop/PointerHelper.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace platform {
class MessageBox;
}

namespace settings {
class Store;
}

namespace app {

// On a Wayland desktop the line follows the pointer over native windows only with a helper
// inside the compositor. At start this finds out whether that helper works and, if it doesn't,
// tells the user once, in one plain line, that the line follows over X11 programs only. On
// GNOME, where the user switches extensions on, it asks once (ever, not once a start) whether
// to switch the helper on, and does so.
class PointerHelperCheck final : public QObject
{
    Q_OBJECT

public:
    // Stored answers to the question; anything else counts as not asked.
    static constexpr int kNotAsked = 0;
    static constexpr int kSwitchedOn = 1;
    static constexpr int kDeclined = 2;

    PointerHelperCheck(platform::PointerHelper& helper, platform::MessageBox& messages,
                       settings::Store& store, const QWidget* window);

    // Starts the check; call once the settings window is shown. Returns at once.
    void run();

    // The texts the user sees.
    static QString question(const QString& helperName);
    static QString followsX11Only(platform::PointerHelper::Desktop desktop,
                                  platform::PointerHelper::State state, const QString& helperName);
    static QString howToEnable(const QString& helperName, const QString& command);

private:
    void checked(platform::PointerHelper::Status status);
    void answered(bool yes);
    void enabled(bool works);
    void tell(platform::PointerHelper::State state);

    platform::PointerHelper& helper_;
    platform::MessageBox& messages_;
    settings::Store& store_;
    QPointer<const QWidget> window_;
    platform::PointerHelper::Desktop desktop_ = platform::PointerHelper::Desktop::Other;
    bool told_ = false;
};

} // namespace app
