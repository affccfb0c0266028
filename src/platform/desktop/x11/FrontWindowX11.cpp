/*
 * Finds the top-most window of a known browser on X11 and counts the other windows of the same
 * process. frontBrowserWindowX11() borrows Qt's display connection or opens its own. It sets an
 * error handler that ignores errors while it runs. It takes the stacking order from
 * _NET_CLIENT_LIST_STACKING, or else walks the root's children. It then scans from top to bottom,
 * reading each window's class, pid and title through the helpers here. The first window whose
 * class passes isKnownBrowserClass() is the result.
 */
#include "FrontWindowX11.h"

#include "X11Application.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace {

// Qt's own connection when the program runs on X11; else a connection of its own for this call.
class DisplayConnection {
public:
    // A null display from the application object means Qt is not on X11. Only then, and only with
    // $DISPLAY set, is a connection opened and marked as owned, so that the destructor closes it.
    DisplayConnection() {
        auto* x11 = x11Application();
        m_display = x11 ? x11->display() : nullptr;
        if (!m_display && qEnvironmentVariableIsSet("DISPLAY")) {
            m_display = XOpenDisplay(nullptr);
            m_own = m_display != nullptr;
        }
    }
    ~DisplayConnection() {
        if (m_own)
            XCloseDisplay(m_display);
    }
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;
    Display* get() const { return m_display; }

private:
    Display* m_display = nullptr;
    bool m_own = false;
};

// Windows vanish at any time: a request on a gone window must not end the program.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// Reads a whole property of the requested type. It returns empty bytes when the read fails or no
// data of that type comes back.
QByteArray property(Display* d, Window w, Atom name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so up to 65536 of them are asked for from offset 0.
    if (XGetWindowProperty(d, w, name, 0, 1 << 16, False, type, &actualType, &format, &count, &after, &data) !=
            Success ||
        !data)
        return {};
    QByteArray bytes;
    // Xlib hands format-32 data as an array of C long, so each item takes sizeof(long) bytes;
    // three windows on 64-bit Linux give 24 bytes. Formats 8 and 16 take 1 and 2 bytes per item.
    if (actualType != None)
        bytes = QByteArray(reinterpret_cast<const char*>(data),
                           static_cast<qsizetype>(count) *
                               (format == 32 ? static_cast<qsizetype>(sizeof(long)) : format / 8));
    XFree(data);
    return bytes;
}

// Splits a window-list property of the root into IDs, one unsigned long each, as property() lays
// them out. A missing property gives an empty list.
QList<Window> windowList(Display* d, Window root, Atom name) {
    const QByteArray bytes = property(d, root, name, XA_WINDOW);
    QList<Window> list;
    const auto* ids = reinterpret_cast<const unsigned long*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size() / static_cast<qsizetype>(sizeof(unsigned long)); ++i)
        list.append(static_cast<Window>(ids[i]));
    return list;
}

// Keeps only the class half of WM_CLASS; both strings that Xlib allocated are freed.
QString classPart(Display* d, Window w) {
    XClassHint hint{nullptr, nullptr};
    if (!XGetClassHint(d, w, &hint))
        return {};
    const QString result = hint.res_class ? QString::fromLocal8Bit(hint.res_class) : QString();
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return result;
}

// Prefers the UTF-8 _NET_WM_NAME. Otherwise it falls back to WM_NAME: Latin-1 when its encoding is
// STRING, else converted by Xutf8TextPropertyToTextList, keeping the first string.
QString title(Display* d, Window w) {
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const QByteArray netName = property(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8);
    if (!netName.isEmpty())
        return QString::fromUtf8(netName);
    XTextProperty text{};
    if (!XGetWMName(d, w, &text) || !text.value)
        return {};
    QString result;
    if (text.encoding == XA_STRING) {
        result = QString::fromLatin1(reinterpret_cast<const char*>(text.value), static_cast<qsizetype>(text.nitems));
    } else {
        char** list = nullptr;
        int count = 0;
        // A non-negative result means success; a positive one counts characters that could not be
        // converted.
        if (Xutf8TextPropertyToTextList(d, &text, &list, &count) >= Success && list) {
            if (count > 0 && list[0])
                result = QString::fromUtf8(list[0]);
            XFreeStringList(list);
        }
    }
    XFree(text.value);
    return result;
}

// Returns 0 when the window has no _NET_WM_PID; the caller treats any value not above 0 as
// unknown.
qint64 processId(Display* d, Window w) {
    const QByteArray bytes = property(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL);
    if (bytes.size() < static_cast<qsizetype>(sizeof(unsigned long)))
        return 0;
    return static_cast<qint64>(*reinterpret_cast<const unsigned long*>(bytes.constData()));
}

// Without a window manager's list, the root's children top first; a frame of a reparenting
// manager stands for the client window inside it.
QList<Window> treeOrderTopFirst(Display* d, Window root) {
    QList<Window> result;
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &rootReturn, &parent, &children, &count))
        return result;
    // XQueryTree lists children from bottom to top, so the loop runs backwards and skips unmapped
    // windows. Each kept child is followed by its own children, also top first, so both a frame
    // and the client inside it are checked for a class.
    for (unsigned int i = count; i-- > 0;) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        result.append(children[i]);
        Window r = 0, p = 0;
        Window* inner = nullptr;
        unsigned int innerCount = 0;
        if (XQueryTree(d, children[i], &r, &p, &inner, &innerCount) && inner) {
            for (unsigned int k = innerCount; k-- > 0;)
                result.append(inner[k]);
            XFree(inner);
        }
    }
    if (children)
        XFree(children);
    return result;
}

} // namespace

std::optional<BrowserWindowInfo> frontBrowserWindowX11() {
    DisplayConnection connection;
    Display* d = connection.get();
    if (!d)
        return std::nullopt;
    // The handler stays in place until after XSync, so errors for windows that vanished during the
    // scan still reach it.
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(d);
    QList<Window> order = windowList(d, root, XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False));
    if (order.isEmpty())
        order = treeOrderTopFirst(d, root);
    else
        std::reverse(order.begin(), order.end()); // the list runs bottom to top
    std::optional<BrowserWindowInfo> found;
    // For example, the order terminal, browser A pid 40, browser B pid 40, browser C pid 51 (same
    // class) gives A with processWindows 2. C is not counted because its process differs.
    for (Window w : order) {
        const QString wmClass = classPart(d, w);
        if (!isKnownBrowserClass(wmClass))
            continue;
        if (!found) {
            found = BrowserWindowInfo{w, processId(d, w), wmClass, title(d, w), 1};
        } else if (found->pid > 0 && wmClass == found->wmClass && processId(d, w) == found->pid) {
            // How many windows the browser shows tells whether one of them is unknown to its
            // session file (a private one).
            ++found->processWindows;
        }
    }
    // Without a pid the count cannot be tied to one process, so 0 marks it as unknown.
    if (found && found->pid <= 0)
        found->processWindows = 0;
    XSync(d, False);
    XSetErrorHandler(previous);
    return found;
}
