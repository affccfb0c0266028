#pragma once

#include <QPoint>
#include <optional>

class QMimeData;

// The few questions the main window asks of the program around it. Everything else it needs
// from other windows it asks for by its signals.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;
    // Where the DropZone's window stands now; nothing while there is none or while the window
    // system does not say where it stands (a native Wayland window).
    virtual std::optional<QPoint> dropZonePosition() const = 0;
    // Whether what is dragged over the window is something to add as a favorite.
    virtual bool acceptsDrop(const QMimeData* data) const = 0;
};
