/*
 * Grabs Ctrl+D on the X root window and emits activated() when it is pressed. The constructor
 * installs the object as a native event filter on the application. registerKey() grabs the key
 * under each combination of Caps Lock and Num Lock, checking synchronously whether another client
 * already holds it. nativeEventFilter() recognises the press among Qt's xcb events.
 * unregisterKey() releases the grabs, and the destructor calls it before removing the filter.
 */
#include "GlobalHotkeyX11.h"

#include "X11Application.h"

#include <QCoreApplication>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

Display* x11Display() {
    auto* x11 = x11Application();
    return x11 ? x11->display() : nullptr;
}

// Set by recordRefusal() while the grab requests are flushed. It is a global because an Xlib error
// handler receives no user data.
bool g_grabRefused = false;

int recordRefusal(Display*, XErrorEvent* event) {
    if (event->error_code == BadAccess)
        g_grabRefused = true;
    return 0;
}

// Searches the eight rows of the modifier map for Num Lock's keycode; a match in row 4 gives 1<<4,
// which is Mod2Mask. It falls back to Mod2Mask when there is no map or no keycode.
unsigned int numLockMask(Display* display) {
    unsigned int mask = 0;
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return Mod2Mask;
    for (int m = 0; m < 8 && numLock != 0; ++m)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[m * map->max_keypermod + k] == numLock)
                mask = 1u << m;
    XFreeModifiermap(map);
    return mask ? mask : Mod2Mask;
}

// A passive grab matches the modifier state exactly, so the key is grabbed once for each of these
// four lock combinations.
QList<unsigned int> lockVariants(unsigned int numLock) {
    return {0u, LockMask, numLock, LockMask | numLock};
}

} // namespace

GlobalHotkeyX11::GlobalHotkeyX11() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

GlobalHotkeyX11::~GlobalHotkeyX11() {
    unregisterKey();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool GlobalHotkeyX11::registerKey() {
    if (m_registered)
        return true;
    Display* display = x11Display();
    if (!display)
        return false;
    // The keycode that produces the d keysym in the current keymap; 0 means no key does.
    m_keycode = XKeysymToKeycode(display, XK_d);
    m_numLockMask = numLockMask(display);
    if (m_keycode == 0)
        return false;
    const Window root = DefaultRootWindow(display);
    // A grab that another client holds fails only asynchronously: catch it with a handler of
    // our own while the requests are flushed.
    XSync(display, False);
    g_grabRefused = false;
    XErrorHandler previous = XSetErrorHandler(recordRefusal);
    for (unsigned int lock : lockVariants(m_numLockMask))
        XGrabKey(display, static_cast<int>(m_keycode), ControlMask | lock, root, True, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    XSetErrorHandler(previous);
    // Some of the four variants may have been taken before one was refused, so all of them are
    // released before returning false.
    if (g_grabRefused) {
        for (unsigned int lock : lockVariants(m_numLockMask))
            XUngrabKey(display, static_cast<int>(m_keycode), ControlMask | lock, root);
        XSync(display, False);
        return false;
    }
    m_registered = true;
    return true;
}

void GlobalHotkeyX11::unregisterKey() {
    if (!m_registered)
        return;
    // Cleared first, so the filter stops matching even when no display is left to ungrab on.
    m_registered = false;
    Display* display = x11Display();
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    // Errors from ungrabbing are absorbed by the same handler; the flag it may set is reset at the
    // next registerKey().
    XErrorHandler previous = XSetErrorHandler(recordRefusal);
    for (unsigned int lock : lockVariants(m_numLockMask))
        XUngrabKey(display, static_cast<int>(m_keycode), ControlMask | lock, root);
    XSync(display, False);
    XSetErrorHandler(previous);
}

// Accepts only presses of the grabbed keycode with exactly Control held, ignoring Caps Lock and
// Num Lock. Returning true keeps the event from Qt.
bool GlobalHotkeyX11::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!m_registered || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit of response_type marks an event another client sent with SendEvent; masking it
    // lets such presses count like real ones.
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
        return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    // Only the eight modifier bits count: the keyboard group (a second layout) and held mouse
    // buttons also show in the state.
    const unsigned int state = key->state & 0xFF & ~(LockMask | m_numLockMask);
    // For example, state 0x2014 (group bit, Num Lock on Mod2, Control) masks down to 0x04, which
    // equals ControlMask.
    if (key->detail != m_keycode || state != ControlMask)
        return false;
    // Handlers open modal dialogs: let them run from the event loop, not inside this filter.
    QTimer::singleShot(0, this, [this] { emit activated(); });
    return true;
}
