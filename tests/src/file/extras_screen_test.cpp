/*
 * Drives the extras screen with fake pad input and checks its two levels: the list of entries,
 * where m_page is -1, and the pages of one entry, counted from 0. The fixture puts its own action
 * manager and pad array behind the globals, and Step plays one frame at a time against them. The
 * test gives the screen a table of two rows, so the outcome depends only on what is written here.
 */
#include "src/action/action_extra.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/file/file_extra.h"
#include "src/input_device_manager.h"
#include "src/sixaxis_slot.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/bin_table_writer.h"

namespace {

class ExtrasScreen : public table_test::Tables {
protected:
    void SetUp() override {
        Tables::SetUp();
        g_pActionManager = &manager;
        context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        // The result is not kept: the new manager is reached as g_pInputDeviceManager, which
        // TearDown deletes.
        new CActInputDeviceManager();
    }
    void TearDown() override {
        manager.DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pActionManager = nullptr;
        Tables::TearDown();
    }
    // Plays one frame with the given buttons newly pressed. The pad is cleared afterwards, so two
    // calls with the same mask are two presses.
    void Step(CActionExtra* screen, uint32_t pressed = 0) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        screen->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    CActionManager manager;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST_F(ExtrasScreen, EntriesOpenTheirPagesAndCancelOnTheListEndsTheScreen) {
    auto* screen = dynamic_cast<CActionExtra*>(CreateAction(kExtraActionId, nullptr));
    ASSERT_NE(screen, nullptr);
    const std::vector<std::vector<std::string>> rows = {
        {"h0", "first", "d0"},                   // no pages: confirm opens nothing
        {"h1", "second", "d1", "p1", "p2", "p3"},
    };
    auto table = Load<CFileExtra>(zelk_test::write_bin_table(zelk_test::bin_text_grid(rows, 12), 2, true), 10u, 0u);
    ASSERT_NE(table->table, nullptr);
    // The screen owns its table, so the one it came with is deleted before the loaded one is
    // released into it.
    delete screen->m_table;
    screen->m_table = table.release();
    const uint32_t confirm = 1u << ConfirmButtonIndex, cancel = 1u << CancelButtonIndex;
    Step(screen, confirm);
    EXPECT_EQ(screen->m_page, -1);
    Step(screen, 0x20000000u);  // down to the second entry
    EXPECT_EQ(screen->m_cursor, 1);
    Step(screen, confirm);
    EXPECT_EQ(screen->m_page, 0);
    // Turns from page 0 to 1, so the next confirm reaches 2, the last of three.
    Step(screen, 0x80000000u);
    Step(screen, confirm);
    EXPECT_EQ(screen->m_page, 2);
    Step(screen, confirm);  // the last page stays
    EXPECT_EQ(screen->m_page, 2);
    Step(screen, 0x40000000u);
    EXPECT_EQ(screen->m_page, 1);
    Step(screen, cancel);  // back to the list, the screen stays
    EXPECT_EQ(screen->m_page, -1);
    EXPECT_EQ(screen->GetFlags() & kActionFlagKilled, 0u);
    Step(screen, 0x10000000u);
    // The first press goes from entry 1 to 0, the second past the top to the last entry, which is
    // 1 again.
    Step(screen, 0x10000000u);  // up wraps
    EXPECT_EQ(screen->m_cursor, 1);
    Step(screen, cancel);
    EXPECT_NE(screen->GetFlags() & kActionFlagKilled, 0u);
}

}  // namespace
