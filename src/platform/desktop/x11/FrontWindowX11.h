#pragma once

#include "BrowserProbe.h"

#include <optional>

// FrontBrowserWindow() on X11: the top-most window of a known browser in the window manager's
// stacking order (without one, the order of the root's children). Uses Qt's X connection, or
// one of its own while $DISPLAY is set; nothing without either.
std::optional<BrowserWindowInfo> frontBrowserWindowX11();
