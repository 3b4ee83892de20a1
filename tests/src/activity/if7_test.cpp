#include "src/activity/if7.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/activity/if7_gauges.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/effect/effect_event_play.h"
#include "src/effect/screen_effect_base.h"
#include "src/effect/screen_effect_manager.h"
#include "src/fighter/fighter.h"
#include "src/msg/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/scene/shared_render_state.h"
#include "src/wanderer/random15.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/keyed_object_factory.h"
#include "tests/support/ptc_test_bodies.h"

namespace {

class IF7Battle : public ::testing::Test {
protected:
    void SetUp() override { g_pActionManager = &manager; }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    CActionIF7* Make() { return dynamic_cast<CActionIF7*>(CreateAction(kIF7ActionId, nullptr)); }

    CActionManager manager;
    zelk_test::CseProjects projects{{{kIF7LayoutName, zelk_test::simple_csb(kIF7ObjCount)}}};
};

TEST_F(IF7Battle, TheOpponentPicksItsRowAndEveryRowGivesOneHundredAndFiftySeconds) {
    struct Case {
        int32_t id, row;
    };
    auto* fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    for (const Case c : {Case{17, 0}, Case{20, 3}, Case{26, 9}, Case{99, 0}, Case{0, 0}}) {
        CActionIF7* battle = Make();
        ASSERT_NE(battle, nullptr);
        fighters->battleEventIndex = c.id;  // chosen from the story at the mission's start
        battle->SetupBattle();
        EXPECT_EQ(battle->GetBattleRow(), c.row) << c.id;
        EXPECT_EQ(battle->m_timeLeft, 9059);
        ASSERT_NE(battle->GetGauges(), nullptr);
        EXPECT_EQ(battle->GetGauges()->m_timeLeft, 9059);
        EXPECT_NE(battle->m_if7Flags & kIF7SnapGauges, 0u);
        battle->DestroyNow();
        EXPECT_EQ(GetActionById(kIF7GaugeManagerActionId), nullptr);
        EXPECT_EQ(GetActionById(kIF7EffectActionId), nullptr);
    }
}

TEST_F(IF7Battle, TheClockShowsWholeSeconds) {
    struct Case {
        int32_t frames, hundreds, tens, units;
    };
    for (const Case c : {Case{9059, 1, 5, 0}, Case{59, 0, 0, 0}, Case{60, 0, 0, 1}, Case{1859, 0, 3, 0}}) {
        int32_t d[3];
        CActionIF7GaugeManager::ClockDigits(c.frames, d);
        EXPECT_EQ(d[0], c.hundreds) << c.frames;
        EXPECT_EQ(d[1], c.tens) << c.frames;
        EXPECT_EQ(d[2], c.units) << c.frames;
    }
}

TEST_F(IF7Battle, TheGaugesAppearThirtyFramesAfterTheStartWithoutMarkingTheBattleDone) {
    CActionIF7* battle = Make();
    ASSERT_NE(battle, nullptr);
    battle->SetupBattle();
    battle->StartBattle();
    EXPECT_NE(battle->m_if7Flags & kIF7GaugeDelayRunning, 0u);
    for (int i = 0; i < 29; ++i) battle->LateUpdate();
    EXPECT_EQ(battle->m_if7Flags & kIF7GaugesShown, 0u);
    battle->LateUpdate();
    EXPECT_NE(battle->m_if7Flags & kIF7GaugesShown, 0u);
    EXPECT_EQ(battle->m_if7Flags & kIF7GaugeDelayRunning, 0u);
    EXPECT_EQ(battle->m_if7Flags & kIF7Done, 0u);
    EXPECT_EQ(battle->IsFightOver(), 0);
    // Without an opponent fighting, the second gauge shows nothing.
    EXPECT_EQ(battle->GetGauges()->m_opponentHealth, 0);
    EXPECT_FLOAT_EQ(battle->GetGauges()->m_opponentRatio, 0.0f);
    battle->SetDone();
    EXPECT_EQ(battle->IsFightOver(), 1);
}

TEST_F(IF7Battle, TheClockWarnsOnceAndKnocksThePlayerOutOnce) {
    CActionIF7* battle = Make();
    ASSERT_NE(battle, nullptr);
    battle->SetupBattle();
    battle->LateUpdate();
    EXPECT_EQ(battle->m_timeLeft, 9059);  // the clock waits for its start
    battle->StartTimer();
    battle->StartTimer();
    int32_t warnedAt = -1;
    for (int32_t frame = 0; frame < 9200; ++frame) {
        battle->LateUpdate();
        if (warnedAt < 0 && battle->GetGauges()->m_lowTimeShown != 0) warnedAt = battle->m_timeLeft;
    }
    EXPECT_EQ(warnedAt, kIF7LowTimeFrames - 2);  // seen below 1,860 frames, then counted down once
    EXPECT_EQ(battle->m_timeLeft, 0);
    EXPECT_EQ(battle->m_knockOuts, 0);  // no player to knock out; the time is up all the same
    EXPECT_NE(battle->m_if7Flags & kIF7TimeUp, 0u);
    EXPECT_EQ(battle->GetGauges()->m_timeLeft, 0);
    battle->ShowResult(0);
    EXPECT_NE(battle->m_if7Flags & kIF7TimeUp, 0u);
}

TEST_F(IF7Battle, TheBarsMoveHalfwayEachFrameUnlessSnapped) {
    auto* gauges = dynamic_cast<CActionIF7GaugeManager*>(CreateAction(kIF7GaugeManagerActionId, nullptr));
    ASSERT_NE(gauges, nullptr);
    gauges->SetPlayerHealth(700, 1400);
    gauges->SetOpponentHealth(50, 0);
    gauges->SmoothGauges(1);
    EXPECT_FLOAT_EQ(gauges->m_playerRatio, 0.5f);
    EXPECT_FLOAT_EQ(gauges->m_opponentRatio, 0.0f);  // no maximum: an empty bar
    gauges->SetPlayerHealth(1400, 1400);
    gauges->Update();
    EXPECT_FLOAT_EQ(gauges->m_playerRatio, 0.75f);
    // A health above the fixed 1400 fills the bar and no more.
    gauges->SetPlayerHealth(5000, 5000);
    gauges->SmoothGauges(1);
    EXPECT_FLOAT_EQ(gauges->m_playerRatio, 1.0f);
}

TEST_F(IF7Battle, TheFinishBannerIsDoneSixtyUpdatesAfterItStarts) {
    CActionIF7* battle = Make();
    ASSERT_NE(battle, nullptr);
    battle->SetupBattle();
    CActionIF7GaugeManager* gauges = battle->GetGauges();
    zelk_test::CseProjects::Pump();
    gauges->Update();
    ASSERT_TRUE(gauges->GetLayout()->IsBuilt());
    EXPECT_TRUE(gauges->GetLayout()->GetObj(kIF7ObjFinish)->IsHidden());
    battle->ShowFinish();
    EXPECT_FALSE(gauges->GetLayout()->GetObj(kIF7ObjFinish)->IsHidden());
    for (int i = 0; i < 59; ++i) gauges->Update();
    EXPECT_FALSE(battle->IsFinishShown());
    gauges->Update();
    EXPECT_TRUE(battle->IsFinishShown());
    EXPECT_TRUE(battle->IsFinished());
}

}  // namespace

