#include "GlobalHotkey.h"

#include "DesktopBackend.h"

namespace {

class NoGlobalHotkey : public GlobalHotkey {
public:
    bool registerKey() override { return false; }
    void unregisterKey() override {}
    bool isRegistered() const override { return false; }
};

} // namespace

std::unique_ptr<GlobalHotkey> createGlobalHotkey() {
    for (const auto& backend : DesktopBackend::all())
        if (std::unique_ptr<GlobalHotkey> key = backend->createGlobalHotkey())
            return key;
    return std::make_unique<NoGlobalHotkey>();
}
