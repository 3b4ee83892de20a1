/*
 * Checks the background murmurs at three depths: the fixed lists of cues, labels and volumes, one
 * slot that holds a sheet for the length of one cue, and the manager that decides when and where a
 * murmur sounds. The slot tests follow one path: Request starts a load, the sound core is stepped
 * until the sheet is ready, Update starts the cue, and an Update after its end gives the sheet
 * back. The manager tests set the countdown to 1 so that one Update brings the next murmur, then
 * look at the new wait and position.
 */
#include "src/action/action_sound_gaya_manager.h"

#include <gtest/gtest.h>

#include "tests/support/body_class_scope.h"
#include "tests/support/fighter_slots.h"

#include <cmath>
#include <string>

#include "src/action/action_sound_bgm_manager.h"
#include "src/fighter/fighter.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using zelk_test::numbered_cues;

TEST(MurmurLists, CountsAndCuesFollowTheTable) {
    struct Case {
        int32_t kind, index, column, count;
        uint32_t firstSheet, lastSheet;
    };
    // Rows with count 1 and sheets 0 stand for an empty or out-of-range list: it still reports one
    // entry, whose cue is 0. Index 9 of kind 0 and index 13 of kind 1 lie just past the last
    // labelled range.
    const Case cases[] = {
        {kMurmurDefault, 0, 0, 57, 1101, 2185}, {kMurmurDefault, 0, 2, 41, 1099, 2144},
        {kMurmurDefault, 0, 1, 1, 0, 0},        {0, 7, 0, 166, 1938, 2103},
        {0, 7, 2, 166, 1772, 1937},             {0, 2, 2, 6, 1082, 2112},
        {1, 3, 0, 17, 1107, 2224},              {1, 12, 2, 1, 0, 0},
        {0, 0, 0, 1, 0, 0},                     {0, 9, 0, 1, 0, 0},
        {1, 13, 0, 1, 0, 0},                    {2, 0, 0, 1, 0, 0},
        {2, 1, 0, 1, 0, 0},                     {0, 1, 4, 1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetMurmurListCount(c.kind, c.index, c.column), c.count) << c.kind << " " << c.index << " " << c.column;
        // A cue id carries its sheet in the upper 16 bits and the cue number in the lower 16, so
        // sheet 1101 with cue 0 is 1101 << 16 = 72155136.
        EXPECT_EQ(GetMurmurListCue(c.kind, c.index, c.column, 0), c.firstSheet << 16) << c.kind << " " << c.index;
        EXPECT_EQ(GetMurmurListCue(c.kind, c.index, c.column, c.count - 1), c.lastSheet << 16) << c.kind << " " << c.index;
    }
}

TEST(MurmurLists, EveryRangeHasALabelThatNamesItBack) {
    const int32_t kCounts[3] = {9, 13, 1};
    for (int32_t kind = 0; kind < 3; ++kind) {
        const char* kPrefix[3] = {"AREA:", "SHOP:", "SPECIAL:"};
        for (int32_t index = 0; index < kCounts[kind]; ++index) {
            const char* label = GetMurmurRangeLabel(kind, index);
            ASSERT_NE(label, nullptr) << kind << " " << index;
            // rfind with position 0 can match only at the very start, which makes this a prefix
            // test.
            EXPECT_EQ(std::string(label).rfind(kPrefix[kind], 0), 0u) << label;
            int32_t k = -1, i = -1;
            EXPECT_TRUE(FindMurmurRangeByLabel(label, &k, &i)) << label;
            EXPECT_EQ(k, kind) << label;
            EXPECT_EQ(i, index) << label;
        }
        EXPECT_EQ(GetMurmurRangeLabel(kind, kCounts[kind]), nullptr) << kind;
    }
    EXPECT_STREQ(GetMurmurRangeLabel(1, 0), "SHOP:UNDEFINED");
    // 5 is no valid kind, so it shows whether a failed lookup wrote to its outputs. They must stay
    // as they were.
    int32_t k = 5, i = 5;
    // The whole label has to match: a bare prefix, another letter case or a trailing space finds
    // nothing.
    for (const char* other : {"AREA:", "area:undefined", "SHOP:UNDEFINED ", ""}) {
        EXPECT_FALSE(FindMurmurRangeByLabel(other, &k, &i)) << other;
        EXPECT_EQ(k, 5);
        EXPECT_EQ(i, 5);
    }
    EXPECT_FALSE(FindMurmurRangeByLabel(nullptr, &k, &i));
}

