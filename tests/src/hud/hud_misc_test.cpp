/*
 * Checks the small HUD actions: the view that hides the gauges after a count, the icon loader
 * list, the alcohol gauge's hidden switch, and what the factory makes for a set of ids. The tests
 * call the free functions both with and without the action they act on, since some make it and
 * others do nothing. Actions made here stay registered with the fixture's manager, which destroys
 * them in TearDown.
 */
#include "src/hud/hud_misc.h"

#include <gtest/gtest.h>

#include "src/file/file_base.h"
#include "src/hud/gauge.h"
#include "tests/src/hud/hud_fixture.h"

namespace {

TEST_F(HudTest, TheGaugeViewHidesTheGaugesAfterItsCountAndTheTalkEventsResetOrMakeIt) {
    auto* gauges = Create<CActionGaugeManager>(kGaugeManagerActionId);
    ASSERT_NE(gauges, nullptr);
    TouchGaugeView();  // none yet: made
    auto* view = dynamic_cast<CActionGaugeView*>(GetActionById(kGaugeViewActionId));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetPriority(), 26);
    gauges->ShowGaugeManager(0, 0);
    // One update short of the limit. The view has to undo the hide requested just above, so the
    // gauges are shown again while it counts.
    for (int i = 0; i < kGaugeViewHideFrames - 1; ++i) view->Update();
    EXPECT_TRUE(gauges->IsShown()) << "the view shows the gauges while it counts";
    TouchGaugeView();  // it exists: the count starts again
    EXPECT_EQ(view->GetFrames(), 0);
    // The full number of updates is needed again after the touch, as the count went back to 0.
    for (int i = 0; i < kGaugeViewHideFrames; ++i) view->Update();
    EXPECT_FALSE(gauges->IsShown());
}

TEST_F(HudTest, TheIconManagerDeletesALoaderOnceItHasLoaded) {
    auto* icons = Create<CActionIconManager>(kIconManagerActionId);
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->GetPriority(), 3);
    // A missing file finishes loading too (empty), and goes as well.
    icons->AddIconFile(new CFileBase("data/pause/icon_none.dds", 2, 0, 0));
    // A null file is not queued, so the count below is 1 and not 2.
    icons->AddIconFile(nullptr);
    EXPECT_EQ(icons->PendingCount(), 1u);
    // An update before Pump must keep the loader, since its load has not finished. After Pump the
    // next update deletes it, so the test must not free the CFileBase itself.
    icons->Update();
    EXPECT_EQ(icons->PendingCount(), 1u);  // not loaded yet
    zelk_test::CseProjects::Pump();
    icons->Update();
    EXPECT_EQ(icons->PendingCount(), 0u);
}

TEST_F(HudTest, TheAlcoholGaugeIsHiddenAndShownByItsCallers) {
    SetAlcoholGaugeHidden(1);  // no gauge: nothing
    auto* gauge = Create<CActionAlcoholGauge>(kAlcoholGaugeActionId);
    ASSERT_NE(gauge, nullptr);
    SetAlcoholGaugeHidden(1);
    EXPECT_TRUE(gauge->IsHidden());
    SetAlcoholGaugeHidden(0);
    EXPECT_FALSE(gauge->IsHidden());
}

TEST_F(HudTest, TheClassOnlyActionsAreMadeByTheirRows) {
    struct Case {
        int32_t id;
        int32_t priority;
    };
    const Case cases[] = {{93, 18}, {163, 18}, {200, 18}};
    for (const Case& c : cases) {
        CActionBase* a = CreateAction(c.id, nullptr);
        ASSERT_NE(a, nullptr) << c.id;
        EXPECT_EQ(a->GetPriority(), c.priority) << c.id;
        EXPECT_EQ(a->GetHeapCategory(), 10) << c.id;
    }
    // The rows above check just priority and heap category, which are equal for all three ids; the
    // casts tell the classes apart.
    EXPECT_NE(dynamic_cast<CActionSpecialCounter*>(GetActionById(93)), nullptr);
    EXPECT_NE(dynamic_cast<CActionGaugeTimer*>(GetActionById(163)), nullptr);
    EXPECT_NE(dynamic_cast<CActionOnedariGauge*>(GetActionById(200)), nullptr);
}

// The actions that own layouts are made by their factory rows on the layout-owning base, so that a value
// handed to every layout owner reaches them.
TEST_F(HudTest, TheLayoutOwningActionsDeriveFromTheReloadBase) {
    struct Case {
        int32_t id;
        bool reloads;
    };
    // The two false rows matter as much as the others: without them the test would also pass if
    // every action derived from the reload base.
    const Case cases[] = {{71, true}, {76, true}, {89, true}, {110, true}, {117, true}, {173, true}, {207, true},
                          {64, false}, {90, false}};
    for (const Case& c : cases) {
        CActionBase* a = CreateAction(c.id, nullptr);
        ASSERT_NE(a, nullptr) << c.id;
        EXPECT_EQ(dynamic_cast<CActionCseReloadBase*>(a) != nullptr, c.reloads) << c.id;
    }
}

}  // namespace
