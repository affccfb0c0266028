#pragma once

class QWidget;

// Keeps a small helper window out of the taskbar and the window switcher. Call it each time
// before the window is shown: window managers forget the state of a hidden window.
void KeepOutOfTaskbar(QWidget* window);

// Whether the program's own windows go where it moves them and can ask to stay on top. Not as a
// native Wayland client: there the compositor places every window and tells the client nothing
// of where, so a window's reported place is only the one last asked for.
bool canPlaceOwnWindows();
