// A chase world for the chase-mode tests: an action manager with the entity registry and the chase-event
// action (its chaser-type table made by the table writer), a fighter manager outside the action tree, a
// recording chase controller and a chase path group of nodes in a line along +z.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/action/action_fighter_manager.h"
#include "src/chase/chase_path_graph.h"
#include "src/effect/entity_highlight.h"
#include "src/fighter/chaser.h"
#include "src/fighter/fighter_lines.h"
#include "src/fighter/player.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/onigokko/chase_event.h"
#include "src/stage/stage_state.h"
#include "src/wanderer/ai_chip_follow.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/chase_hud_layout.h"
#include "tests/support/chaser_type_writer.h"
#include "tests/support/cse_projects.h"

namespace chase_test {

// A controller that answers what the test sets and logs the calls that change something.
class RecordingControl final : public IChaserControl {
public:
    void Update(int32_t flag) override { log.push_back("update " + std::to_string(flag)); }
    void UpdateMove() override { ++moves; }
    CChasePathNode* GetPathEdgeInfo() override { return nearer; }
    CChasePathNode* GetCurrentPathNode() override { return current; }
    CChasePathNode* GetNextPathNode() override { return next; }
    void GetPathPointAhead(float* out, float frames) override {
        for (int i = 0; i < 4; ++i) out[i] = ahead[i];
        out[3] = frames;
    }
    void Think() override { ++thinks; }
    void GetMoveInput(FighterInputRecord* record) override {
        ++inputs;
        *record = input;
    }
    int32_t GetStateValue() override { return stateValue; }
    int32_t GetReactionKind() override { return reactionKind; }
    int32_t IsReactingAndEnabled() override { return reacting; }
    int32_t IsGivingUp() override { return givingUp; }
    float GetSpeedScale() override { return 0.35f; }
    int32_t GetParamA() override { return paramA; }
    void SetMode(uint32_t value) override { mode = value; }
    uint32_t GetMode() override { return mode; }
    int32_t IsInRange() override { return inRange; }
    void ScheduleReaction(int32_t reaction, int32_t delay) override {
        log.push_back("react " + std::to_string(reaction) + " " + std::to_string(delay));
    }
    int32_t HasClearShot() override { return clearShot; }

    std::vector<std::string> log;
    int32_t moves = 0, thinks = 0, inputs = 0;
    CChasePathNode* nearer = nullptr;
    CChasePathNode* current = nullptr;
    CChasePathNode* next = nullptr;
    float ahead[4] = {};
    FighterInputRecord input;
    int32_t stateValue = 0, reactionKind = 0, reacting = 0, givingUp = 0, paramA = 1, inRange = 0, clearShot = 0;
    uint32_t mode = 0;
    int32_t type = -1;
};

// The controllers the factory made, newest last (owned by their chasers).
// Whether the fighter wears the chase highlight (an "EntityHighlight" module of kind 2, switched on).
inline bool Highlighted(Fighter* f) {
    const EntityHighlightModule* m = FindEntityHighlight(f);
    return m != nullptr && m->m_preset == 2 && m->m_mode == 1;
}

inline std::vector<RecordingControl*>& MadeControls() {
    static std::vector<RecordingControl*> made;
    return made;
}
inline IChaserControl* MakeRecordingControl(int32_t type, Fighter*, uint32_t, ChaseSharedRecord*) {
    auto* c = new RecordingControl;
    c->type = type;
    MadeControls().push_back(c);
    return c;
}

class ChaseWorldTest : public EntityWorldTest {
protected:
    static constexpr uint32_t kPathId = 0x00C00001;

