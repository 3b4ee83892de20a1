// HUD actions that a test owns, built outside any action manager so that the manager never destroys them:
// the callers reach them as the live action of their class; and the HUD's layout projects built in code.
// Header-only: only tests that link the HUD use it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/hud/hud_layouts.h"
#include "src/hud/press_notice.h"
#include "src/hud/start_caption.h"
#include "tests/support/caption_record_writer.h"
#include "tests/support/cse_projects.h"
#include "tests/support/hud_layout_writer.h"

namespace zelk_test {

template <class T>
std::unique_ptr<T> MakeHudAction(int32_t id, int32_t priority = 18, int32_t heapCategory = 10) {
    CActionManager* saved = g_pActionManager;
    g_pActionManager = nullptr;
    auto action = std::make_unique<T>(id, priority, heapCategory, kActionNoParent);
    g_pActionManager = saved;
    return action;
}

// A press-button notice that a test owns, with one notice showing so that a clear can be seen.
class TestPressNotice {
public:
    TestPressNotice() : press_(MakeHudAction<CActionPress>(kPressActionId)) {}
    CActionPress& operator*() const { return *press_; }
    CActionPress* operator->() const { return press_.get(); }
    const std::vector<PressNoticeRequest>& Requests() const { return press_->PendingRequests(); }
    // Shows a notice (as the notice's update does with a request) and drops the requests.
    void ShowOne() {
        press_->AddRequest(kPressShowPrompt, 0.0f, 1);
        press_->TakeRequests();
    }
    bool Cleared() const { return press_->OpenSlotCount() == 0; }
    void Reset() { press_ = MakeHudAction<CActionPress>(kPressActionId); }

private:
    std::unique_ptr<CActionPress> press_;
};

// Shows the battle start caption with a one-record caption file; the caption's layout must be mounted.
inline bool ShowBattleCaption(CActionStartCaption& caption, int32_t mode = 0) {
    const std::string file = write_caption_records({{static_cast<uint32_t>(mode), mode, "start", "Fight", ""}});
    if (!caption.LoadRecords(file.data(), file.size())) return false;
    caption.Start(mode);
    for (int i = 0; i < 100 && caption.GetShowState() == CActionStartCaption::kLoading; ++i) {
        CseProjects::Pump();
        caption.Update();
    }
    return caption.GetShowState() == CActionStartCaption::kShowing;
}

}  // namespace zelk_test
