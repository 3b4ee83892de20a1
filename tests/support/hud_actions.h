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

// A project for a HUD layout: `objects` objects, each a group (top-level sibling 0) holding the text node
// number 1 at (100, 50 + 40 i), with animations 0-3 of `length` frames.
inline CsbProjectSpec hud_csb(int objects, uint16_t length = 10) {
    CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    for (int i = 0; i < objects; ++i) {
        CsbObjectSpec o = csb_tree({1}, kCsbNodeText, length);
        o.nodes[1].x = 100.0f;
        o.nodes[1].y = 50.0f + 40.0f * static_cast<float>(i);
        for (uint8_t id = 1; id < 4; ++id) o.anims.push_back(CsbAnimSpec{id, 0, length, {}});
        p.objects.push_back(o);
    }
    return p;
}

// Every HUD layout, mounted where the toolkit loads from.
inline std::vector<std::pair<std::string, CsbProjectSpec>> HudProjectSpecs(uint16_t length = 10) {
    return {{kHudGaugeLayout, hud_csb(3, length)},     {kHudEnemyGaugeLayout, hud_csb(4, length)},
            {kHudBoardLayout, hud_csb(6, length)},     {kHudCaptionLayout, hud_csb(1, length)},
            {kHudChapterLayout, hud_csb(1, length)},   {kHudStreetLayout, hud_csb(1, length)},
            {kHudButtonLayout, hud_csb(12, length)},   {kHudPressLayout, hud_csb(10, length)},
            {kHudCursorLayout, hud_csb(1, length)},    {kHudTimeLimitLayout, hud_csb(1, length)}};
}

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
