/*
 * Drives the battle-finish effect action by hand and reads back what it does to the managers
 * around it. Creating the effect slows the action groups and turns on a blur; starting one of its
 * two variants then adds a frame count, a camera request and, for the dark variant, a full-screen
 * overlay. The fixture puts its own action, camera and screen-effect managers in place of the
 * global ones, and the tests look at those. Nothing ticks by itself, so frame counts here are
 * exact numbers of Update calls, and camera requests are read from the pending queues, where they
 * wait.
 */
#include "src/stage/battle_finish.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/action/action_manager.h"
#include "src/camera/camera_cliff.h"
#include "src/camera/camera_default.h"
#include "src/camera/camera_manager.h"
#include "src/camera/mission_camera.h"
#include "src/colosseum/arena_state.h"
#include "src/cse/sprite.h"
#include "tests/support/drawn_quads.h"
#include "src/effect/screen_effect_manager.h"
#include "src/hact/hact_manager.h"
#include "src/menu/action_ability.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"

namespace {
namespace fx_battle_finish {

class FxBattleFinishTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        // CreateAction is given no manager, so the global has to point at the new one before the
        // camera manager is created.
        g_pActionManager = manager;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        savedEffects = ScreenEffectManagerSlot();
        ScreenEffectManagerSlot() = &effects;
    }
    void TearDown() override {
        // Actions go while the globals still point at the fixture's objects: a finish effect that
        // is still alive resets the group speeds and the blur as it is destroyed, and needs both
        // managers for that.
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
        ScreenEffectManagerSlot() = savedEffects;
        CurrentMissionStandIn = nullptr;
        ArenaTournamentKind = 0;
        ArenaCliffCameraId = 0;
        // These tables are static and outlive the fixture, so both the named reference and the
        // flag bit it may point at are cleared, or they would reach the next test.
        CScenarioState::s_namedPairs[kFinishBattleNoCameraFlagEntry / 2] = ScenarioFlagRef{};
        CScenarioState::SetFlag(kFlagGroup, kFlagBit, false);
    }
    CActionEffectFinishBattle* Create() {
        return dynamic_cast<CActionEffectFinishBattle*>(CreateAction(kFinishBattleActionId, nullptr));
    }
    // Checks that groups 0 to 4 were all asked for the same speed; the streamed index tells which
    // group differs.
    void Requested(float scale) const {
        for (int32_t g = 0; g < 5; ++g) EXPECT_FLOAT_EQ(manager->m_requestedGroupScale[g], scale) << g;
    }

    // The flag that the "story flag set" case binds to the no-camera entry; TearDown clears the
    // same one.
    static constexpr int32_t kFlagGroup = 5;
    static constexpr int32_t kFlagBit = 9;
    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    CActionCameraManager* cameras = nullptr;
    CScreenEffectManager effects;
    CScreenEffectManager* savedEffects = nullptr;
    zelk_test::ScopedBatchList batch;
};

// No variant is started here: creation alone requests half speed and the blur, and destruction
// alone undoes both.
TEST_F(FxBattleFinishTest, SlowsTheWorldUnderABlurUntilItGoes) {
    CActionEffectFinishBattle* finish = Create();
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->GetState(), 0);
    EXPECT_EQ(finish->GetCameraId(), -1);
    Requested(0.5f);
    ASSERT_NE(effects.Effect(kScreenEffectBlur), nullptr);
    BlurParams started;
    effects.Effect(kScreenEffectBlur)->GetParams(&started);
    EXPECT_EQ(started.alpha, 180u);
    EXPECT_EQ(started.blue + started.green + started.red, 3u * 255u);
    EXPECT_EQ(started.mode, 0u);
    EXPECT_FLOAT_EQ(started.strength, 0.0f);  // the rest of the record is 0, not the resting values
    EXPECT_FLOAT_EQ(started.centreU, 0.0f);

    finish->DestroyNow();
    Requested(1.0f);
    BlurParams reset;
    effects.Effect(kScreenEffectBlur)->GetParams(&reset);
    EXPECT_EQ(reset.alpha, 0u);  // back to the blur's resting record
    EXPECT_EQ(reset.red, 255u);
    EXPECT_FLOAT_EQ(reset.strength, 1.0f);
    EXPECT_EQ(cameras->GetPendingRemovals(), 0u);  // it held no camera
}

