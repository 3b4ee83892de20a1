// The particle manager's tables: live-instance slots, area archive lists, owners and groups, and body
// unloads that must not leave instances drawing freed bodies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_flash.h"
#include "src/colosseum/arena.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/file/file_archive_kinds.h"
#include "src/ptc/ptc_body_file.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "engine/gs/matrix_stack_heap.h"
#include "src/ptc/ptc_fighter_context.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/rop_writer.h"
#include "tests/support/pcd_writer.h"
#include "tests/support/pib_writer.h"
#include "tests/support/ptc_test_bodies.h"

namespace {

// Each test runs on a fresh manager, so slots, owners, bodies and archives can't carry over from
// one test to the next. Globals that a test changes (the arena variables, `g_pActionManager`, the
// matrix stacks) lie outside the fixture, so the test body has to put them back itself.
struct PtcManagerTest : ::testing::Test {
    CActionPtcMan* man = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    ~PtcManagerTest() override { delete man; }

    // Adds a loaded body with `id` to the table, tagged with `group`.
    void AddBody(int32_t id, uint8_t group) {
        // The body goes through the same byte format as real data: it is written out as a PIB with
        // a single emitter and handed to `AddSource`, which parses it and files it under `group`.
        // The group decides later which unload call takes the body away.
        zelk_test::PibBody body;
        body.id = id;
        body.emitters.emplace_back();
        const std::string bytes = zelk_test::write_pib(body);
        man->AddSource(bytes.data(), uint32_t(bytes.size()), group);
        // A fatal assertion in a helper returns from the helper only. The calling test records the
        // failure and carries on, so the id is printed to show which body was missing.
        ASSERT_NE(man->FindBody(id), nullptr) << id;
    }
};

TEST_F(PtcManagerTest, SpawnWithEveryLiveSlotTakenReturnsNullAndChangesNothing) {
    zelk_test::add_ptc_bodies(*man, {7});
    // Fills the table to exactly its capacity. The literal 384 below pins `kInstanceSlots`, so
    // changing the constant alone makes this test fail.
    for (size_t i = 0; i < CActionPtcMan::kInstanceSlots; ++i) ASSERT_NE(man->Play(7), nullptr) << i;
    EXPECT_EQ(man->LiveCount(), 384u);
    // A spawn into a full table must fail without evicting an older instance, which is why the
    // count is compared again after the refused call.
    EXPECT_EQ(man->Play(7), nullptr);
    EXPECT_EQ(man->LiveCount(), 384u);
    man->KillAll();
    // No update runs between the kill and this play, so `KillAll` has to give the slots back at
    // once and not at the next frame.
    EXPECT_NE(man->Play(7), nullptr);
}

TEST_F(PtcManagerTest, AreaListLoadsEachCodeOnceIntoConsecutiveSlots) {
    struct Case {
        const char* list;
        // The expected value equals the length of the text up to the end of the last code taken.
        // "abc,abc,def" gives three codes of 3 plus two commas, 11; "abc,de" stops after the first
        // code, 3; ten codes with nine commas give 39.
        int32_t returned;
        std::vector<std::string> slots;  // codes of slots 3 on
    };
    // The rows cover the ways a list can end: a separator other than a comma, a code that is too
    // short, a trailing comma, an empty string and a full table. A repeated code is read past and
    // counts towards the returned length, but takes no second slot. In the last row the eleventh
    // code, a10, finds no slot left.
    const Case cases[] = {
        {"abc,abc,def", 11, {"abc", "def"}},
        {"abc;def", 3, {"abc"}},
        {"ab", 0, {}},         // a code shorter than three characters ends the list
        {"abc,de", 3, {"abc"}},
        {"abc,", 3, {"abc"}},
        {"", 0, {}},
        {"a00,a01,a02,a03,a04,a05,a06,a07,a08,a09,a10", 39,
         {"a00", "a01", "a02", "a03", "a04", "a05", "a06", "a07", "a08", "a09"}},
    };
    for (const Case& c : cases) {
        // Also empties slot 0, which the constructor filled with the common archive. Without this
        // the loop below would find an archive in a slot it expects to be null, and codes from the
        // previous row would still hold their slots.
        man->DropAllArchives();
        EXPECT_EQ(man->LoadAreaArchives(c.list), c.returned) << c.list;
        for (int32_t slot = 0; slot < CActionPtcMan::kArchiveSlots; ++slot) {
            // For slots below the area range the difference is negative and wraps to a huge
            // unsigned value, for example 0 - 3. The lower bound is therefore tested first in the
            // condition that uses `k`.
            const size_t k = size_t(slot - CActionPtcMan::kAreaArchiveFirst);
            if (slot >= CActionPtcMan::kAreaArchiveFirst && k < c.slots.size()) {
                ASSERT_NE(man->m_archives[slot], nullptr) << c.list << " slot " << slot;
                const std::string want = "data/effect/ptc_arc/" + c.slots[k] + ".par";
                EXPECT_NE(std::string(man->m_archives[slot]->path).find(want), std::string::npos)
                    << c.list << " slot " << slot << ": " << man->m_archives[slot]->path;
                // An archive is tagged with the number of the slot it sits in, so the first area
                // code gets 3 and the second gets 4.
                EXPECT_EQ(man->m_archives[slot]->ownerKind, slot);
            } else {
                EXPECT_EQ(man->m_archives[slot], nullptr) << c.list << " slot " << slot;
            }
        }
    }
    // A null list is accepted and treated like an empty one.
    EXPECT_EQ(man->LoadAreaArchives(nullptr), 0);
}

TEST_F(PtcManagerTest, OwnerTableGivesGroupsOneToSixteenThen255) {
    // Only the addresses matter here, since an owner is identified by its pointer and the ints are
    // not read. Seventeen is one more than the table holds.
    int owners[17];
    zelk_test::add_ptc_bodies(*man, {1});
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(man->RegisterOwner(&owners[i]), i + 1);
    EXPECT_EQ(man->RegisterOwner(&owners[3]), 4);  // already present
    // A full table answers 255, the same value `FindOwner` gives for an address it doesn't know.
    // 255 therefore means "no owner group" in both calls.
    EXPECT_EQ(man->RegisterOwner(&owners[16]), 255);
    EXPECT_EQ(man->FindOwner(&owners[16]), 255);

    CPtcInstance* mine = man->Play(1);
    CPtcInstance* other = man->Play(1);
    // Groups are the owner's index plus one, so 5 belongs to `owners[4]` and 6 to `owners[5]`.
    // Setting them directly stands in for effects played on behalf of those owners.
    mine->m_group = 5;
    other->m_group = 6;
    // Releasing an owner does two things: it kills the instances in that owner's group and frees
    // the table entry. The instance in group 6 must survive.
    man->ReleaseOwner(&owners[4]);
    EXPECT_EQ(man->LiveCount(), 1u);
    EXPECT_EQ(zelk_test::live_ptc(*man, 0), other);
    EXPECT_EQ(man->FindOwner(&owners[4]), 255);
    EXPECT_EQ(man->RegisterOwner(&owners[16]), 5);  // the freed entry is reused

    man->KillAll();
    // `KillAll` clears the owner table along with the instances, so a group number obtained before
    // it is stale afterwards. The next registration starts again at 1.
    EXPECT_EQ(man->FindOwner(&owners[0]), 255);
    EXPECT_EQ(man->RegisterOwner(&owners[16]), 1);
}

TEST_F(PtcManagerTest, KillUngroupedKeepsOnlyPlacedSetGroups) {
    // The values sit on both sides of the edges of the owner range: 0 and 17 fall just outside it,
    // 1 and 16 are its first and last groups. Each value is used both as a body id and as the
    // group of the instance played from it.
    const uint8_t groups[] = {0, 1, 16, 17, 18, 19, 21, 255};
    for (uint8_t g : groups) zelk_test::add_ptc_bodies(*man, {g});
    for (uint8_t g : groups) man->Play(g)->m_group = g;
    man->KillUngrouped();
    ASSERT_EQ(man->LiveCount(), 2u);
    // Survivors are read back in the order they were spawned, so group 1 comes before group 16.
    EXPECT_EQ(zelk_test::live_ptc(*man, 0)->m_group, 1);
    EXPECT_EQ(zelk_test::live_ptc(*man, 1)->m_group, 16);
    // Groups that `KillUngrouped` spares can still be killed by naming them.
    man->KillGroup(16);
    ASSERT_EQ(man->LiveCount(), 1u);
    EXPECT_EQ(zelk_test::live_ptc(*man, 0)->m_group, 1);
}

TEST_F(PtcManagerTest, HiddenGroupsLeaveGroupsFromThirtyAlone) {
    zelk_test::add_ptc_bodies(*man, {1});
    // One instance is moved through the groups by rewriting `m_group`, because `IsGroupShown`
    // looks at the group the instance has at the time of the call.
    CPtcInstance* p = man->Play(1);
    struct Case {
        uint8_t group;
        bool hideable;
    };
    // 29 is the last group that can be hidden and 30 the first that ignores the request. Despite
    // the function's name, the first argument is a shown flag: 0 hides the group and 1 shows it.
    for (const Case c : {Case{0, true}, Case{5, true}, Case{29, true}, Case{30, false}, Case{255, false}}) {
        p->m_group = c.group;
        man->SetGroupHidden(0, c.group);
        EXPECT_EQ(man->IsGroupShown(p), !c.hideable) << int(c.group);
        // Showing the group again also resets the state before the next row.
        man->SetGroupHidden(1, c.group);
        EXPECT_TRUE(man->IsGroupShown(p)) << int(c.group);
    }
    int owner = 0;
    // The owner table is empty at this point, so this registration gives group 1, which lies in
    // the range that can be hidden.
    p->m_group = man->RegisterOwner(&owner);
    man->SetAllOwnersHidden(0);
    EXPECT_FALSE(man->IsGroupShown(p));
    // The calls for all owners and for a single owner act on the same per-group state, so showing
    // one owner undoes the earlier hiding of all of them for that group.
    man->SetOwnerHidden(1, &owner);
    EXPECT_TRUE(man->IsGroupShown(p));
}

TEST_F(PtcManagerTest, UnloadingBodiesKillsTheInstancesThatUseThemFirst) {
    // The group tag ranks the bodies by how long they stay: 0 outlives both unload calls, 1 goes
    // with the second, and 4 goes with the first.
    AddBody(100, 0);  // common
    AddBody(200, 1);  // stage data
    AddBody(300, 4);  // area archive
    CPtcInstance* common = man->Play(100);
    CPtcInstance* stage = man->Play(200);
    CPtcInstance* area = man->Play(300);
    ASSERT_EQ(area->GetBodyCount(), 1);
    // A playing instance holds a reference on its body. Destroying the body while this count is 1
    // would leave the instance pointing at freed memory, so the instance has to go first.
    EXPECT_EQ(man->FindBody(300)->referenceCount, 1);

    // Removes the body of group 4 together with its instance. From here on `area` points at a dead
    // instance and must not be dereferenced; the checks go through ids instead.
    man->UnloadBodiesExceptCommonAndStage();
    EXPECT_EQ(man->FindBody(300), nullptr);
    EXPECT_EQ(man->CountInstancesById(300), 0);
    EXPECT_EQ(man->LiveCount(), 2u);

    // The stage body outlived the first call and goes now, so only the common instance is left.
    man->UnloadBodiesExceptCommon();
    EXPECT_EQ(man->FindBody(200), nullptr);
    ASSERT_EQ(man->LiveCount(), 1u);
    EXPECT_EQ(zelk_test::live_ptc(*man, 0), common);
    (void)stage;

    CPtcBody* body = man->FindBody(100);
    // Removing a single body follows the same rule as the bulk unloads: the instance still using
    // it is killed as well, not left behind.
    man->RemoveBody(body);
    EXPECT_EQ(man->LiveCount(), 0u);
    EXPECT_EQ(man->FindBody(100), nullptr);
}

TEST_F(PtcManagerTest, FrozenFlagAndLookupsById) {
    zelk_test::add_ptc_bodies(*man, {8, 9});
    // The instance of 8 is spawned between the two of 9, so a lookup by id has to skip it and
    // count matches only.
    CPtcInstance* a = man->Play(9);
    CPtcInstance* b = man->Play(8);
    CPtcInstance* c = man->Play(9);
    a->m_group = 3;
    // The flag comes first and the group second. `b` isn't in group 3 and must stay unfrozen.
    man->SetGroupFrozen(1, 3);
    EXPECT_NE(a->m_insFlags & kPtcInsFrozen, 0u);
    EXPECT_EQ(b->m_insFlags & kPtcInsFrozen, 0u);
    // Thaws `a` although it was frozen through its group, so the call without a group overrides
    // the one with a group.
    man->SetAllFrozen(0);
    EXPECT_EQ(a->m_insFlags & kPtcInsFrozen, 0u);
    EXPECT_EQ(man->FindInstanceById(9, 0), a);
    // The second argument is a zero-based index among the instances with that id: 0 finds `a`, 1
    // finds `c`, and 2 is past the last match and gives null.
    EXPECT_EQ(man->FindInstanceById(9, 1), c);
    EXPECT_EQ(man->FindInstanceById(9, 2), nullptr);
    EXPECT_EQ(man->CountInstancesById(9), 2);
}


TEST_F(PtcManagerTest, SpawnNeedsALoadedBodyAndKeepsTheRequestedAndResolvedIds) {
    EXPECT_EQ(man->Play(70), nullptr);  // nothing loaded under the id
    EXPECT_EQ(man->LiveCount(), 0u);
    zelk_test::add_ptc_bodies(*man, {70});
    // The body stays in the table and can still be found, so the refusal below comes from the
    // missing loaded flag and not from a failed lookup.
    man->FindBody(70)->flags &= ~kPtcBodyLoaded;
    EXPECT_EQ(man->Play(70), nullptr);  // present but not loaded
    man->FindBody(70)->flags |= kPtcBodyLoaded;
    CPtcInstance* p = man->Play(70);
    ASSERT_NE(p, nullptr);
    // The id named a body directly, with no set and no substitution involved, so both fields keep
    // -1 as their "none" value.
    EXPECT_EQ(p->m_requestedId, -1);
    EXPECT_EQ(p->m_setId, -1);
    EXPECT_STREQ(p->GetName(), "CPtcIns");
    EXPECT_NE(p->m_insFlags & kPtcInsPlaying, 0u);
    // A spawn is stopped until a play starts it.
    CPtcInstance* q = man->Spawn(70, nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->m_insFlags & kPtcInsPlaying, 0u);
}

TEST_F(PtcManagerTest, CommonArchiveLoadsAtConstructionAndItsLoaderGoesOnTheFirstFrame) {
    ASSERT_NE(man->m_archives[CActionPtcMan::kCommonArchiveSlot], nullptr);
    EXPECT_NE(std::string(man->m_archives[0]->path).find("data/effect/ptc_arc/cmn.par"), std::string::npos);
    EXPECT_EQ(man->m_archives[0]->ownerKind, 0);
    man->OnFirstFrame();
    EXPECT_EQ(man->m_archives[0], nullptr);
}

TEST_F(PtcManagerTest, StageArchiveTakesSlotFourteenByStageIndex) {
    struct Case {
        int32_t index;
        const char* file;  // null: nothing loaded
    };
    // 15 is the last index with an archive. 16 and -1 lie just outside the table on either side
    // and must load nothing.
    const Case cases[] = {{0, "qqa.par"}, {3, "qqc.par"}, {6, "qqh.par"}, {15, "qsmu.par"}, {16, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        // Empties the slot first; otherwise the rows that expect null would still see the archive
        // of the row before.
        man->DropArchive(CActionPtcMan::kStageArchiveSlot);
        man->LoadStageArchive(c.index);
        CFileArchivePtc* a = man->m_archives[CActionPtcMan::kStageArchiveSlot];
        if (c.file == nullptr) {
            EXPECT_EQ(a, nullptr) << c.index;
            continue;
        }
        ASSERT_NE(a, nullptr) << c.index;
        EXPECT_NE(std::string(a->path).find(std::string("data/effect/ptc_arc/") + c.file), std::string::npos)
            << c.index << ": " << a->path;
        EXPECT_EQ(a->ownerKind, 14);
    }
    // Released only once loaded; its bodies go with UnloadStageParticles.
    man->LoadStageArchive(2);
    ASSERT_NE(man->m_archives[CActionPtcMan::kStageArchiveSlot], nullptr);
    man->m_archives[CActionPtcMan::kStageArchiveSlot]->loaded = false;  // its file still on its way
    // Releasing while the file is pending is refused with 0 and leaves the archive in its slot, so
    // the caller has to ask again later.
    EXPECT_EQ(man->ReleaseStageArchive(), 0);
    man->m_archives[CActionPtcMan::kStageArchiveSlot]->loaded = true;
    EXPECT_EQ(man->ReleaseStageArchive(), 1);
    EXPECT_EQ(man->m_archives[CActionPtcMan::kStageArchiveSlot], nullptr);
    // An empty slot counts as released, so a caller that polls until it gets 1 also finishes when
    // there was nothing to release.
    EXPECT_EQ(man->ReleaseStageArchive(), 1);
    // Group 14 matches the stage slot number, which is how `UnloadStageParticles` picks this body
    // and leaves the one in group 4 alone.
    AddBody(500, 14);
    AddBody(501, 4);
    CPtcInstance* stagePlay = man->Play(500);
    ASSERT_NE(stagePlay, nullptr);
    man->LoadStageArchive(2);
    // One call clears all three: the stage bodies, the instances playing them and the archive in
    // the slot.
    man->UnloadStageParticles();
    EXPECT_EQ(man->FindBody(500), nullptr);
    EXPECT_NE(man->FindBody(501), nullptr);
    EXPECT_EQ(man->CountInstancesById(500), 0);
    EXPECT_EQ(man->m_archives[CActionPtcMan::kStageArchiveSlot], nullptr);
}

TEST_F(PtcManagerTest, BattleArchivesComeFromTheArenaTableAndTheNameTable) {
    zelk_test::PcdTables t;
    // An archive name is found by its index in this list. Index 1 is deliberately empty, and
    // anything from 4 up is beyond the table.
    t.names = {"aaa", "", "ccc", "ddd"};
    const std::string pcd = zelk_test::write_pcd(t);
    man->AddPcdData(pcd.data(), uint32_t(pcd.size()));
    struct Case {
        const char* name;
        int32_t kind;
        int32_t counter;
        int32_t modeIndex;
        const char* list;
    };
    // For kind 1 the counter picks a byte and the byte picks a name: counter 0 reads 2, "ccc".
    // Kind 4 combines three sources: byte 0 gives 2, "ccc"; byte 0 + 3 gives 3, "ddd"; mode index
    // 3 names "ddd" directly. Kind 5 with counter 1 reads 1, the empty name, and drops it; byte 4
    // gives "aaa" and mode index 2 gives "ccc". Repeats are kept here, since the loader filters
    // them.
    const Case cases[] = {
        {"kinds 13-28", 20, 0, 0, "smu"},
        {"plain battle", 1, 0, 0, "ccc"},
        {"empty name", 1, 1, 0, ""},
        {"name beyond the table", 1, 2, 0, ""},
        {"kind 4: three names", 4, 0, 3, "ccc,ddd,ddd"},
        {"kind 5: empty and beyond left out", 5, 1, 2, "aaa,ccc"},
        {"counter + 3 beyond the battle table", 4, 63, 9, "aaa"},
    };
    // These are globals shared with the rest of the test program. They get known values here and
    // are set back to zero at the end.
    std::memset(ArenaBattleArchiveBytes, 0, sizeof ArenaBattleArchiveBytes);
    ArenaBattleArchiveBytes[0] = 2;
    ArenaBattleArchiveBytes[1] = 1;
    ArenaBattleArchiveBytes[2] = 9;
    ArenaBattleArchiveBytes[3] = 3;
    ArenaBattleArchiveBytes[4] = 0;
    ArenaModeFlag = 1;
    for (const Case& c : cases) {
        ArenaTournamentKind = c.kind;
        g_ArenaGlobals.arenaRound = c.counter;
        ArenaArchiveModeIndex = c.modeIndex;
        char list[256];
        man->BattleArchiveList(list, sizeof list);
        EXPECT_STREQ(list, c.list) << c.name;
    }
    // A list longer than the buffer is cut at its end: nothing is written past it.
    ArenaTournamentKind = 4;
    g_ArenaGlobals.arenaRound = 0;
    ArenaArchiveModeIndex = 3;
    char small[16];
    std::memset(small, 'Q', sizeof small);
    // The call is told of 5 bytes although 16 exist. Four characters and the terminator fit, so
    // "ccc,ddd,ddd" becomes "ccc,", and the bytes from index 5 on must keep their fill value.
    man->BattleArchiveList(small, 5);
    EXPECT_STREQ(small, "ccc,");
    for (size_t i = 5; i < sizeof small; ++i) EXPECT_EQ(small[i], 'Q') << i;
    ArenaTournamentKind = 1;
    g_ArenaGlobals.arenaRound = 0;
    // The list for this state is "ccc". It goes through the same loading as an area list, so the
    // result is its length, 3, and the archive lands in the first area slot.
    EXPECT_EQ(man->LoadBattleArchives(), 3);
    ASSERT_NE(man->m_archives[3], nullptr);
    EXPECT_NE(std::string(man->m_archives[3]->path).find("ptc_arc/ccc.par"), std::string::npos);
    ArenaModeFlag = 0;
    ArenaTournamentKind = 0;
    ArenaArchiveModeIndex = 0;
    std::memset(ArenaBattleArchiveBytes, 0, sizeof ArenaBattleArchiveBytes);
}

TEST_F(PtcManagerTest, DurationLoadedAndLoopingQueriesFollowTheResolvedBodies) {
    // Body 80 loops and lasts 900; body 81 doesn't loop and lasts 1200. Keeping the longer
    // duration and the looping flag on different bodies shows which component each answer for a
    // set comes from.
    zelk_test::add_ptc_bodies(*man, {80}, 0, true, 900);
    zelk_test::add_ptc_bodies(*man, {81}, 0, false, 1200);
    zelk_test::PcdTables t;
    zelk_test::PcdSetRecord set;
    set.setId = 50960010;
    set.count = 2;
    set.components[0] = 80;
    set.components[1] = 81;
    t.sets.push_back(set);
    // Copied from the complete set, so the two differ only in their id and in the second
    // component.
    zelk_test::PcdSetRecord partial = set;
    partial.setId = 50960011;
    partial.components[1] = 82;  // absent
    t.sets.push_back(partial);
    const std::string pcd = zelk_test::write_pcd(t);
    man->AddPcdData(pcd.data(), uint32_t(pcd.size()));
    struct Case {
        int32_t id;
        int32_t duration;
        bool loaded, looping;
    };
    // A set lasts as long as its longest present component, max(900, 1200) = 1200. It is loaded
    // only if all components are, and it loops if one of them does. With 82 absent the set drops
    // to 900 and counts as not loaded, but still loops because of body 80.
    const Case cases[] = {{80, 900, true, true},        {81, 1200, true, false},    {82, 0, false, false},
                          {50960010, 1200, true, true}, {50960011, 900, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(man->GetDuration(c.id), c.duration) << c.id;
        EXPECT_EQ(man->IsLoaded(c.id), c.loaded) << c.id;
        EXPECT_EQ(man->IsAnyBodyLooping(c.id), c.looping) << c.id;
    }
    EXPECT_FLOAT_EQ(man->GetEffectLength(81), 1200.0f);
    EXPECT_EQ(man->LiveCount(), 0u);  // the queries spawn nothing
}

TEST_F(PtcManagerTest, CutinsAreNeverCulledInGroupTwentyOne) {
    zelk_test::add_ptc_bodies(*man, {90});
    // The two calls differ only in the last argument, which decides whether the cutin goes on
    // updating during a pause. Group and texture must be the same either way.
    for (int32_t keep : {0, 1}) {
        CPtcInstance* p = man->PlayCutin(90, 300, 100, 5.0f, keep);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_group, kPtcGroupCutin);
        EXPECT_NE(p->m_insFlags & (kPtcInsPlaying | kPtcInsCutin | kPtcInsNeverCulled), 0u);
        EXPECT_EQ((p->m_insFlags & kPtcInsUpdatesInPause) != 0, keep != 0);
        ASSERT_NE(p->GetCutinTexture(), nullptr);
    }
}

TEST_F(PtcManagerTest, EffectElementsStartAtTheirTimeWithTheirFlags) {
    // The end time lies far beyond the 250 ticks the instances start at, so starting late doesn't
    // put them past their end.
    zelk_test::add_ptc_bodies(*man, {95}, 0, false, 1 << 20);
    struct Case {
        uint32_t elementFlags;
        uint32_t set, clear;
    };
    // Two pairs of bits conflict, and the first of each pair wins: 0x20 beats 0x40, and 0x80 beats
    // 0x100. The rows with both bits set check that the losing flag stays clear. A `clear` of 0
    // means that nothing is checked for absence.
    const Case cases[] = {
        {0x20 | 0x40, kPtcInsForceFar, kPtcInsNeverFar},
        {0x40, kPtcInsNeverFar, kPtcInsForceFar},
        {0x80 | 0x100, kPtcInsForceLate, kPtcInsNeverLate},
        {0x100, kPtcInsNeverLate, kPtcInsForceLate},
        {0x4000, kPtcInsNeverCulled, 0},
        {0x10, kPtcInsOverride, 0},
    };
    for (const Case& c : cases) {
        PtcEffectElement e;
        e.effectId = 95;
        e.flags = c.elementFlags;
        e.overridePair[0] = 0.5f;
        CPtcInstance* p = man->PlayFromEffectRecord(2.5f, e, nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_insFlags & c.set, c.set) << c.elementFlags;
        EXPECT_EQ(p->m_insFlags & c.clear, 0u) << c.elementFlags;
        EXPECT_NE(p->m_insFlags & kPtcInsHeld, 0u);
        EXPECT_NE(p->m_insFlags & kPtcInsSkipAdvance, 0u);
        EXPECT_EQ(p->m_group, kPtcGroupEffectElement);
        EXPECT_EQ(p->GetRawTime(0), 250);  // 2.5 x 100 ticks
        EXPECT_EQ(p->GetLocalTime(0), 250);
        // The previous time is moved along with the current one. If it stayed at 0, the first step
        // would appear to cover all 250 ticks at once.
        EXPECT_EQ(p->GetPreviousLocalTime(0), 250);
    }
    PtcEffectElement missing;
    missing.effectId = 96;
    EXPECT_EQ(man->PlayFromEffectRecord(0.0f, missing, nullptr), nullptr);
}

TEST_F(PtcManagerTest, RecordedEntitiesPlayInGroupEighteenAndBadOffsetsPlayNothing) {
    zelk_test::add_ptc_bodies(*man, {97});
    // Head: position, angle, offsets (from their own fields) to the id at 24 and the offset block at 28.
    std::vector<uint8_t> payload(40, 0);
    const float pos[3] = {1.0f, 2.0f, 3.0f};
    std::memcpy(payload.data(), pos, 12);
    // Each offset counts from the field that holds it: the one at 16 stores 8 to reach 24, and the
    // one at 20 stores 8 to reach 28. The angle has a bit above the low sixteen set, to show that
    // only the low half, 0x4000, is kept.
    const int32_t angle = 0x14000, idOffset = 24 - 16, blockOffset = 28 - 20, id = 97;
    std::memcpy(payload.data() + 12, &angle, 4);
    std::memcpy(payload.data() + 16, &idOffset, 4);
    std::memcpy(payload.data() + 20, &blockOffset, 4);
    std::memcpy(payload.data() + 24, &id, 4);
    const float offset[3] = {0.5f, 0.0f, 0.0f};
    // The 12-byte block fills the payload exactly from 28 to 40, so moving its start further along
    // makes it run over the end.
    std::memcpy(payload.data() + 28, offset, 12);
    CPtcInstance* p = man->CreateEntityFromPayload(payload.data(), payload.size());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_group, kPtcGroupEntityReplay);
    EXPECT_FLOAT_EQ(p->GetWorldMatrix()[12], 1.5f);  // offset + position
    EXPECT_FLOAT_EQ(p->GetWorldMatrix()[13], 2.0f);
    EXPECT_EQ(p->GetAngle(), 0x4000);
    const struct {
        const char* name;
        size_t at;
        int32_t value;
    } bad[] = {{"id past the end", 16, 100}, {"block runs past the end", 20, 20}, {"before the payload", 16, -17}};
    for (const auto& b : bad) {
        std::vector<uint8_t> broken = payload;
        std::memcpy(broken.data() + b.at, &b.value, 4);
        EXPECT_EQ(man->CreateEntityFromPayload(broken.data(), broken.size()), nullptr) << b.name;
    }
    // The head ends at 24, after the second offset field, so 23 bytes is one short of a complete
    // head.
    EXPECT_EQ(man->CreateEntityFromPayload(payload.data(), 23), nullptr);
    // The returned count is the number of instances deleted. It is 1 because the rejected payloads
    // left nothing behind.
    EXPECT_EQ(man->DeleteAllEntities(), 1);
    EXPECT_EQ(man->LiveCount(), 0u);
}

TEST_F(PtcManagerTest, DefaultHitSitsAtThePositionTurnedToTheDirection) {
    // `PlayDefaultHit` builds its matrix on the current matrix stack, so the stacks must exist
    // before the first call.
    vqd::gs_create_matrix_stacks(16);
    zelk_test::add_ptc_bodies(*man, {kPtcDefaultHitId, 4321});
    const float at[3] = {1.0f, 2.0f, 3.0f};
    struct Case {
        const char* name;
        float direction[3];
        float zAxis[3];  // the matrix's third row
    };
    // The third row is expected to be a unit vector, so the direction (2, 0, 0) must come out as
    // (1, 0, 0). A zero direction has no length to divide by and leaves the axes as they were.
    const Case cases[] = {{"zero direction keeps the unrotated matrix", {0, 0, 0}, {0, 0, 1}},
                          {"along +x", {2, 0, 0}, {1, 0, 0}},
                          {"along +z", {0, 0, 1}, {0, 0, 1}}};
    for (const Case& c : cases) {
        CPtcInstance* p = man->PlayDefaultHit(at, c.direction, nullptr);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->m_effectId, uint32_t(kPtcDefaultHitId));
        const float* w = p->GetWorldMatrix();
        EXPECT_FLOAT_EQ(w[12], 1.0f) << c.name;
        EXPECT_FLOAT_EQ(w[13], 2.0f) << c.name;
        EXPECT_FLOAT_EQ(w[14], 3.0f) << c.name;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[8 + k], c.zAxis[k], 1e-5f) << c.name << " " << k;
    }
    // The stack is back where it was.
    EXPECT_FLOAT_EQ(vqd::gs_current_matrix_stack()->top[12], 0.0f);
    ArmsParameter own{};
    // Both bits are needed for the row's own effect to replace the default one. With 0x8000 alone,
    // as tested further down, the default id is played although `effect_ids[0]` is still set.
    own.flags_a = 0x8000 | 0x100000;
    own.effect_ids[0] = 4321;
    CPtcInstance* q = man->PlayDefaultHit(at, nullptr, &own);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->m_effectId, 4321u);
    own.flags_a = 0x8000;
    EXPECT_EQ(man->PlayDefaultHit(at, nullptr, &own)->m_effectId, uint32_t(kPtcDefaultHitId));
    vqd::gs_destroy_matrix_stacks();
}

