// A wanderer the manager creates stands where it was asked to, above ground or below it: placing it on the
// ground (or keeping it floating) is its callers' business.
#include <gtest/gtest.h>

#include <vector>

#include "engine/collision/collision_world.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/wanderer/teams_fixture.h"
#include "tests/support/kctd_writer.h"

namespace {
namespace wanderer_create_test {

class WandererCreateTest : public TeamsWorldTest {
protected:
    void SetUp() override {
        TeamsWorldTest::SetUp();
        // A floor at height 0 over [0, 8] x [0, 8].
        block = zelk_test::write_kctd(
            zelk_test::kctd_single_leaf({{0, 0, 0}, {0, 0, 8}, {8, 0, 0}, {8, 0, 8}}, {{0, 1, 2}, {2, 1, 3}}, {}));
        floorSet = ct::register_set(block.data(), uint32_t(block.size()));
        ASSERT_NE(floorSet, ct::kInvalidHandle);
    }
    void TearDown() override {
        TeamsWorldTest::TearDown();
        ct::remove(floorSet);
    }
    std::vector<uint8_t> block;
    uint32_t floorSet = ct::kInvalidHandle;
};

TEST_F(WandererCreateTest, TheNewWandererKeepsTheHeightItWasCreatedAt) {
    // Each within the probe's reach of the floor, which a human not placed exactly would stand on.
    for (const float y : {0.3f, 2.0f, -0.4f}) {
        Wanderer* w = wanderers->CreateWanderer(EntityVec4{3, y, 4, 0}, kWandererDefaultModel, -1, 0, 0xFFFF, 0);
        ASSERT_NE(w, nullptr) << y;
        wanderers->AddWanderer(w);
        EntityVec4 p;
        w->GetPosition(&p);
        EXPECT_FLOAT_EQ(p.y, y);
        EXPECT_FLOAT_EQ(p.x, 3.0f);
        EXPECT_FLOAT_EQ(p.z, 4.0f);
    }
}

}  // namespace wanderer_create_test
}  // namespace
