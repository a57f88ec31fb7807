#include "platform/shortcut/GlobalShortcut_x11.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

// Presses of a held key follow each other within the keyboard's repeat rate; a press after a
// longer pause is the user's next one.
constexpr xcb_timestamp_t kRepeatGapMs = 600;

template <class Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply> ReplyPtr<Reply> own(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

} // namespace

X11KeyGrab::X11KeyGrab(xcb_connection_t* connection, bool limited)
    : connection_(connection),
      root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root), limited_(limited)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

X11KeyGrab::~X11KeyGrab()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
    ungrab();
}

void X11KeyGrab::setKeys(const QKeySequence& keys)
{
    ungrab();
    keys_ = keys;
    grab();
}

// The keyboard map: the keysyms each key code gives.
class X11KeyGrab::KeyboardMap
{
public:
    explicit KeyboardMap(xcb_connection_t* connection)
        : setup_(xcb_get_setup(connection)),
          reply_(own(xcb_get_keyboard_mapping_reply(
              connection,
              xcb_get_keyboard_mapping(connection, setup_->min_keycode,
                                       uint8_t(setup_->max_keycode - setup_->min_keycode + 1)),
              nullptr)))
    {
    }

    xcb_keycode_t first() const { return setup_->min_keycode; }
    xcb_keycode_t last() const { return setup_->max_keycode; }
    // The keysym in a column of the key code's row (0 plain, 1 with Shift), or 0.
    xcb_keysym_t keysym(xcb_keycode_t code, int column) const
    {
        if (!reply_ || code < first() || column >= reply_->keysyms_per_keycode)
            return 0;
        const int at = (code - first()) * reply_->keysyms_per_keycode + column;
        if (at >= xcb_get_keyboard_mapping_keysyms_length(reply_.get()))
            return 0;
        return xcb_get_keyboard_mapping_keysyms(reply_.get())[at];
    }

private:
    const xcb_setup_t* setup_;
    ReplyPtr<xcb_get_keyboard_mapping_reply_t> reply_;
};

X11Modifiers X11KeyGrab::readModifiers(const KeyboardMap& keyboard) const
{
    X11Modifiers found;
    auto mapping = own(xcb_get_modifier_mapping_reply(
        connection_, xcb_get_modifier_mapping(connection_), nullptr));
    if (!mapping)
        return found;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // Shift, Lock and Control have fixed places; Alt, Super and Num Lock sit on Mod1 to Mod5
    // as the keyboard map puts them.
    for (int modifier = 3; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i)
            found.take(keyboard.keysym(codes[modifier * perModifier + i], 0),
                       uint16_t(1u << modifier));
    }
    return found;
}

std::vector<std::pair<xcb_keycode_t, bool>> X11KeyGrab::keycodesFor(const KeyboardMap& keyboard,
                                                                    xcb_keysym_t keysym)
{
    std::vector<std::pair<xcb_keycode_t, bool>> found;
    for (int code = keyboard.first(); code <= keyboard.last(); ++code) {
        // The first group: plain, and with Shift.
        if (keyboard.keysym(xcb_keycode_t(code), 0) == keysym)
            found.emplace_back(xcb_keycode_t(code), false);
        else if (keyboard.keysym(xcb_keycode_t(code), 1) == keysym)
            found.emplace_back(xcb_keycode_t(code), true);
    }
    return found;
}

std::vector<uint16_t> X11KeyGrab::lockVariants() const
{
    const uint16_t caps = XCB_MOD_MASK_LOCK;
    const uint16_t num = modifiers_.numLock;
    return {0, caps, num, uint16_t(caps | num)};
}

void X11KeyGrab::grab()
{
    held_ = false;
    if (keys_.isEmpty()) {
        setState(State::Off);
        return;
    }
    const QKeyCombination combination = keys_[0];
    const xcb_keysym_t keysym = keysymFor(combination.key());
    const KeyboardMap keyboard(connection_);
    modifiers_ = readModifiers(keyboard);
    const auto codes =
        keysym ? keycodesFor(keyboard, keysym) : std::vector<std::pair<xcb_keycode_t, bool>>{};
    if (codes.empty()) {
        setState(State::Failed);
        return;
    }
    const uint16_t wanted = modifiers_.bits(combination.keyboardModifiers());

    std::vector<std::pair<std::pair<xcb_keycode_t, uint16_t>, xcb_void_cookie_t>> requests;
    for (const auto& [code, needsShift] : codes) {
        const uint16_t modifiers = uint16_t(wanted | (needsShift ? modifiers_.shift : 0));
        for (const uint16_t lock : lockVariants()) {
            // Not owner_events: a press in this program's own windows comes here as well,
            // instead of reaching the focused control as a key.
            const auto cookie =
                xcb_grab_key_checked(connection_, 0, root_, uint16_t(modifiers | lock), code,
                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            requests.push_back({{code, uint16_t(modifiers | lock)}, cookie});
        }
    }
    bool taken = false;
    bool failed = false;
    for (const auto& [key, cookie] : requests) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            (error->error_code == XCB_ACCESS ? taken : failed) = true;
            std::free(error);
        } else {
            grabbed_.push_back(key);
        }
    }
    if (taken || failed) {
        // Half a grab would work only with some lock keys on: all or nothing.
        ungrab();
        setState(taken ? State::Taken : State::Failed);
        return;
    }
    setState(limited_ ? State::Limited : State::Active);
}

void X11KeyGrab::ungrab()
{
    for (const auto& [code, modifiers] : grabbed_)
        xcb_ungrab_key(connection_, code, root_, modifiers);
    if (!grabbed_.empty())
        xcb_flush(connection_);
    grabbed_.clear();
}

bool X11KeyGrab::matches(xcb_keycode_t keycode, uint16_t state) const
{
    // The state lists the buttons as well; only the key modifiers count.
    constexpr uint16_t kKeyModifiers = 0xFF;
    for (const auto& [code, modifiers] : grabbed_) {
        if (code == keycode && modifiers == (state & kKeyModifiers))
            return true;
    }
    return false;
}

bool X11KeyGrab::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (type != "xcb_generic_event_t" || grabbed_.empty())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS: {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (key->event != root_ || !matches(key->detail, key->state))
            return false;
        const bool repeat = (held_ && key->time - lastPress_ < kRepeatGapMs) ||
                            (lastRelease_ != 0 && key->time == lastRelease_);
        held_ = true;
        lastPress_ = key->time;
        // Not from inside Qt's event handling: what the shortcut does may open a dialog.
        if (!repeat)
            QMetaObject::invokeMethod(this, &X11KeyGrab::activated, Qt::QueuedConnection);
        return true;
    }
    case XCB_KEY_RELEASE: {
        const auto* key = reinterpret_cast<const xcb_key_release_event_t*>(event);
        if (key->event != root_)
            return false;
        for (const auto& grabbed : grabbed_) {
            if (grabbed.first == key->detail) {
                held_ = false;
                lastRelease_ = key->time;
                return true;
            }
        }
        return false;
    }
    case XCB_MAPPING_NOTIFY:
        // Another keyboard or layout: the same keys may sit on other key codes now.
        if (!regrabQueued_) {
            regrabQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                regrabQueued_ = false;
                setKeys(QKeySequence(keys_));
            });
        }
        return false;
    default:
        return false;
    }
}

} // namespace platform
