/*
 * Drives the menu background's layout through its life: created once, shown after updates of its
 * action, closed with an animation that stops at its end, then released. The layout is reached
 * through free functions instead of the fixture's own layout member, so teardown has to release it
 * separately.
 */
#include <gtest/gtest.h>

#include "src/action/action_menu_bg.h"
#include "src/cse/cse_resident.h"
#include "tests/src/cse/cse_test_fixture.h"

namespace {

class MenuLayouts : public CseTest {
protected:
    void TearDown() override {
        // Released before the base teardown, so a test that stops at a failed ASSERT leaves no
        // layout behind for the next one.
        MenuBgLayoutRelease();
        PauseLayoutRelease();
        CseTest::TearDown();
    }
};

TEST_F(MenuLayouts, TheMenuBackgroundShowsOnceBuiltAndItsClosePlaysAnimationTwoToTheEnd) {
    projects = std::make_unique<zelk_test::CseProjects>(
        std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{"pjs_bg_menu", zelk_test::simple_csb(1, 3, 30)}});
    MenuBgLayoutCreate();
    CCSEObjAll* layout = GetMenuBgLayout();
    ASSERT_NE(layout, nullptr);
    MenuBgLayoutCreate();  // made once
    EXPECT_EQ(GetMenuBgLayout(), layout);
    zelk_test::CseProjects::Pump();
    CActionMenuBg bg(kMenuBgActionId, 18, 10, kActionNoParent);
    bg.PlayClose();  // nothing built yet: nothing to play
    // The passes are capped at four, so a layout that never builds fails the ASSERT below instead
    // of hanging the run.
    for (int i = 0; i < 4 && !bg.m_shown; ++i) {
        bg.Update();
        zelk_test::CseProjects::Pump();
    }
    ASSERT_TRUE(bg.m_shown);
    CSEObj* object = layout->GetObj(0);
    ASSERT_NE(object, nullptr);
    bg.PlayClose();
    EXPECT_EQ(object->m_animId, kMenuBgCloseAnim);
    EXPECT_NE(object->m_animOptions & kCseAnimStopAtEnd, 0u);
    MenuBgLayoutRelease();
    EXPECT_EQ(GetMenuBgLayout(), nullptr);
    MenuBgLayoutRelease();  // nothing to release
}

}  // namespace
