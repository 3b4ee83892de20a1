// The battle's settings put the heat-action manager into its fight mode (the fight's heat actions become
// searchable) unless an opening heat action is still to be shown first or the fight is a retry.
#include <gtest/gtest.h>

#include "src/hact/hact_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_battle.h"
#include "src/mission/mission_kinds.h"
#include "src/mission/mission_stack.h"
#include "tests/src/mission/mission_fixture.h"

namespace {
namespace battle_fight_mode {

class BattleFightMode : public BattleMissionGame {};

TEST_F(BattleFightMode, TheSettingsMakeTheFightsHeatActionsSearchableUnlessAnOpeningOrARetryHoldsThemBack) {
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
    ASSERT_NE(hact, nullptr);
    struct Case {
        int32_t opening;  // the scenario's opening parameter (-1 none)
        int32_t retrying;
        bool fightMode;
    };
    for (const Case c : {Case{-1, 0, true}, Case{-1, 1, false}, Case{0, 0, false}, Case{0, 1, false}, Case{1, 0, true}}) {
        CScenarioManager::Scenario s;
        s.ints[40] = c.opening;
        scenarios->m_groups.clear();
        scenarios->m_groups.push_back(CScenarioManager::Group{3, 0, {s}});
        const int32_t id = int32_t(3u << 16);
        scenarios->m_currentScenario = uint32_t(id);
        CMissionStack::SetScenarioId(uint32_t(id));
        hact->m_flags = 0;
        mission->m_retrying = c.retrying;
        mission->RunPhase(1);
        EXPECT_EQ((hact->m_flags & kHActFlagKind0) != 0, c.fightMode) << c.opening << " " << c.retrying;
        EXPECT_EQ((hact->m_flags & kHActFlagKind2) != 0, c.fightMode) << c.opening << " " << c.retrying;
    }
}

}  // namespace battle_fight_mode
}  // namespace
