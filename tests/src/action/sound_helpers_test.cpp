/*
 * Exercises the sound helpers in three groups: choosing a footstep cue, computing the 0-to-1
 * levels that follow fighters and overrides, and loading or releasing lists of cue sheets. The
 * helpers read global state such as the action manager, fighter slots, scenario flags and
 * equipment, so a test arranges those globals, calls the helper and compares the result. The level
 * tests share a fixture that puts the globals back after each run. The sheet tests run over a
 * sound core and must step it until a sheet is ready, because loading does not finish within the
 * call.
 */
#include "src/action/sound_helpers.h"

#include <gtest/gtest.h>

#include "tests/support/fighter_slots.h"

#include "src/action/action_soundsys_manager.h"
#include "src/action/player_loadout.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/minigame/cabaret_selection.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/game_data.h"
#include "tests/support/loadout_save.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/stage/stage_action.h"
#include "tests/support/rainy_stage.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using zelk_test::numbered_cues;

// A cue reference packs the sheet in the upper 16 bits and the cue number in the lower 16, so
// Footstep(0) is still a nonzero value whenever the sheet number is nonzero.
constexpr uint32_t Footstep(uint32_t cue) { return kFootstepSheet << 16 | cue; }

TEST(FootstepCue, TheSurfaceByteChoosesTheRowAndTheRemapFlagItsTwin) {
    struct Case {
        uint32_t surface;
        int32_t column, remap;
        uint32_t want;
    };
    // Surface 8 shows both inputs at work: unmapped it gives 37 in either column, while remapping
    // gives 39 and 38. Surface 35 still has its own cue, but 36 and 255 fall back to cue 0, even
    // in column 0 where surface 0 gives 1.
    const Case cases[] = {
        {0, 0, 0, Footstep(1)},   {0, 1, 0, Footstep(0)},   {8, 0, 0, Footstep(37)},  {8, 1, 0, Footstep(37)},
        {8, 0, 1, Footstep(39)},  {8, 1, 1, Footstep(38)},  {5, 0, 1, Footstep(56)},  {5, 1, 1, Footstep(56)},
        {9, 0, 1, Footstep(27)},  {18, 1, 1, Footstep(52)}, {35, 1, 0, Footstep(34)}, {36, 0, 0, Footstep(0)},
        {255, 1, 1, Footstep(0)},
    };
    // The surface goes into bits 8 to 15. The 0x12 in the low byte is there to show that those
    // bits do not affect the choice.
    for (const Case& c : cases)
        EXPECT_EQ(GetFootstepCue(c.surface << 8 | 0x12, c.column, nullptr, c.remap), c.want)
            << c.surface << " " << c.column << " " << c.remap;
}

TEST(FootstepCue, ARangeVolumeOverridesTheSurface) {
    CActionManager manager;
    g_pActionManager = &manager;
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    {
        // The inner block ends the life of rain before DestroyAll runs, so it never outlives the
        // stage it was given.
        const zelk_test::RainyStage rain(stage, -1, -1, 1, 1);
        ASSERT_TRUE(rain.loaded);
        const float inside[4] = {0, 0, 0, 0}, outside[4] = {5, 0, 0, 0};
        EXPECT_EQ(GetFootstepCue(40u << 8, 0, inside, 0), Footstep(21));
        EXPECT_EQ(GetFootstepCue(40u << 8, 1, inside, 0), Footstep(20));
        // Surface 40 alone yields cue 0, which is why 21 and 20 at the inside position can only
        // come from the volume.
        EXPECT_EQ(GetFootstepCue(40u << 8, 1, outside, 0), Footstep(0));
    }
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

TEST(FootstepCue, EquippedShoesChangeTheStepWhileTheArenaFlagIsClear) {
    zelk_test::LoadoutSave save;
    struct Case {
        uint16_t item;
        uint32_t want;
    };
    // Surface 3 normally gives cue 31. Item 905 swaps the cue within the footstep sheet, 923 moves
    // to sheet 2321, and 903 returns a plain 0, with no sheet in the upper half.
    for (const Case& c : {Case{905, Footstep(57)}, Case{923, 2321u << 16 | 62}, Case{903, 0}}) {
        save.Equip(3, c.item);
        EXPECT_EQ(GetFootstepCue(3u << 8, 0, nullptr, 0), c.want) << c.item;
        EXPECT_EQ(GetFootstepCue(3u << 8, 0, nullptr, 1), Footstep(31)) << c.item;  // remapped steps ignore them
        CScenarioState::SetNamedFlag(307, 1);
        EXPECT_EQ(GetFootstepCue(3u << 8, 0, nullptr, 0), Footstep(31)) << c.item;
        // Cleared again so that the next item, and later tests, start with the shoes in effect.
        CScenarioState::SetNamedFlag(307, 0);
    }
}

class HeatAisacTest : public ::testing::Test {
protected:
    zelk_test::TestFighterSlots fighterSlots;
    void SetUp() override {
        g_pActionManager = &manager;
        sys = new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
    }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
        // Tests place fighters that live on their own stack, and those are gone by the time
        // TearDown runs, so the slot must not keep the pointer.
        fighterSlots.Place(3, nullptr);
        fighterSlots.Reset();
        ProtagonistStandIn = 0;
        CabaretSelectionStandIn = 4;
    }
    CActionManager manager;
    CActionSoundSysManager* sys = nullptr;
};

