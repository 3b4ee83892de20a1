/*
 * Checks how the heat action search picks entries, by writing small tables, spawning fighters
 * around the origin and comparing the outcome with an expected value. A test describes its entries
 * in a spec, installs the table, spawns fighters, then either runs a whole search and reads the
 * pending entry per fighter, or asks whether one entry is playable. Both paths prepare the
 * fighters' modules first and then build a short-lived search object over the manager's table view
 * and interfaces. The manager and the fighter list are shared by the rows of a table-driven test,
 * so rows that spawn a fighter again also remove it. The last tests follow a chained request into
 * the manager's reserved state and the fighters' queued states.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/action/action_dispose_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/hact/hact_range.h"
#include "src/hact/hact_search.h"
#include "src/mission/scenario_state.h"
#include "tests/src/hact/hacta_fixture.h"

namespace {
namespace hacta_search {

using hacta_test::HActWorld;
using hacta_test::SelfEntry;
using zelk_test::hact_f32;
using zelk_test::HActCsvActor;
using zelk_test::HActCsvActorCond;
using zelk_test::HActCsvEntry;
using zelk_test::HActCsvSpec;

// Adds two ways into the search to the shared world: Search goes through SearchAll and its kind,
// limitter and priority rules, while Playable tests one entry directly and so also reaches kinds
// that SearchAll skips.
class HActSearch : public HActWorld {
protected:
    void SetUp() override {
        HActWorld::SetUp();
        manager->ApplyStateChange();
        // Opens all four searchable kinds, so a test that wants one closed has to clear that bit
        // itself.
        manager->m_flags |= kHActFlagEnabled | kHActFlagKind0 | kHActFlagKind1 | kHActFlagKind2 | kHActFlagKind3;
    }
    // One idle search over all fighters after their modules were prepared.
    void Search() {
        // Must come before the search. Range membership, for example, is gathered here, so a
        // search without it would work from what an earlier call left.
        manager->PrepareInterfaces();
        CLookForHAct look(manager->GetResources()->GetTableView(), manager->m_interfaces, manager);
        look.SearchAll();
    }
    // Index of the entry the last search left for this fighter, or -1 when it left none.
    int32_t Pending(Fighter* f) { return Module(f)->GetSetup()->entry; }
    // Whether entry i is playable with `self` as the requesting fighter.
    bool Playable(int32_t i, Fighter* self) {
        // Prepared again on each call, so a test can move a fighter or change its state between
        // two checks and the second one sees it.
        manager->PrepareInterfaces();
        CLookForHAct look(manager->GetResources()->GetTableView(), manager->m_interfaces, manager);
        const HActEntry* e = manager->GetResources()->GetTableView().GetEntry(uint32_t(i));
        // A null requester is passed on as it is. It suits entries whose actor slots are free and
        // need no fighter.
        return look.TestEntry(e, self != nullptr ? Module(self) : nullptr);
    }
};

TEST_F(HActSearch, OfEqualPrioritiesTheEarlierEntryStaysPending) {
    HActCsvSpec spec;
    // The numbers after the name are the kind and the priority. Entries 1 and 2 tie at 5, so only
    // a strictly higher priority may replace a pending entry, and the 99 of kind 4 must not count.
    spec.entries = {SelfEntry("h_low", 0, 1), SelfEntry("h_first", 0, 5), SelfEntry("h_second", 0, 5),
                    SelfEntry("h_named", 4, 99)};
    Table(spec);
    Fighter* p = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    Search();
    EXPECT_EQ(Pending(p), 1);
    // A higher one later in the table takes over; named-only kinds are never searched.
    spec.entries.push_back(SelfEntry("h_top", 1, 6));
    Table(spec);
    Search();
    // Priority 6 beats the pending 5, so the new entry at index 4 wins, while index 3 with 99 is
    // still passed over.
    EXPECT_EQ(Pending(p), 4);
}

TEST_F(HActSearch, KindsAreSearchedOnlyWhileEnabledAndTheLimitterAllows) {
    HActCsvSpec spec;
    spec.entries = {SelfEntry("h_k1", 1, 5, 700), SelfEntry("h_k0", 0, 1, 800)};
    Table(spec);
    Fighter* p = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    // With kind 1 closed the priority 5 entry drops out, and the entry at index 1 wins with a
    // priority of just 1.
    manager->m_flags &= ~kHActFlagKind1;
    Search();
    EXPECT_EQ(Pending(p), 1);
    manager->m_flags |= kHActFlagKind1;
    CHActInterface::Limitter* l = Module(p)->GetLimitter();
    l->restricted = 1;  // restricted and empty: nothing allowed
    Search();
    // The fighter still had entry 1 pending from the search before, so this also shows that a
    // search with no match resets it to -1.
    EXPECT_EQ(Pending(p), -1);
    // 800 is the last argument of h_k0. Entry 0 has the higher priority and its kind is open
    // again, but its 700 is not on the list, so entry 1 wins.
    l->Add(800);
    Search();
    EXPECT_EQ(Pending(p), 1);
    // Without mission attribute bits 30 and 31 nothing is searched.
    l->restricted = 0;
    // The limitter was lifted just before, so the -1 below can come only from the mission
    // attribute.
    MissionAttributeStandIn = 0;
    Search();
    EXPECT_EQ(Pending(p), -1);
}

TEST_F(HActSearch, APlayerFirstEntryWithoutAPlayerEndsTheFramesSearch) {
    HActCsvSpec spec;
    HActCsvEntry first = SelfEntry("h_player_only", 0, 1);
    first.flags = kHActEntryPlayerFirst;
    spec.entries = {first, SelfEntry("h_after", 0, 5)};
    Table(spec);
    Fighter* e = Spawn(3, 0, 0, 0);
    Search();
    // h_after asks for nothing but the fighter itself and would suit this one, so -1 shows that
    // the loop over the table stopped at entry 0.
    EXPECT_EQ(Pending(e), -1);  // the entry after it was not searched
    Fighter* p = Spawn(0, 5, 0, 0, 4, kRolePlayer);
    Search();
    EXPECT_EQ(Pending(e), 1);
    EXPECT_EQ(Pending(p), 1);  // the player-only entry was tried for the player alone, then h_after won
}

TEST_F(HActSearch, Kind0NeedsActorsWithinThreeTenthsOfHeight) {
    HActCsvSpec spec;
    HActCsvEntry e = SelfEntry("h_pair", 0, 1);
    HActCsvActor other;
    other.AnyKind();
    other.selector = 2;  // any other registered fighter
    e.actors.push_back(other);
    spec.entries = {e};
    Table(spec);
    // Spawn takes the slot, then x, y and z, then the fighter kind and the role. Here the two
    // actors differ in height by exactly the limit of 0.3, which still passes.
    Fighter* a = Spawn(0, 0, 0.0f, 0, 4, kRolePlayer);
    Fighter* b = Spawn(1, 1, 0.3f, 0);
    EXPECT_TRUE(Playable(0, a));
    b->m_position.y = 0.31f;
    EXPECT_FALSE(Playable(0, a));
    // The limit applies to the size of the difference, so 0.3 below passes just as 0.3 above does.
    b->m_position.y = -0.3f;
    EXPECT_TRUE(Playable(0, a));
}

TEST_F(HActSearch, AnAssignedFighterIsNeverChosenTwiceAndTheLastLeaverIsTried) {
    HActCsvSpec spec;
    // Kind 4 needs no range and is not reached by SearchAll. Playable asks for the entry directly,
    // which makes this kind handy for testing actor rules alone.
    HActCsvEntry e = SelfEntry("h_two", 4, 1);
    HActCsvActor any;
    any.AnyKind();
    any.selector = 2;
    e.actors.push_back(any);
    spec.entries = {e};
    Table(spec);
    Fighter* a = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    EXPECT_FALSE(Playable(0, a));  // a is already actor 0
    // The last opponent that left the battle is tried when every registered fighter is taken.
    Fighter* gone = Spawn(7, 0, 0, 0);
    // Takes the fighter out of the registered ones without deleting it. The next check fails
    // because the last retired slot does not name it yet.
    manager->UnregisterInterface(Module(gone));
    EXPECT_FALSE(Playable(0, a));
    // Slot 7 is where the unregistered fighter sits. With fighter 0 already used as the first
    // actor, this is the one candidate left for the second.
    fighters->lastRetiredEnemySlot = 7;
    EXPECT_TRUE(Playable(0, a));
    // Puts the module back among the registered ones, as it was before the test took it out.
    manager->RegisterInterface(Module(gone));
}

TEST_F(HActSearch, FreeSlotsNeedNoFighterAndUnknownSelectorsFail) {
    HActCsvSpec spec;
    HActCsvEntry free = SelfEntry("h_free", 4, 0);
    // Selectors 3 and 4 leave a slot free, 1 asks for the requester's target and 5 is not a known
    // selector. Entry 0 uses both free selectors and is therefore playable with no fighter at all.
    free.actors[0].selector = 3;
    free.actors.push_back(free.actors[0]);
    free.actors[1].selector = 4;
    HActCsvEntry bad = SelfEntry("h_bad", 4, 0);
    bad.actors[0].selector = 5;
    HActCsvEntry target = SelfEntry("h_target", 4, 0);
    target.actors[0].selector = 1;
    spec.entries = {free, bad, target};
    Table(spec);
    EXPECT_TRUE(Playable(0, nullptr));
    EXPECT_FALSE(Playable(1, nullptr));
    Fighter* a = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    EXPECT_FALSE(Playable(2, a));  // no target
    Fighter* t = Spawn(4, 1, 0, 0);
    // The target is found by its slot number, so this must match the slot given to Spawn above.
    a->targetSlot = 4;
    EXPECT_TRUE(Playable(2, a));
    (void)t;
}

TEST_F(HActSearch, EntriesWithoutActorOrSituationReferencesAreNeverPlayable) {
    HActCsvSpec spec;
    HActCsvEntry noActors = SelfEntry("h_no_actors", 4, 0);
    noActors.actorsRef = false;
    HActCsvEntry noSituation = SelfEntry("h_no_situation", 4, 0);
    noSituation.situationsRef = false;
    // The third entry differs from the first two only in keeping both references, which shows that
    // the fighter and the table are not what makes them fail.
    spec.entries = {noActors, noSituation, SelfEntry("h_ok", 4, 0)};
    Table(spec);
    Fighter* a = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    EXPECT_FALSE(Playable(0, a));
    EXPECT_FALSE(Playable(1, a));
    EXPECT_TRUE(Playable(2, a));
}

// A damaged table: an actor run longer than the 18 slots, or an actor's condition run outside the table,
// never makes its entry playable (and never plays it with the actors or conditions left out).
TEST_F(HActSearch, EntriesWhoseActorOrConditionRunsLeaveTheTableAreNeverPlayable) {
    HActCsvEntry e = SelfEntry("h_damaged", 4, 0);
    HActCsvActorCond cond;
    cond.type = 4;  // heat stock usable: holds for this fighter when expected 0
    e.actors[0].conds = {cond};
    struct Case {
        const char* what;
        bool actorCount;  // the entry's actor count, else the first actor's condition count
        uint32_t value;
        bool want;
    };
    // 19 is one more than the actor slots can take. 18 would fit the slots, but the table holds a
    // single actor, so that row exercises the check against the end of the table instead.
    const Case cases[] = {
        {"as written", true, 1, true},
        {"actor count 19", true, 19, false},
        {"18 actors where one is written", true, 18, false},
        {"condition count past the table", false, 0x10000000u, false},
    };
    for (const Case& c : cases) {
        HActCsvSpec spec;
        spec.entries = {e};
        zelk_test::HActCsvLayout l;
        tableBytes = zelk_test::write_hact_table(spec, &l);
        // Changes one 32-bit count in bytes that are already laid out, leaving the rest well
        // formed. For entry 0 the actor count lies 68 bytes into the entry, and the first actor's
        // condition count 76 bytes into the actor.
        zelk_test::hact_table_put(tableBytes, c.actorCount ? l.entries + 68 : l.actorPool + 76, c.value);
        // Installation has to succeed even with the damaged count, so the refusal must come from
        // testing the entry.
        ASSERT_TRUE(zelk_test::InstallHActTable(manager, tableBytes)) << c.what;
        Fighter* a = Spawn(0, 0, 0, 0, 4, kRolePlayer);
        EXPECT_EQ(Playable(0, a), c.want) << c.what;
        // The next row spawns into slot 0 again, so the fighter, its slot and its mask bits all
        // have to go first.
        delete a;
        fighters->fighters[0] = nullptr;
        fighters->aliveMask = fighters->activeMask = 0;
    }
}

TEST_F(HActSearch, FighterKindSetsAndStanceBits) {
    struct Case {
        int32_t kind, stance;
        uint32_t kindBit;  // 0xFFFF: no kind bit set
        bool bit254, bit255, want;
    };
    // Bit 254 goes with stance 2 and bit 255 with stance 4. Kind 4 in stance 2 passes with 254 but
    // fails with 255. Kind 152 in stance 4 fails with 255 alone and needs its own bit, while
    // stance 6 passes with no bit set.
    const Case cases[] = {
        {4, 0, 4, false, false, true},       {4, 0, 5, false, false, false},
        {4, 4, 0xFFFF, false, true, true},    {4, 2, 0xFFFF, false, true, false},
        {4, 2, 0xFFFF, true, false, true},    {152, 4, 0xFFFF, false, true, false},  // special kinds ignore 254/255
        {153, 6, 0xFFFF, false, true, true},  {152, 4, 152, false, true, true},
        {10, 6, 0xFFFF, false, false, true},  // stance 6 admits any fighter
        {253, 0, 253, false, false, true},    // the last kind with a bit of its own
    };
    for (const Case& c : cases) {
        HActCsvSpec spec;
        HActCsvEntry e = SelfEntry("h_kind", 4, 0);
        HActCsvActor& a = e.actors[0];
        for (uint32_t& w : a.kindSet) w = 0;
        // Bits are counted from the top of each word. Kind 152 lands in word 4 as 0x80000000 >> 24
        // = 0x80, and kind 253 in word 7 as 4, which leaves the values 2 and 1 of that word for
        // bits 254 and 255.
        if (c.kindBit != 0xFFFF) a.kindSet[c.kindBit / 32] |= 0x80000000u >> (c.kindBit % 32);
        if (c.bit254) a.kindSet[7] |= 2u;
        if (c.bit255) a.kindSet[7] |= 1u;
        spec.entries = {e};
        Table(spec);
        Fighter* f = Spawn(0, 0, 0, 0, c.kind, kRolePlayer);
        f->hactStance = c.stance;
        EXPECT_EQ(Playable(0, f), c.want) << c.kind << " " << c.stance << " " << c.kindBit;
        delete f;
        fighters->fighters[0] = nullptr;
        fighters->aliveMask = 0;
    }
}

TEST_F(HActSearch, SituationAndWeaponMasksNeedACommonBitOrAllOnes) {
    HActCsvSpec spec;
    HActCsvEntry e = SelfEntry("h_mask", 4, 0);
    // Conditions are also counted from the top bit, so 1 is 0x80000000 >> 1. Word 1 is zeroed so
    // that a match can come from this word alone.
    e.actors[0].situationMask[0] = 0x40000000u;  // condition 1
    e.actors[0].situationMask[1] = 0;
    spec.entries = {e};
    Table(spec);
    Fighter* f = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    EXPECT_FALSE(Playable(0, f));
    f->state = kStateRun;  // the running fighter reports situation 1
    EXPECT_TRUE(Playable(0, f));
}

TEST_F(HActSearch, SituationConditions) {
    struct Case {
        const char* what;
        int32_t type;
        uint32_t words[12];
        bool want;
    };
    manager->m_situationBits = 0x80000000u >> 3;  // situation bit 3
    // The names and flags are static and outlive the fixture, so the end of the test has to undo
    // what is set here.
    CScenarioState::SetFlag(6, 2, true);
    std::strcpy(CScenarioState::s_groupNames[0].name, "FLAG_ON");
    CScenarioState::s_groupNames[0].group = 6;
    CScenarioState::s_groupNames[0].bit = 2;
    // Marks an unused bit number. For type 1, words 6 to 11 are three pairs of bit number and
    // expected value, and a pair with this number is skipped whatever value it expects.
    const uint32_t none = 0xFFFFFFFFu;
    // Bit 32 with an expected 0 must fail too, so a number above 31 is refused and not read as a
    // clear bit. No fighter is spawned, so the opponent count is 0 and both limits of 0 hold.
    const Case cases[] = {
        {"always", 5, {}, true},
        {"unknown type", 6, {}, false},
        {"bit 3 set", 1, {0, 0, 0, 0, 0, 0, 3, 1, none, 0, none, 0}, true},
        {"bit 3 clear wanted", 1, {0, 0, 0, 0, 0, 0, 3, 0, none, 0, none, 0}, false},
        {"bit 4 clear", 1, {0, 0, 0, 0, 0, 0, none, 1, 4, 0, none, 0}, true},
        {"bit out of range", 1, {0, 0, 0, 0, 0, 0, 40, 1, none, 0, none, 0}, false},
        {"bit 32 out of range", 1, {0, 0, 0, 0, 0, 0, 32, 0, none, 0, none, 0}, false},
        {"at most 1 opponent", 2, {0, 0, 0, 0, 0, 0, 1}, true},
        {"at most 0 opponents, none in battle", 2, {0, 0, 0, 0, 0, 0, 0}, true},
        {"at least 0 opponents", 3, {0, 0, 0, 0, 0, 0, 0}, true},
        {"at least 2 opponents", 3, {0, 0, 0, 0, 0, 0, 2}, false},
        {"placement manager missing", 4, {}, false},
    };
    for (const Case& c : cases) {
        HActCsvSpec spec;
        HActCsvEntry e = SelfEntry("h_sit", 4, 0);
        // A free actor slot needs no fighter, which leaves the situation as the one thing that
        // decides the result.
        e.actors[0].selector = 3;
        zelk_test::HActCsvSituation s;
        s.type = c.type;
        // The length comes from the destination, so the words of a case must be at least as long
        // as those of the situation.
        std::memcpy(s.words, c.words, sizeof s.words);
        e.situations = {s};
        spec.entries = {e};
        Table(spec);
        EXPECT_EQ(Playable(0, nullptr), c.want) << c.what;
    }
    // Scenario flags by name: an empty name is skipped, a resolved flag must hold its expected value.
    for (uint32_t expected : {1u, 0u}) {
        HActCsvSpec spec;
        HActCsvEntry e = SelfEntry("h_flag", 4, 0);
        e.actors[0].selector = 3;
        zelk_test::HActCsvSituation s;
        s.type = 0;
        // Name 0 is left empty on purpose, so the same entry covers both the skipped name and the
        // resolved one. The flag is set, so an expected 1 passes and 0 fails.
        s.names[1] = "FLAG_ON";
        s.words[7] = expected;  // expected value of flag 1
        e.situations = {s};
        spec.entries = {e};
        Table(spec);
        EXPECT_EQ(Playable(0, nullptr), expected == 1) << expected;
    }
    // Without this, later tests in the same process would still resolve FLAG_ON and find the flag
    // set.
    std::memset(CScenarioState::s_groupNames, 0, sizeof CScenarioState::s_groupNames);
    CScenarioState::SetFlag(6, 2, false);
}

TEST_F(HActSearch, GroupConditionsAskThePlacementManager) {
    // Group 2 has spawned one enemy, and one of group 2 fights: words 6 and 7 are the group and the most
    // members of it that may be active.
    auto* dispose = new CActionDisposeManager(kDisposeManagerActionId, 10, 2, kActionNoParent);
    Fighter* f = Spawn(3, 0, 0, 0);
    // Makes this fighter the one active member of group 2 for all rows. It is not an actor of the
    // entry, whose slot is free.
    f->spawnRecord.group = 2;
    struct Case {
        const char* what;
        uint32_t spawned, group, most;
        bool want;
    };
    // One active member is within a limit of 1 but above 0. The third row would meet its limit of
    // 5, yet it fails because nothing has spawned. The fourth asks for group 3, for which no spawn
    // is recorded here.
    const Case cases[] = {
        {"spawned, at most one active", 1, 2, 1, true},
        {"spawned, none may be active", 1, 2, 0, false},
        {"nothing spawned yet", 0, 2, 5, false},
        {"another group", 1, 3, 5, false},
    };
    for (const Case& c : cases) {
        dispose->groups[2].spawned = c.spawned;
        HActCsvSpec spec;
        HActCsvEntry e = SelfEntry("h_group", 4, 0);
        e.actors[0].selector = 3;
        zelk_test::HActCsvSituation s;
        s.type = 4;
        s.words[6] = c.group;
        s.words[7] = c.most;
        e.situations = {s};
        spec.entries = {e};
        Table(spec);
        EXPECT_EQ(Playable(0, nullptr), c.want) << c.what;
    }
}

TEST_F(HActSearch, ActorConditionsOfTheFighterItself) {
    struct Case {
        const char* what;
        int32_t type;
        uint32_t p0;
        bool want;
    };
    // Types 0 to 2 read their parameter as the bits of a float ratio, the others as a whole
    // number. An unknown actor condition passes, whereas an unknown situation type fails.
    const Case cases[] = {
        {"health at most 50%", 0, hact_f32(0.5f), false},  // full health: 100%
        {"health at least 50%", 1, hact_f32(0.5f), true},
        {"heat at most 0", 2, hact_f32(0.0f), true},  // no heat gauge: ratio 0
        {"no stock heat", 4, 0, true},
        {"stock heat wanted", 4, 1, false},
        {"entity number", 10, 0x000123, true},
        {"other entity number", 10, 0x000124, false},
        {"group byte", 16, 7, true},
        {"health limit", 17, 100, true},
        {"health limit below", 17, 99, false},
        {"motion number comes from the name, not the file", 18, 33, false},  // no motion set: resolved 0
        {"range kind without range", 11, 0, false},
        {"linked object without range", 13, 0, true},
        {"unknown type passes", 40, 0, true},
    };
    for (const Case& c : cases) {
        HActCsvSpec spec;
        HActCsvEntry e = SelfEntry("h_cond", 4, 0);
        HActCsvActorCond cond;
        cond.type = c.type;
        cond.params[0] = c.p0;
        e.actors[0].conds = {cond};
        spec.entries = {e};
        Table(spec);
        Fighter* f = Spawn(0, 0, 0, 0, 4, kRolePlayer);
        // The entity number is compared without the top byte of the id, so 0x36000123 matches a
        // parameter of 0x000123.
        f->SetIdFromValue(0x36000123u);
        f->groupByte = 7;
        // Equal to the 33 in the type 18 row, which must fail all the same. That proves the
        // comparison uses the number resolved from the name, here 0, and not the one in the file.
        f->playingMotionNo = 33;
        EXPECT_EQ(Playable(0, f), c.want) << c.what;
        delete f;
        fighters->fighters[0] = nullptr;
        fighters->aliveMask = 0;
    }
}

TEST_F(HActSearch, DistanceAndDirectionToAnotherActor) {
    HActCsvSpec spec;
    HActCsvEntry e = SelfEntry("h_rel", 4, 0);
    HActCsvActor other;
    other.AnyKind();
    other.selector = 2;
    HActCsvActorCond dist;
    dist.type = 7;
    dist.params[0] = 0;  // actor slot 0
    // The two floats are the nearest and farthest distance allowed. With actor 0 at the origin, x
    // = 2 passes, while 3.5 is too far and 0.5 too near.
    dist.params[1] = hact_f32(1.0f);
    dist.params[2] = hact_f32(3.0f);
    other.conds = {dist};
    e.actors.push_back(other);
    spec.entries = {e};
    Table(spec);
    Fighter* a = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    Fighter* b = Spawn(1, 2, 0, 0);
    EXPECT_TRUE(Playable(0, a));
    b->m_position.x = 3.5f;
    EXPECT_FALSE(Playable(0, a));
    b->m_position.x = 0.5f;
    EXPECT_FALSE(Playable(0, a));
    // A direction window of half width 0 (or a half turn) admits every direction.
    for (uint32_t half : {0u, 0x8000u}) {
        HActCsvEntry d = SelfEntry("h_dir", 4, 0);
        HActCsvActorCond dir;
        dir.type = 8;
        // Two windows, each a centre and a half width, surround the actor slot in parameter 2. The
        // centres are far apart, so a window that did filter would turn down some of the positions
        // tried below.
        dir.params[0] = 0x1234;
        dir.params[1] = half;
        dir.params[2] = 0;  // actor slot 0
        dir.params[3] = 0x9000;
        dir.params[4] = half;
        HActCsvActor o = other;
        o.conds = {dir};
        d.actors.push_back(o);
        spec.entries = {d};
        Table(spec);
        for (float x : {1.0f, -1.0f, 0.0f}) {
            b->m_position.x = x;
            // For x = 0 the fighter moves along z instead, so the two never share a position and
            // there is always a direction between them.
            b->m_position.z = x == 0.0f ? 1.0f : 0.0f;
            EXPECT_TRUE(Playable(0, a)) << half << " " << x;
        }
    }
}

// Type 9 sets three fighters in a line-up: with B the first actor (the player, at the origin) and A the
// second (two units ahead of B, facing it), the searched fighter passes when the angle between B->fighter and
// B->A lies in [lower, upper) by its cosine, cos(upper) <= u.v < cos(lower), and both it and A face B.
TEST_F(HActSearch, ThreeFighterAngleLineUp) {
    struct Case {
        const char* what;
        float x, z;
        int32_t heading, headingA;
        uint32_t actorA, lower, upper;
        bool want;
    };
    // A full turn is 0x10000 and heading 0 looks along +z. In the first row the fighter at (2, 0)
    // is a quarter turn from A, so u.v = 0, which lies between cos(0x6000) = -0.71 and cos(0x2000)
    // = 0.71. With the upper end at 0x3000 the cosine is 0.38, and 0 falls below it. The last row
    // names slot 2, the one being filled.
    const Case cases[] = {
        {"beside B, facing it", 2, 0, 0xC000, 0x8000, 1, 0x2000, 0x6000, true},
        {"straight behind B: u.v = cos(upper) passes", 0, -2, 0, 0x8000, 1, 0x2000, 0x8000, true},
        {"on B's line to A: u.v = cos(lower) fails", 0, 4, 0x8000, 0x8000, 1, 0, 0x8000, false},
        {"outside the window", 2, 0, 0xC000, 0x8000, 1, 0x2000, 0x3000, false},
        {"the fighter faces away", 2, 0, 0x4000, 0x8000, 1, 0x2000, 0x6000, false},
        {"A faces away", 2, 0, 0xC000, 0, 1, 0x2000, 0x6000, false},
        {"A names an actor slot not filled yet", 2, 0, 0xC000, 0x8000, 2, 0x2000, 0x6000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HActCsvSpec spec;
        HActCsvEntry e = SelfEntry("h_line", 4, 0);
        HActCsvActor a;
        a.AnyKind();
        a.selector = 2;
        // Selector 2 could take either of the two other fighters for actor 1. The entity number
        // settles it, which leaves the fighter under test for actor 2.
        HActCsvActorCond pin;  // A is fighter number 0x0A
        pin.type = 10;
        pin.params[0] = 0x0A;
        a.conds = {pin};
        HActCsvActor third = a;
        HActCsvActorCond line;
        line.type = 9;
        line.params[0] = c.actorA;
        line.params[1] = 0;  // B: actor slot 0
        line.params[2] = c.lower;
        line.params[3] = c.upper;
        // The actor was copied with the pin still on it, so the list has to be replaced and not
        // added to, or the third fighter could never match.
        third.conds = {line};
        e.actors.push_back(a);
        e.actors.push_back(third);
        spec.entries = {e};
        Table(spec);
        Fighter* b = Spawn(0, 0, 0, 0, 4, kRolePlayer);
        Fighter* fa = Spawn(1, 0, 0, 2);
        fa->SetIdFromValue(0x3600000Au);
        fa->m_angle = c.headingA;
        Fighter* f = Spawn(2, c.x, 0, c.z);
        f->SetIdFromValue(0x3600000Bu);
        f->m_angle = c.heading;
        EXPECT_EQ(Playable(0, b), c.want);
        for (Fighter* each : {b, fa, f}) {
            // The slot is read from the fighter, so it has to be cleared before the fighter is
            // deleted.
            fighters->fighters[each->GetSlot()] = nullptr;
            delete each;
        }
        fighters->aliveMask = fighters->activeMask = 0;
    }
}

// Type 14 compares the fighter with the random encounter's main fighter (none: -1): mode 1 wants the same,
// any other mode a different one.
TEST_F(HActSearch, TheRandomEncountersMainFighter) {
    struct Case {
        bool encounter;
        int32_t main;
        uint32_t mode;
        bool want;
    };
    // The fighter's number is 5. With no encounter the main fighter counts as -1, so mode 1 fails
    // and mode 0 passes, and the main value in those two rows is not used. Mode 2 behaves as 0
    // does, since 5 differs from 6.
    const Case cases[] = {
        {false, 0, 1, false}, {false, 0, 0, true}, {true, -1, 1, false}, {true, 5, 1, true},
        {true, 5, 0, false},  {true, 6, 1, false}, {true, 6, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "encounter " << c.encounter << " main " << c.main << " mode " << c.mode);
        HActCsvSpec spec;
        HActCsvEntry e = SelfEntry("h_main", 4, 0);
        HActCsvActorCond cond;
        cond.type = 14;
        cond.params[0] = c.mode;
        e.actors[0].conds = {cond};
        spec.entries = {e};
        Table(spec);
        CActionRandomEncount* encounter = nullptr;
        if (c.encounter) {
            // The cast gives null if the action created is of another type, and the assertion then
            // ends the test before the pointer is used.
            encounter = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
            ASSERT_NE(encounter, nullptr);
            encounter->m_mainFighterNumber = c.main;
        }
        Fighter* f = Spawn(0, 0, 0, 0, 4, kRolePlayer);
        f->SetIdFromValue(0x36000005u);
        EXPECT_EQ(Playable(0, f), c.want);
        fighters->fighters[0] = nullptr;
        delete f;
        fighters->aliveMask = fighters->activeMask = 0;
        // Ends the encounter with its row, so the next row meets only the one it creates.
        if (encounter != nullptr) encounter->DestroyNow();
    }
}

TEST(HActDirectionWindow, ContainsByEndsAndWraps) {
    struct Case {
        uint32_t direction, centre, half;
        bool want;
    };
    // Directions wrap at 0x10000: 0xFF00 is 0x100 before a centre of 0 and so inside a half width
    // of 0x200. 0x1101 and 0x0EFF are both 0x101 away from 0x1000, one step past a half width of
    // 0x100. Half widths of 0 and 0x8000 let any direction in.
    const Case cases[] = {
        {0x1000, 0x1000, 0x100, true}, {0x1100, 0x1000, 0x100, true},  {0x1101, 0x1000, 0x100, false},
        {0xFF00, 0x0000, 0x200, true}, {0x0100, 0x0000, 0x200, true},  {0x8000, 0x0000, 0x200, false},
        {0x4321, 0x1000, 0, true},     {0x4321, 0x1000, 0x8000, true}, {0x0EFF, 0x1000, 0x100, false},
        {0x0F00, 0x1000, 0x100, true},  // both ends belong to the window
    };
    for (const Case& c : cases)
        EXPECT_EQ(HActDirectionInWindow(c.direction, c.centre, c.half), c.want) << std::hex << c.direction << " " << c.centre;
}

TEST_F(HActSearch, RangeKindsNeedTheRequiredRange) {
    HActCsvSpec spec;
    HActCsvEntry e = SelfEntry("h_wall", 1, 0);
    e.actors[0].rangeId = 5;
    HActCsvActorCond kind;
    kind.type = 11;
    kind.params[0] = 5;
    e.actors[0].conds = {kind};
    HActCsvEntry named = e;  // kinds 4 and above need no range
    named.name = "h_wall_named";
    named.kind = 4;
    // Drops the range kind condition but keeps the range id, so this entry and the kind 3 copy of
    // it differ only in how their kind treats a required range.
    named.actors[0].conds.clear();
    HActCsvEntry kind3 = named;  // kind 3 needs it as kind 1 does
    kind3.name = "h_wall_kind3";
    kind3.kind = 3;
    spec.entries = {e, named, kind3};
    Table(spec);
    Fighter* a = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    EXPECT_FALSE(Playable(0, a));
    EXPECT_TRUE(Playable(1, a));
    EXPECT_FALSE(Playable(2, a));
    HActRangeBody body{};
    body.extents[0] = body.extents[1] = body.extents[2] = 2.0f;
    // Kinds are counted from the top bit, so this box is of kind 5, matching both the range id and
    // the condition of the entry.
    body.kindMask = 0x80000000u >> 5;
    CHActRange range(nullptr, &body);
    // The range is a local object that the manager now refers to, so it has to be removed again
    // before the test returns.
    manager->MoveRange(&range, 1);
    manager->PrepareInterfaces();
    ASSERT_EQ(Module(a)->GetState()->GetRangeCount(), 1u);
    EXPECT_TRUE(Playable(0, a));
    EXPECT_TRUE(Playable(2, a));
    // Playable's search object is gone once it returns, so reading the filled actor slots takes
    // one that lives on in the test.
    CLookForHAct look(manager->GetResources()->GetTableView(), manager->m_interfaces, manager);
    ASSERT_TRUE(look.TestEntry(manager->GetResources()->GetTableView().GetEntry(0), Module(a)));
    EXPECT_EQ(look.GetActorSlots()[0].range, &range);  // the actor's range is recorded
    // The box reaches 2 units from the origin, so 2.5 is outside. Playable prepares the modules
    // again, and the fighter loses its range.
    a->m_position.x = 2.5f;  // out of the box
    EXPECT_FALSE(Playable(0, a));
    manager->RemoveRange(&range);
}

TEST_F(HActSearch, RequestChainReservesAndMakesTheActorsJoin) {
    HActCsvSpec spec;
    HActCsvEntry e = SelfEntry("h_chain", 5, 0, 55);
    HActCsvActor any;
    any.AnyKind();
    any.selector = 2;
    e.actors.push_back(any);
    spec.entries = {e};
    Table(spec);
    Fighter* a = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    Fighter* b = Spawn(1, 1, 0, 0);
    CLookForHAct look(manager->GetResources()->GetTableView(), manager->m_interfaces, manager);
    // The result is 0 when nothing was requested and 1 when the chain was taken. The unknown name
    // comes first, while nothing is reserved yet.
    EXPECT_EQ(look.RequestChain("h_missing"), 0);
    ASSERT_EQ(look.RequestChain("h_chain"), 1);
    EXPECT_NE(manager->m_flags & kHActFlagReserved, 0u);
    EXPECT_EQ(manager->m_entryIndex, 0);
    EXPECT_EQ(a->queuedState, kStateHeatPartner);  // joins behind whatever it was doing
    EXPECT_EQ(b->queuedState, kStateHeatPartner);
    // 55 is the last argument given to the entry, and a resource slot for it must exist once the
    // request went through.
    EXPECT_NE(manager->GetResources()->FindSlot(55), nullptr);
}

// The finish state chains through the search: the chained heat action's actors must hold and then join it;
// one whose actors do not hold is dropped and the manager goes idle.
TEST_F(HActSearch, AChainedHeatActionStartsOnlyWhenItsActorsHoldAndThenTheyJoinIt) {
    HActCsvSpec spec;
    HActCsvEntry pair = SelfEntry("h_pair", 5, 0, 55);
    HActCsvActor other;
    other.AnyKind();
    other.selector = 2;
    pair.actors.push_back(other);
    spec.entries = {SelfEntry("h_first", 5, 0), pair};
    Table(spec);
    Fighter* a = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    // Alone, the pair's second actor is missing; a name the table lacks chains nothing either. The finished
    // heat action's entry and actors are given up in both.
    const HActTableView view = manager->GetResources()->GetTableView();
    uint32_t reqs = 0;
    // Used below to make actor slot 0 look occupied by the first entry, so that clearing it can be
    // seen.
    const HActActorReq* firstActor = view.GetActorReqs(view.GetEntry(0), &reqs);
    ASSERT_NE(firstActor, nullptr);
    for (const char* name : {"h_pair", "h_missing"}) {
        // A finish clears the entry and its actor, so both are set up again for the second name.
        // Otherwise that pass would succeed on what the first one left.
        manager->m_entryIndex = 0;
        manager->m_actorSlots[0].requirement = firstActor;
        manager->m_actorSlots[0].fighterSlot = 0;
        manager->SetChainName(name);
        manager->m_nextState = eHActFinish;
        manager->UpdateFinishState();
        EXPECT_EQ(manager->m_nextState, eHActIdle) << name;
        EXPECT_EQ(manager->m_flags & kHActFlagChain, 0u) << name;
        EXPECT_EQ(manager->m_entryIndex, -1) << name;
        EXPECT_EQ(manager->m_actorSlots[0].requirement, nullptr) << name;
    }
    // With a partner the chain is reserved and both fighters join.
    Fighter* b = Spawn(1, 1, 0, 0);
    // The last pass left the chain flag cleared and the manager idle, so the name and the finish
    // state have to be set anew. The one difference that matters is the second fighter, and the
    // entry index becomes 1, the place of h_pair in the table.
    manager->SetChainName("h_pair");
    manager->m_nextState = eHActFinish;
    manager->UpdateFinishState();
    EXPECT_EQ(manager->m_nextState, eHActLoad);
    EXPECT_EQ(manager->m_entryIndex, 1);
    EXPECT_NE(manager->m_flags & kHActFlagReserved, 0u);
    EXPECT_EQ(a->queuedState, kStateHeatPartner);  // joins behind whatever it was doing
    EXPECT_EQ(b->queuedState, kStateHeatPartner);
}

}  // namespace hacta_search
}  // namespace
