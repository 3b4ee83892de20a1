#include <gtest/gtest.h>

#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "tests/support/sound_core_fixture.h"

namespace {

constexpr uint32_t kSystemSheet = 1;  // group COMON
constexpr uint32_t kOtherSheet = 500;  // group OTHER

using SoundTeardownTest = zelk_test::SoundCoreTest;

// Nothing else gives back the blocks that the managers reserved for their groups, so the sound memory's
// shutdown must free them together with the OTHER slots' blocks.
TEST_F(SoundTeardownTest, ShutdownFreesTheBlocksOfReservedGroupSlotsToo) {
    WriteSheet("console", zelk_test::numbered_cues(4, 0, 0));
    WriteSheet("other_cues", zelk_test::numbered_cues(4, 0, 0));
    InstallTable({{kSystemSheet, "console"}, {kOtherSheet, "other_cues"}});
    snd_sys_port::cuesheet_port* reserved = snd_cue::ReserveSheetSlot(snd_cue::kSheetGroupComon, 5, 64 * 1024);
    ASSERT_NE(reserved, nullptr);
    ASSERT_NE(reserved->m_data, nullptr);
    for (uint32_t s : {kSystemSheet, kOtherSheet}) {
        ASSERT_EQ(snd_cue::LoadSheet(s, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(s));
    }
    snd_sys_port::cuesheet_port* other = snd_cue::FindValidSlot(kOtherSheet);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, reserved);
    ASSERT_NE(other->m_data, nullptr);

    ShutdownSoundMemory();

    EXPECT_EQ(reserved->m_data, nullptr);
    EXPECT_EQ(reserved->m_blockCapacity, 0u);
    EXPECT_EQ(other->m_data, nullptr);
    EXPECT_FALSE(other->m_active);  // the OTHER slot is back in the free pool

    // The fixture's teardown shuts the sound core down once more: the game's order (voice pools first, then
    // the sound memory) is kept, so the pools made again below are the only ones left for it.
    snd_cue::StopEverything();
    StartUpSoundCore();
    snd_cue::CreateVoicePools();
}

}  // namespace
