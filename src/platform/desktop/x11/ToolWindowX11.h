#pragma once

class QWidget;

// KeepOutOfTaskbar() on X11: the EWMH states skip-taskbar and skip-pager. Nothing without
// Qt's X connection.
void keepOutOfTaskbarX11(QWidget* window);
