/*
 * Drives the status panel and the item menu frame by frame over a small stand-alone layout and
 * checks which objects are visible or tinted. The fixture builds the layout, creates the panel on
 * it and copies the hostess's values into before. A test then changes the record, opens the panel
 * with the old copy and counts Update calls, since arrows and close permissions depend on elapsed
 * frames.
 */
#include "src/minigame/02CabaIkusei/cabaiku_cse.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/action/action_fade_length.h"
#include "src/cse/layout.h"
#include "tests/src/minigame/02CabaIkusei/cabaiku_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"

namespace {

using cabaiku_test::CabaikuTest;
using namespace cabaiku_block;

// An object can be active yet hidden, so both conditions are needed; a null object counts as not
// shown.
bool Shown(const CSEObj* o) { return o != nullptr && o->m_active && !o->IsHidden(); }

class CabaikuPanel : public CabaikuTest {
protected:
    void SetUp() override {
        CabaikuTest::SetUp();
        ASSERT_TRUE(zelk_test::CseProjects::Build(layout));
        cse = std::make_unique<CCabaikuCse>(&layout);
        // Copied before a test edits the record, so the difference between the two is the rise the
        // arrows report.
        std::memcpy(before, Girl().Bytes(), sizeof before);
    }
    void TearDown() override {
        cse.reset();
        CabaikuTest::TearDown();
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) cse->Update();
    }

    zelk_test::CseProjects projects{{{"pjs_kyabaikusei_edit", zelk_test::simple_csb(71, 3)}}};
    CCSEObjAll layout{"pjs_kyabaikusei_edit", 0};
    std::unique_ptr<CCabaikuCse> cse;
    uint8_t before[kValuesBytes] = {};
};

TEST_F(CabaikuPanel, ARiseOfMoreThan999ShowsTheLargeArrowOnce) {
    Girl().Set(kLooksAt, 999);
    Girl().Set(kIntelligenceAt, 1000);
    cse->OpenStatus(before, 1);
    Frames(ActionStandardFadeFrames - 1);  // the counter starts at 1
    EXPECT_FALSE(Shown(cse->GetSmallArrow(0)) || Shown(cse->GetLargeArrow(1))) << "old values first";
    Frames(1);
    EXPECT_TRUE(Shown(cse->GetSmallArrow(0))) << "+999: the small arrow";
    EXPECT_FALSE(Shown(cse->GetLargeArrow(0)));
    EXPECT_TRUE(Shown(cse->GetLargeArrow(1))) << "+1000: the large arrow";
    EXPECT_FALSE(Shown(cse->GetSmallArrow(1)));
    EXPECT_FALSE(Shown(cse->GetSmallArrow(2)) || Shown(cse->GetLargeArrow(2))) << "no rise, no arrow";
    EXPECT_TRUE(cse->IsComparisonEnded());
}

TEST_F(CabaikuPanel, ThePanelMayCloseAfterEightFramesOrOnArrivalAfterThreeFades) {
    cse->OpenStatus(before, 1);
    Frames(7);
    EXPECT_FALSE(cse->CanCloseStatus());
    Frames(1);
    EXPECT_TRUE(cse->CanCloseStatus());
    EXPECT_FALSE(cse->CanCloseArrival());
    // Eight frames have already run, so this brings the total to exactly three fades.
    Frames(3 * ActionStandardFadeFrames - 8);
    EXPECT_TRUE(cse->CanCloseArrival());
    cse->CloseStatus();
    EXPECT_FALSE(cse->CanCloseStatus()) << "not while its closing animation plays";
    EXPECT_FALSE(cse->IsStatusDone());
}

TEST_F(CabaikuPanel, TheMenuGreysUsedItemsAndHides) {
    // Bits 0 and 2 mark used items. Object numbers do not follow item order: item 2 is object 21,
    // while object 22 belongs to an item that stays white.
    cse->ShowMenu(1, 0b0101);
    EXPECT_EQ(layout.GetObj(20)->m_tintRgb, 0x808080u) << "item 0 used";
    EXPECT_EQ(layout.GetObj(22)->m_tintRgb, 0xffffffu);
    EXPECT_EQ(layout.GetObj(21)->m_tintRgb, 0x808080u) << "item 2";
    EXPECT_TRUE(Shown(layout.GetObj(49)));
    cse->HideMenu();
    for (int32_t n : {20, 21, 22, 23, 49}) EXPECT_TRUE(layout.GetObj(n)->IsHidden()) << n;
}

}  // namespace
