// The show-pub, post-effect and street-screen actions: the show started and stopped by its story flag (HUD,
// music lock, hidden player), the held mode, the post pass's capture and its drawing conditions, and the
// street screen's option switch and shader value.
#include <gtest/gtest.h>

#include <memory>

#include "engine/gs/render_context.h"

#include <cmath>

#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/app/app_display.h"
#include "src/effect/screen_effect_manager.h"
#include "src/fighter/fighter.h"
#include "src/mission/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/stage/post_effect.h"
#include "src/stage/showpub_manager.h"
#include "src/stage/street_screen.h"
#include "tests/support/fighter_slots.h"

namespace {
namespace twod_showpub {

// The table words name the story flag the show follows, here group 5, bit 9. Each show test then
// starts or stops the show by flipping that flag and calling Update. The scenario words, the flag
// and the global pointers are static state that outlives a test, so SetUp and TearDown both put
// the flag back to false.
class ShowPubActions : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        CScenarioState::s_tableWords[kShowPubFlagGroupWord] = 5;
        CScenarioState::s_tableWords[kShowPubFlagBitWord] = 9;
        CScenarioState::SetFlag(5, 9, false);
        slots.SetPlayer(&player);
    }
    void TearDown() override {
        // The actions go first, while g_pActionManager still points at a live manager: a show
        // still running gives its HUD count back to that manager as it is destroyed.
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        CScenarioState::SetFlag(5, 9, false);
        CScenarioState::s_tableWords[kShowPubFlagGroupWord] = 0;
        CScenarioState::s_tableWords[kShowPubFlagBitWord] = 0;
        ScreenEffectManagerSlot() = nullptr;
        AppGlobalOptionFlags = 0;
        // The slots were handed the address of the fixture's own player, so they let go of it
        // before the fixture dies.
        slots.Reset();
    }
    CActionShowPubManager* ShowPub() {
        return dynamic_cast<CActionShowPubManager*>(CreateAction(kShowPubManagerActionId, nullptr));
    }

    CActionManager* manager = nullptr;
    Fighter player;
    zelk_test::TestFighterSlots slots;
};

TEST_F(ShowPubActions, TheStoryFlagStartsAndStopsTheShowWithHudAndMusicLock) {
    auto* music = dynamic_cast<CActionSoundBGMManager*>(CreateAction(kBgmManagerActionId, nullptr));
    ASSERT_NE(music, nullptr);
    CActionShowPubManager* pub = ShowPub();
    ASSERT_NE(pub, nullptr);
    pub->Update();
    EXPECT_EQ(pub->m_active, 0);
    EXPECT_FALSE(IsShowPubShowRunning());

    CScenarioState::SetFlag(5, 9, true);
    pub->Update();
    EXPECT_EQ(pub->m_active, 1);
    EXPECT_TRUE(IsShowPubShowRunning());
    EXPECT_EQ(pub->Controller().m_running, 1);
    EXPECT_EQ(manager->m_hudHideCount, 1);
    EXPECT_EQ(music->m_lock, 1);
    pub->Update();  // running: the show is not started again
    // The hide is a count, not a switch. A second start would make it 2, and the single stop below
    // would leave it at 1 with the HUD still hidden.
    EXPECT_EQ(manager->m_hudHideCount, 1);

    CScenarioState::SetFlag(5, 9, false);
    pub->Update();
    EXPECT_EQ(pub->m_active, 0);
    EXPECT_EQ(pub->Controller().m_running, 0);
    EXPECT_EQ(manager->m_hudHideCount, 0);
    EXPECT_EQ(music->m_lock, 0);
    pub->Update();  // stopped once only
    EXPECT_EQ(manager->m_hudHideCount, 0);
}

// While the show runs the player is left out of every frame's draw, the objects in his hands with him; once
// the show has stopped he is drawn again.
TEST_F(ShowPubActions, WhileTheShowRunsThePlayerIsNotDrawn) {
    // The player must first be shown to be drawable, with non-zero pass flags. Otherwise the zero
    // flags expected below would prove nothing about the show.
    CHumanDraw::UpdateLoadState(player.GetDraw());
    player.UpdateVisibility(nullptr, 0x1F);
    ASSERT_NE(player.m_passFlags, 0u);
    CActionShowPubManager* pub = ShowPub();
    ASSERT_NE(pub, nullptr);
    CScenarioState::SetFlag(5, 9, true);
    pub->Update();
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        // The hiding holds for one frame and is renewed by each Update of the running show, so
        // Update has to come before the player's UpdateVisibility in the frame.
        pub->Update();
        player.UpdateVisibility(nullptr, 0x1F);
        EXPECT_EQ(player.m_passFlags, 0u);
        EXPECT_EQ(player.m_drawSkipped, 1);
    }
    CScenarioState::SetFlag(5, 9, false);
    pub->Update();  // the frame that stops the show still hides him
    player.UpdateVisibility(nullptr, 0x1F);
    EXPECT_EQ(player.m_passFlags, 0u);
    pub->Update();
    player.UpdateVisibility(nullptr, 0x1F);
    EXPECT_NE(player.m_passFlags, 0u);
    EXPECT_EQ(player.m_drawSkipped, 0);
}