namespace {

TEST_F(IF7Battle, TheDuelOpponentsReachTheLiveBattleThroughItsRecord) {
    EXPECT_EQ(GetLiveIF7Mode(), nullptr);
    CActionIF7* battle = Make();
    ASSERT_NE(battle, nullptr);
    battle->SetupBattle();
    IF7Mode* mode = GetLiveIF7Mode();
    ASSERT_EQ(mode, &battle->m_mode);
    // The display switch fades the opponent out and back in.
    IF7SetDisplay(mode, 0, true);
    battle->LateUpdate();
    EXPECT_EQ(battle->m_fade.target, 0.0f);
    for (int i = 0; i < 60; ++i) battle->LateUpdate();
    EXPECT_EQ(battle->m_fade.value, 0.0f);
    IF7SetDisplay(mode, 0, false);
    for (int i = 0; i < 60; ++i) battle->LateUpdate();
    EXPECT_EQ(battle->m_fade.value, 1.0f);
    // A down effect arms the watcher of the second effect event; no permission until it is reached.
    IF7PlayDownEffect(mode);
    battle->LateUpdate();
    EXPECT_EQ(battle->m_eventState, 10);
    EXPECT_EQ(IF7GetPermission(mode), 0u);
    battle->DestroyNow();
    EXPECT_EQ(GetLiveIF7Mode(), nullptr);
}

}  // namespace

namespace {

TEST(IF7Camera, LeansInOnlyForTheListedOpponentMotions) {
    struct Case {
        int32_t motion;
        bool lean;
    };
    for (const Case c : {Case{2905, true}, Case{2906, false}, Case{2907, true}, Case{2908, false}, Case{2909, true},
                         Case{2918, true}, Case{2919, false}, Case{2934, false}, Case{2935, true}, Case{2937, true},
                         Case{2938, false}, Case{0, false}})
        EXPECT_EQ(IsIF7CameraMotion(c.motion), c.lean) << c.motion;
}

}  // namespace

