// The battle's staging steps that reach into the world: the fence around an encounter, the onlookers at its
// walls, the arena's shows, the opening heat action held unskippable, its end pause kept until the fight
// camera, and the fight camera's flags.
#include <gtest/gtest.h>

#include <string>

#include "src/action/action_camera.h"
#include "src/action/action_superstar.h"
#include "src/colosseum/arena_match.h"
#include "src/entity/wall.h"
#include "src/fighter/stalker_manager.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/mission/mission.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "src/mission/mission_battle.h"
#include "src/mission/mission_kinds.h"
#include "src/mission/mission_stack.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/path_graph.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {
namespace battle_staging {

// A path graph that remembers the circle it was asked about and offers no crossings.
class CircleSpyGraph : public PathGraph {
public:
    uint32_t FindCircleCrossings(const EntityVec4& centre, float radius, float, int32_t, PathCrossing*,
                                 uint32_t) override {
        ++calls;
        lastCentre = centre;
        lastRadius = radius;
        return 0;
    }
    int32_t calls = 0;
    EntityVec4 lastCentre{};
    float lastRadius = 0.0f;
};

class BattleStaging : public BattleMissionGame {
protected:
    void TearDown() override {
        WandererPathGraphSlot() = nullptr;
        BattleMissionGame::TearDown();
    }
    // A motion manager with no archive on its way in (the two it asks for at its creation given back).
    static void MotionManagerAtRest() {
        auto* motions = dynamic_cast<MotionManager*>(CreateAction(4, nullptr));
        ASSERT_NE(motions, nullptr);
        motions->ReleaseArchive(Motion::kArchivePattern);
        motions->ReleaseArchive(Motion::kArchiveCommon);
    }
    // Whether the mission holds a request of the action.
    bool Owns(int32_t id) const {
        for (int32_t i = 0; i < kMissionOwnedActions; ++i)
            if (mission->m_ownedActions[i] == id) return true;
        return false;
    }
};

TEST_F(BattleStaging, AnEncounterAtTheSavedSpotIsFencedThereAndOtherFieldFightsGoOnToPlaceTheirGroup) {
    CircleSpyGraph graph;
    WandererPathGraphSlot() = &graph;
    const float saved[4] = {12.0f, 1.5f, -7.0f, 0.0f};
    CMissionStack::SetSavedPosition(saved);
    UseFight({});
    auto* stalkers = new CActStalkerManager(kStalkerManagerActionId, 11, 2, kActionNoParent);
    struct Case {
        bool wall;
        int32_t inField;
        int32_t encounterKind;
        int32_t retrying;
        int32_t next;
        bool fenced;
    };
    const Case cases[] = {
        {true, 1, 1, 0, 7, true},   {true, 1, 1, 1, 8, true},  // the encounter at the saved spot
        {true, 1, 0, 0, 11, false},                            // a field fight: its group is placed first
        {true, 0, 1, 0, 7, false},  {false, 1, 1, 0, 7, false},  // staged, or no wall action
    };
    for (const Case& c : cases) {
        if (c.wall && GetActionById(kBattleAreaWallActionId) == nullptr) CreateAction(kBattleAreaWallActionId, nullptr);
        if (!c.wall && GetActionById(kBattleAreaWallActionId) != nullptr) {
            GetActionById(kBattleAreaWallActionId)->DestroyNow();
        }
        ASSERT_EQ(GetActionById(kBattleAreaWallActionId) != nullptr, c.wall);
        graph.calls = 0;
        // A follower of a watching kind that the fight's start is to record.
        stalkers->kinds[0] = 0;
        stalkers->stalkerIds[0] = 0x00AB0001;
        stalkers->snapshotCount = 0;
        mission->m_inFieldFight = c.inField;
        mission->m_encounterKind = c.encounterKind;
        mission->m_retrying = c.retrying;
        mission->m_requestedPhase = -1;
        mission->RunPhase(10);
        EXPECT_EQ(mission->m_requestedPhase, c.next) << c.wall << c.inField << c.encounterKind << c.retrying;
        EXPECT_EQ(graph.calls, c.fenced ? 1 : 0) << c.wall << c.inField << c.encounterKind << c.retrying;
        // Every fight in the field fenced by a wall records its watching followers, except on a retry.
        const bool recorded = c.wall && c.inField != 0 && c.retrying == 0;
        EXPECT_EQ(stalkers->snapshotCount, recorded ? 1u : 0u) << c.wall << c.inField << c.encounterKind << c.retrying;
        if (c.fenced && graph.calls == 1) {
            EXPECT_EQ(graph.lastCentre.x, saved[0]);
            EXPECT_EQ(graph.lastCentre.y, saved[1]);
            EXPECT_EQ(graph.lastCentre.z, saved[2]);
            EXPECT_EQ(graph.lastRadius, 5.0f);
        }
    }
}

TEST_F(BattleStaging, AStreetFightInTheFieldLinesItsWallsWithTheWanderersOfItsArea) {
    auto* wanderers = dynamic_cast<CActionWandererManager*>(CreateAction(kWandererManagerActionId, nullptr));
    ASSERT_NE(wanderers, nullptr);
    MotionManagerAtRest();
    struct Case {
        int32_t p28;
        int32_t encounterKind;
        bool gathered;
    };
    for (const Case& c : {Case{0, 0, true}, Case{0, 1, false}, Case{1, 0, false}}) {
        CScenarioManager::Scenario s;
        s.kind = 1;
        s.ints[28] = c.p28;
        s.ints[35] = 1;
        UseFight(s);
        ASSERT_TRUE(wanderers->AddStartPoint(EntityVec4{1.0f, 0.0f, 1.0f, 0.0f}));
        const uint32_t before = wanderers->StartPointCount();
        mission->m_encounterKind = c.encounterKind;
        mission->m_requestedPhase = -1;
        mission->RunPhase(7);
        ASSERT_NE(mission->m_requestedPhase, -1) << "the player set-up waited";
        // The onlookers' set-up uses up the walkers' start points.
        EXPECT_EQ(wanderers->StartPointCount() == 0, c.gathered) << c.p28 << " " << c.encounterKind;
        if (!c.gathered) { EXPECT_EQ(wanderers->StartPointCount(), before); }
    }
}

TEST_F(BattleStaging, TheArenaStageBringsItsManagerAndShowUnlessTheArenaIsClosedOutsideABout) {
    auto* stage = new CActionStage(kStageActionId, 10, 2, kActionNoParent);
    struct Case {
        int32_t stageId;
        int32_t closed;    // named flag 627
        int32_t ultimate;  // named flag 5
        bool requested;
    };
    const Case cases[] = {{102, 1, 1, true}, {102, 1, 0, false}, {102, 0, 0, true}, {0, 0, 0, false}};
    UseFight({});
    for (const Case& c : cases) {
        for (int32_t id : {kColosseumManagerActionId, 197})
            while (Owns(id)) mission->ReleaseAction(id);
        stage->m_stageId = c.stageId;
        CScenarioState::SetNamedFlag(627, c.closed);
        CScenarioState::SetNamedFlag(5, c.ultimate);
        mission->m_retrying = 1;  // the stage is kept; only the staging's own requests run
        mission->RunPhase(4);
        EXPECT_EQ(Owns(kColosseumManagerActionId), c.requested) << c.stageId << c.closed << c.ultimate;
        EXPECT_EQ(Owns(197), c.requested) << c.stageId << c.closed << c.ultimate;
    }
    CScenarioState::SetNamedFlag(5, 0);
    CScenarioState::SetNamedFlag(627, 0);
}

TEST_F(BattleStaging, AnOpeningHeatActionIsAskedForAtOnceAndPlaysUnskippedUntilTheFightCameraIsSet) {
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
    ASSERT_NE(hact, nullptr);
    zelk_test::HActCsvSpec spec;
    zelk_test::HActCsvEntry entry;
    entry.name = "hOpening";
    entry.archiveNo = 4321;
    entry.kind = 0;
    spec.entries.push_back(entry);
    std::string table = zelk_test::write_hact_table(spec);
    ASSERT_TRUE(zelk_test::InstallHActTable(hact, table));
    struct Case {
        int32_t opening;  // parameter 40: -1 none, 0 opens with it, 1 plays it later
        bool held;
    };
    for (const Case c : {Case{-1, false}, Case{1, true}, Case{0, true}}) {
        hact->GetResources()->ReleaseAllArchives();
        hact->m_keepPause = 0;
        hact->m_noSkip = 0;
        CScenarioManager::Scenario s;
        s.ints[40] = c.opening;
        s.texts[37] = "hOpening";
        UseFight(s);
        mission->m_retrying = 0;
        mission->RunPhase(1);
        EXPECT_EQ(hact->m_keepPause, c.held ? 1 : 0) << c.opening;
        EXPECT_EQ(hact->m_noSkip, c.held ? 1 : 0) << c.opening;
        EXPECT_EQ(hact->GetResources()->FindSlot(4321) != nullptr, c.held) << "the opening's archive, " << c.opening;
    }
}

TEST_F(BattleStaging, TheFightCameraFlagsFollowTheStackedScenarioAndTheFightsHeatActionsMaySkipAgain) {
    auto* camera = dynamic_cast<CActionCamera*>(CreateAction(2, nullptr));
    ASSERT_NE(camera, nullptr);
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
    ASSERT_NE(hact, nullptr);
    MotionManagerAtRest();
    struct Case {
        int32_t p9;
        bool on;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{3, true}}) {
        CScenarioManager::Scenario s;
        s.ints[9] = c.p9;
        UseFight(s);
        camera->m_flags = c.on ? 0u : (kCameraActionSkippable | kCameraActionSkipBlocked);
        hact->m_noSkip = 1;
        mission->m_requestedPhase = -1;
        mission->RunPhase(13);
        ASSERT_EQ(mission->m_requestedPhase, 17) << "the fight camera phase waited";
        EXPECT_EQ((camera->m_flags & kCameraActionSkippable) != 0, c.on) << c.p9;
        EXPECT_EQ((camera->m_flags & kCameraActionSkipBlocked) != 0, c.on) << c.p9;
        EXPECT_EQ(hact->m_noSkip, 0) << c.p9;
    }
}

