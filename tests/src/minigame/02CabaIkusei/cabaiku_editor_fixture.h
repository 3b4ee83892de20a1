// The club-training editor's test fixture: a mounted item list and icon pack, the pads, the input device
// manager and the frame the editor steps with, shared by the editor's test files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/input/pad_state.h"
#include "engine/system/par_archive.h"
#include "port/button_assignment.h"
#include "src/app/app_information.h"
#include "src/app_info.h"
#include "src/msg/language_index.h"
#include "src/action/action_common_popup.h"
#include "src/action/action_fade_length.h"
#include "src/action/action_frame_double_step.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/input_device_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_camera.h"
#include "src/minigame/02CabaIkusei/cabaiku_effects.h"
#include "src/minigame/02CabaIkusei/cabaiku_figure.h"
#include "src/cse/font.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/minigame/02CabaIkusei/cabaiku_edit_human.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_office.h"
#include "src/minigame/02CabaIkusei/cabaiku_game_menu.h"
#include "src/minigame/02CabaIkusei/cabaiku_office_hooks.h"
#include "src/minigame/cabaret_selection.h"
#include "src/minigame/club_hostess.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/ptc/ptc_manager.h"
#include "src/save_data/save_data.h"
#include "tests/src/minigame/02CabaIkusei/cabaiku_fixture.h"
#include "tests/support/cabaiku_table_writer.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"

#include "src/minigame/02CabaIkusei/cabaiku_editor.h"