namespace {

TEST_F(IF7Battle, TheSharedRenderValueIsTheBattlesUnderItsFlagsAndGoesBackAfter) {
    struct Case {
        int32_t set1288, set1289, set1294, set1295, during;
    };
    for (const Case c : {Case{0, 0, 0, 0, 7}, Case{1, 0, 0, 0, 1}, Case{1, 1, 0, 0, 7}, Case{0, 0, 1, 0, 1},
                         Case{0, 0, 1, 1, 7}, Case{1, 1, 1, 0, 1}}) {
        CScenarioState::SetNamedFlag(1288, c.set1288);
        CScenarioState::SetNamedFlag(1289, c.set1289);
        CScenarioState::SetNamedFlag(1294, c.set1294);
        CScenarioState::SetNamedFlag(1295, c.set1295);
        GetSharedRenderState().value = 7;
        CActionIF7* battle = Make();
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(GetSharedRenderState().value, c.during) << c.set1288 << c.set1289 << c.set1294 << c.set1295;
        GetSharedRenderState().value = 5;  // whatever the battle's draws did with it
        battle->DestroyNow();
        EXPECT_EQ(GetSharedRenderState().value, 7);
    }
    for (int32_t n : {1288, 1289, 1294, 1295}) CScenarioState::SetNamedFlag(n, 0);
    GetSharedRenderState().value = 0;
}

// A battle with the player in slot 0 and one opponent in slot 1, and the world-object owner.
class IF7Fighters : public IF7Battle {
protected:
    void SetUp() override {
        IF7Battle::SetUp();
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        player = Place(0, kRolePlayer);
        opponent = Place(1, kRoleEnemy);
        fighters->playerSlot = 0;
        fighters->activeOpponentMask = SlotBit(1);
        g_IF7SwapOn = false;
    }
    void TearDown() override {
        IF7Battle::TearDown();
        g_ReactiveObjectFactory = nullptr;
        g_IF7SwapOn = false;
    }
    Fighter* Place(int32_t slot, uint8_t role) {
        FighterSpawnRecord r = fighter_test::Record(role);
        r.slot = uint8_t(slot);
        auto* f = new Fighter(r, fighters);
        f->OnSetup();
        fighters->aliveMask |= SlotBit(slot);
        return f;
    }
    CActionIF7* Battle() {
        CActionIF7* battle = Make();
        battle->SetupBattle();
        return battle;
    }
    reactive_object* Give(Fighter* f, const char* name, int32_t kind) {
        uint32_t id = kEntityNoId;
        reactive_object* o = arms->SpawnObjectByName(name, 0, 1, 1, &id);
        o->params.kind = kind;
        f->HoldObject(o, 1, 0);
        return o;
    }
    static bool HasKey(const reactive_object* o, const char* name) {
        uint8_t key[16];
        MakeUpperNameKey16(name, key);
        return std::memcmp(o->params.key, key, sizeof key) == 0;
    }

