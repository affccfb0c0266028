#pragma once

#include <QObject>
#include <memory>

// The system-wide Control+D, so that it reaches this program from any other. Only exactly
// Control+D counts; with Shift, Alt or another modifier the key goes on to the focused program.
// The window system's backend does the work; where none offers such a key (Wayland, no
// display), registration fails and nothing happens.
class GlobalHotkey : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True when the key is held now (also when it already was). False when another client
    // holds it or the window system offers none.
    virtual bool registerKey() = 0;
    // Releasing a key that is not held does nothing.
    virtual void unregisterKey() = 0;
    virtual bool isRegistered() const = 0;

signals:
    void activated();
};

// The hotkey of the window system the program runs on: the first backend of the build that
// serves it, else one that refuses every registration.
std::unique_ptr<GlobalHotkey> createGlobalHotkey();
