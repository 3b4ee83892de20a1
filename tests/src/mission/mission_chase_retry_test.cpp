// The chase mission tells the chase action it makes whether the chase is being retried.
#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_manager.h"
#include "src/mission/mission_kinds.h"
#include "src/mission/mission_stack.h"
#include "src/onigokko/chase_event.h"
#include "tests/src/mission/mission_fixture.h"

namespace {
namespace mission_chase_retry_test {

class ChaseRetryGame : public MissionGame {
protected:
    void TearDown() override {
        mission.reset();
        MissionGame::TearDown();
    }
    std::unique_ptr<CMission> mission;
};

// Taking the stage over (phase 4) makes the chase action and marks it as a retry exactly when the mission is
// retrying, so that a retried chase starts the player afresh.
TEST_F(ChaseRetryGame, TheChaseActionLearnsWhetherTheChaseIsRetried) {
    scenarios->m_groups.push_back(CScenarioManager::Group{7, 0, {CScenarioManager::Scenario{}}});
    scenarios->m_currentScenario = 7u << 16;
    for (const int32_t retrying : {0, 1}) {
        SMissionDesc desc{};
        desc.type = 302;
        desc.attributes = MISSION_ATTR_ADVENTURE;
        mission.reset(CreateMission(&desc));
        auto* chase = dynamic_cast<CMissionMacroAdventurePursuit*>(mission.get());
        ASSERT_NE(chase, nullptr);
        AttachMissionObjects(chase);
        chase->m_manager = g_pMissionManager;
        GetMissionVal()->handOver = 1;
        chase->m_retrying = retrying;
        chase->RequestPhase(4);
        chase->Update();
        ASSERT_EQ(chase->m_requestedPhase, 5) << retrying;
        CActionChase* action = GetChaseAction();
        ASSERT_NE(action, nullptr) << retrying;
        EXPECT_EQ(action->extraMode, retrying != 0);
        chase->Shutdown();
        ASSERT_EQ(GetChaseAction(), nullptr);
    }
}

}  // namespace mission_chase_retry_test
}  // namespace
