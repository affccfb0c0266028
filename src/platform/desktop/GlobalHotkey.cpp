#include "GlobalHotkey.h"

#include "DesktopBackend.h"

#include <QString>
#include <vector>

namespace {

class NoGlobalHotkey : public GlobalHotkey {
public:
    bool registerKey() override { return false; }
    void unregisterKey() override {}
    bool isRegistered() const override { return false; }
};

// The keys of several backends, first one first: when a backend's key turns out unavailable
// (a Wayland desktop without the shortcut service), the next one is held instead. The
// unavailable() of a key that has a successor is passed on too, so that the user can be told.
class HotkeyChain : public GlobalHotkey {
public:
    explicit HotkeyChain(std::vector<std::unique_ptr<GlobalHotkey>> keys) : m_keys(std::move(keys)) {
        for (size_t i = 0; i < m_keys.size(); ++i) {
            GlobalHotkey* key = m_keys[i].get();
            connect(key, &GlobalHotkey::activated, this, [this, key] {
                if (key == current())
                    emit activated();
            });
            connect(key, &GlobalHotkey::assignedTriggerChanged, this, [this, key](const QString& trigger) {
                if (key == current())
                    emit assignedTriggerChanged(trigger);
            });
            connect(key, &GlobalHotkey::unavailable, this, [this, i] {
                if (i != m_current)
                    return;
                m_keys[i]->unregisterKey();
                emit unavailable();
                if (m_current + 1 < m_keys.size()) {
                    ++m_current;
                    if (m_wanted)
                        current()->registerKey();
                }
            });
        }
    }

    bool registerKey() override {
        m_wanted = true;
        return current()->registerKey();
    }
    void unregisterKey() override {
        m_wanted = false;
        current()->unregisterKey();
    }
    bool isRegistered() const override { return current()->isRegistered(); }
    QString assignedTrigger() const override { return current()->assignedTrigger(); }

private:
    GlobalHotkey* current() const { return m_keys[m_current].get(); }

    std::vector<std::unique_ptr<GlobalHotkey>> m_keys;
    size_t m_current = 0;
    bool m_wanted = false;
};

} // namespace

std::unique_ptr<GlobalHotkey> createGlobalHotkey() {
    std::vector<std::unique_ptr<GlobalHotkey>> keys;
    for (const auto& backend : DesktopBackend::all())
        if (std::unique_ptr<GlobalHotkey> key = backend->createGlobalHotkey())
            keys.push_back(std::move(key));
    if (keys.empty())
        return std::make_unique<NoGlobalHotkey>();
    if (keys.size() == 1)
        return std::move(keys.front());
    return std::make_unique<HotkeyChain>(std::move(keys));
}
