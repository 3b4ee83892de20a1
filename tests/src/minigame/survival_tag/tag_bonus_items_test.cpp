// The survival tag game places its seven bonus items in the world through the arms-dispose action when it is
// set up, and takes them out again when it ends.
#include <gtest/gtest.h>

#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/minigame/survival_tag/tag_game_fixture.h"
#include "tests/support/robj_kinds_scope.h"

namespace {

class TagBonusItems : public zelk_test::TagGameTest {};

TEST_F(TagBonusItems, TheGamePlacesSevenBonusItemsAndTakesThemOutAtItsEnd) {
    zelk_test::ReactiveKindsScope kinds(zelk_test::RopSpecOfNames({"ZIZER4000"}));
    // The fixture's game was made without the arms-dispose action: make it again with one.
    tag->DestroyNow();
    auto* arms = dynamic_cast<CActArmsDispose*>(CreateAction(159, nullptr));
    ASSERT_NE(arms, nullptr);
    tag = dynamic_cast<CActionSurvivalTagManager*>(CreateAction(survival_tag::kTagActionId, nullptr));
    ASSERT_NE(tag, nullptr);
    const float at[7][3] = {{-103.296f, 0.004f, -24.690f}, {3.368f, 0.010f, 65.461f},   {112.907f, 0.0f, 75.704f},
                            {30.125f, 0.700f, 13.234f},    {39.529f, -8.989f, 176.472f}, {-7.824f, 2.999f, -174.083f},
                            {160.304f, 0.100f, -6.559f}};
    uint8_t key[16];
    MakeUpperNameKey16("ZIZER4000", key);
    ASSERT_EQ(arms->GetObjectCount(), 7u);
    for (uint32_t i = 0; i < 7; ++i) {
        reactive_object* item = tag->GetManager()->resources->bonusItems[i];
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(arms->GetObject(i), item) << "placed in table order";
        EXPECT_EQ(std::memcmp(item->params.key, key, 16), 0) << i;
        EntityVec4 position{};
        item->GetPosition(&position);
        EXPECT_FLOAT_EQ(position.x, at[i][0]) << i;
        EXPECT_FLOAT_EQ(position.y, at[i][1]) << i;
        EXPECT_FLOAT_EQ(position.z, at[i][2]) << i;
    }
    // A touch of an item runs the bonus.
    tag->GetManager()->OnTouchObject(arms->GetObject(3));
    EXPECT_EQ(tag->GetManager()->bonusActive, 1);
    tag->DestroyNow();
    uint32_t left = 0;
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i)
        if ((arms->GetObject(i)->state & kObjDisposeRequested) == 0) ++left;
    EXPECT_EQ(left, 0u) << "the game's end takes its items out";
    arms->DestroyNow();
}

}  // namespace
