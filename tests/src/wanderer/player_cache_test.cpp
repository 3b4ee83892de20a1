// The player the wanderer manager keeps for its chips goes with the player fighter: an approach command given
// after the fighter's release, before the manager's next update, finds no player instead of a freed one.
#include <gtest/gtest.h>

#include "src/entity/translator.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/walk_entity.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {
namespace player_cache_test {

class WandererPlayerCacheTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
        auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
        stage->stageStateFlags |= CActionStage::kStageLoaded;
        human.m_motion = new Motion::HumanMotion(&human, 0);
        human.SetTranslator(new WandererTranslator(&human));
        block.data = "e_stand_loop";
    }
    void TearDown() override {
        human.GetTranslator()->Release();
        human.SetTranslator(nullptr);
        delete human.m_motion;
        human.m_motion = nullptr;
        slots.Reset();
        delete player;
        EntityWorldTest::TearDown();
    }
    // The target of the approach that command 4 (no target named: the player) sets up on the passer-by.
    Entity* ApproachTarget() {
        WandererTranslator* t = static_cast<WandererTranslator*>(human.GetTranslator());
        EXPECT_TRUE(t->Set(AIChip_Approach::kKind, &block));
        auto* approach = dynamic_cast<AIChip_Approach*>(t->Root());
        EXPECT_NE(approach, nullptr);
        return approach != nullptr ? approach->m_target.get() : nullptr;
    }
    CActionWandererManager* wanderers = nullptr;
    Human human;
    Fighter* player = new Fighter;
    zelk_test::TestFighterSlots slots;
    WandererCommandBlock block{};
};

TEST_F(WandererPlayerCacheTest, AnApproachGivenAfterThePlayerIsReleasedFindsNoPlayer) {
    slots.SetPlayer(player);
    wanderers->Update();
    ASSERT_EQ(ApproachTarget(), player);

    // The fighter goes between two manager updates (a rebuild or a stage change).
    slots.Reset();
    delete player;
    player = nullptr;
    EXPECT_EQ(GetWandererPlayerCache().player, nullptr);
    EXPECT_EQ(ApproachTarget(), nullptr);

    // The next update sees the new player.
    player = new Fighter;
    slots.SetPlayer(player);
    wanderers->Update();
    EXPECT_EQ(ApproachTarget(), player);
}

}  // namespace player_cache_test
}  // namespace