TEST_F(PtcManagerTest, GroundEffectTakesTheAttributesColumnFromTheRowsRecord) {
    zelk_test::add_ptc_bodies(*man, {77, 78});
    zelk_test::PcdTables t;
    // A record has 66 columns, and -1 marks a column without an effect, so only column 5 plays
    // anything.
    std::vector<int32_t> row0(66, -1), row1(66, -1);
    row0[5] = 77;
    row1[5] = 78;
    t.sections[0].push_back(zelk_test::pcd_attribute_record(155480001, row0));
    t.sections[0].push_back(zelk_test::pcd_attribute_record(155480002, row1));
    const std::string pcd = zelk_test::write_pcd(t);
    man->AddPcdData(pcd.data(), uint32_t(pcd.size()));
    struct Case {
        uint32_t attribute;
        int32_t row;
        int32_t played;  // -1: nothing
    };
    // The column is the attribute shifted down by eight bits: 0x0500 selects column 5, and 0x0600
    // selects column 6, which holds -1. The row chooses the record, 0 for the first id and 1 for
    // the one after it.
    for (const Case c : {Case{0x0500, 0, 77}, Case{0x0500, 1, 78}, Case{0x0600, 0, -1}}) {
        CPtcInstance* p = man->PlayGroundEffect(c.attribute, c.row);
        if (c.played < 0) {
            EXPECT_EQ(p, nullptr) << c.attribute;
        } else {
            ASSERT_NE(p, nullptr) << c.attribute << " row " << c.row;
            EXPECT_EQ(p->m_effectId, uint32_t(c.played));
        }
    }
}


