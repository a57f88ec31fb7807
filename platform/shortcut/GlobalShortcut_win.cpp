#include "platform/shortcut/GlobalShortcut.h"
#include "platform/shortcut/Keys_win.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>
#include <windows.h>

#ifndef MOD_NOREPEAT
#define MOD_NOREPEAT 0x4000 // Windows 7 on; older versions ignore it
#endif

namespace platform {

namespace {

// A hotkey of this thread: Windows posts WM_HOTKEY to the thread's queue, where Qt's native
// event filters see it.
class WindowsHotkey final : public GlobalShortcut, public QAbstractNativeEventFilter
{
public:
    WindowsHotkey() : id_(nextId())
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
        const UINT modifiers = MOD_NOREPEAT | hotkeyModifiers(combination.keyboardModifiers());
        if (RegisterHotKey(nullptr, id_, modifiers, key)) {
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
        if (msg->message != WM_HOTKEY || msg->hwnd != nullptr || msg->wParam != WPARAM(id_))
            return false;
        // Not from inside Qt's event handling: what the shortcut does may open a dialog.
        QMetaObject::invokeMethod(this, &WindowsHotkey::activated, Qt::QueuedConnection);
        return true;
    }

private:
    // Any numbers from 0 to 0xBFFF, one for each hotkey of the program.
    static int nextId()
    {
        static int last = 0x4C46;
        return ++last;
    }

    const int id_;

    void release()
    {
        if (registered_)
            UnregisterHotKey(nullptr, id_);
        registered_ = false;
    }

    bool registered_ = false;
};

} // namespace

std::unique_ptr<GlobalShortcut> makeGlobalShortcut(const ShortcutPurpose&)
{
    return std::make_unique<WindowsHotkey>();
}

QString superKeyName()
{
    return QStringLiteral("Win");
}

} // namespace platform
