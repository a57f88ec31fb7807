#pragma once

#include <QString>

namespace platform {

// A modal message box with one OK button. Returns when the user has confirmed it.
class MessageBox
{
public:
    enum class Icon
    {
        Information,
        Warning
    };

    virtual ~MessageBox() = default;
    virtual void show(const QString& text, const QString& title, Icon icon) = 0;
};

} // namespace platform
