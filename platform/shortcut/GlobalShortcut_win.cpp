#include "platform/shortcut/GlobalShortcut.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>
#include <windows.h>

#ifndef MOD_NOREPEAT
#define MOD_NOREPEAT 0x4000 // Windows 7 on; older versions ignore it
#endif

namespace platform {

namespace {

// The virtual-key code of a Qt key, or 0 for one that has none.
UINT virtualKeyFor(Qt::Key key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return UINT(key); // 'A'..'Z', '0'..'9'
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + UINT(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Menu:
        return VK_APPS;
    default:
        break;
    }
    // Punctuation: whatever key of the current layout types the character.
    if (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis) {
        const SHORT scan = VkKeyScanW(WCHAR(key));
        if (scan != -1)
            return UINT(scan & 0xFF);
    }
    return 0;
}

// A hotkey of this thread: Windows posts WM_HOTKEY to the thread's queue, where Qt's native
// event filters see it.
class WindowsHotkey final : public GlobalShortcut, public QAbstractNativeEventFilter
{
public:
    WindowsHotkey()
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->installNativeEventFilter(this);
    }
    ~WindowsHotkey() override
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
        release();
    }

    void setKeys(const QKeySequence& keys) override
    {
        release();
        if (keys.isEmpty()) {
            setState(State::Off);
            return;
        }
        const QKeyCombination combination = keys[0];
        const UINT key = virtualKeyFor(combination.key());
        if (!key) {
            setState(State::Failed);
            return;
        }
        // A held key repeats; only its first press counts.
        UINT modifiers = MOD_NOREPEAT;
        const Qt::KeyboardModifiers qt = combination.keyboardModifiers();
        if (qt & Qt::ShiftModifier)
            modifiers |= MOD_SHIFT;
        if (qt & Qt::ControlModifier)
            modifiers |= MOD_CONTROL;
        if (qt & Qt::AltModifier)
            modifiers |= MOD_ALT;
        if (qt & Qt::MetaModifier)
            modifiers |= MOD_WIN;
        if (RegisterHotKey(nullptr, kId, modifiers, key)) {
            registered_ = true;
            setState(State::Active);
        } else {
            setState(GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED ? State::Taken
                                                                       : State::Failed);
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "windows_generic_MSG" || !registered_)
            return false;
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_HOTKEY || msg->hwnd != nullptr || msg->wParam != WPARAM(kId))
            return false;
        // Not from inside Qt's event handling: what the shortcut does may open a dialog.
        QMetaObject::invokeMethod(this, &WindowsHotkey::activated, Qt::QueuedConnection);
        return true;
    }

private:
    static constexpr int kId = 0x4C47; // any number from 0 to 0xBFFF

    void release()
    {
        if (registered_)
            UnregisterHotKey(nullptr, kId);
        registered_ = false;
    }

    bool registered_ = false;
};

} // namespace

std::unique_ptr<GlobalShortcut> makeGlobalShortcut()
{
    return std::make_unique<WindowsHotkey>();
}

QString superKeyName()
{
    return QStringLiteral("Win");
}

} // namespace platform
