/*
 * Builds a stage action and checks that both flag group tables start with kNoFlagGroup in their
 * first 152 entries.
 */
#include "src/stage/stage_action.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(StageAction, FlagGroupsStartAsNoneNotGroupZero) {
    auto stage = std::make_unique<CActionStage>(7, 10, 2, kActionNoParent);
    for (int i = 0; i < 152; ++i) {
        EXPECT_EQ(stage->sceneFlagGroup[i], CActionStage::kNoFlagGroup) << i;
        EXPECT_EQ(stage->rangeFlagGroup[i], CActionStage::kNoFlagGroup) << i;
    }
}

}  // namespace
