// The massage game's own cue sheet, loaded and released by the manager that the minigame shell makes, against
// a started sound core.
#include <gtest/gtest.h>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "src/action/action_manager.h"
#include "src/input_device_manager.h"
#include "src/minigame/03Massage/mini03_massage.h"
#include "src/minigame/03Massage/mssg_manager.h"
#include "src/save_data/save_data.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "tests/support/sound_core_fixture.h"

namespace {

class MassageCueSheet : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("minig_massage_se", zelk_test::numbered_cues(2));
        InstallTable({{kMssgCueSheet, "minig_massage_se"}});
        StartActions();
        g_pSaveData = &save;
        context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    void TearDown() override {
        manager_->DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pSaveData = nullptr;
        SoundCoreTest::TearDown();
    }
    static snd_sys_port::cuesheet_port* SheetSlot() {
        for (snd_sys_port::cuesheet_port* s = snd_sys_port::ActiveSlots().head; s != nullptr; s = s->m_next)
            if (s->m_sheetId == kMssgCueSheet) return s;
        return nullptr;
    }

    CSaveData save;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST_F(MassageCueSheet, TheSheetIsReadByTheSoundStepAndTheGamesEndFreesItsSlot) {
    CActionBase* shell = CreateAction(kMini03MassageActionId, nullptr);
    ASSERT_NE(shell, nullptr);
    ASSERT_NE(GetMssgManager(), nullptr);
    snd_sys_port::cuesheet_port* slot = SheetSlot();
    ASSERT_NE(slot, nullptr) << "the manager's loading takes the sheet";
    EXPECT_EQ(slot->m_state, snd_sys_port::kSlotReq) << "its read is left to the sound core's own step";
    ASSERT_TRUE(StepUntilReady(kMssgCueSheet));
    EXPECT_NE(snd_cue::IsSheetReady(kMssgCueSheet), 0);

    // A cue of the sheet taken by its cue id holds a second reference; the game's end still gives the
    // sheet up and its slot goes back to the free ones.
    ASSERT_EQ(snd_cue::LoadSheetOfCue(kMssgCueSheet << 16 | 1, nullptr), 1);
    shell->DestroyNow();
    EXPECT_EQ(GetMssgManager(), nullptr);
    EXPECT_EQ(snd_cue::IsSheetInSlots(kMssgCueSheet), 0);
    EXPECT_EQ(SheetSlot(), nullptr);
}

}  // namespace
