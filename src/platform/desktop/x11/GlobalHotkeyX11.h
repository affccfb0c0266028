#pragma once

#include "GlobalHotkey.h"

#include <QAbstractNativeEventFilter>

// Control+D grabbed on the X root window, also with NumLock and CapsLock held; the presses
// arrive through Qt's native event filter. Registration fails without Qt's X connection.
class GlobalHotkeyX11 : public GlobalHotkey, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    GlobalHotkeyX11();
    ~GlobalHotkeyX11() override;

    bool registerKey() override;
    void unregisterKey() override;
    bool isRegistered() const override { return m_registered; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool m_registered = false;
    unsigned int m_keycode = 0;
    unsigned int m_numLockMask = 0;
};
