/*
 * Feeds enter and leave events for street ranges to the street name action and checks when a name
 * shows. The callbacks are static and get just a range item and a watcher, so the action and the
 * stage with its name table are both set up before the first call. A name goes from kHidden to
 * kShowing on entry, to kHiding on leaving, and back to kHidden after its animation.
 */
#include "src/hud/street_name_range.h"

#include <gtest/gtest.h>

#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_range_check.h"
#include "src/stage/stage_street_name.h"
#include "tests/src/hud/hud_fixture.h"
#include "tests/support/street_name_writer.h"

namespace {

class HudStreetName : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        street = Create<CActionStreetName>(kStreetNameActionId);
        ASSERT_NE(street, nullptr);
        stage = new CActionStage(7, 12, 4, kActionNoParent);
        ASSERT_NE(stage->streetNames, nullptr);  // the stage's own table, filled here
        const std::string table = zelk_test::StreetNameFile({{3, "Tenkaichi Street"}, {8, "Park Avenue"}});
        ASSERT_TRUE(stage->streetNames->Parse(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
        MissionAttributeStandIn = 0;
    }
    void TearDown() override {
        MissionAttributeStandIn = 0xFFFFFFFFu;
        HudTest::TearDown();
    }
    static stage::SStageRangeItem Item(uint32_t range, int32_t street) {
        stage::SStageRangeItem item;
        item.rangeId = range;
        item.value = street;
        return item;
    }
    CActionStreetName* street = nullptr;
    CActionStage* stage = nullptr;
};

TEST_F(HudStreetName, ThePlayerEnteringAStreetShowsItsNameAndLeavingHidesIt) {
    const stage::SStageRangeItem item = Item(12, 3);
    CActionStreetName::OnEnterStreetRange(&item, 1);  // another watcher: nothing
    EXPECT_EQ(street->GetState(), CActionStreetName::kHidden);
    CActionStreetName::OnEnterStreetRange(&item, kStreetWatcherPlayer);
    EXPECT_EQ(street->GetState(), CActionStreetName::kShowing);
    EXPECT_EQ(street->GetName(), "Tenkaichi Street");
    Frame(street, 2);
    EXPECT_FALSE(Drawn(street).empty());
    CActionStreetName::OnLeaveStreetRange(&item, kStreetWatcherPlayer);
    EXPECT_EQ(street->GetState(), CActionStreetName::kHiding);
    Frame(street, 12);  // the hiding animation plays to its end
    EXPECT_EQ(street->GetState(), CActionStreetName::kHidden);
    EXPECT_TRUE(Drawn(street).empty());
}

TEST_F(HudStreetName, NoNameIsShownForAnUnknownStreetOrTheQuietRangeOfStageZero) {
    struct Case {
        const char* what;
        uint32_t range;
        int32_t streetId;
        int32_t stageId;
        uint32_t attributes;
        bool shown;
    };
    // Silence needs range 84, stage 0 and bit 30 together: the last two rows each drop one of
    // these and the name shows. Street 8 is in the table, so the second row is not hidden by a
    // failed lookup, as street 5 is in the first.
    const Case cases[] = {
        {"unknown street", 12, 5, 0, 0, false},
        {"range 84 of stage 0 with bit 30", kStreetQuietRange, 8, 0, 1u << 30, false},
        {"range 84 of stage 0 without bit 30", kStreetQuietRange, 8, 0, 0, true},
        {"range 84 of another stage", kStreetQuietRange, 8, 2, 1u << 30, true},
    };
    for (const Case& c : cases) {
        // Row three ends in kShowing; without the reset row four could pass on that leftover
        // state.
        street->Reset();
        // The stage id alone changes, so the table filled in SetUp still resolves street 8.
        stage->m_stageId = c.stageId;
        MissionAttributeStandIn = c.attributes;
        const stage::SStageRangeItem item = Item(c.range, c.streetId);
        CActionStreetName::OnEnterStreetRange(&item, kStreetWatcherPlayer);
        EXPECT_EQ(street->GetState() == CActionStreetName::kShowing, c.shown) << c.what;
    }
}

}  // namespace