    CActArmsDispose* arms = nullptr;
    CActionFighterManager* fighters = nullptr;
    Fighter* player = nullptr;
    Fighter* opponent = nullptr;
};

// The clock running out knocks the player out once: a player brought back afterwards stays up.
TEST_F(IF7Fighters, TheClockRunningOutKnocksThePlayerOutOnce) {
    CActionIF7* battle = Battle();
    battle->StartTimer();
    battle->m_timeLeft = 3;
    battle->LateUpdate();
    battle->LateUpdate();
    EXPECT_EQ(player->IsDead(), 0);
    EXPECT_EQ(opponent->IsDead(), 0);
    battle->LateUpdate();
    EXPECT_EQ(battle->m_timeLeft, 0);
    EXPECT_EQ(player->IsDead(), 1);
    EXPECT_EQ(player->GetHealth(), 0);
    EXPECT_EQ(opponent->IsDead(), 0);
    EXPECT_NE(battle->m_if7Flags & kIF7TimeUp, 0u);
    player->Revive();
    for (int32_t frame = 0; frame < 10; ++frame) battle->LateUpdate();
    EXPECT_EQ(player->IsDead(), 0);
    EXPECT_EQ(battle->m_knockOuts, 1);
}

TEST_F(IF7Fighters, TheSwapWritesItsWordIntoBothFightersDraws) {
    ASSERT_EQ(fighters->GetFighter(0), player);
    ASSERT_EQ(fighters->GetFighter(1), opponent);
    CActionIF7* battle = Battle();
    battle->ToggleSwap();
    EXPECT_TRUE(g_IF7SwapOn);
    EXPECT_EQ(player->GetDraw()->m_effectFlagWord, kIF7SwapOnWord);
    EXPECT_EQ(opponent->GetDraw()->m_effectFlagWord, kIF7SwapOnWord);
    battle->ToggleSwap();
    EXPECT_FALSE(g_IF7SwapOn);
    EXPECT_EQ(player->GetDraw()->m_effectFlagWord, kIF7SwapOffWord);
    EXPECT_EQ(opponent->GetDraw()->m_effectFlagWord, kIF7SwapOffWord);
}

TEST_F(IF7Fighters, TheSwapTimerWaitsADrawnLengthWhileOffAndThreeHundredSixtyFramesWhileOn) {
    CActionIF7* battle = Battle();
    g_Random15State = 0;  // next value 127: 360 + (127 >> 5) % 480 = 363 frames
    IF7RunSwapTimer(&battle->m_mode, true);
    for (int32_t frame = 1; frame < 363; ++frame) battle->LateUpdate();
    EXPECT_FALSE(g_IF7SwapOn);
    battle->LateUpdate();
    EXPECT_TRUE(g_IF7SwapOn);
    EXPECT_EQ(battle->m_swapTimer.left, 360);
    for (int32_t frame = 1; frame < 360; ++frame) battle->LateUpdate();
    EXPECT_TRUE(g_IF7SwapOn);
    battle->LateUpdate();
    EXPECT_FALSE(g_IF7SwapOn);
    // Off again: the next length is drawn, within 360-839.
    EXPECT_GE(battle->m_swapTimer.left, 360);
    EXPECT_LE(battle->m_swapTimer.left, 839);
    // Stopped: no more toggles.
    IF7RunSwapTimer(&battle->m_mode, false);
    for (int32_t frame = 0; frame < 900; ++frame) battle->LateUpdate();
    EXPECT_FALSE(g_IF7SwapOn);
}

TEST_F(IF7Fighters, ArmingAnOpponentMarksItsPropAndPutsTheMatchingNewOneInItsFreeHand) {
    struct Case {
        int32_t heldKind;
        const char* spawned;
    };
    for (const Case c : {Case{25, "ZADOD3020"}, Case{3, "WEOKU0004"}}) {
        opponent->DropHeldObjects();
        reactive_object* held = Give(opponent, "WEHELD", c.heldKind);
        ASSERT_EQ(opponent->m_arms.GetObjectInHand(1), held);
        CActionIF7* battle = Battle();
        IF7ReportSlot(&battle->m_mode, 1);  // the gunman starts its armed phase
        battle->LateUpdate();
        EXPECT_NE(held->state & kIF7ArmedBit, 0u);
        reactive_object* armed = opponent->m_arms.GetObjectInHand(0);
        ASSERT_NE(armed, nullptr) << c.heldKind;
        EXPECT_TRUE(HasKey(armed, c.spawned)) << c.spawned;
        EXPECT_EQ(battle->m_mode.reportedSlot, -1);  // taken once
        battle->LateUpdate();
        EXPECT_EQ(opponent->m_arms.GetObjectInHand(0), armed);
        battle->DestroyNow();
    }
}

TEST_F(IF7Fighters, ArmingWithoutAWorldObjectOwnerOrALiveOpponentHandsNothingOver) {
    CActionIF7* battle = Battle();
    battle->ArmEnemy(5);  // no fighter there
    battle->ArmEnemy(-1);
    EXPECT_EQ(opponent->m_arms.GetHeldMask(), 0u);
    arms->DestroyNow();
    battle->ArmEnemy(1);
    EXPECT_EQ(opponent->m_arms.GetHeldMask(), 0u);
}

TEST_F(IF7Fighters, TheTrailsFollowTheFightersAndStartAgainFifteenFramesAfterARestart) {
    player->SetPosition(EntityVec4{1.0f, 2.0f, 3.0f, 0.0f});
    opponent->SetPosition(EntityVec4{-4.0f, 0.0f, 8.0f, 0.0f});
    CActionIF7* battle = Battle();
    battle->LateUpdate();
    float expected[2][16];
    player->GetBoneMatrix(IF7Trail::kBones[0], expected[0]);
    opponent->GetBoneMatrix(IF7Trail::kBones[17], expected[1]);
    EXPECT_EQ(battle->m_trails[0].steps, 1u);
    EXPECT_FLOAT_EQ(battle->m_trails[0].points[0][0][0], expected[0][12]);
    EXPECT_FLOAT_EQ(battle->m_trails[0].points[0][0][2], expected[0][14]);
    EXPECT_FLOAT_EQ(battle->m_trails[1].points[8][1][0], expected[1][12]);
    EXPECT_FLOAT_EQ(battle->m_trails[1].points[8][1][2], expected[1][14]);

    IF7RestartTrails(&battle->m_mode);
    battle->LateUpdate();  // taken over: both trails cleared and waiting
    for (const IF7Trail& t : battle->m_trails) {
        EXPECT_FALSE(t.running);
        EXPECT_EQ(t.steps, 0u);
        EXPECT_EQ(t.points[0][0][0], 0.0f);
    }
    for (int32_t frame = 2; frame < 15; ++frame) battle->LateUpdate();
    EXPECT_FALSE(battle->m_trails[0].running);
    battle->LateUpdate();
    EXPECT_TRUE(battle->m_trails[0].running);
    EXPECT_TRUE(battle->m_trails[1].running);
    battle->LateUpdate();
    EXPECT_EQ(battle->m_trails[0].steps, 1u);

    // The teleport restarts the opponent's trail at once; the player's runs on.
    battle->BeginTeleport();
    EXPECT_TRUE(battle->m_trails[1].running);
    EXPECT_EQ(battle->m_trails[1].steps, 0u);
    EXPECT_EQ(battle->m_trails[0].steps, 1u);
}

}  // namespace

namespace {

// "pjs_if7" with both gauge objects made of a frame node (alpha 0x80) and two bar pieces of 100 and 300 units,
// side by side.
zelk_test::CsbProjectSpec IF7BarProject() {
    zelk_test::CsbProjectSpec p = zelk_test::simple_csb(kIF7ObjCount);
    for (int32_t bar : {int32_t(kIF7ObjBar0), int32_t(kIF7ObjBar1)}) {
        zelk_test::CsbObjectSpec o;
        zelk_test::CsbNodeSpec frame;
        frame.number = 0;
        frame.width = 400.0f;
        frame.height = 20.0f;
        frame.colour = 0x80FFFFFFu;
        zelk_test::CsbNodeSpec a;
        a.parent = 0;
        a.number = 1;
        a.x = 50.0f;
        a.y = 30.0f;
        a.width = 100.0f;
        a.height = 20.0f;
        zelk_test::CsbNodeSpec b = a;
        b.number = 2;
        b.x = 250.0f;
        b.width = 300.0f;
        o.nodes = {frame, a, b};
        o.anims = {zelk_test::CsbAnimSpec{0, 0, 0, {}}};
        p.objects[size_t(bar)] = o;
    }
    return p;
}

class IF7GaugeDraw : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
    }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
        g_pFont = nullptr;
    }
    CActionIF7GaugeManager* Gauges(int32_t twoGauges) {
        auto* gauges = dynamic_cast<CActionIF7GaugeManager*>(CreateAction(kIF7GaugeManagerActionId, nullptr));
        if (gauges == nullptr) return nullptr;
        zelk_test::CseProjects::Pump();
        gauges->Update();
        gauges->SetBattle(nullptr, 9059, twoGauges);
        gauges->ShowGauges();
        return gauges;
    }
    // The bar pieces drawn (white at the frame's alpha, at the bars' draw order), in drawing order.
    std::vector<zelk_test::DrawnQuad> Bars(CActionIF7GaugeManager* gauges) {
        batch.clear();
        gauges->Draw();
        std::vector<zelk_test::DrawnQuad> bars;
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
            if (q.colour[0] == 0x80FFFFFFu && q.priority == 0xB000) bars.push_back(q);
        return bars;
    }

    CActionManager manager;
    zelk_test::CseProjects projects{{{kIF7LayoutName, IF7BarProject()}}};
    zelk_test::ScopedBatchList batch;
    CFont font;
};

