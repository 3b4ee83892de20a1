#include <gtest/gtest.h>

#include "src/fighter/fighter.h"
#include "src/mission/mission_battle.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_kinds.h"
#include "src/mission/mission_stack.h"
#include "src/stage/battle_finish.h"
#include "src/story/continue_screen.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

class BattleGame : public MissionGame {
protected:
    void SetUp() override {
        MissionGame::SetUp();
        desc.type = 401;
        desc.attributes = MISSION_ATTR_BATTLE;
        mission = new CMissionMacroBattle(&desc);
        AttachMissionObjects(mission);
        status.hp = 300;
        status.maxHp = 500;
        player.status = &status;
        slots.SetPlayer(&player);
    }
    void TearDown() override {
        slots.Reset();
        delete mission;
        MissionGame::TearDown();
    }
    // A fight scenario made current and stacked; its id.
    int32_t UseFight(const CScenarioManager::Scenario& s) {
        scenarios->m_groups.clear();
        scenarios->m_groups.push_back(CScenarioManager::Group{3, 0, {s}});
        const int32_t id = int32_t(3u << 16);
        scenarios->m_currentScenario = uint32_t(id);
        CMissionStack::SetScenarioId(uint32_t(id));
        mission->m_scenarioId = id;
        return id;
    }
    // Runs frames until the mission leaves the given phases (at most n frames).
    // The finish effect plays along.
    void RunWhileIn(std::initializer_list<int32_t> phases, int32_t n = 500) {
        for (int32_t i = 0; i < n; ++i) {
            mission->Update();
            if (CActionBase* effect = GetActionById(kFinishBattleActionId)) effect->Update();
            bool inside = false;
            for (int32_t p : phases) inside = inside || mission->m_phase == p;
            if (!inside && mission->m_phase != -1) return;
        }
    }
    SMissionDesc desc{};
    CMissionMacroBattle* mission = nullptr;
    FighterStatusRecord status{};
    Fighter player;
    zelk_test::TestFighterSlots slots;
};

TEST_F(BattleGame, ALostFightWithTheStoryGoingOnEndsIdleWithHealthFromTheScenarioNeverBelowOne) {
    struct Case {
        int32_t healthKind;
        uint16_t before;
        uint16_t after;
    };
    const Case cases[] = {{0, 300, 1}, {1, 300, 120}, {2, 300, 500}, {-1, 300, 300}, {-1, 1, 1}, {-1, 0, 1}};
    for (const Case& c : cases) {
        CScenarioManager::Scenario s;
        s.ints[46] = c.healthKind;
        s.rules[41] = {{5, "", 1, 1}};
        s.conditions[6] = true;
        UseFight(s);
        save->m_chosenPlayLevel = 3;  // no continue: the story rule still carries the game on
        mission->m_savedHealth = 120;
        status.hp = c.before;
        mission->m_phase = -1;
        mission->RequestPhase(21);
        RunWhileIn({21, 38, 39});
        EXPECT_EQ(mission->m_phase, 0) << c.healthKind;
        EXPECT_EQ(status.hp, c.after) << c.healthKind << " from " << c.before;
        EXPECT_EQ(GetActionById(kContinueActionId), nullptr);
    }
}

TEST_F(BattleGame, ALostFightWithoutTheStoryRuleOffersAContinueUnlessThePlayLevelForbidsIt) {
    for (const uint8_t level : {uint8_t(3), uint8_t(1)}) {
        CScenarioManager::Scenario s;
        s.conditions[6] = true;
        UseFight(s);
        save->m_chosenPlayLevel = level;
        mission->m_phase = -1;
        mission->RequestPhase(21);
        RunWhileIn({21, 38, 39});
        EXPECT_EQ(mission->m_phase, level == 3 ? 27 : 25) << int(level);
    }
}

TEST_F(BattleGame, AWinThatKeepsThePlayerInTheFieldWaitsForTheLoseCondition) {
    CScenarioManager::Scenario s;
    s.ints[28] = 0;
    s.ints[10] = 0;
    s.conditions[5] = true;
    UseFight(s);
    mission->RequestPhase(21);
    RunWhileIn({21, 36, 37, 22});
    EXPECT_EQ(mission->m_phase, 23);
    for (int i = 0; i < 3; ++i) mission->Update();
    EXPECT_EQ(mission->m_phase, 23);
    scenarios->m_groups[0].scenarios[0].conditions[6] = true;
    RunWhileIn({23});
    EXPECT_EQ(mission->m_phase, 38);
}

TEST_F(BattleGame, AWinHandsTheScenariosNextMissionOn) {
    CScenarioManager::Scenario s;
    s.ints[28] = 0;
    s.ints[10] = 1;
    s.conditions[5] = true;
    const int32_t id = UseFight(s);
    scenarios->m_nextTypes[uint32_t(id)] = 300;
    mission->RequestPhase(21);
    RunWhileIn({21, 36, 37, 22});
    EXPECT_EQ(mission->m_phase, 0);
    EXPECT_EQ(Manager().m_requestedType, 300);
}

}  // namespace