// An opening heat action ends by pausing the world, and the opening keeps that pause over the fight's
// uncovering; the fight camera lets it go, so the fight itself runs at game speed. Played through the
// battle's phases and the action manager's frames (which step the heat action), fresh and after a retry.
TEST_F(BattleStaging, TheOpeningHeatActionsEndPauseLastsUntilTheFightCameraAndNoLonger) {
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
    ASSERT_NE(hact, nullptr);
    zelk_test::HActCsvSpec spec;
    zelk_test::HActCsvEntry entry;
    entry.name = "hOpening";
    entry.archiveNo = 4321;
    entry.kind = 4;  // requested by name
    zelk_test::HActCsvActor actor;
    actor.AnyKind();
    actor.selector = 3;  // a slot without a fighter: playable in an empty fight
    entry.actors.push_back(actor);
    spec.entries.push_back(entry);
    std::string table = zelk_test::write_hact_table(spec);
    ASSERT_TRUE(zelk_test::InstallHActTable(hact, table));
    MotionManagerAtRest();
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    talk->state = 7;
    const uint8_t worldReady = g_worldReady;
    g_worldReady = 1;
    actions->RunFrame();  // the new actions take their first frame
    // The retry comes after the fresh fight and keeps the actions that fight asked for.
    for (const int32_t retrying : {0, 1}) {
        hact->ResetPlayState();
        hact->m_state = eHActIdle;
        hact->m_flags |= kHActFlagEnabled;
        CScenarioManager::Scenario fight;
        fight.ints = {{35, 1}, {40, 1}};  // no cover fade; the opening plays from the actions phase
        fight.texts[37] = "hOpening";
        UseFight(fight);
        mission->m_retrying = retrying;
        mission->m_state = eMissionStarting;
        mission->RunPhase(1);
        ASSERT_EQ(hact->m_keepPause, 1) << retrying;
        mission->m_phase = -1;
        mission->RequestPhase(12);
        bool heldAtFightCamera = false;
        for (int32_t frame = 0; frame < 400; ++frame) {
            // The read of the opening's archive completes as soon as it is asked for.
            if (HActArchiveSlot* slot = hact->GetResources()->FindSlot(4321); slot != nullptr && slot->loader != nullptr) {
                slot->loader->loaded = true;
                slot->loader->result = 1;
            }
            if (mission->m_phase == 13 || mission->m_requestedPhase == 13) heldAtFightCamera = heldAtFightCamera || hact->IsPaused();
            mission->Update();
            actions->RunFrame();
            if (mission->m_phase == 0 || mission->m_phase == 21) break;
        }
        ASSERT_TRUE(mission->m_phase == 0 || mission->m_phase == 21) << "the fight was handed over, " << retrying;
        EXPECT_TRUE(heldAtFightCamera) << "the opening's end pause reaches the fight camera, " << retrying;
        for (int32_t frame = 0; frame < 3; ++frame) actions->RunFrame();
        EXPECT_FALSE(hact->IsPaused()) << retrying;
        EXPECT_EQ(actions->m_gameSpeed, 1u) << "the fight runs, " << retrying;
    }
    g_worldReady = worldReady;
}

}  // namespace battle_staging
}  // namespace