TEST_F(IF7GaugeDraw, EachBarFillsItsPiecesByItsShareThePlayersFromTheNearEndTheOpponentsFromTheFar) {
    CActionIF7GaugeManager* gauges = Gauges(1);
    ASSERT_NE(gauges, nullptr);
    ASSERT_TRUE(gauges->GetLayout()->IsBuilt());
    gauges->SetPlayerHealth(700, 1400);    // half of the fixed health
    gauges->SetOpponentHealth(75, 100);    // three quarters
    gauges->SmoothGauges(1);
    const auto bars = Bars(gauges);
    ASSERT_EQ(bars.size(), 4u);
    // Player: the first piece (a quarter of the bar) whole, the second a third of its 300 units, each over
    // its node (pieces centred at x 50 and 250, y 30).
    EXPECT_FLOAT_EQ(bars[0].left(), 0.0f);
    EXPECT_FLOAT_EQ(bars[0].top(), 20.0f);
    EXPECT_FLOAT_EQ(bars[1].left(), 100.0f);
    EXPECT_FLOAT_EQ(bars[1].top(), 20.0f);
    EXPECT_FLOAT_EQ(bars[0].width(), 100.0f);
    EXPECT_FLOAT_EQ(bars[1].width(), 100.0f);
    EXPECT_FLOAT_EQ(bars[1].left() - bars[0].left(), 100.0f);
    EXPECT_FLOAT_EQ(bars[0].height(), 20.0f);
    EXPECT_FLOAT_EQ(bars[1].uv[0], 0.0f);
    EXPECT_NEAR(bars[1].uv[2], 1.0f / 3.0f, 1e-5f);
    // Opponent: the second piece two thirds full, from its far end, its texture start moved.
    EXPECT_FLOAT_EQ(bars[2].width(), 100.0f);
    EXPECT_NEAR(bars[3].width(), 200.0f, 1e-3f);
    EXPECT_FLOAT_EQ(bars[2].right(), 100.0f);
    EXPECT_NEAR(bars[3].right(), 400.0f, 1e-3f);
    EXPECT_FLOAT_EQ(bars[3].top(), 20.0f);
    EXPECT_NEAR(bars[3].uv[0], 1.0f / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(bars[3].uv[2], 1.0f);
}

TEST_F(IF7GaugeDraw, APieceStartingAtOrPastTheRatioIsNotDrawnAndOneGaugeDrawsOneBar) {
    CActionIF7GaugeManager* gauges = Gauges(0);
    ASSERT_NE(gauges, nullptr);
    gauges->SetPlayerHealth(280, 1400);  // a fifth: only within the first piece
    gauges->SetOpponentHealth(100, 100);
    gauges->SmoothGauges(1);
    auto bars = Bars(gauges);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0].width(), 80.0f, 1e-3f);
    gauges->SetPlayerHealth(0, 1400);
    gauges->SmoothGauges(1);
    EXPECT_TRUE(Bars(gauges).empty());
    // A health above the fixed 1400 fills the bar and no more.
    gauges->SetPlayerHealth(3000, 3000);
    gauges->SmoothGauges(1);
    bars = Bars(gauges);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_FLOAT_EQ(bars[1].width(), 300.0f);
}

// The treatment as the screen effects receive it.
class IF7ScreenTreatment : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        made = GetScreenEffectManager() == nullptr;
        if (made) CreateScreenEffectManager();
        effects = GetScreenEffectManager();
        ASSERT_NE(effects, nullptr);
        base.hlsShift = 2.0f;
        base.scAmount = 0.5f;
        base.flags = 0xFF;
        base.tone[0].scA = -0.5f;
        effects->Start(kScreenEffectColorCorrect, &base);
    }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
        if (made) DestroyScreenEffectManager();
    }
    ColorCorrectParams ColourCorrection() const {
        ColorCorrectParams p;
        if (CScreenEffectBase* e = effects->Effect(kScreenEffectColorCorrect)) e->GetParams(&p);
        return p;
    }
    CActionManager manager;
    CScreenEffectManager* effects = nullptr;
    ColorCorrectParams base;
    bool made = false;
};

