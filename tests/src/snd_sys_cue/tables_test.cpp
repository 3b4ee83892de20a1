/*
 * Checks how a cue id and the running mission lead to a sound category, what volume a category
 * has, and which sheets and cues the voice tables hold for a kind. The category test needs a sheet
 * table, so its fixture builds one in memory and installs it first; the mission reaches the
 * resolver through two globals that the test sets and TearDown puts back. The volume and voice
 * tests use no fixture and compare plain lookups with fixed values, including the answers for
 * indices out of range.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/action/action_manager.h"
#include "src/mission/mission_flags.h"
#include "src/snd_sys_cue/sound_category.h"
#include "src/snd_sys_cue/voice_kind_tables.h"
#include "src/snd_sys_port/sheet_table.h"
#include "tests/support/sound_data_writer.h"

namespace {

class SoundCategoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string bytes = zelk_test::write_sound_def({{1, "console"},
                                                              {3, "field_se"},
                                                              {20, "btl_player_x"},
                                                              {21, "btl_hact_b"},
                                                              {30, "chase_common"},
                                                              {40, "misc"},
                                                              {1112, "body_a"},
                                                              {2322, "body_b"}});
        // The writer returns bytes while the installer gets 32-bit words, so the vector supplies
        // the alignment. Dividing by 4 and adding 1 leaves room for a partial last word: 10 bytes
        // give 3 words, with the last 2 bytes zero.
        table.assign(bytes.size() / 4 + 1, 0);
        std::memcpy(table.data(), bytes.data(), bytes.size());
        ASSERT_EQ(snd_cue::InstallSheetTable(table.data(), static_cast<uint32_t>(bytes.size())), 1);
    }
    void TearDown() override {
        snd_cue::ClearSheetTable();
        // Both globals outlive the test. The mission pointer still holds the address of a local of
        // the test body, which is gone by now, so it has to be cleared before another test runs.
        MissionAttributeStandIn = 0xFFFFFFFFu;
        CurrentMissionStandIn = nullptr;
    }
    std::vector<uint32_t> table;
};

// The sheet id fills the upper half of a cue id and the cue number the lower half: sheet 20 gives
// 0x00140004.
constexpr uint32_t CueOfSheet(uint32_t sheet) { return sheet << 16 | 4; }

TEST_F(SoundCategoryTest, ResolvesTheAutomaticCategory) {
    CMission mission;
    struct Case {
        uint32_t attributes;
        int32_t type;
        uint32_t sheet;
        int32_t want;
    };
    constexpr uint32_t b27 = 1u << 27, b31 = 1u << 31;
    // With all attribute bits set, the sheet alone decides between these rows: sheet 40 gives 9.
    // The same sheet gives 4 with just bit 31 and 17 with no bit. With bit 27 the mission type
    // decides: 229 and 237 give 13, but 238 already gives 12.
    const Case cases[] = {
        {0xFFFFFFFFu, 0, 1, 0},   {0xFFFFFFFFu, 0, 1112, 1}, {0xFFFFFFFFu, 0, 2322, 1},
        {0xFFFFFFFFu, 0, 20, 8},  {0xFFFFFFFFu, 0, 21, 8},  // groups 8 and 9
        {0xFFFFFFFFu, 0, 40, 9},  {b31, 0, 3, 2},           {b31, 0, 30, 6},
        {b31, 0, 40, 4},          {0, 0, 40, 17},           {b27, 208, 40, 14},
        {b27, 229, 40, 13},       {b27, 237, 40, 13},       {b27, 238, 40, 12},
        {b27, 5, 40, 15},
    };
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.attributes;
        mission.m_kind = c.type;
        CurrentMissionStandIn = &mission;
        EXPECT_EQ(ResolveSoundCategory(kSoundCategoryAuto, CueOfSheet(c.sheet)), c.want) << c.sheet << " " << c.type;
    }
    // A category that is named outright comes back unchanged, whatever mission state the last case
    // left behind.
    for (int32_t named = 0; named < kSoundCategoryAuto; ++named) EXPECT_EQ(ResolveSoundCategory(named, CueOfSheet(1)), named);
}

TEST(SoundCategoryVolume, EveryCategory) {
    // Index 18 is a real category with volume 0, so a bad index is reported as -1, which cannot be
    // mistaken for silence.
    const float want[] = {0.8f, 0.5f, 0.85f, 1.0f, 1.0f, 0.9f, 1.0f, 0.36f, 0.53f, 0.75f,
                          0.35f, 0.45f, 0.55f, 0.45f, 0.7f, 0.5f, 1.0f, 0.8f, 0.0f};
    for (int32_t c = 0; c < 19; ++c) EXPECT_FLOAT_EQ(GetSoundCategoryVolume(c), want[c]) << c;
    EXPECT_FLOAT_EQ(GetSoundCategoryVolume(19), -1.0f);
    EXPECT_FLOAT_EQ(GetSoundCategoryVolume(-1), -1.0f);
}

TEST(VoiceKindTables, RowsFollowTheirLayouts) {
    struct Case {
        const char* what;
        uint32_t got;
        uint32_t want;
    };
    // An expected cue is sheet << 16 | cue number, so 0x5890016 is cue 22 of sheet 1417, the talk
    // sheet of kind 9. The slot is not the cue number: for kind 9, slot 10 holds cue 11 while slot
    // 13 holds cue 13. 0 stands for no cue.
    const Case cases[] = {
        {"kind 9 sheet", snd_cue::GetCharacterVoiceSheet(9), 9},
        {"kind 9 slot 10", snd_cue::GetCharacterVoiceCue(10, 9), 9u << 16 | 11},
        {"kind 9 slot 13", snd_cue::GetCharacterVoiceCue(13, 9), 9u << 16 | 13},
        {"kind 9 slot 14 (short row)", snd_cue::GetCharacterVoiceCue(14, 9), 0},
        {"kind 13 slot 12", snd_cue::GetCharacterVoiceCue(12, 13), 1120u << 16 | 14},
        {"kind 13 slot 19", snd_cue::GetCharacterVoiceCue(19, 13), 0},
        {"kind 13 slot 21", snd_cue::GetCharacterVoiceCue(21, 13), 1120u << 16 | 10},
        {"kind 13 slot 24", snd_cue::GetCharacterVoiceCue(24, 13), 1120u << 16 | 22},
        {"kind 51 slot 2", snd_cue::GetCharacterVoiceCue(2, 51), 0},
        {"kind 51 slot 12", snd_cue::GetCharacterVoiceCue(12, 51), 1299u << 16 | 35},
        {"kind 71 slot 16", snd_cue::GetCharacterVoiceCue(16, 71), 716u << 16 | 39},
        {"kind 66 slot 6", snd_cue::GetCharacterVoiceCue(6, 66), 1331u << 16 | 16},
        {"talk kind 9 slot 21", snd_cue::GetTalkVoiceCue(21, 9), 1417u << 16 | 21},
        {"talk kind 9 sheet", snd_cue::GetTalkVoiceSheet(9), 1417},
        {"talk kind 72 slot 21", snd_cue::GetTalkVoiceCue(21, 72), 0},
        {"talk kind 72 slot 20", snd_cue::GetTalkVoiceCue(20, 72), 1569u << 16 | 20},
        {"cue A kind 9", snd_cue::GetKindCueA(9), 0x5890016},
        {"cue B kind 9", snd_cue::GetKindCueB(9), 0x5890017},
        {"cue A kind 13", snd_cue::GetKindCueA(13), 0xB0018},
        {"cue B kind 13", snd_cue::GetKindCueB(13), 0xB0019},
        {"cue A kind 26", snd_cue::GetKindCueA(26), 0xB0033},
        {"cue B kind 26", snd_cue::GetKindCueB(26), 0xB0033},
        {"cue A kind 38", snd_cue::GetKindCueA(38), 0xB0000},
        {"cue B kind 90", snd_cue::GetKindCueB(90), 0xB004F},
        {"cue A kind 72", snd_cue::GetKindCueA(72), 0},
        {"cue A kind 100", snd_cue::GetKindCueA(100), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(VoiceKindTables, KindsWithoutSetsAndOutOfRangeAnswerZero) {
    for (int32_t kind = 0; kind <= 8; ++kind) {
        EXPECT_EQ(snd_cue::GetCharacterVoiceSheet(kind), 0u) << kind;
        EXPECT_EQ(snd_cue::GetTalkVoiceSheet(kind), 0u) << kind;
        for (int32_t slot = 0; slot < 25; ++slot) EXPECT_EQ(snd_cue::GetCharacterVoiceCue(slot, kind), 0u);
    }
    // Kinds below and past the tables give the same 0 as a kind without a set, so callers see one
    // answer for both.
    for (int32_t kind : {-1, 104, 255, 100000}) {
        EXPECT_EQ(snd_cue::GetCharacterVoiceCue(0, kind), 0u) << kind;
        EXPECT_EQ(snd_cue::GetCharacterVoiceSheet(kind), 0u) << kind;
        EXPECT_EQ(snd_cue::GetTalkVoiceCue(0, kind), 0u) << kind;
        EXPECT_EQ(snd_cue::GetTalkVoiceSheet(kind), 0u) << kind;
        EXPECT_EQ(snd_cue::GetKindCueA(kind), 0u) << kind;
        EXPECT_EQ(snd_cue::GetKindCueB(kind), 0u) << kind;
        EXPECT_EQ(snd_cue::GetVoiceClass(kind), 0u) << kind;
    }
    // Slot 24 of kind 13 and talk slot 21 of kind 9 hold cues in the test above, so 25 and 22 are
    // the first slots past the rows.
    EXPECT_EQ(snd_cue::GetCharacterVoiceCue(25, 13), 0u);
    EXPECT_EQ(snd_cue::GetCharacterVoiceCue(-1, 13), 0u);
    EXPECT_EQ(snd_cue::GetTalkVoiceCue(22, 9), 0u);
}

}  // namespace