TEST_F(FxBattleFinishTest, EachVariantFinishesAfterItsFrames) {
    struct Case {
        int32_t variant;  // 0: never started
        uint32_t lastUnfinished;
    };
    // The count is the last update after which the effect is still running. The plain finish is
    // unfinished after 240 updates and done on the 241st, the dark one on the 420th, and an effect
    // never started is still unfinished after 1001.
    const Case cases[] = {{1, 240}, {2, 419}, {0, 1000}};
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
    ASSERT_NE(hact, nullptr);
    for (const Case& c : cases) {
        CActionEffectFinishBattle* finish = Create();
        ASSERT_NE(finish, nullptr);
        if (c.variant == 1) finish->StartFinish();
        if (c.variant == 2) finish->StartFinishDark();
        EXPECT_EQ(finish->IsInFirstVariant(), c.variant == 1);
        // The heat-action manager asks the effect itself: only the plain finish counts a heat action as a
        // finishing blow, not the darkening one nor an effect not started.
        EXPECT_TRUE(hact->IsFinishBattleEffectPresent());
        EXPECT_EQ(hact->IsFinishBattleEffectActive(), c.variant == 1) << c.variant;
        for (uint32_t f = 0; f < c.lastUnfinished; ++f) {
            finish->Update();
            // Stops at the first early finish; f + 1 is the number of updates made so far.
            ASSERT_FALSE(finish->IsFinished()) << c.variant << " frame " << f + 1;
        }
        finish->Update();
        EXPECT_EQ(finish->IsFinished(), c.variant != 0) << c.variant;
        // Removed before the next round, so the heat-action manager's questions are answered by
        // that round's effect alone.
        finish->DestroyNow();
    }
}

TEST_F(FxBattleFinishTest, TheAbilityScreenHoldsTheSequenceUntilItCloses) {
    auto* ability = dynamic_cast<CActionAbility*>(CreateAction(kAbilityActionId, nullptr));
    ASSERT_NE(ability, nullptr);
    CActionEffectFinishBattle* finish = Create();
    finish->StartFinish();
    // While the ability screen shows, the counter may run up to 5 but no further, however many
    // updates pass.
    ability->m_showing = 1;
    for (int f = 0; f < 300; ++f) {
        finish->Update();
        EXPECT_FALSE(finish->IsFinished());
        EXPECT_LE(finish->GetCounter(), 5u);
    }
    ability->m_showing = 0;
    int frames = 0;
    while (!finish->IsFinished()) {
        finish->Update();
        // The bound ends the loop if the sequence never resumes.
        ASSERT_LT(++frames, 1000);
    }
    // The held counter goes on from 5 instead of starting again: 5 + 236 = 241, the same total as
    // an uninterrupted plain finish.
    EXPECT_EQ(frames, 241 - 5);
}

TEST_F(FxBattleFinishTest, TheDeadCameraFramesTheEndFromTheFreeCamera) {
    for (int32_t variant : {1, 2}) {
        CActionEffectFinishBattle* finish = Create();
        if (variant == 1) finish->StartFinish();
        else finish->StartFinishDark();
        const int32_t id = finish->GetCameraId();
        ASSERT_NE(id, -1) << variant;
        auto* dead = dynamic_cast<CCameraDead*>(cameras->FindCamera(id));
        ASSERT_NE(dead, nullptr) << variant;
        EXPECT_EQ(dead->m_timer, 240);
        // The camera's mode is the variant's number: 1 for the plain finish, 2 for the dark one.
        EXPECT_EQ(dead->m_mode, variant);
        // The count is unsigned, so it has to be at least 1 before the newest entry is read at
        // count - 1.
        ASSERT_GE(cameras->GetPendingSwitches(), 1u);
        const CameraRequest sw = cameras->GetPendingSwitch(cameras->GetPendingSwitches() - 1);
        EXPECT_EQ(sw.id, id);
        EXPECT_EQ(sw.transition, 1);
        EXPECT_EQ(sw.delay, 0);
        // Empties the queue so that the second variant's check can't be met by the first one's
        // switch.
        cameras->ClearSwitchQueue();
        finish->DestroyNow();
        // Destroying the effect queues the removal of its camera. The newest entry is read because
        // the first round's removal may still be waiting in front of it.
        const CameraRequest rm = cameras->GetPendingRemoval(cameras->GetPendingRemovals() - 1);
        EXPECT_EQ(rm.id, id);
        EXPECT_EQ(rm.transition, 0);
    }
}

