/*
 * Checks how the manager keeps talk voice packs for the kinds of pedestrian nearest to the player.
 * Update searches the wanderer lists, picks up to three distinct kinds by horizontal distance and
 * stores them in its slots, nearest first. TalkPackTest looks at the choice alone, without a
 * running sound core; TalkPackSheetTest adds real sheets to follow how they are requested, kept
 * and given back. The people are locals or fixture members and must leave the lists before they
 * are destroyed.
 */
#include "src/action/action_sound_talkpack_manager.h"

#include <gtest/gtest.h>

#include "tests/support/fighter_slots.h"
#include "tests/support/sound_core_fixture.h"

#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/snd_sys_cue/voice_kind_tables.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/wanderer/action_wanderer_manager.h"

namespace {

class TalkPackTest : public ::testing::Test {
protected:
    zelk_test::TestFighterSlots fighterSlots;
    void SetUp() override {
        // The global is set before the two actions are created and cleared only after DestroyAll,
        // so it stays valid for as long as they live.
        g_pActionManager = &manager;
        wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
        packs = new CActionSoundTalkPackManager(kTalkPackManagerActionId, 20, 2, kActionNoParent);
        fighterSlots.SetPlayer(&player);
    }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
        fighterSlots.Reset();
    }
    // List 1 is the one that Update searches here; people in list 0 are passed over.
    void Add(Human& h, float x, float y, float z, uint8_t kind, int32_t list = 1) {
        h.SetPosition(EntityVec4{x, y, z, 0});
        h.m_kindByte = kind;
        wanderers->MoveWanderer(&h, list);
    }
    CActionManager manager;
    CActionWandererManager* wanderers = nullptr;
    CActionSoundTalkPackManager* packs = nullptr;
    Fighter player;
};

// By distance the kinds are 7, 7, 12, 7, 30 and 44. Repeats of 7 are skipped, which leaves 7, 12
// and 30; 44 would be a fourth.
TEST_F(TalkPackTest, TheThreeNearestDistinctKindsArePicked) {
    Human h[7];
    Add(h[0], 1, 0, 0, 7);
    Add(h[1], 2, 0, 0, 7);
    Add(h[2], 3, 0, 0, 12);
    Add(h[3], 4, 0, 0, 7);
    // Horizontally this one is 5 units away. With height counted it would be over 30 and kind 44
    // would take its place.
    Add(h[4], 0, -30, 5, 30);  // far below: height does not count
    Add(h[5], 6, 0, 0, 44);
    Add(h[6], 0.5f, 0, 0, 9, 0);  // another list
    packs->Update();
    EXPECT_EQ(packs->m_slots[0], 7);
    EXPECT_EQ(packs->m_slots[1], 12);
    EXPECT_EQ(packs->m_slots[2], 30);
    EXPECT_TRUE(wanderers->Result().empty());
    for (Human& one : h) wanderers->RemoveFromLists(&one);
}

TEST_F(TalkPackTest, NobodyNearKeepsThePacksAndAReleaseEndsTheManagersWork) {
    Human near, far;
    Add(near, 1, 0, 1, 9);
    // The slots are filled by hand, so the test needs no sheets and any change must come from
    // Update.
    packs->m_slots[0] = 9;
    packs->m_slots[1] = 72;
    Add(far, 30, 0, 0, 12);  // beyond 20 units
    wanderers->RemoveFromLists(&near);
    packs->Update();
    // An empty search leaves the packs alone. They are not released just because the street is
    // deserted.
    EXPECT_EQ(packs->m_slots[0], 9);
    EXPECT_EQ(packs->m_slots[1], 72);
    Human bad;
    Add(bad, 1, 0, 0, 104);  // no voice kind above 103
    packs->Update();
    EXPECT_EQ(packs->m_slots[1], 72);
    packs->ReleaseAll();
    // After ReleaseAll the flag keeps later updates from picking again, even with kind 9 standing
    // next to the player.
    EXPECT_EQ(packs->m_released, 1);
    EXPECT_EQ(packs->m_slots[0], 0);
    Add(near, 1, 0, 1, 9);
    packs->Update();
    EXPECT_EQ(packs->m_slots[0], 0);
    for (Human* one : {&near, &far, &bad}) wanderers->RemoveFromLists(one);
}

