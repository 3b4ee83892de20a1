// Pages whose layout project cannot be read run without drawing, so that the player can still leave them.
#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_explanation_substory.h"
#include "src/file/file_tips.h"
#include "src/mission/mission_flags.h"
#include "src/pause/pause_item.h"
#include "src/pause/pause_substory.h"
#include "src/pause/pause_tips.h"
#include "src/save_data/save_data.h"
#include "tests/support/cse_projects.h"
#include "tests/support/item_table_texts.h"

namespace {
namespace missing_layout_test {

// The project list is empty, so a page's layout load ends in failure, and the page has to get past
// its opening and answer cancel without one.
class MissingLayout : public ::testing::Test {
protected:
    void SetUp() override { g_pActionManager = &manager; }
    void TearDown() override {
        // The global pointer is cleared only after DestroyAll, so it still leads to the manager
        // while the actions are destroyed.
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    // Pumping comes before the step, so a load that has just failed is seen in the same frame. The
    // input is repeated on each frame, which is why cancel is sent with a count of 1.
    template <class Page>
    static void Run(Page& page, int frames, const PauseInput& in = {}) {
        for (int i = 0; i < frames; ++i) {
            zelk_test::CseProjects::Pump();
            page.Step(in);
        }
    }
    static PauseInput Cancel() {
        PauseInput in;
        in.cancel = true;
        return in;
    }
    CActionManager manager;
    zelk_test::CseProjects projects{{}};  // no page's project is there
};

TEST_F(MissingLayout, TheItemPageOpensAndClosesWithoutItsLayout) {
    zelk_test::ItemTableTexts items;
    CPauseItem page;
    page.Open();
    Run(page, 5);
    ASSERT_TRUE(page.Layout()->HasFailed());
    EXPECT_EQ(page.m_stateBits & CPauseItem::kOpening, 0u) << "the opening does not wait for a layout that never comes";
    Run(page, 1, Cancel());
    // The item page gets one idle frame after cancel before its state is read; the two pages below
    // are asked right after the cancel frame.
    Run(page, 1);
    EXPECT_EQ(page.GetState(), 1);
    page.Draw();  // nothing to draw, and no crash
    page.Close();
}

TEST_F(MissingLayout, TheSideStoryAndTipsPagesTakeCancelWithoutTheirLayouts) {
    // Declared before the page that is given its address, so the table outlives it.
    CFileSubstory table("", 2u, 1u);
    table.loaded = true;
    CPauseSubstory substory;
    substory.UseTable(&table);
    substory.Open();
    Run(substory, 40);
    Run(substory, 1, Cancel());
    EXPECT_EQ(substory.GetResult(), 1);
    substory.Close();

    CFileTips tips("");
    zelk_test::CseProjects::Pump();
    // Set after the pump, so nothing that pump does can overwrite the flag.
    tips.loaded = true;
    CPauseTips page;
    page.UseTips(&tips);
    page.Open();
    Run(page, 5);
    Run(page, 1, Cancel());
    EXPECT_EQ(page.GetResult(), 1);
    page.Close();
}

}  // namespace missing_layout_test
}  // namespace
