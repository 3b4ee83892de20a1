// A data command that sends a passer-by to an entity holds it from the moment the command is given: the
// manager's recycling must not take it before the chip's first step, and it walks without ground collision.
#include <gtest/gtest.h>

#include <cstring>

#include "src/entity/translator.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/walk_entity.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/entity/entity_fixture.h"

namespace {
namespace walk_entity_engage_test {

class WalkEntityEngageTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        human.m_motion = new Motion::HumanMotion(&human, 0);
        human.SetTranslator(new WandererTranslator(&human));
    }
    void TearDown() override {
        human.GetTranslator()->Release();
        human.SetTranslator(nullptr);
        delete human.m_motion;
        human.m_motion = nullptr;
        EntityWorldTest::TearDown();
    }
    Human human;
};

TEST_F(WalkEntityEngageTest, EveryEntityWalkCommandHoldsItsOwnerBeforeItsFirstStep) {
    struct Case {
        const char* what;
        int32_t command;
    };
    const Case kCases[] = {
        {"walk to entity", AIChip_WalkToEntity::kKind},
        {"walk pausing for talk", AIChip_TroskWalkToEntity::kKind},
        {"damage walk", AIChip_DamageWalkToEntity::kKind},
        {"damage run", AIChip_DamageRunToEntity::kKind},
        {"approach", AIChip_Approach::kKind},
    };
    WandererCommandBlock block{};
    block.w[0] = 0;  // the player
    block.w[1] = uint32_t(kDefaultPathGroupId);
    const float rate = 1.0f;
    std::memcpy(&block.w[2], &rate, sizeof rate);
    for (const Case& c : kCases) {
        human.SetFlags(human.GetFlags() & ~kEntityFlagPinned);
        human.m_motion->SetGroundCollision(true);
        auto* t = static_cast<WandererTranslator*>(human.GetTranslator());
        ASSERT_TRUE(t->Set(c.command, &block)) << c.what;
        EXPECT_NE(human.GetFlags() & kEntityFlagPinned, 0u) << c.what;
        EXPECT_FALSE(human.m_motion->groundCollision) << c.what;
        t->Release();
    }
}

}  // namespace walk_entity_engage_test
}  // namespace