TEST_F(IF7ScreenTreatment, TheSnapshotKeepsTheCorrectionInForceAndThePulseAndDarkeningRideOnIt) {
    auto* effect = dynamic_cast<CActionIF7Effect*>(CreateAction(kIF7EffectActionId, nullptr));
    ASSERT_NE(effect, nullptr);
    effect->Update();  // nothing before the snapshot
    EXPECT_FLOAT_EQ(ColourCorrection().hlsShift, 2.0f);
    effect->Snapshot();
    EXPECT_EQ(effect->m_active, 1);
    EXPECT_FLOAT_EQ(effect->m_snapshot.scAmount, 0.6f);
    EXPECT_EQ(effect->m_snapshot.flags, 0x2u);
    // Once only: a second snapshot takes nothing new.
    ColorCorrectParams other = base;
    other.scAmount = 9.0f;
    effects->Start(kScreenEffectColorCorrect, &other);
    effect->Snapshot();
    EXPECT_FLOAT_EQ(effect->m_snapshot.scAmount, 0.6f);

    effect->Update();
    ColorCorrectParams p = ColourCorrection();
    EXPECT_EQ(p.flags, 0x7u);
    EXPECT_FLOAT_EQ(p.hlsShift, 8.0f);  // 2 + 6 + 0.3 sin 0
    EXPECT_FLOAT_EQ(p.scAmount, 0.6f);
    EXPECT_FLOAT_EQ(p.tone[0].scA, -0.5f);
    // A quarter of the way round the pulse (60 frames), at its top.
    for (int32_t frame = 1; frame < 61; ++frame) effect->Update();
    EXPECT_NEAR(ColourCorrection().hlsShift, 8.3f, 1e-4f);

    // Darkening grows by 1/30 a frame to 0.8 below the snapshot, never past -1; then shrinks back.
    effect->SetFadeMode(1);
    effect->Update();
    EXPECT_NEAR(ColourCorrection().tone[0].scA, -0.5f - 0.8f / 30.0f, 1e-5f);
    for (int32_t frame = 0; frame < 40; ++frame) effect->Update();
    EXPECT_FLOAT_EQ(effect->m_darkening, 1.0f);
    EXPECT_FLOAT_EQ(ColourCorrection().tone[0].scA, -1.0f);
    effect->SetFadeMode(2);
    for (int32_t frame = 0; frame < 40; ++frame) effect->Update();
    EXPECT_FLOAT_EQ(effect->m_darkening, 0.0f);
    EXPECT_FLOAT_EQ(ColourCorrection().tone[0].scA, -0.5f);

    FocusBlurParams lens;
    ASSERT_NE(effects->Effect(kScreenEffectFocusBlur), nullptr);
    effects->Effect(kScreenEffectFocusBlur)->GetParams(&lens);
    EXPECT_FLOAT_EQ(lens.blurSigma, 10.0f);
    EXPECT_FLOAT_EQ(lens.nearStart, 0.1f);
    EXPECT_FLOAT_EQ(lens.nearPower, 20.0f);
    EXPECT_EQ(lens.nearAlpha, 255u);
    EXPECT_FLOAT_EQ(lens.farStart, -0.1f);
    EXPECT_FLOAT_EQ(lens.farPower, 200.0f);
    EXPECT_EQ(lens.farAlpha, 64u);
    EXPECT_EQ(lens.focusMode, 1);
    EXPECT_EQ(lens.focusNode, 0u);
    EXPECT_FLOAT_EQ(lens.layerValue, 1.5f);

    // Gone: the correction and the lens are back to their defaults.
    effect->DestroyNow();
    const ColorCorrectParams after = ColourCorrection();
    EXPECT_FLOAT_EQ(after.hlsShift, ColorCorrectParams().hlsShift);
    EXPECT_FLOAT_EQ(after.tone[0].scA, ColorCorrectParams().tone[0].scA);
    FocusBlurParams lensAfter;
    if (CScreenEffectBase* e = effects->Effect(kScreenEffectFocusBlur)) e->GetParams(&lensAfter);
    EXPECT_FLOAT_EQ(lensAfter.layerValue, FocusBlurParams().layerValue);
}

}  // namespace

namespace {

TEST_F(IF7Battle, TheStartEffectIsKeptAndGoesWithTheBattle) {
    auto* ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    zelk_test::add_ptc_bodies(*ptc, {122320001});
    CActionIF7* battle = Make();
    battle->SetupBattle();
    const size_t before = ptc->LiveCount();
    battle->StartBattle();
    ASSERT_NE(battle->m_effects[0].get(), nullptr);
    EXPECT_EQ(battle->m_effects[0]->m_startParam, 22);
    EXPECT_EQ(ptc->LiveCount(), before + 1);
    battle->DestroyNow();
    EXPECT_EQ(ptc->LiveCount(), before);
}

}  // namespace

namespace {

TEST_F(IF7Fighters, TheSecondGaugeFollowsTheFightingOpponentAndShowsNothingWithoutOne) {
    CActionIF7* battle = Battle();
    battle->StartBattle();
    for (int32_t frame = 0; frame < kIF7GaugeDelay; ++frame) battle->LateUpdate();
    CActionIF7GaugeManager* gauges = battle->GetGauges();
    ASSERT_NE(gauges, nullptr);
    EXPECT_EQ(battle->GetTarget(), opponent);
    EXPECT_EQ(gauges->m_opponentHealth, uint16_t(opponent->GetHealth()));
    EXPECT_EQ(gauges->m_opponentMaximum, uint16_t(opponent->GetMaxHealth()));
    EXPECT_EQ(gauges->m_playerHealth, uint16_t(player->GetHealth()));
    // The opponent no longer fights: no target, an empty second bar.
    fighters->activeOpponentMask = 0;
    battle->LateUpdate();
    EXPECT_EQ(battle->GetTarget(), nullptr);
    EXPECT_EQ(gauges->m_opponentHealth, 0);
    EXPECT_EQ(gauges->m_opponentMaximum, 1);
}

}  // namespace