TEST(MurmurLists, VolumeIsClampedAndQuietUnderBattleMusic) {
    CActionManager manager;
    g_pActionManager = &manager;
    struct Case {
        int32_t a;
        float want;
    };
    // The volume is a / 30 held between 0.4 and 1: 15 gives 0.5, 3 would give 0.1 and is raised to
    // 0.4, 60 would give 2 and is cut to 1.
    for (const Case& c : {Case{15, 0.5f}, Case{3, 0.4f}, Case{29, 29.0f / 30.0f}, Case{60, 1.0f}})
        EXPECT_FLOAT_EQ(GetMurmurVolume(c.a, true), c.want) << c.a;  // no stream-range manager: f = 1
    auto* bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent);
    bgm->m_adxBattleMusic = 1;
    // The same 15 that gave 0.5 above drops to 0.05 once battle music is set and the second
    // argument is false.
    EXPECT_FLOAT_EQ(GetMurmurVolume(15, false), 0.05f);
    manager.DestroyAll();
    // The manager is a local, so the global must not keep pointing at it after the test.
    g_pActionManager = nullptr;
}

class ReloadSlotTest : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("gaya_a", numbered_cues(1, 0, 100));
        InstallTable({{1101, "other_gaya_a"}});
        WriteSheet("other_gaya_a", numbered_cues(1, 0, 100));
    }
};

TEST_F(ReloadSlotTest, ASheetIsHeldOnlyWhileItsCuePlays) {
    CReloadPackSESlot slot;
    const float at[4] = {1, 2, 3, 0};
    // Request reserves the sheet slot at once but plays nothing. The cue starts in the first
    // Update after the sheet is ready.
    slot.Request(1101u << 16, at, 0.5f, 0x100, 5);
    EXPECT_EQ(slot.m_state, CReloadPackSESlot::kLoading);
    EXPECT_EQ(snd_cue::IsSheetInSlots(1101), 1);
    ASSERT_TRUE(StepUntilReady(1101));
    slot.Update();
    ASSERT_EQ(slot.m_state, CReloadPackSESlot::kPlaying);
    ASSERT_NE(slot.m_handle, -1);
    EXPECT_EQ(snd_cue::GetStatus(static_cast<uint32_t>(slot.m_handle)) != 0, true);
    Frames(10);  // the 100 ms cue ends
    slot.Update();
    EXPECT_EQ(slot.m_state, CReloadPackSESlot::kIdle);
    EXPECT_EQ(slot.m_handle, -1);
    EXPECT_EQ(slot.m_cueId, 0u);
    // The slot is idle already, but the sheet leaves the sound core's slots only when a frame
    // runs.
    Frames(1);
    EXPECT_EQ(snd_cue::IsSheetInSlots(1101), 0);
}

TEST_F(ReloadSlotTest, ARefusedLoadLeavesTheSlotIdleAndAZeroCueEndsAtOnce) {
    CReloadPackSESlot slot;
    const float at[4] = {};
    // A refused load returns the slot to idle within Request itself, so no Update is needed to
    // make it usable again.
    slot.Request(4242u << 16, at, 1.0f, 0, 18);  // not in the sheet table
    EXPECT_EQ(slot.m_state, CReloadPackSESlot::kIdle);
    slot.Request(0, at, 1.0f, 0, 18);  // an empty list entry
    // Cue 0 needs no sheet and skips the loading state. With no handle to wait for, the next
    // Update ends it.
    EXPECT_EQ(slot.m_state, CReloadPackSESlot::kPlaying);
    EXPECT_EQ(slot.m_handle, -1);
    slot.Update();
    EXPECT_EQ(slot.m_state, CReloadPackSESlot::kIdle);
    // A loading slot drops its request when released.
    slot.Request(1101u << 16, at, 1.0f, 0, 18);
    ASSERT_EQ(slot.m_state, CReloadPackSESlot::kLoading);
    slot.Release();
    EXPECT_EQ(slot.m_state, CReloadPackSESlot::kIdle);
    Frames(2);
    EXPECT_EQ(snd_cue::IsSheetInSlots(1101), 0);
}