// The orbit keeps the free camera's framing (its target offset and height cap); where it starts is the
// blended entry's business.
TEST_F(FxBattleFinishTest, TheDeadCameraTakesTheFreeCamerasTargetOffsetAndHeightCap) {
    auto* free = new CCameraStage();
    free->m_kind = kCameraKindFree;
    // The components differ from one another, so a swapped or dropped one shows up in the byte
    // comparison below.
    const float offset[4] = {0.25f, 1.1f, -0.5f, 0};
    std::memcpy(free->m_targetOffset, offset, sizeof offset);
    free->m_maxHeight = 2.75f;
    free->m_distance = 3.25f;
    ASSERT_NE(cameras->AddCamera(free), kCameraIdFailure);
    // The rest of the test depends on this: the free-camera search must return this camera and not
    // some other one.
    ASSERT_EQ(cameras->FindFreeCamera(), free);

    CActionEffectFinishBattle* finish = Create();
    finish->StartFinish();
    auto* dead = dynamic_cast<CCameraDead*>(cameras->FindCamera(finish->GetCameraId()));
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(std::memcmp(dead->m_targetOffset, offset, sizeof offset), 0);
    EXPECT_EQ(dead->m_maxHeight, 2.75f);
    EXPECT_NE(dead->m_distance, 3.25f);  // the distance is the dead camera's own
}

TEST_F(FxBattleFinishTest, OtherEndingsTakeNoDeadCamera) {
    CMission mission;
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so each case sets its
        // state through the mission argument and static data.
        void (*arrange)(CMission*);
        int32_t cameraId;     // expected; 0 = the prepared one
        int32_t preparations;
    };
    const Case cases[] = {
        {"heat action active",
         [](CMission*) {
             auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
             ASSERT_NE(hact, nullptr);
             // Marks a heat action as running; the manager merely existing does not keep the dead
             // camera away, as the variant test has one too.
             hact->m_state = eHActPlay;
         },
         -1, 0},
        {"story flag set",
         [](CMission*) {
             // The entry only says which flag to look at, so it is bound to a group and bit first
             // and that bit is then set.
             CScenarioState::s_namedPairs[kFinishBattleNoCameraFlagEntry / 2] = ScenarioFlagRef{kFlagGroup, kFlagBit};
             CScenarioState::SetFlag(kFlagGroup, kFlagBit, true);
         },
         -1, 0},
        {"prepared mission camera",
         [](CMission* m) {
             // With this mission kind and tournament kind together, the effect takes the camera
             // named by ArenaCliffCameraId instead of making its own.
             m->m_kind = 403;
             CurrentMissionStandIn = m;
             ArenaTournamentKind = 10;
         },
         0, 1},
    };
    for (const Case& c : cases) {
        c.arrange(&mission);
        // The prepared camera: a camera the mission registered.
        auto* prepared = new CCameraCliff();
        // Registered in every case, so the first two also show that the effect leaves it alone
        // when it isn't asked for.
        const uint32_t preparedId = cameras->AddCamera(prepared);
        ASSERT_NE(preparedId, kCameraIdFailure);
        ArenaCliffCameraId = int32_t(preparedId);
        // Counted after the prepared camera joins: an unchanged number later means no dead camera
        // was added.
        const uint32_t cameraCount = cameras->GetCameraCount();
        prepared->m_fovSpring.target = CCameraCliff::kDefaultFov;

        CActionEffectFinishBattle* finish = Create();
        finish->StartFinishDark();
        // The prepared camera's id is known only after AddCamera, so the table holds 0 as a marker
        // and the real id is put in here.
        EXPECT_EQ(finish->GetCameraId(), c.cameraId == 0 ? int32_t(preparedId) : c.cameraId) << c.what;
        EXPECT_EQ(cameras->GetCameraCount(), cameraCount) << c.what;
        // The prepared cliff camera zooms to 20 degrees and the world slows to 0.2.
        EXPECT_FLOAT_EQ(prepared->m_fovSpring.target, c.preparations != 0 ? 0.34906584f : CCameraCliff::kDefaultFov) << c.what;
        if (c.preparations != 0) Requested(0.2f);
        // Darkening runs whatever the camera.
        finish->Update();
        finish->Draw();
        EXPECT_EQ(zelk_test::batched_quads().size(), 1u) << c.what;
        batch.clear();
        finish->DestroyNow();
        // This takes the camera manager down along with any heat-action manager, so `cameras`
        // would dangle if it were not created again for the next case.
        manager->DestroyAll();
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        CurrentMissionStandIn = nullptr;
        ArenaTournamentKind = 0;
        // The named entry stays bound during the third case; clearing the bit it refers to is
        // enough to make the flag read as unset.
        CScenarioState::SetFlag(kFlagGroup, kFlagBit, false);
    }
}

