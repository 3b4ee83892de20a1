// The battle start: the motion a fighter chooses at set-up and the one it plays on its first drawn frame.
#include <gtest/gtest.h>

#include "src/fighter/enemy.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/npc.h"
#include "src/human_draw.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "tests/src/fighter/enemy_fixture.h"
#include "tests/src/fighter/player_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {
namespace battle_start_test {

using enemy_fixture::Rec;

bool StateChangePending(const Fighter& f) {
    return f.requestedState != f.state || f.queuedState != kFighterStateNone || (f.stateFlags & kStateFlagReenter);
}

constexpr int32_t kBattleStartKind = 18;     // an enemy kind whose battle-start motion is fixed
constexpr int32_t kBattleStartMotion = 4200;
constexpr uint32_t kSceneEventMotion = 1u << 29;
constexpr uint32_t kSceneNoEventMotion = 1u << 27;
constexpr uint32_t kSceneDone = 1u << 25;

// A scene that runs (second value 1) for the life of the object.
struct RunningScene {
    RunningScene() {
        FighterWorldServices s;
        s.sceneRunning = [] { return 1; };
        s.sceneSecondValue = [] { return 1; };
        SetFighterWorldServices(s);
    }
    ~RunningScene() { SetFighterWorldServices(FighterWorldServices{}); }
};

void Drawn(Fighter& f) {
    if (f.m_humanDraw != nullptr) f.m_humanDraw->m_state = CHumanDraw::kReady;
}

// On its first drawn frame with the world running, an enemy plays its battle-start motion and comes back to
// neutral from it; an event mission and a battle without a start motion play none and leave the state alone.
TEST(BattleStart, TheFirstDrawnFramePlaysTheBattleStartMotionOnce) {
    struct Case {
        const char* name;
        bool drawn, locked;
        uint32_t missionAttributes;
        int32_t missionNumber;  // 0: no current mission
        int32_t motion;         // the motion playing after the frame (0: the start played none)
        bool toNeutral;
    };
    const Case cases[] = {
        {"drawn, world running", true, false, 0xFFFFFFFFu, 0, kBattleStartMotion, true},
        {"not drawn yet", false, false, 0xFFFFFFFFu, 0, 0, false},
        {"manager locked", true, true, 0xFFFFFFFFu, 0, 0, false},
        {"event mission", true, false, 0xFFFFFFFFu, 10000, 0, false},
        {"no battle-start motion", true, false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        CActionFighterManager* m = slots.Manager();
        const uint32_t savedAttributes = MissionAttributeStandIn;
        MissionAttributeStandIn = c.missionAttributes;
        CMission mission;
        mission.m_number = c.missionNumber;
        if (c.missionNumber != 0) CurrentMissionStandIn = &mission;
        Enemy e(Rec(kBattleStartKind));
        slots.Place(1, &e);
        e.OnSetup();
        e.UpdateStateChange();
        const int32_t before = e.fightMotion.motionId;
        if (c.drawn) Drawn(e);
        m->SetLocked(c.locked ? 1 : 0);
        e.requestedState = e.state;
        e.stateFlags &= ~kStateFlagReenter;
        e.BeginFrame();
        EXPECT_EQ(e.fightMotion.motionId, c.motion != 0 ? c.motion : before) << c.name;
        EXPECT_EQ(StateChangePending(e), c.toNeutral) << c.name;
        if (c.toNeutral) {
            EXPECT_EQ(e.neutralEntryMode, 5) << c.name;
        }
        const bool started = c.drawn && !c.locked;
        EXPECT_EQ((e.sceneFlags & kSceneDone) != 0, started) << c.name;
        EXPECT_EQ((e.sceneFlags & (1u << 31)) != 0, !started) << c.name;
        // The start happens once: a later frame plays nothing again.
        if (started) {
            e.fightMotion.Play(300);
            e.BeginFrame();
            EXPECT_EQ(e.fightMotion.motionId, 300) << c.name;
        }
        m->SetLocked(0);
        CurrentMissionStandIn = nullptr;
        MissionAttributeStandIn = savedAttributes;
    }
}

// A mannequin stands in the wait state until a script asks otherwise: its first drawn frame, the battle start,
// leaves it there.
TEST(BattleStart, AMannequinStaysInTheWaitStateThroughItsFirstDrawnFrame) {
    zelk_test::TestFighterSlots slots;
    Mannequin dummy(Rec(4, kRoleMannequin, 250));
    slots.Place(1, &dummy, kRoleMannequin);
    dummy.OnSetup();
    dummy.UpdateStateChange();
    ASSERT_EQ(dummy.GetState(), kStateWait);
    const int32_t motion = dummy.fightMotion.motionId;
    Drawn(dummy);
    for (int frame = 0; frame < 3; ++frame) {
        dummy.BeginFrame();
        dummy.UpdateStateChange();
    }
    EXPECT_EQ(dummy.GetState(), kStateWait);
    EXPECT_EQ(dummy.fightMotion.motionId, motion);
}

// Set up while the world is held during a scene, an enemy takes its battle-start motion as its event motion
// and plays it once the world runs on; without a scene, or with spawn flag 30, it has none.
TEST(BattleStart, AnEnemySetUpDuringAHeldSceneTakesItsStartAsItsEventMotion) {
    struct Case {
        const char* name;
        bool scene, locked;
        uint32_t spawnFlags;
        int32_t eventMotion;
    };
    const Case cases[] = {
        {"held scene", true, true, 0, kBattleStartMotion},
        {"held, no scene", false, true, 0, 0},
        {"scene, world running", true, false, 0, 0},
        {"held scene, spawn flag 30", true, true, 1u << 30, 0},
    };
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        CActionFighterManager* m = slots.Manager();
        RunningScene* scene = c.scene ? new RunningScene : nullptr;
        FighterSpawnRecord r = Rec(kBattleStartKind);
        r.flags |= c.spawnFlags;
        Enemy e(r);
        slots.Place(1, &e);
        m->SetLocked(c.locked ? 1 : 0);
        e.OnSetup();
        EXPECT_EQ(e.GetEventMotion(), c.eventMotion) << c.name;
        EXPECT_EQ(e.sceneFlags & (kSceneEventMotion | kSceneNoEventMotion),
                  c.eventMotion != 0 ? kSceneEventMotion : kSceneNoEventMotion)
            << c.name;
        if (c.eventMotion != 0) {
            // Drawn while the scene still holds the world: the event motion plays through the scene.
            e.UpdateStateChange();
            Drawn(e);
            e.fightMotion.Play(300);
            e.BeginFrame();
            EXPECT_EQ(e.fightMotion.motionId, c.eventMotion) << c.name;
            EXPECT_EQ(e.neutralEntryMode, 5) << c.name;
            EXPECT_NE(e.sceneFlags & (1u << 30), 0u) << c.name;
            EXPECT_EQ(e.sceneFlags & kSceneDone, 0u) << c.name;
            // The scene over and the world running: the fighter comes back to neutral from the scene.
            delete scene;
            scene = nullptr;
            m->SetLocked(0);
            e.UpdateStateChange();
            e.BeginFrame();
            EXPECT_EQ(e.neutralEntryMode, 6) << c.name;
            EXPECT_NE(e.stateFlags & (1u << 11), 0u) << c.name;
            EXPECT_NE(e.sceneFlags & kSceneDone, 0u) << c.name;
        }
        delete scene;
        m->SetLocked(0);
    }
}

// A scene that begins while the battle is held returns a fighter without an event motion to neutral at once
// (entry mode 0) and leaves it none for the battle start; the scene is taken once.
TEST(BattleStart, ASceneBeginningMidBattleReturnsTheFighterToNeutral) {
    zelk_test::TestFighterSlots slots;
    CActionFighterManager* m = slots.Manager();
    Enemy e(Rec(kBattleStartKind));
    slots.Place(1, &e);
    e.OnSetup();
    e.UpdateStateChange();
    Drawn(e);
    m->SetLocked(1);
    e.BeginFrame();  // no scene yet
    EXPECT_FALSE(StateChangePending(e));
    RunningScene* scene = new RunningScene;
    e.BeginFrame();
    EXPECT_TRUE(StateChangePending(e));
    EXPECT_EQ(e.neutralEntryMode, 0);
    EXPECT_NE(e.sceneFlags & (1u << 30), 0u);
    EXPECT_NE(e.sceneFlags & kSceneNoEventMotion, 0u);
    e.UpdateStateChange();
    e.neutralEntryMode = 1;
    e.BeginFrame();  // the same scene does not start again
    EXPECT_FALSE(StateChangePending(e));
    EXPECT_EQ(e.neutralEntryMode, 1);
    delete scene;
    m->SetLocked(0);
}

using BattleStartPlayer = player_test::PlayerTest;

// The player starts its battle with the motion of what it holds.
TEST_F(BattleStartPlayer, ThePlayerPlaysTheStartMotionOfWhatItHolds) {
    Hodan* p = MakePlayer(3);
    EXPECT_EQ(p->GetEventMotion(), 0);
    p->held[0].kind = 10;
    p->UpdateStateChange();
    p->BeginFrame();
    EXPECT_EQ(p->fightMotion.motionId, 4229);
    EXPECT_EQ(p->neutralEntryMode, 5);
}

}  // namespace battle_start_test
}  // namespace
