#pragma once

#include <QObject>
#include <memory>

// The system-wide Control+D, so that it reaches this program from any other. Only exactly
// Control+D counts; with Shift, Alt or another modifier the key goes on to the focused program.
// The window system's backend does the work: on X11 a grab, on a Wayland session the desktop's
// global-shortcut service, which may assign another key. Where none offers such a key (no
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
    // The key as the desktop names it when the desktop chose it (it may differ from Ctrl+D);
    // empty where the program holds exactly Control+D itself.
    virtual QString assignedTrigger() const { return {}; }

signals:
    void activated();
    // The desktop's shortcut service is absent or refused the key: the key may not reach the
    // program from other windows, and the user needs another way to add a page.
    void unavailable();
    void assignedTriggerChanged(const QString& trigger);
};

// The hotkey of the window system the program runs on: the first backend of the build that
// serves it, falling back to the next one's when it reports unavailable(); else one that
// refuses every registration.
std::unique_ptr<GlobalHotkey> createGlobalHotkey();