// The manager over a running sound core, with the talk sheets of voice kinds 9 and 72 in the sheet table.
class TalkPackSheetTest : public zelk_test::SoundCoreTest {
protected:
    zelk_test::TestFighterSlots fighterSlots;
    void SetUp() override {
        SoundCoreTest::SetUp();
        for (const char* name : {"talk_9", "talk_72"}) WriteSheet(name, zelk_test::numbered_cues(24));
        InstallTable({{snd_cue::GetTalkVoiceSheet(9), "talk_9"}, {snd_cue::GetTalkVoiceSheet(72), "talk_72"}});
        StartActions();
        wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
        packs = new CActionSoundTalkPackManager(kTalkPackManagerActionId, 20, 2, kActionNoParent);
        fighterSlots.SetPlayer(&player);
    }
    void TearDown() override {
        for (Human& h : near) wanderers->RemoveFromLists(&h);
        fighterSlots.Reset();
        SoundCoreTest::TearDown();
    }
    // Pedestrians of the kinds stand 1, 2, ... units from the player (the others leave).
    void Near(std::initializer_list<uint8_t> kinds) {
        // Everyone is taken out first, so a call replaces the crowd of the previous one.
        for (Human& h : near) wanderers->RemoveFromLists(&h);
        float x = 1;
        Human* h = near;
        for (uint8_t kind : kinds) {
            // The order of the kinds is the order of distance, which decides the slot. The array
            // has two people, so at most two kinds may be passed.
            h->SetPosition(EntityVec4{x++, 0, 0, 0});
            h->m_kindByte = kind;
            wanderers->MoveWanderer(h++, 1);
        }
    }
    static uint32_t Sheet(int32_t kind) { return snd_cue::GetTalkVoiceSheet(kind); }
    static int32_t Refs(int32_t kind) {
        snd_sys_port::cuesheet_port* slot = snd_cue::FindValidSlot(Sheet(kind));
        // 0 stands for a sheet that no valid slot holds.
        return slot != nullptr ? slot->m_refCount : 0;
    }

    CActionWandererManager* wanderers = nullptr;
    CActionSoundTalkPackManager* packs = nullptr;
    Fighter player;
    Human near[2];
};

// A pack whose kind is no longer picked is given back; one whose sheet was force-released elsewhere is
// forgotten without a second release and taken again in the same frame.
TEST_F(TalkPackSheetTest, PacksNoLongerPickedAreGivenBackAndLostOnesAreTakenAgain) {
    Near({9, 72});
    packs->Update();
    ASSERT_EQ(packs->m_slots[0], 9);
    ASSERT_EQ(packs->m_slots[1], 72);
    ASSERT_TRUE(StepUntilReady(Sheet(9)));
    ASSERT_TRUE(StepUntilReady(Sheet(72)));

    Near({9});  // only one kind near: the other pack goes
    packs->Update();
    EXPECT_EQ(packs->m_slots[0], 9);
    EXPECT_EQ(packs->m_slots[1], 0);
    // The slot number is cleared in Update, but the sheet itself leaves only when the core runs a
    // step.
    Step();
    EXPECT_EQ(snd_cue::IsSheetInSlots(Sheet(72)), 0);
    // Still 1: a kind picked again keeps its reference and does not add another.
    EXPECT_EQ(Refs(9), 1);

    snd_cue::ReleaseSheet(Sheet(9), 1, 1);  // released elsewhere
    Step();
    ASSERT_EQ(snd_cue::IsSheetInSlots(Sheet(9)), 0);
    packs->Update();
    EXPECT_EQ(packs->m_slots[0], 9);
    EXPECT_EQ(snd_cue::IsSheetInSlots(Sheet(9)), 1) << "requested again";
    ASSERT_TRUE(StepUntilReady(Sheet(9)));
    // One reference after the sheet was taken again shows that the lost one was neither counted on
    // nor released twice.
    EXPECT_EQ(Refs(9), 1);
}

}  // namespace
