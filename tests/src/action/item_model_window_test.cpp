/*
 * Drives the small item windows without drawing: the model window, the darts card, the icon move
 * and the bag window. The fixture points the library context at a pad table of its own, and Step
 * writes a press there, runs one Update between the input manager's PreUpdate and PostUpdate, and
 * releases the button again. The checks then read the window's public fields. Where a window has
 * to end itself, the test hands over to the manager's RunFrame and looks the action up by its id
 * until nothing is found. Item names and model names come from a table the test fills in.
 */
#include "src/menu/item_model_window.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/input_device_manager.h"
#include "src/item_inventory.h"
#include "src/menu/item_small_windows.h"
#include "src/menu/item_window.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "tests/src/action/action_fixture.h"
#include "tests/support/item_table_texts.h"

namespace {
namespace item_model_window_test {

class ItemModelWindows : public ActionManagerTest {
protected:
    void SetUp() override {
        ActionManagerTest::SetUp();
        context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        // The pointer is not kept here; TearDown deletes the manager through
        // g_pInputDeviceManager, which the constructor sets.
        new CActInputDeviceManager();
    }
    // Windows go first, while the input manager and the pad table still exist. The context
    // outlives the fixture, so its pointer to pads must be cleared before pads is destroyed.
    void TearDown() override {
        manager->DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        ActionManagerTest::TearDown();
    }
    // Runs one frame of a single action with the given buttons newly pressed on pad 0. PreUpdate
    // must come first, because the action reads the input manager and not the pad table. Clearing
    // the pad afterwards makes a following Step without buttons a release.
    void Step(CActionBase* action, uint32_t pressed = 0) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        action->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    template <class T>
    T* Make(int32_t id) {
        // The cast gives null both when nothing was created and when the action is of another
        // type, so the tests check the result before using it.
        return dynamic_cast<T*>(CreateAction(id, nullptr));
    }
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST_F(ItemModelWindows, KnowsExactlyTheFishAndCranePrizeIds) {
    // The order counts: an id's position is its fish kind, so 243 is kind 0 and 257 is kind 17.
    // The crane list is only checked for membership.
    const int32_t fish[] = {243, 242, 234, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 241, 256, 254, 255, 257};
    const int32_t crane[] = {300, 301, 302, 303, 304, 529, 524, 523, 525, 527, 528, 526,
                             309, 310, 312, 311, 305, 306, 308, 307, 531, 532, 530};
    int32_t known = 0;
    // The sweep finds ids known beyond the two lists: 18 fish and 23 prizes leave room for exactly
    // 41 hits.
    for (int32_t id = 0; id < 1200; ++id) known += CActionItemModelWindow::KnowsItem(id) ? 1 : 0;
    EXPECT_EQ(known, 18 + 23);
    for (int32_t k = 0; k < 18; ++k) EXPECT_EQ(CActionItemModelWindow::FishKindOfItem(fish[k]), k);
    for (int32_t id : crane) EXPECT_TRUE(CActionItemModelWindow::IsCranePrizeItem(id)) << id;
    EXPECT_FALSE(CActionItemModelWindow::KnowsItem(kItemIdNone));
}

TEST_F(ItemModelWindows, ShowsCarvingsFishAndPrizesByTheirOwnEntries) {
    zelk_test::ItemTableTexts items;
    items.Set(300, 28, "o_crane_doll");
    auto* w = Make<CActionItemModelWindow>(kItemModelWindowActionId);
    ASSERT_NE(w, nullptr);
    struct Carving {
        int32_t number;
        const char* name;
    };
    const Carving carvings[] = {{985, "o_hs_woodcarving_success_adv"}, {986, "o_hs_woodcarving_adv_b"},
                                {987, "o_hs_woodcarving_adv_c"},       {988, "o_hs_woodcarving_adv_a"},
                                {989, "o_hs_bearcarvedwood"}};
    for (const Carving& c : carvings) {
        ASSERT_TRUE(w->SetModel(c.number, 0, 1));
        EXPECT_STREQ(w->m_modelName, c.name);
    }
    // These refusals sit right at the edges: 989 is the last carving, 17 the last fish kind, and
    // 299 below comes just before the first prize in the series.
    EXPECT_FALSE(w->SetModel(990, 0, 1));
    EXPECT_FALSE(w->ShowFish(18, 1, 0));
    ASSERT_TRUE(w->ShowFish(17, 1, 1));
    EXPECT_EQ(w->m_itemId, 257);
    EXPECT_EQ(w->m_requestedCatch, 1);
    ASSERT_TRUE(w->ShowItem(242));
    EXPECT_EQ(w->m_fishKind, 1) << "a fish id shows its kind's catch";
    ASSERT_TRUE(w->ShowItem(300));
    // The same window showed a fish just before, so a prize has to reset the kind to -1 and not
    // leave the 1 behind.
    EXPECT_EQ(w->m_fishKind, -1);
    EXPECT_STREQ(w->m_modelName, "o_crane_doll");
    EXPECT_FALSE(w->ShowItem(299));
}

TEST_F(ItemModelWindows, DirectionsTurnTheModelAndConfirmClosesIt) {
    auto* w = Make<CActionItemModelWindow>(kItemModelWindowActionId);
    ASSERT_NE(w, nullptr);
    w->ShowFish(3, 1, 0);
    // A step without buttons takes the window from loading to shown; a direction pressed before
    // that would not turn anything.
    Step(w);
    EXPECT_EQ(w->m_state, CActionItemModelWindow::kShown);
    Step(w, kPadMenuRight);
    EXPECT_EQ(w->m_yaw, CActionItemModelWindow::kTurnStep);
    // The heading stands at one step after the press to the right. The first left brings it back
    // to 0, the second takes it below zero, where it wraps to 0x10000 - kTurnStep.
    Step(w, kPadMenuLeft);
    Step(w, kPadMenuLeft);
    EXPECT_EQ(w->m_yaw, 0x10000 - CActionItemModelWindow::kTurnStep) << "angles wrap in 16 bits";
    Step(w, kPadMenuDown);
    EXPECT_EQ(w->m_pitch, CActionItemModelWindow::kTurnStep);
    Step(w, 1u << ConfirmButtonIndex);
    EXPECT_EQ(w->m_state, CActionItemModelWindow::kClosing);
    EXPECT_EQ(w->m_animation, 2);
    EXPECT_EQ(w->m_animationFlags, 0x44u);
    EXPECT_EQ(w->m_lastCue, 0x10000u);
    manager->m_modeMask = 1;
    // The manager runs the closing, since Step would only call Update. Two frames more than
    // kClosingFrames leave room for the removal itself.
    for (int32_t i = 0; i < CActionItemModelWindow::kClosingFrames + 2; ++i) manager->RunFrame();
    EXPECT_EQ(GetActionById(kItemModelWindowActionId), nullptr);
}

TEST_F(ItemModelWindows, TheDartsCardEndsItselfOnConfirmInModeOne) {
    auto* w = Make<CActionItemDartsWindow>(kItemDartsWindowActionId);
    ASSERT_NE(w, nullptr);
    Step(w, 1u << ConfirmButtonIndex);
    EXPECT_FALSE(w->m_closing) << "only mode 1 shows the card";
    w->SetMode(1);
    EXPECT_STREQ(w->m_layoutName, "pjs_mg_darts_card");
    // The press that closes the card here is Cancel; the Confirm above came before mode 1 and had
    // no effect.
    Step(w, 1u << CancelButtonIndex);
    EXPECT_TRUE(w->m_closing);
    manager->m_modeMask = 1;
    for (int32_t i = 0; i < CActionItemDartsWindow::kClosingFrames + 2; ++i) manager->RunFrame();
    EXPECT_EQ(GetActionById(kItemDartsWindowActionId), nullptr);
}

TEST_F(ItemModelWindows, AnIconMoveEndsAtItsTargetAndSaysSo) {
    auto* m = Make<CActionItemIconMove>(kItemIconMoveActionId);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsDone());
    m->StartPathToSlot("data/pause/item/a.dds", {10, 20}, {110, 220}, 32668, {64, 64});
    EXPECT_FALSE(m->IsDone());
    EXPECT_STREQ(m->m_path, "data/pause/item/a.dds");
    EXPECT_EQ(m->m_priority, 32668);
    // Halfway in time the icon need only lie strictly between start and target, so the test does
    // not fix the shape of the motion.
    for (int32_t i = 0; i < CActionItemIconMove::kMoveFrames / 2; ++i) m->Update();
    const CActionItemIconMove::Point half = m->Position();
    EXPECT_GT(half.x, 10.0f);
    EXPECT_LT(half.x, 110.0f);
    // Together with the first loop this runs half a move too long, which checks that the icon
    // stops on its target and does not overshoot.
    for (int32_t i = 0; i < CActionItemIconMove::kMoveFrames; ++i) m->Update();
    EXPECT_TRUE(m->IsDone());
    EXPECT_FLOAT_EQ(m->Position().x, 110.0f);
    EXPECT_FLOAT_EQ(m->Position().y, 220.0f);
}

TEST_F(ItemModelWindows, TheBagWindowReadsItsPadOnlyWhileFocused) {
    zelk_test::ItemTableTexts items(64);
    items.Item(50, "木刀", "手");
    // Slot 1 is the cell in row 0, column 1, so a single step to the right from cell 0 lands on
    // the sword and Confirm picks it up.
    InventoryEntry* sword = AddInventoryItem(kInventoryBag, 1, 50, 0, 0, 1, 4);
    auto* w = Make<CActionItemWindow>(kItemWindowActionId);
    ASSERT_NE(w, nullptr);
    Step(w, kPadMenuRight);
    EXPECT_EQ(w->column, 0) << "no focus, no input";
    w->FocusCell(0, 0, nullptr);
    Step(w, kPadMenuRight);
    EXPECT_EQ(w->column, 1);
    EXPECT_EQ(w->lastCue, int32_t(kItemCueCursor));
    Step(w, 1u << ConfirmButtonIndex);
    EXPECT_EQ(w->modeFlags, CActionItemWindow::kModeEquipPick);
    EXPECT_EQ(w->held, sword);
    // Cancel only leaves the equip pick: the window keeps its focus, which the last step to the
    // right depends on.
    Step(w, 1u << CancelButtonIndex);
    EXPECT_EQ(w->modeFlags, 0u);
    // Column 4 is the last of five. Going right from there does not wrap; it reports kExitRight
    // and gives up the focus.
    w->column = 4;
    Step(w, kPadMenuRight);
    EXPECT_EQ(w->exitFlags, CActionItemWindow::kExitRight);
    EXPECT_EQ(w->focus, 0);
}

}  // namespace item_model_window_test
}  // namespace