TEST_F(FxBattleFinishTest, ADeadCameraTheManagerRefusesIsNotUsed) {
    // Fills the manager until it refuses a camera. A refused camera was not taken over, so it is
    // deleted here, while accepted ones belong to the manager.
    for (int i = 0; i < int(kCameraMaxCameras); ++i) {
        auto* filler = new CCameraStage();
        if (cameras->AddCamera(filler) == kCameraIdFailure) {
            delete filler;
            break;
        }
    }
    const uint32_t count = cameras->GetCameraCount();
    CActionEffectFinishBattle* finish = Create();
    finish->StartFinish();
    // After a refusal the effect keeps id -1, as if it had never asked. It therefore queues no
    // switch now and no removal when it is destroyed.
    EXPECT_EQ(finish->GetCameraId(), -1);
    EXPECT_EQ(cameras->GetCameraCount(), count);
    EXPECT_EQ(cameras->GetPendingSwitches(), 0u);
    finish->DestroyNow();
    EXPECT_EQ(cameras->GetPendingRemovals(), 0u);
}

TEST_F(FxBattleFinishTest, TheOverlayTurnsDeepBlueThenBlack) {
    struct Case {
        uint32_t frames;
        uint32_t colour;
    };
    // By frame 120 the top byte has climbed to 0x50, half of the 0xA0 it reaches at 240, while the
    // low byte falls from 0xFF through 0xBF to 0x7F. From there both run on to 0xFF and 0 at frame
    // 420. Later counts stay at that value, and the largest uint32_t shows that a huge count
    // neither wraps nor turns negative.
    const Case cases[] = {
        {0, 0x000000FFu},   {120, 0x500000BFu}, {240, 0xA000007Fu}, {241, 0xA000007Fu},
        {330, 0xD200003Fu}, {420, 0xFF000000u}, {5000, 0xFF000000u}, {0xFFFFFFFFu, 0xFF000000u},
    };
    for (const Case& c : cases) EXPECT_EQ(FinishBattleOverlayColour(c.frames), c.colour) << c.frames;
}

TEST_F(FxBattleFinishTest, OnlyTheDarkVariantDrawsItsFullScreenSprite) {
    CActionEffectFinishBattle* finish = Create();
    finish->CreateDrawNode();
    CDrawBase* node = finish->DrawList().next_owner();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPassMask(), 1u << 22);
    EXPECT_NE(node->GetVisible(), nullptr);

    // Drawn once before any start and once with the plain finish running; neither adds a quad.
    finish->Draw();
    finish->StartFinish();
    finish->Update();
    finish->Draw();
    EXPECT_TRUE(zelk_test::batched_quads().empty());
    finish->DestroyNow();

    finish = Create();
    finish->StartFinishDark();
    // 120 updates bring the counter to 120, which ties the drawn colour to
    // FinishBattleOverlayColour(120) below.
    for (int f = 0; f < 120; ++f) finish->Update();
    finish->Draw();
    const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
    ASSERT_EQ(quads.size(), 1u);
    const zelk_test::DrawnQuad& s = quads[0];
    EXPECT_EQ(s.left(), 0.0f);  // anchored at its top-left corner (UV mode 0)
    EXPECT_EQ(s.top(), 0.0f);
    EXPECT_EQ(s.priority, 0x3000u);
    EXPECT_EQ(s.width(), CRenderTarget::GetWidth(2));
    EXPECT_EQ(s.height(), CRenderTarget::GetHeight(2));
    EXPECT_EQ(s.texture, -1);
    EXPECT_EQ(s.colour[0], FinishBattleOverlayColour(120));
}

}  // namespace fx_battle_finish
}  // namespace
