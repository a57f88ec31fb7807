#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform {

// Message boxes: a modal one with one OK button, and a question that waits for no one.
class MessageBox
{
public:
    enum class Icon
    {
        Information,
        Warning
    };

    virtual ~MessageBox() = default;
    // Returns when the user has confirmed the box.
    virtual void show(const QString& text, const QString& title, Icon icon) = 0;
    // A Yes/No question that leaves every other window usable. Returns at once; `answered` runs
    // once, with false also when the box is closed without an answer. The box stands beside
    // `beside` where the screen has room, not over it.
    virtual void ask(const QString& text, const QString& title, const QWidget* beside,
                     std::function<void(bool)> answered) = 0;
};

} // namespace platform
