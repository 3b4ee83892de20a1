// The arena screens driven by the action manager's frame. A screen that holds the overlay mode steps in it
// from the frame it is made in, whatever mode it was opened over; the record card opened from the pause
// menu keeps the pause mode and steps in it; the extra-challenge HUD steps in the battle and in a pause.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "src/action/action_manager.h"
#include "src/colosseum/arena_extra_hud.h"
#include "src/colosseum/arena_rules.h"
#include "src/colosseum/arena_star_point.h"
#include "src/cse/layout.h"
#include "tests/src/colosseum/arena_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/held_mode.h"

namespace {

class ArenaScreenModes : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        g_pActionManager = &manager;
    }
    void TearDown() override {
        manager.DestroyAll();
        manager.FlushDestroyQueue();
        g_pActionManager = nullptr;
        ArenaTest::TearDown();
    }
    void Hold(uint32_t mode) { zelk_test::HoldMode(manager, mode); }
    void Release() {
        zelk_test::ReleaseMode(manager);
        manager.RunFrame();
    }
    CActionManager manager;
    zelk_test::CseProjects projects{{{"pjs_mg_tougijyou", zelk_test::simple_csb(32, 3, 4)},
                                     {"pjs_kill_counter", zelk_test::simple_csb(2, 4, 4)}}};
};

TEST_F(ArenaScreenModes, EachScreenStepsInTheModesItLivesUnderAndHoldsInTheOthers) {
    struct Screen {
        const char* name;
        std::function<CActionBase*()> open;
        std::function<bool(CActionBase*)> stepped;
        std::vector<uint32_t> steps;  // modes it is opened in and steps in
        std::vector<uint32_t> holds;  // modes it is opened in and holds still in
    };
    const Screen screens[] = {
        // The rules screen counts its frames from its first update.
        {"rules screen",
         [] {
             auto* r = dynamic_cast<CActionTougijyoInfomation*>(CreateAction(kTougijyoInfomationActionId, nullptr));
             if (r != nullptr) r->Setup(0, 0);
             return r;
         },
         [](CActionBase* a) { return static_cast<CActionTougijyoInfomation*>(a)->frames > 0; },
         {0, 3, 14},
         {}},
        // The record card builds its layout in its update; it is opened from the pause menu too.
        {"record card", [] { return CreateAction(kTougijyoStarPointActionId, nullptr); },
         [](CActionBase* a) { return static_cast<CActionTougijyoStarPoint*>(a)->setupDone; },
         {0, 3, 14},
         {}},
        // The extra-challenge HUD builds its counter in its update, and hides it there during a pause.
        {"extra-challenge HUD", [] { return CreateAction(kColosseumExtraActionId, nullptr); },
         [](CActionBase* a) { return static_cast<CActionColosseumExtra*>(a)->counterBuilt != 0; },
         {0, 3, 14},
         {12, 18}},
    };
    for (const Screen& s : screens) {
        for (const bool expectSteps : {true, false}) {
            for (uint32_t mode : expectSteps ? s.steps : s.holds) {
                SCOPED_TRACE(testing::Message() << s.name << " in mode " << mode);
                if (mode != 0) Hold(mode);
                CActionBase* a = s.open();
                ASSERT_NE(a, nullptr);
                zelk_test::CseProjects::Pump();
                manager.RunFrame();
                EXPECT_EQ(s.stepped(a), expectSteps);
                a->DestroyNow();
                if (mode != 0) Release();
            }
        }
    }
}

// A pause over an extra-challenge battle hides its kill counter, and the counter comes back after it.
TEST_F(ArenaScreenModes, ThePauseHidesTheExtraChallengeCounterThroughTheFrame) {
    auto* hud = dynamic_cast<CActionColosseumExtra*>(CreateAction(kColosseumExtraActionId, nullptr));
    ASSERT_NE(hud, nullptr);
    zelk_test::CseProjects::Pump();
    manager.RunFrame();
    ASSERT_EQ(hud->counterBuilt, 1);
    hud->Start();
    manager.RunFrame();
    ASSERT_EQ(hud->hidden, 0);
    Hold(3);
    manager.RunFrame();
    EXPECT_EQ(hud->hidden, 1);
    for (CSEObj* d : hud->digits) EXPECT_TRUE(d->IsHidden());
    Release();
    EXPECT_EQ(hud->hidden, 0);
}

}  // namespace
