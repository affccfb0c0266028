#include "WindowButtonsX11.h"

#include "X11Application.h"

#include <QByteArray>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The name the running window manager gives itself (EWMH: the window that
// _NET_SUPPORTING_WM_CHECK names carries _NET_WM_NAME); empty without one.
QByteArray windowManagerName(Display* d) {
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window wm = None;
    if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == XA_WINDOW && format == 32 && count == 1)
            wm = *reinterpret_cast<const Window*>(data);
        XFree(data);
    }
    if (wm == None)
        return {};
    QByteArray name;
    // A window that has gone since the root named it answers with an error: ignore it.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    data = nullptr;
    if (XGetWindowProperty(d, wm, XInternAtom(d, "_NET_WM_NAME", False), 0, 64, False,
                           XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
        data) {
        if (format == 8)
            name = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        XFree(data);
    }
    XSync(d, False);
    XSetErrorHandler(previous);
    return name;
}

} // namespace

void offerCloseBoxOnlyX11(QWidget* window) {
    auto* x11 = x11Application();
    Display* d = x11 ? x11->display() : nullptr;
    if (!d || !window || windowManagerName(d) != "Openbox")
        return;
    // Openbox heeds Qt's Motif hints for the close box but offers minimise on every window but
    // toolbars and menus: typed as a toolbar as well, it offers the close box only. It takes
    // the first type it knows.
    const Atom types[] = {XInternAtom(d, "_NET_WM_WINDOW_TYPE_TOOLBAR", False),
                          XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False),
                          XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", False)};
    XChangeProperty(d, static_cast<Window>(window->winId()), XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(types), 3);
    XFlush(d);
}