namespace cabaiku_editor_fixture {

using namespace cabaiku_edit;

inline zelk_test::CabaikuItemRow Dress(const char* price) {
    zelk_test::CabaikuItemRow r;
    r.category = "DRESS";
    r.name = "dress";
    r.price = price;
    return r;
}

// Starts from a dress row, so everything but the category and price matches Dress, including the
// name.
inline zelk_test::CabaikuItemRow ItemOf(const char* category, const char* price) {
    zelk_test::CabaikuItemRow r = Dress(price);
    r.category = category;
    return r;
}

// The editor's own layout for the tests that build it: the item list has its row nodes (icons 9-15, names
// 23-29) and the price node 30.
inline zelk_test::CsbProjectSpec EditLayout() {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(72, 3);
    spec.objects[0] = zelk_test::csb_tree({9, 10, 11, 12, 13, 14, 15, 23, 24, 25, 26, 27, 28, 29, 30});
    return spec;
}

// Base for the editor's test classes. A test usually builds a CCabaikuEdit on camera, calls Open,
// then alternates Frame with a button and Frames to wait until input is taken again.
class CabaikuEditor : public cabaiku_test::CabaikuTest {
protected:
    // The item list the editor will load. SetUp calls it through the virtual, so a derived class
    // changes the stock by overriding this alone; row order gives the entry numbers within a
    // category.
    virtual std::vector<zelk_test::CabaikuItemRow> Items() const { return {Dress("0"), Dress("700")}; }
    void SetUp() override {
        CabaikuTest::SetUp();
        g_pActionManager = &actions;
        FrameDoubleStep = 0;
        CCabaikuInfo::CloseInfo();
        // Tests of the first dress-up clear this flag again before they build the editor.
        Flag(650);  // past the first dress-up
        const std::string items = zelk_test::write_cabaiku_item_list(Items());
        zelk_test::LayoutTexArchive icons;
        icons.list_member.clear();
        icons.textures = {"icon_a.dds"};
        folder = zelk_test::write_par({{"cabaiku_item_list.bin", items},
                                       {"cabaiku_item_icon.par", zelk_test::write_layout_tex_archive(icons)}});
        // The bytes come from the member folder rather than a local, so they last until TearDown
        // has unmounted the archive.
        mount = vqd::archive_mount("data/minigame/cabaiku", folder.data(), folder.size(), 0, vqd::kArchiveOnMemory);
        context = vqd::g_library_context;
        // The fixture's own pads become the device table, so what Frame writes into pads[0] is
        // what the input manager reads.
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        // The pointer is not kept here: Frame and TearDown reach the manager through
        // g_pInputDeviceManager.
        new CActInputDeviceManager();
        // The hostess wears dress 0, which she owns.
        uint8_t* girl = GetCurrentCabaikuGirl().Bytes();
        girl[98] = 0;
        girl[99] = 0;
        uint8_t* state = GetCabaikuTrainingState().Bytes();
        // The value 1 sets only bit 0, so entry 0 is owned and entry 1 is not: choosing the second
        // default dress costs its 700.
        state[cabaiku_block::kOwnedItemsAt] = 1;
        state[cabaiku_block::kOwnedColoursAt] = 1;
    }
    void TearDown() override {
        CCabaikuInfo::CloseInfo();
        delete g_pInputDeviceManager;
        // The table points into this fixture, so it is withdrawn before the pads go away; the same
        // holds for g_pActionManager and actions below.
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        // A mount of 0 means there is nothing to unmount.
        if (mount != 0) vqd::archive_unmount(mount);
        g_pActionManager = nullptr;
        FrameDoubleStep = 0;
        CabaikuTest::TearDown();
    }
    void Frame(CCabaikuEdit& edit, uint32_t buttons = 0) {
        pads[0].held = buttons;
        // Only buttons that were up in the last frame count as pressed. Passing the same button to
        // two frames in a row presses it once; a frame without it in between allows a second
        // press.
        pads[0].pressed = buttons & ~previous;
        previous = buttons;
        zelk_test::CseProjects::Pump();  // the frame steps the file manager
        // Runs after the pads are written and before the editor updates, so the editor sees this
        // frame's buttons.
        g_pInputDeviceManager->PreUpdate();
        edit.Update();
        // Coming after edit.Update, this gives a fade the editor has just started its first step
        // in the same frame.
        ScreenFadeUpdate();  // the frame loop steps the fade
        g_pInputDeviceManager->PostUpdate();
    }
    void Frames(CCabaikuEdit& edit, int32_t n) {
        // These frames hold no button, so they also release whatever the last Frame pressed.
        for (int32_t f = 0; f < n; ++f) Frame(edit);
    }
    // Runs the editor until its top menu takes input.
    void Open(CCabaikuEdit& edit) {
        zelk_test::CseProjects::Pump();
        // Both conditions are needed, since a lock of 0 means nothing until the start step has
        // run. The limit of 400 frames turns an editor that never opens into a failed check
        // instead of an endless loop.
        for (int32_t f = 0; f < 400 && !((edit.m_flags & kStarted) != 0 && edit.m_inputLock == 0); ++f) Frame(edit);
        // A failed ASSERT here returns from Open only; the calling test carries on.
        ASSERT_NE(edit.m_flags & kCatalogueBuilt, 0u);
        ASSERT_EQ(edit.m_inputLock, 0);
    }
    static constexpr uint32_t kDown = 1u << 29;
    static uint32_t Decide() { return 1u << ConfirmButtonIndex; }
    void Funds(int32_t amount) {
        // The counter takes a difference, so the current amount is subtracted to reach an absolute
        // one: with 300 held, Funds(1000) adds 700, and with 1500 held it adds -500.
        g_pSaveData->AddCounter(kFundsCounter, amount - g_pSaveData->GetCounter(kFundsCounter), 0, 0, 4);
    }

    CActionManager actions;
    zelk_test::CseProjects projects{{{"pjs_kyabaikusei_back", zelk_test::simple_csb(1)},
                                     {"pjs_kyabaikusei_edit", EditLayout()}}};
    CCameraCabaiku camera;
    std::string folder;
    uint32_t mount = 0;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    // The buttons of the last frame. It belongs to the fixture, so it carries over when one test
    // builds several editors.
    uint32_t previous = 0;
};

}  // namespace cabaiku_editor_fixture