    void SetUp() override {
        EntityWorldTest::SetUp();
        CActionManager* saved = g_pActionManager;
        g_pActionManager = nullptr;  // the fighter manager stays out of the action tree
        fm = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
        g_pActionManager = saved;
        StageLoadedStandIn = true;
        layouts = std::make_unique<zelk_test::CseProjects>(zelk_test::ChaseHudProjects());
        chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
        zelk_test::CseProjects::Pump();
        ASSERT_TRUE(chase->hud.IsReady());  // the HUD's layout is set up
        layouts.reset();                     // and stays so; the world's loads run as before
        zelk_test::ChaserTypeRowSpec protagonist, runner;
        protagonist.maxGauge = 900;
        protagonist.useMode1 = 1;
        protagonist.useMode4 = 4;
        protagonist.useMode5 = 5;
        protagonist.useMode7 = 7;
        protagonist.flags = kChaserTypeOpen;
        runner.maxGauge = 600;
        runner.useMode7 = 3;
        zelk_test::ChaserTypeWriter w;
        w.Row(protagonist).Row(protagonist).Row(protagonist).Row(protagonist).Row(runner).Row(runner);
        const auto image = w.Build();
        ASSERT_TRUE(chase->chaserTypes.Parse(image.data(), image.size()));
        MadeControls().clear();
        ChaserControlFactoryStandIn = nullptr;
        ProtagonistStandIn = 0;
        PursuitMissionStandIn = 0;
        SetFighterLineQuery([](const float*, const float*, uint32_t) { return false; });
    }
    void TearDown() override {
        fm.reset();
        ChaserControlFactoryStandIn = nullptr;
        PursuitMissionStandIn = 0;
        SetFighterLineQuery(nullptr);
        AIChipRunner::LastCreated() = nullptr;
        AIChipRunner::SetCurrentOwner(nullptr);
        edges.clear();
        nodes.clear();
        path.reset();
        EntityWorldTest::TearDown();
        layouts.reset();
    }

    // A fighter of class T (owned by the manager) in a slot, set up and live.
    template <class T>
    T* Place(int32_t slot, uint32_t role, float x = 0, float z = 0, uint8_t chaserType = 4, uint16_t hp = 100) {
        FighterSpawnRecord r = fighter_test::Record(uint8_t(role), hp);
        r.slot = uint8_t(slot);
        r.byte97 = chaserType;
        auto* f = new T(r, fm.get());
        f->OnSetup();
        f->SetPosition(EntityVec4{x, 0, z, 0});
        fm->aliveMask |= SlotBit(slot);
        fm->activeMask |= SlotBit(slot);
        fm->roles[slot] = role;
        if (role == kRolePlayer) fm->playerSlot = int8_t(slot);
        if (role == kRoleEnemy || role == kRoleNamedEnemy || role == kRoleChaser) fm->activeOpponentMask |= SlotBit(slot);
        return f;
    }

    // A chase path group of n nodes, 10 apart along +z from z0, joined in order by edges 1..n-1.
    void BuildPath(int n, float z0 = 0.0f) {
        path = std::make_unique<PathGroup>();
        path->SetIdFromValue(kPathId);
        for (int i = 0; i < n; ++i) {
            nodes.push_back(std::make_unique<CChasePathNode>(EntityVec4{0, 0, z0 + 10.0f * float(i), 0}, 0.5f));
            nodes.back()->SetIdFromValue(0x00C10000u + uint32_t(i) + 1);
            path->AddNode(nodes.back().get());
        }
        for (int i = 0; i + 1 < n; ++i) {
            edges.push_back(std::make_unique<CChasePathEdge>(nullptr, nodes[size_t(i)].get(), nodes[size_t(i) + 1].get()));
            edges.back()->SetIdFromValue(0x00C20000u + uint32_t(i) + 1);
            path->AddEdge(edges.back().get());
        }
    }
    uint32_t NodeId(int i) const { return nodes[size_t(i)]->GetId(); }

    std::unique_ptr<CActionFighterManager> fm;
    std::unique_ptr<zelk_test::CseProjects> layouts;
    CActionChase* chase = nullptr;
    std::unique_ptr<PathGroup> path;
    std::vector<std::unique_ptr<CChasePathNode>> nodes;
    std::vector<std::unique_ptr<CChasePathEdge>> edges;
};

}  // namespace chase_test