TEST_F(PtcManagerTest, ADeferredBodyWaitsForItsOwnFileBeforeItIsDestroyed) {
    // This body isn't in the table. `DeferBodyDestroy` takes it over, so the test doesn't delete
    // it and must not touch it after the sweep that destroys it.
    auto* body = new CPtcBody();
    body->id = 600;
    body->LoadFile("data/effect/ptc/none.pib");
    ASSERT_NE(body->file, nullptr);
    body->file->loaded = false;  // its file still on its way
    EXPECT_FALSE(body->IsReady());
    // The data pointer stays null until the file has arrived, so callers have to check `IsReady`
    // or the pointer before reading.
    EXPECT_EQ(body->GetFileData(), nullptr);
    man->DeferBodyDestroy(body);
    // A sweep that finds the file pending must leave the entry in place for a later sweep.
    man->SweepDeferred();
    EXPECT_EQ(man->m_deferred[0], body);  // still loading
    body->file->loaded = true;
    EXPECT_TRUE(body->IsReady());
    man->SweepDeferred();
    EXPECT_EQ(man->m_deferred[0], nullptr);
}


TEST_F(PtcManagerTest, TheRecordOfPlayedIdsKeepsOnlyTheRecentOnes) {
    for (uint32_t i = 0; i < 3 * CActionPtcMan::kPlayedKept; ++i) man->Play(i);  // nothing loaded: all null
    // The two bounds allow the record to be trimmed in batches instead of by one entry per play.
    // Failed plays are recorded too, which is why no bodies are needed here.
    EXPECT_LE(man->m_played.size(), CActionPtcMan::kPlayedKept);
    EXPECT_GE(man->m_played.size(), CActionPtcMan::kPlayedKept / 2);
    EXPECT_EQ(man->m_played.back(), 3 * CActionPtcMan::kPlayedKept - 1);
}

}  // namespace