class GayaManagerTest : public zelk_test::SoundCoreTest {
protected:
    zelk_test::TestFighterSlots fighterSlots;
    void SetUp() override {
        SoundCoreTest::SetUp();
        StartActions();
        // The first argument, 7, is the action id by which a later test finds this stage again.
        auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
        stage->m_stageId = ST_HAZURO;
        wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
        gaya = new CActionSoundGayaManager(kGayaManagerActionId, 20, 2, kActionNoParent);
        fighterSlots.SetPlayer(&player);
        player.m_position = EntityVec4{100, 0, 50, 0};
    }
    void TearDown() override {
        fighterSlots.Reset();
        SoundCoreTest::TearDown();
    }
    CActionWandererManager* wanderers = nullptr;
    CActionSoundGayaManager* gaya = nullptr;
    Fighter player;
};

TEST_F(GayaManagerTest, WithNobodyNearAMurmurSoundsOffOnTheDiagonal) {
    for (uint32_t seed = 1; seed < 40; ++seed) {
        g_Random15State = seed * 977u;
        gaya->m_wait = 1;
        // A fresh slot for each seed makes sure that the new murmur lands in slot 0 and not beside
        // one still in use.
        gaya->m_slots[0] = CReloadPackSESlot();
        gaya->Update();
        // The wait is a multiple of 30 from 6 * 30 = 180 to 15 * 30 = 450.
        EXPECT_GE(gaya->m_wait, 180) << seed;
        EXPECT_LE(gaya->m_wait, 450) << seed;
        EXPECT_EQ(gaya->m_wait % 30, 0) << seed;
        const float* p = gaya->m_slots[0].m_position;
        const float dx = p[0] - 100.0f, dz = p[2] - 50.0f;
        // Equal offsets on x and z put the murmur on the diagonal through the player. A distance
        // of 20 to 40 therefore means about 14.1 to 28.3 on each axis; the limits below leave room
        // for rounding.
        EXPECT_FLOAT_EQ(dx, dz) << seed;
        const float d = std::sqrt(dx * dx + dz * dz);
        EXPECT_GE(d, 19.99f) << seed;
        EXPECT_LE(d, 40.01f) << seed;
    }
}

TEST_F(GayaManagerTest, ACrowdShortensTheWaitAndTheMurmurStandsStillOutsideTheDistrict) {
    // Declared before the people so that it outlives them.
    zelk_test::BodyClassScope body("c_em_default", 13);  // the model of a name without info
    Human people[31];
    for (Human& h : people) {
        h.CreateDrawByName("c_em_a", 0, 0, -1);
        h.SetPosition(EntityVec4{101, 0, 51, 0});
        wanderers->MoveWanderer(&h, 2);
    }
    gaya->m_wait = 1;
    gaya->Update();
    // With 31 people about 1.4 units away the wait falls to 30, against at least 180 when nobody
    // is near.
    EXPECT_EQ(gaya->m_wait, 30);
    EXPECT_TRUE(wanderers->Result().empty());
    // Off the district stage nothing counts down.
    static_cast<CActionStage*>(GetActionById(7))->m_stageId = 5;
    gaya->Update();
    EXPECT_EQ(gaya->m_wait, 30);
    // The lists hold pointers to these locals, so they must be taken out before the array goes.
    for (Human& h : people) wanderers->RemoveFromLists(&h);
}

}  // namespace
