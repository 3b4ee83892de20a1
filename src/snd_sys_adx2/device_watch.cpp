// The watch of the default audio output device: every 51 frames it reads the default device's id and mix
// format; a lost or changed device opens the kind-1 popup, a changed sample rate of the same device the
// kind-2 popup. The kit is never restarted.
#include "src/action/action_manager.h"
#include "src/action/action_common_popup.h"
#include "src/snd_sys_adx2/snd_sys_adx2.h"

namespace snd_sys_adx2 {

namespace {
namespace device_watch {

DeviceWatchState s_watch = {0, false, {}, {}, 0, nullptr};

// The device popup while it is still a live action; a popup that has gone is forgotten.
bool PopupExists() {
    if (s_watch.popup == nullptr) return false;
    if (GetActionById(kDeviceLostPopupId) == s_watch.popup || GetActionById(kDeviceRatePopupId) == s_watch.popup)
        return true;
    s_watch.popup = nullptr;
    return false;
}

void OpenPopup(int32_t type, int32_t kind) {
    CActionBase* action = PushMenuAction(type, nullptr, 0);
    if (auto* popup = dynamic_cast<CActionCommonPopup*>(action)) popup->Open(kind, 0, kDevicePopupFlags);
    s_watch.popup = action;
}

}  // namespace device_watch
}  // namespace

const DeviceWatchState& GetDeviceWatchState() { return device_watch::s_watch; }

void ResetDeviceWatch() {
    device_watch::s_watch.countdown = 0;
    device_watch::s_watch.hasId = false;
    device_watch::s_watch.id.clear();
    device_watch::s_watch.format = plat::sound::device_format{};
    device_watch::s_watch.popupShown = 0;
    device_watch::s_watch.popup = nullptr;
}

void WatchOutputDevice() {
    DeviceWatchState& w = device_watch::s_watch;
    if (--w.countdown >= 0) return;
    w.countdown = kDeviceWatchInterval;
    plat::sound::execute_main();

    plat::sound::output_device_info info;
    const plat::sound::device_query found = plat::sound::query_default_output_device(&info);
    if (found == plat::sound::device_query::enumerator_failed) return;

    bool firstId = false;
    bool changed = false;
    if (found == plat::sound::device_query::found) {
        if (!w.hasId) {
            w.hasId = true;
            w.id = info.id;
            firstId = true;
        } else if (info.id != w.id) {
            w.id = info.id;
            changed = true;
        }
    } else {
        w.hasId = false;
        w.id.clear();
        if (!device_watch::PopupExists()) device_watch::OpenPopup(kDeviceLostPopupId, kDeviceLostPopupKind);
        if (device_watch::PopupExists() && IsMenuActionNotOnTop(w.popup)) w.popup = nullptr;
    }
    if (found != plat::sound::device_query::found || !info.format_read) return;

    if (w.popupShown == 0) {
        if (changed) {
            if (!device_watch::PopupExists()) {
                device_watch::OpenPopup(kDeviceLostPopupId, kDeviceLostPopupKind);
                w.format = info.format;
                w.popupShown = 1;
            }
            return;
        }
        if (w.format.sample_rate == info.format.sample_rate) return;
        if (!firstId && !device_watch::PopupExists())
            device_watch::OpenPopup(kDeviceRatePopupId, kDeviceRatePopupKind);
        w.format = info.format;
        return;
    }
    if (changed) {
        w.format = info.format;
        CloseTopMenuAction();
    } else if (IsMenuActionNotOnTop(w.popup)) {
        w.popupShown = 0;
        w.popup = nullptr;
    }
}

}  // namespace snd_sys_adx2