#include "src/camera/camera_if7.h"
#include "src/camera/camera_manager.h"

namespace {

// The id-18 battle (row 1) puts its two props into the world; the other battles none.
TEST_F(IF7Fighters, TheBattleOfIdEighteenSpawnsItsTwoProps) {
    for (const int32_t id : {18, 17}) {
        fighters->battleEventIndex = id;
        CActionIF7* battle = Battle();
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(battle->GetBattleRow(), id == 18 ? 1 : 0);
        for (const uint32_t prop : battle->m_props) EXPECT_EQ(prop != 0u, id == 18) << id;
        // High above the arena the props are kept: they never fade out for leaving the world box.
        for (const uint32_t prop : battle->m_props) {
            if (prop == 0u) continue;
            reactive_object* object = nullptr;
            for (uint64_t i = 0; i < arms->objectCount; ++i)
                if (arms->objects[i]->GetId() == prop) object = arms->objects[i];
            ASSERT_NE(object, nullptr);
            EXPECT_NE(object->state & kObjNoWorldFade, 0u);
        }
        battle->DestroyNow();
    }
}

// The opponent's reaction (its counter to the player's attack) fades it out and, twelve frames later, puts it
// four units past the player on the line from it through him, facing him, and fades it back in.
TEST_F(IF7Fighters, TheOpponentsReactionTeleportsItBehindThePlayer) {
    player->SetPosition(EntityVec4{0.0f, 0.0f, 0.0f, 1.0f});
    opponent->SetPosition(EntityVec4{0.0f, 0.0f, -2.0f, 1.0f});
    CActionIF7* battle = Battle();
    IF7React(&battle->m_mode, 1);
    battle->LateUpdate();
    EXPECT_FLOAT_EQ(battle->m_fade.target, 0.0f);
    for (int32_t frame = 1; frame < 12; ++frame) battle->LateUpdate();
    EntityVec4 at{};
    opponent->GetPosition(&at);
    EXPECT_NEAR(at.z, 4.0f, 1e-4f);
    EXPECT_NEAR(at.x, 0.0f, 1e-4f);
    EXPECT_EQ(opponent->GetAngle() & 0xFFFF, 0x8000) << "turned toward the player";
    EXPECT_FLOAT_EQ(battle->m_fade.target, 1.0f);
    // The same reaction count teleports nothing more.
    opponent->SetPosition(EntityVec4{1.0f, 0.0f, 1.0f, 1.0f});
    for (int32_t frame = 0; frame < 20; ++frame) battle->LateUpdate();
    opponent->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 1.0f);
}

// The display switch fades the fighting opponent out through its draw: every frame the fade is below full,
// the opponent's next visibility pass draws with the fade's value as its opacity.
TEST_F(IF7Fighters, TheOpponentIsDrawnWithTheFadeWhileItIsNotFull) {
    CActionIF7* battle = Battle();
    battle->LateUpdate();
    EXPECT_EQ(opponent->m_oneShotAlphaFlag, 0) << "fully shown: the draw is left alone";
    IF7SetDisplay(&battle->m_mode, 0, true);
    float last = 1.0f;
    for (int32_t frame = 0; frame < 20; ++frame) {
        battle->LateUpdate();
        SCOPED_TRACE(frame);
        ASSERT_LT(battle->m_fade.value, 1.0f);
        EXPECT_EQ(opponent->m_oneShotAlphaFlag, 1);
        EXPECT_FLOAT_EQ(opponent->m_oneShotAlpha, battle->m_fade.value);
        EXPECT_LE(battle->m_fade.value, last);
        last = battle->m_fade.value;
        opponent->m_oneShotAlphaFlag = 0;  // the visibility pass takes it for one frame
    }
    EXPECT_EQ(last, 0.0f);
    EXPECT_FLOAT_EQ(opponent->m_fade, 1.0f) << "the distance fade is not the battle's";
}

// The battle's camera is made under the instance heap with its entity name; the start effect stays at the eye
// of the camera in use, along its line of sight.
TEST_F(IF7Battle, TheCameraIsNamedAndTheEffectsFollowTheLineOfSight) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    zelk_test::add_ptc_bodies(*ptc, {122320001});
    CActionIF7* battle = Make();
    battle->SetupBattle();
    battle->PrepareCamera();
    ASSERT_NE(battle->GetCamera(), nullptr);
    EXPECT_STREQ(battle->GetCamera()->GetName(), kIF7CameraName);
    battle->StartBattle();
    CPtcInstance* effect = battle->m_effects[0].get();
    ASSERT_NE(effect, nullptr);
    CCameraBase* current = cameras->GetCurrentCamera();
    ASSERT_NE(current, nullptr);
    const float eye[4] = {3.0f, 2.0f, 1.0f, 1.0f}, target[4] = {3.0f, 2.0f, 6.0f, 1.0f};
    current->SetEye(eye);
    current->SetTarget(target);
    battle->LateUpdate();
    const float* m = effect->GetWorldMatrix();
    EXPECT_FLOAT_EQ(m[12], 3.0f);
    EXPECT_FLOAT_EQ(m[13], 2.0f);
    EXPECT_FLOAT_EQ(m[14], 1.0f);
    EXPECT_NEAR(m[10], 1.0f, 1e-5f) << "its z axis along the line of sight";
}