TEST_F(ShowPubActions, TheModeFlagStopsARunningShowAndKeepsItStopped) {
    CActionShowPubManager* pub = ShowPub();
    ASSERT_NE(pub, nullptr);
    CScenarioState::SetFlag(5, 9, true);
    pub->Update();
    ASSERT_EQ(pub->m_active, 1);
    // The story flag stays set from here on, so only the mode can be what stops the show. The
    // three further updates would bring m_active and the hide count back to 1 if the flag still
    // won.
    pub->m_mode = 1;
    pub->Update();
    EXPECT_EQ(pub->m_active, 0);
    EXPECT_EQ(manager->m_hudHideCount, 0);
    for (int i = 0; i < 3; ++i) pub->Update();
    EXPECT_EQ(pub->m_active, 0);
    EXPECT_EQ(manager->m_hudHideCount, 0);
}

TEST_F(ShowPubActions, DestroyingARunningShowGivesTheHudAndMusicBack) {
    auto* music = dynamic_cast<CActionSoundBGMManager*>(CreateAction(kBgmManagerActionId, nullptr));
    ASSERT_NE(music, nullptr);
    CActionShowPubManager* pub = ShowPub();
    CScenarioState::SetFlag(5, 9, true);
    pub->Update();
    ASSERT_EQ(music->m_lock, 1);
    // The flag is still set and no Update follows, so the lock and the HUD count can only be given
    // back by the destruction itself.
    pub->DestroyNow();
    EXPECT_EQ(music->m_lock, 0);
    EXPECT_EQ(manager->m_hudHideCount, 0);
}

// Stands in for the real screen effects and draws nothing; it counts how often the post-effect
// action reaches them.
class CountingScreenEffects : public CScreenEffectManager {
public:
    void DrawPostEffects() override { ++draws; }
    int draws = 0;
};

TEST_F(ShowPubActions, PostEffectCopiesOnRequestAndDrawsOnlyWhileTheGameAdvances) {
    auto* post = dynamic_cast<CActionPostEffect*>(CreateAction(kPostEffectActionId, nullptr));
    ASSERT_NE(post, nullptr);
    auto* particles = dynamic_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
    ASSERT_NE(particles, nullptr);
    CountingScreenEffects effects;
    struct Case {
        const char* what;
        uint32_t speed;
        uint32_t modes;
        bool withEffects;
        int effectDraws;
        int particleDraws;
    };
    // The modes column replaces the whole mask, so a quiet case has its one bit set and bit 0
    // clear. Drawing needs a non-zero speed and neither quiet bit; a missing effect manager skips
    // the screen effects but not the particles.
    const Case cases[] = {
        {"running", 1, 1, true, 1, 1},
        {"running without screen effects", 1, 1, false, 0, 1},
        {"paused", 0, 1, true, 0, 0},
        {"quiet mode 3", 1, 1u << 3, true, 0, 0},
        {"quiet mode 18", 1, 1u << 18, true, 0, 0},
    };
    for (const Case& c : cases) {
        effects.draws = 0;
        particles->m_postPassDraws = particles->m_postPassEmpties = 0;
        ScreenEffectManagerSlot() = c.withEffects ? &effects : nullptr;
        manager->m_gameSpeed = c.speed;
        manager->m_modeMask = c.modes;
        post->Draw();
        EXPECT_EQ(effects.draws, c.effectDraws) << c.what;
        EXPECT_EQ(particles->m_postPassDraws, c.particleDraws) << c.what;
        EXPECT_EQ(particles->m_postPassEmpties, 1 - c.particleDraws) << c.what;  // the list is emptied either way
    }
    // The last case's quiet mode 18 is still in force, so the request is used up even by a Draw
    // that skips the effects.
    post->RequestCapture();
    post->Draw();
    EXPECT_EQ(post->m_captureRequested, 0);  // lasts until the next draw
    // The screen effects draw with the cull mode of the cull table's second column.
    vqd::render_context* previousContext = vqd::gs_current_render_context();
    auto context = std::make_unique<vqd::render_context>();
    vqd::gs_set_current_render_context(context.get());
    ScreenEffectManagerSlot() = &effects;
    manager->m_gameSpeed = 1;
    manager->m_modeMask = 1;
    // Cleared first, so the 1 read afterwards must have been written by this Draw.
    context->raster_extra[0] = 0;
    post->Draw();
    EXPECT_EQ(context->raster_extra[0], 1u);
    ScreenEffectManagerSlot() = nullptr;
    // Restored before the local context is freed at the end of the test, so the current pointer
    // never dangles.
    vqd::gs_set_current_render_context(previousContext);
}

TEST_F(ShowPubActions, StreetScreenHidesByOptionAndCarriesThePlayersDistance) {
    auto* screen = dynamic_cast<CActionBigScreen*>(CreateAction(kBigScreenActionId, nullptr));
    ASSERT_NE(screen, nullptr);
    // The distance is taken from the origin over x, y and z: 9 + 16 + 144 = 169, whose root is 13.
    // Counting w as well would give the root of 170, about 13.04.
    player.m_position = EntityVec4{3.0f, 4.0f, 12.0f, 1.0f};
    EXPECT_FLOAT_EQ(BigScreenConstant(), 13.0f);
    AppGlobalOptionFlags = kBigScreenHiddenOption;
    screen->Draw();
    // While the option hides the screen, Draw leaves before storing the distance, so the field
    // keeps its initial 0 although the player stands 13 away.
    EXPECT_EQ(screen->m_screenConstant, 0.0f);  // nothing done
    AppGlobalOptionFlags = 0;
    screen->Draw();
    EXPECT_FLOAT_EQ(screen->m_screenConstant, 13.0f);
    slots.Reset();
    EXPECT_EQ(BigScreenConstant(), 0.0f);  // no player
}

}  // namespace twod_showpub
}  // namespace
