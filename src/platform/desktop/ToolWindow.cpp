#include "ToolWindow.h"

#include "DesktopBackend.h"

void KeepOutOfTaskbar(QWidget* window) {
    if (!window)
        return;
    for (const auto& backend : DesktopBackend::all())
        backend->keepOutOfTaskbar(window);
}