TEST_F(HeatAisacTest, PlayerVoiceFollowsTheTargetsBodyOrTheProtagonist) {
    EXPECT_FLOAT_EQ(GetPlayerVoiceAisac(sys), 0.0f);  // no heat-action manager
    auto* hact = new CActionHActManager(112, 24, 2, kActionNoParent);
    hact->m_targetSlot = 3;
    Fighter target;
    human_draw::CHumanInfo info;
    target.GetDraw()->m_info = &info;  // the fighter's own draw
    fighterSlots.Place(3, &target);
    struct Case {
        int32_t kind;
        float want;
    };
    // Kinds 0, 3, 4 and 5 have levels of their own. The protagonist values 0 to 3 further down
    // produce the same four levels in the same order.
    for (const Case& c : {Case{0, 1.0f}, Case{3, 0.0f}, Case{4, 0.2f}, Case{5, 0.4f}}) {
        info.m_kind = c.kind;
        EXPECT_FLOAT_EQ(GetPlayerVoiceAisac(sys), c.want) << c.kind;
    }
    info.m_kind = 7;  // another kind: the protagonist decides
    for (const Case& c : {Case{0, 1.0f}, Case{1, 0.0f}, Case{2, 0.2f}, Case{3, 0.4f}}) {
        ProtagonistStandIn = c.kind;
        EXPECT_FLOAT_EQ(GetPlayerVoiceAisac(sys), c.want) << "protagonist " << c.kind;
    }
    // A target that is not a human: its draw is not asked.
    struct NotHuman final : Fighter {
        int32_t IsHuman() const override { return 0; }
    } other;
    other.GetDraw()->m_info = &info;
    fighterSlots.Place(3, &other);
    ProtagonistStandIn = 0;
    // Kind 4 would give 0.2 if the draw were consulted, so the 1.0 expected here proves that
    // protagonist 0 decided.
    info.m_kind = 4;
    EXPECT_FLOAT_EQ(GetPlayerVoiceAisac(sys), 1.0f);
    // A nonzero override wins over the protagonist, whose value 0 would still give 1.0.
    sys->m_playerVoiceOverride = 3;
    EXPECT_FLOAT_EQ(GetPlayerVoiceAisac(sys), 0.2f);
}

TEST_F(HeatAisacTest, HostessVoiceLevelsAndTheCabaretSelection) {
    struct Case {
        int32_t override, selection;
        float want;
    };
    // Overrides 1, 2 and 10 fit (n - 1) / 10, so 10 gives 0.9, but 11 to 13 break that pattern
    // with 0.05, 1.0 and 0.0. Override 0 means none is set, and the selection then picks the
    // level.
    const Case cases[] = {{1, 4, 0.0f},  {2, 4, 0.1f}, {10, 4, 0.9f}, {11, 4, 0.05f}, {12, 4, 1.0f}, {13, 4, 0.0f},
                          {0, 4, 1.0f},  {0, 0, 0.8f}, {0, 1, 0.7f},  {0, 2, 0.9f},   {0, 3, 1.0f}};
    for (const Case& c : cases) {
        sys->m_hostessVoiceOverride = c.override;
        CabaretSelectionStandIn = c.selection;
        EXPECT_FLOAT_EQ(GetHostessVoiceAisac(sys), c.want) << c.override << " " << c.selection;
    }
}

