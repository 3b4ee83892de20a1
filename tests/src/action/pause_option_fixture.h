// The options page's tests share this fixture: a page over the generated layout files, with the system data,
// the store and the language set up and put back.
#pragma once

#include "src/pause/pause_option.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/input/input_mouse.h"
#include "engine/input/input_binding_config.h"
#include "engine/input/input_keyboard.h"
#include "platform/os/known_folder.h"
#include "platform/os/message_box.h"
#include "platform/store/store.h"
#include "port/graphics_settings.h"
#include "src/cse/font.h"
#include "src/cse/font_markup.h"
#include "src/input_device_manager.h"
#include "src/sixaxis_slot.h"
#include "engine/base/library_context.h"
#include "src/cse/layout.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/cse/sprite_window.h"
#include "src/string_tbl/text_tables.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "tests/support/option_layout.h"
#include "tests/support/temp_dir.h"


namespace {

namespace ps = plat::store;
using namespace pause_option;

constexpr uint32_t kConfirm = 1u << 13;
constexpr uint32_t kCancel = 1u << 14;

class PauseOptionPage : public ::testing::Test {
protected:
    void SetUp() override {
        ps::control().reset();
        ps::control().set_folder(dir.path());
        ps::init();
        plat::os::message_box_control().clear();
        savedLanguage = g_LanguageIndex;
        g_LanguageIndex = 0;
        data.SetDefaults();
        g_pSystemData = &data;
        files = std::make_unique<zelk_test::OptionPageFiles>();
    }
    void TearDown() override {
        files.reset();
        g_pSystemData = nullptr;
        g_LanguageIndex = savedLanguage;
        ps::shutdown();
        ps::control().reset();
    }
    // One frame with the given buttons triggered, pressed and repeating.
    static void Frame(CPauseOption& page, uint32_t buttons, uint32_t repeating = 0) {
        OptionInput in;
        in.triggered = in.pressed = buttons;
        in.repeating = repeating | (buttons & (kButtonLeft | kButtonRight));
        in.confirm = kConfirm;
        in.cancel = kCancel;
        page.SetInput(in);
        Pump();
        page.Update();
    }
    // The loads of the frame: the layout, the picture and the font's pages.
    static void Pump() {
        zelk_test::CseProjects::Pump();
        if (g_pFont != nullptr) g_pFont->UpdatePages();
    }
    // Opens the page and runs frames until its layout and picture have loaded and it takes input.
    static void OpenShown(CPauseOption& page) {
        page.Open();
        for (int32_t n = 0; n < 4 && (!page.IsPictureReady() || (page.m_flags & kFlagShown) == 0); ++n) {
            Pump();
            page.Update();
        }
        ASSERT_NE(page.m_flags & kFlagShown, 0u);
        ASSERT_TRUE(page.IsPictureReady());
    }
    // Opens on the top menu and enters a page from its row (0 display, 1 controls, 2 gameplay, 3 audio).
    static void Enter(CPauseOption& page, uint32_t topRow) {
        OpenShown(page);
        Frame(page, 0);  // the page change's skipped frame
        page.m_cursor = topRow;
        Frame(page, kConfirm);
        Frame(page, 0);
    }
    static void MoveTo(CPauseOption& page, int32_t visibleRow) {
        while (int32_t(page.m_cursor) < visibleRow) page.CursorDown();
    }

    zelk_test::TempDir dir;
    CSystemData data;
    int savedLanguage = 0;
    std::unique_ptr<zelk_test::OptionPageFiles> files;
};

}  // namespace