namespace {

TEST_F(PtcManagerTest, ASourceIsLoadingOnlyWhileABodyOfTheIdWaitsForItsOwnFile) {
    AddBody(300, 2);  // whole from its archive
    EXPECT_FALSE(man->IsSourceLoading(300));
    EXPECT_FALSE(man->IsSourceLoading(301)) << "no body at all";
    CPtcBody* loading = zelk_test::add_loading_ptc_body(*man, 302);
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(man->IsSourceLoading(302));
    EXPECT_FALSE(man->IsSourceLoading(300));
    loading->file->loaded = true;
    EXPECT_FALSE(man->IsSourceLoading(302));

    // A set id stands for its components: one component still loading makes the set loading.
    zelk_test::PcdTables t;
    zelk_test::PcdSetRecord set;
    set.setId = 900;
    set.count = 2;
    set.components[0] = 300;
    set.components[1] = 303;
    t.sets.push_back(set);
    const std::string pcd = zelk_test::write_pcd(t);
    man->AddPcdData(pcd.data(), uint32_t(pcd.size()));
    // Component 303 has no body yet. An absent component counts as not loading, just like the lone
    // id 301 above, so the set isn't loading until a pending body for 303 is added.
    EXPECT_FALSE(man->IsSourceLoading(900));
    CPtcBody* component = zelk_test::add_loading_ptc_body(*man, 303);
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(man->IsSourceLoading(900));
}

// A timeline element's bytes carry the override pair at 12 and 80; flag 0x10 hands both to the instance.
TEST_F(PtcManagerTest, ATimelineParticleTakesItsOverridePairFromTheElementBytes) {
    zelk_test::add_ptc_bodies(*man, {98});
    struct Case {
        const char* name;
        uint32_t flags;
        size_t size;
        bool overridden;
        float first, second;
    };
    // The second value occupies bytes 80 to 83, so a size of 84 is the smallest that contains it.
    // With 83 or less it reads as 0, while the first value, at 12, is still taken.
    const Case cases[] = {
        {"whole element", 0x10, 104, true, 0.25f, 3.5f},
        {"ends before the second value", 0x10, 40, true, 0.25f, 0.0f},
        {"ends inside the second value", 0x10, 83, true, 0.25f, 0.0f},
        {"ends with the second value", 0x10, 84, true, 0.25f, 3.5f},
        {"no override flag", 0x20, 104, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // The buffer is 104 bytes long in each case and holds both values; only the size passed in
        // shrinks. If 3.5 turned up for a short size, the read would have gone beyond the stated
        // end.
        std::vector<uint8_t> kind(104, 0);
        const int32_t id = 98;
        const float first = 0.25f, second = 3.5f;
        std::memcpy(kind.data() + 4, &id, 4);
        std::memcpy(kind.data() + 8, &c.flags, 4);
        std::memcpy(kind.data() + 12, &first, 4);
        std::memcpy(kind.data() + 80, &second, 4);
        CPtcInstance* p = man->SpawnAged(0.5f, kind.data(), uint32_t(c.size), nullptr);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ((p->m_insFlags & kPtcInsOverride) != 0, c.overridden) << c.name;
        // Without the flag there are no override values to compare.
        if (!c.overridden) continue;
        EXPECT_FLOAT_EQ(p->GetParameterOverride()[0], c.first) << c.name;
        EXPECT_FLOAT_EQ(p->GetParameterOverride()[1], c.second) << c.name;
    }
}

TEST_F(PtcManagerTest, UpdateInstanceMakesATimelineParticleFollowItsParentAsItsFlagsSay) {
    zelk_test::add_ptc_bodies(*man, {97});
    vqd::gs_create_matrix_stacks(16);
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    ASSERT_NE(stack, nullptr);
    const float start[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    struct Case {
        uint32_t flags;
        float x;  // world x after the update under the moved parent
    };
    // The offset of 0.5 is added to the parent's x. Flag 0x1 follows the parent as it moves, 10 +
    // 0.5 = 10.5; flag 0x2 keeps the place taken at the spawn, 1 + 0.5 = 1.5.
    for (const Case c : {Case{0x1, 10.5f}, Case{0x2, 1.5f}}) {
        std::vector<uint8_t> kind(104, 0);
        const int32_t id = 97;
        std::memcpy(kind.data() + 4, &id, 4);
        std::memcpy(kind.data() + 8, &c.flags, 4);
        const float offsetX = 0.5f;
        std::memcpy(kind.data() + 64, &offsetX, 4);
        for (int k = 0; k < 3; ++k) {
            const float one = 1.0f;
            std::memcpy(kind.data() + 84 + 4 * k, &one, 4);
        }
        // The parent is whatever matrix is on top of the stack during the call, so it has to be
        // loaded before the spawn and again before the update.
        stack->load(start);
        CPtcInstance* p = man->SpawnAged(0.0f, kind.data(), uint32_t(kind.size()), nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->GetWorldMatrix()[12], 1.5f);
        stack->load(moved);
        man->UpdateInstance(p, kind.data(), uint32_t(kind.size()));
        EXPECT_FLOAT_EQ(p->GetWorldMatrix()[12], c.x) << c.flags;
        EXPECT_EQ(p->m_kindUpdates, 1);
        // Four bytes end before the id field, which starts at 4. The unchanged counter shows that
        // the call gave up before doing any work.
        man->UpdateInstance(p, kind.data(), 4);  // too short to be an element: nothing changes
        EXPECT_EQ(p->m_kindUpdates, 1);
    }
    stack->load_identity();
    vqd::gs_destroy_matrix_stacks();
}

}  // namespace

TEST_F(PtcManagerTest, AnEffectCarryingItsLightLivesUntilTheLightHasGoneAndThenGoes) {
    CActionManager actions;
    CActionManager* previous = g_pActionManager;
    // The global points at a local manager while the light exists. It must be put back before this
    // body returns, since `actions` dies then and the fixture deletes `man` only afterwards.
    g_pActionManager = &actions;
    zelk_test::PibBody b;
    b.id = 400;
    b.endTime = 100;                              // two frames of 50 ticks
    b.headerFlags = 0x20;                         // the light follows the instance
    const uint8_t colour[4] = {255, 128, 0, 255};  // byte 31 set: the body has a light
    std::memcpy(b.lightColour, colour, 4);
    b.lightIntensity = 2.0f;
    b.lightRadius = 3.0f;
    b.lightTime = 20.0f;
    b.emitters.emplace_back();
    const std::string bytes = zelk_test::write_pib(b);
    man->AddSource(bytes.data(), uint32_t(bytes.size()), 4);
    CPtcInstance* p = man->Play(400);
    ASSERT_NE(p, nullptr);
    // The link is read through `Get` because the light can disappear before the instance does. The
    // instance has to notice that by itself and can't rely on a raw pointer.
    EffectFlash* flash = p->LightLink(0).Get();
    ASSERT_NE(flash, nullptr);
    // Six frames of 50 ticks come to 300, well past the end time of 100, so only the living light
    // can be what keeps the instance.
    for (int frame = 0; frame < 6; ++frame) man->Update();
    EXPECT_EQ(man->CountInstancesById(400), 1) << "past its end time, its light still shines";
    delete flash;  // the light's life is over
    for (int frame = 0; frame < 2; ++frame) man->Update();
    EXPECT_EQ(man->CountInstancesById(400), 0);
    actions.DestroyAll();
    g_pActionManager = previous;
}

TEST_F(PtcManagerTest, HeldObjectIdsPlayTheEffectOfTheObjectInTheFightersHand) {
    // The row's effect entries: kind 4 with no effect, then kind 4, kind 5 and kind 6.
    ArmsParameter row = zelk_test::rop_row("TESTER");
    // The first entry has the right kind but the id -1. The search has to pass over it and go on
    // to the second entry of kind 4 to find 7700004.
    const int32_t kinds[4] = {4, 4, 5, 6};
    const int32_t ids[4] = {-1, 7700004, 7700005, 7700006};
    for (int32_t i = 0; i < 4; ++i) {
        // Kinds sit at the even positions of `effect_slots`, while the matching ids are
        // consecutive from `kFirstEntryEffect`.
        row.effect_slots[2 * i] = kinds[i];
        row.effect_ids[reactive_object::kFirstEntryEffect + i] = ids[i];
    }
    zelk_test::add_ptc_bodies(*man, {7700004, 7700005, 7700006});
    const float q[4] = {0, 0, 0, 1};
    struct Case {
        int32_t hand;
        int32_t id;       // held-object ids: 161600001-9 type 0, 10-19 type 1, 20 type 2, 21-23 types 3-5
        int32_t played;   // body id, 0 for none
    };
    // Types 3-5 speak only for the player in a heat action the player leads; none plays here.
    const Case cases[] = {{0, 161600001, 7700004}, {1, 161600015, 7700005}, {0, 161600020, 7700006},
                          {1, 161600021, 0},       {0, 161600023, 0}};
    for (const Case& c : cases) {
        reactive_object object(EntityVec4{0, 0, 0, 1}, q, row.name_key, &row, -1, 0, 0, 0);
        {
            Fighter fighter;
            WeaponParamRecord params;
            ASSERT_TRUE(fighter.m_arms.Take(&object, &params, -1, c.hand, 0, 0));
            CPtcInstance* p = PlayForFighter(man, uint32_t(c.id), &fighter);
            if (c.played == 0) {
                EXPECT_EQ(p, nullptr) << c.id;
            } else {
                ASSERT_NE(p, nullptr) << c.id;
                EXPECT_EQ(p->GetBody(0)->id, c.played) << c.id;
            }
            // The instance is killed before the fighter lets go of the object and both go out of
            // scope.
            man->KillAll();
            fighter.m_arms.Release(c.hand, 0);
        }
        object.ReleaseAttachments();
    }
    Fighter emptyHanded;
    // With nothing in either hand there is no row to take an effect from, so a valid held-object
    // id plays nothing.
    EXPECT_EQ(PlayForFighter(man, 161600001, &emptyHanded), nullptr);
}

TEST_F(PtcManagerTest, HeatActionHeldIdsPlayWhatThePlayerHoldsWhileThePlayerIsTheFirstLiveParticipant) {
    CActionManager actions;
    CActionManager* previous = g_pActionManager;
    g_pActionManager = &actions;
    // Entries: kind 0, an unused kind 9 (its id is the row's held effect), kind 1.
    ArmsParameter row = zelk_test::rop_row("TESTER");
    const int32_t kinds[4] = {0, 9, 1, -1};
    const int32_t ids[4] = {7700010, 7700012, 7700011, -1};
    for (int32_t i = 0; i < 4; ++i) {
        row.effect_slots[2 * i] = kinds[i];
        row.effect_ids[reactive_object::kFirstEntryEffect + i] = ids[i];
    }
    row.effect_ids[1] = 7700012;  // the row's held effect
    zelk_test::add_ptc_bodies(*man, {7700010, 7700011, 7700012});
    const float q[4] = {0, 0, 0, 1};
    reactive_object object(EntityVec4{0, 0, 0, 1}, q, row.name_key, &row, -1, 0, 0, 0);
    Fighter player, other;
    WeaponParamRecord params;
    ASSERT_TRUE(player.m_arms.Take(&object, &params, -1, 0, 0, 0));
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player, 0);
    slots.Place(1, &other);
    // Created only once `g_pActionManager` points at `actions`, and not deleted by hand;
    // `DestroyAll` at the end is its teardown.
    auto* heat = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    const HActActorReq requirement{};
    struct Case {
        bool playing;
        int32_t firstSlot;  // fighter of actor slot 0; slot 1 holds the other one
        bool firstDead;
        int32_t id;
        int32_t played;  // body id, 0 for none
    };
    // In the last two rows the other fighter has actor slot 0 and the player slot 1. While the
    // other one lives, he leads and nothing plays. Once he is marked dead he is skipped, the
    // player becomes the first live participant, and the held effect plays.
    const Case cases[] = {
        {true, 0, false, 161600021, 7700010},  // type 3: kind 0
        {true, 0, false, 161600022, 7700011},  // type 4: kind 1
        {true, 0, false, 161600023, 7700012},  // type 5: the held effect
        {false, 0, false, 161600023, 0},       // no heat action plays
        {true, 1, false, 161600022, 0},        // another fighter leads the actors
        {true, 1, true, 161600023, 7700012},   // ... but is dead: the player is the first live one
    };
    for (const Case& c : cases) {
        heat->m_state = c.playing ? eHActPlay : eHActIdle;
        heat->m_actorSlots[0] = {&requirement, nullptr, c.firstSlot, nullptr};
        // `1 - c.firstSlot` gives the second actor whichever of the fighters 0 and 1 isn't
        // leading.
        heat->m_actorSlots[1] = {&requirement, nullptr, 1 - c.firstSlot, nullptr};
        Fighter* first = c.firstSlot == 0 ? &player : &other;
        first->stateFlags = c.firstDead ? (first->stateFlags | kStateFlagDead) : (first->stateFlags & ~kStateFlagDead);
        // Played for the other fighter, who holds nothing: the player's hands answer.
        CPtcInstance* p = PlayForFighter(man, uint32_t(c.id), &other);
        if (c.played == 0) {
            EXPECT_EQ(p, nullptr) << c.id << " " << c.playing << " " << c.firstSlot;
        } else {
            ASSERT_NE(p, nullptr) << c.id << " " << c.firstSlot;
            EXPECT_EQ(p->GetBody(0)->id, c.played) << c.id << " " << c.firstSlot;
        }
        man->KillAll();
        // Clears the mark again so that both fighters start the next row alive, whichever of them
        // leads there.
        first->stateFlags &= ~kStateFlagDead;
    }
    // The player lets go of the object before its attachments are released, and both steps come
    // before the local managers are torn down.
    player.m_arms.Release(0, 0);
    object.ReleaseAttachments();
    actions.DestroyAll();
    g_pActionManager = previous;
}