TEST_F(HeatAisacTest, OnlyTheHeavyHeldWeaponIsLoud) {
    Fighter player;
    fighterSlots.SetPlayer(&player);
    EXPECT_FLOAT_EQ(GetHeldWeaponAisac(sys), 0.0f);
    // The two records differ only in their second field, so that field alone separates 0.2 from
    // 0.0. An empty hand also gives 0.0.
    WeaponParamRecord heavy{20, 2}, other{20, 1};
    player.m_arms.m_held[0] = &other;
    EXPECT_FLOAT_EQ(GetHeldWeaponAisac(sys), 0.0f);
    player.m_arms.m_held[0] = &heavy;
    EXPECT_FLOAT_EQ(GetHeldWeaponAisac(sys), 0.2f);
}

TEST(WeatherStages, TwentyThreeStagesHearTheWeather) {
    int32_t heard = 0;
    // The helper answers in the negative, so a result of 0 counts as a stage where weather is
    // heard. Starting at -5 also covers ids below zero.
    for (int32_t stage = -5; stage < 200; ++stage) heard += IsStageWithoutWeather(stage) == 0 ? 1 : 0;
    EXPECT_EQ(heard, 23);
    EXPECT_EQ(IsStageWithoutWeather(108), 0);
    EXPECT_EQ(IsStageWithoutWeather(1), 1);
}

// ---- sheet lists and the boot reset, over a running sound core

class SheetListTest : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("other_a", numbered_cues(2));
        WriteSheet("other_b", numbered_cues(2));
        InstallTable({{500, "other_a"}, {501, "other_b"}});
        StartActions();
        sys = new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
    }
    // Swaps the four bytes, as LoadSheetList takes its ids in big-endian order: 500 is 0x000001F4
    // and becomes 0xF4010000.
    static uint32_t BigEndian(uint32_t v) {
        return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    }
    CActionSoundSysManager* sys = nullptr;
};

TEST_F(SheetListTest, ARefusedIdEndsTheListAndOnlyAcceptedIdsAreKept) {
    EXPECT_EQ(IsSheetListReady(), 1);  // empty
    // 999 is not in the installed table. The load stops there and returns 0, yet 500 stays listed
    // and 501 is never requested.
    const uint32_t ids[] = {BigEndian(500), BigEndian(999), BigEndian(501)};
    EXPECT_EQ(LoadSheetList(ids, 3), 0);
    ASSERT_EQ(sys->m_sheetCount, 1);
    EXPECT_EQ(sys->m_sheets[0], 500u);
    EXPECT_EQ(snd_cue::IsSheetInSlots(501), 0);
    // The accepted sheet is still loading, so the list is not ready until the core has been
    // stepped.
    EXPECT_EQ(IsSheetListReady(), 0);
    ASSERT_TRUE(StepUntilReady(500));
    EXPECT_EQ(IsSheetListReady(), 1);
    ReleaseSheetList();
    EXPECT_EQ(sys->m_sheetCount, 0);
    EXPECT_EQ(snd_cue::IsSheetInSlots(500), 0);
}

TEST_F(SheetListTest, MoreThanEightIdsAreRefusedPastTheEighth) {
    uint32_t ids[9];
    // Repeating one id shows that duplicates are not merged: each takes an entry until eight are
    // held. A single release must then undo them all.
    for (uint32_t& id : ids) id = BigEndian(500);
    EXPECT_EQ(LoadSheetList(ids, 9), 0);
    EXPECT_EQ(sys->m_sheetCount, 8);
    ReleaseSheetList();
    EXPECT_EQ(snd_cue::IsSheetInSlots(500), 0);
}

TEST_F(SheetListTest, TheBootResetLeavesNoSheetAndNoSystemSlot) {
    ReserveSystemSeSlots();
    // Loaded directly rather than through a list, so the reset has to find these sheets in the
    // slots themselves.
    snd_cue::LoadSheet(500, nullptr, 0, 0);
    snd_cue::LoadSheet(501, nullptr, 0, 0);
    ASSERT_TRUE(StepUntilReady(501));
    ResetSoundAfterBoot();
    Frames(2);
    EXPECT_EQ(snd_cue::IsSheetInSlots(500), 0);
    EXPECT_EQ(snd_cue::IsSheetInSlots(501), 0);
    int32_t systemSlots = 0;
    // A slot of kind 0 counts as a system slot, and the comparison adds 1 for each one found.
    for (int32_t i = 0; i < snd_sys_port::kSheetSlotCount; ++i) systemSlots += snd_sys_port::GetSlot(i)->m_kind == 0;
    EXPECT_EQ(systemSlots, 0);
}

}  // namespace