// The player's attacks 442, 450 and 2415 lean the camera in at their first reaction frame (and swing it to the
// other side) and take the lean back at their second; another attack, or an attack id met anew, ends it.
TEST_F(IF7Battle, TheCameraLeansInBetweenTheTwoReactionFramesOfTheListedAttacks) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    CActionIF7* battle = Make();
    battle->SetupBattle();
    battle->PrepareCamera();
    CCameraIF7* camera = battle->GetCamera();
    ASSERT_NE(camera, nullptr);
    constexpr uint32_t kLean = 0x2, kSide = 0x4;
    struct Case {
        int32_t attack, first, second;
    };
    for (const Case c : {Case{442, 17, 20}, Case{450, 21, 24}, Case{2415, 19, 22}}) {
        SCOPED_TRACE(c.attack);
        battle->ReactToAttack(c.attack, c.first - 1);
        EXPECT_EQ(camera->m_flagWord & kLean, 0u);
        const uint32_t side = camera->m_flagWord & kSide;
        battle->ReactToAttack(c.attack, c.first);
        EXPECT_NE(camera->m_flagWord & kLean, 0u);
        EXPECT_NE(camera->m_flagWord & kSide, side);
        EXPECT_EQ(battle->m_if7Flags & 0x300u, 0x100u);
        battle->ReactToAttack(c.attack, c.first + 1);
        EXPECT_NE(camera->m_flagWord & kLean, 0u) << "held until the second frame";
        battle->ReactToAttack(c.attack, c.second);
        EXPECT_EQ(camera->m_flagWord & kLean, 0u);
        EXPECT_EQ(battle->m_if7Flags & 0x300u, 0x200u);
        // The first frame again in the same attack leans in again; a new attack undoes it and clears 0x200.
        battle->ReactToAttack(c.attack, c.first);
        EXPECT_NE(camera->m_flagWord & kLean, 0u);
        battle->ReactToAttack(1, c.second);
        EXPECT_EQ(camera->m_flagWord & kLean, 0u);
        EXPECT_EQ(battle->m_if7Flags & 0x300u, 0u);
    }
    // An attack that is not listed leans nothing at any frame.
    for (int32_t frame = 0; frame < 30; ++frame) battle->ReactToAttack(443, frame);
    EXPECT_EQ(camera->m_flagWord & kLean, 0u);
    EXPECT_EQ(battle->m_if7Flags & 0x300u, 0u);
}

// The fade spring comes to rest only when its speed is below 2^-121: a speed of 2^-121 is still carried.
TEST_F(IF7Battle, TheFadeSpringKeepsSpeedsDownToTwoToTheMinus121) {
    CActionIF7* battle = Make();
    ASSERT_NE(battle, nullptr);
    battle->SetupBattle();
    struct Case {
        float speed, after;
    };
    for (const Case c : {Case{0x1p-120f, 0x1p-121f}, Case{0x1p-118f, 0x1p-119f}, Case{0x1p-121f, 0.0f}}) {
        SCOPED_TRACE(c.speed);
        battle->m_fade.value = battle->m_fade.target = 0.5f;
        battle->m_fade.speed = c.speed;
        battle->LateUpdate();
        EXPECT_EQ(battle->m_fade.speed, c.after);
        EXPECT_EQ(battle->m_fade.value, 0.5f);
    }
}

}  // namespace

namespace {

// Once the battle row is set, the looping effect event is kept running from the next frame on, before the
// battle has started as well as after: whenever it has stopped, the battle's frame starts it again.
TEST_F(IF7Battle, TheLoopingEffectEventIsStartedAgainWheneverItStopsOnceTheRowIsSet) {
    auto* events = dynamic_cast<CActEffectEventPlay*>(CreateAction(kEffectEventPlayActionId, nullptr));
    ASSERT_NE(events, nullptr);
    constexpr int32_t kLoopEvent = 28;
    CActionIF7* battle = Make();
    battle->LateUpdate();
    EXPECT_FALSE(events->IsActive(kLoopEvent)) << "no battle row yet: nothing is started";
    battle->SetupBattle();
    ASSERT_GE(battle->GetBattleRow(), 0);
    battle->LateUpdate();
    EXPECT_TRUE(events->IsActive(kLoopEvent)) << "started before the battle starts";
    events->Release(kLoopEvent);
    ASSERT_FALSE(events->IsActive(kLoopEvent));
    battle->LateUpdate();
    EXPECT_TRUE(events->IsActive(kLoopEvent)) << "started again after it stopped";
    battle->StartBattle();
    events->Release(kLoopEvent);
    battle->LateUpdate();
    EXPECT_TRUE(events->IsActive(kLoopEvent)) << "and once the battle has started";
}

}  // namespace
