/*
 * Exercises the fighter manager's 32 slots from request to removal, along with the battle rules
 * built on them. RequestFighter stores a record and sets a pending bit; Update turns records into
 * fighters once the stage is loaded, and carries out removals; PostUpdate runs the late steps, the
 * map icons and the verdict on the fight. Slot state is spread over bit masks that have to agree
 * with one another, and many tests set these by hand to reach a situation directly. Probe fighters
 * write their steps to a shared log, from which order and counts are checked.
 */
#include "src/action/action_fighter_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/fighter/enemy_manager.h"
#include "src/fighter/fighter_classes.h"
#include "src/colosseum/arena_state.h"
#include "src/map/map_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_manager.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/protagonist_record.h"
#include "src/stage/stage_state.h"
#include "tests/src/effect/effect_heap_scope.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/arena_state_scope.h"
#include "tests/support/scenario_tables_scope.h"

namespace {

using fighter_test::Probe;
using fighter_test::Record;
using Log = std::vector<std::string>;

class FighterManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CActionManager* saved = g_pActionManager;
        g_pActionManager = nullptr;  // the manager under test stays out of any action tree
        m = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
        g_pActionManager = saved;
        // Update leaves records pending while this is false, so the tests start with it true.
        StageLoadedStandIn = true;
        CProtagonistRecord::ResetAll();  // the player keeps its health in the protagonist's block
    }
    void TearDown() override {
        // The manager is destroyed before the globals are restored, so whatever it reports on the
        // way out is undone as well.
        m.reset();
        StageLoadedStandIn = true;
        MissionGlobals() = savedMissionGlobals;  // a battle the test ends is reported there
    }
    // Initialised with the fixture, before SetUp and the test body can change the globals.
    CMissionVal savedMissionGlobals = MissionGlobals();
    // Puts a probe fighter (owned by the manager from then on) into a slot.
    template <class T = Probe>
    T* Place(int32_t slot, uint32_t role, float x = 0, float y = 0, float z = 0) {
        // This path bypasses RequestFighter and Update, so a test can have a live fighter at a
        // chosen slot and place without running a frame.
        FighterSpawnRecord r = Record(uint8_t(role), 100);
        r.slot = uint8_t(slot);
        auto* p = new T(r, m.get());
        p->log = &log;
        p->tag = slot;
        p->OnSetup();
        p->SetPosition(EntityVec4{x, y, z, 0});
        // Alive means that the slot holds a fighter, active that it takes part in the battle. A
        // probe needs both bits and its role, since the manager picks fighters by these and not by
        // the object alone.
        m->aliveMask |= SlotBit(slot);
        m->activeMask |= SlotBit(slot);
        m->roles[slot] = role;
        if (role == kRolePlayer) m->playerSlot = int8_t(slot);
        // Only the two enemy roles are entered here. A chaser created through Update counts as an
        // opponent too, but one placed by this helper would not.
        if (role == kRoleEnemy || role == kRoleNamedEnemy) m->activeOpponentMask |= SlotBit(slot);
        if (role == kRoleEnemy || role == kRoleNamedEnemy) m->opponentMask |= SlotBit(slot);
        return p;
    }
    std::unique_ptr<CActionFighterManager> m;
    Log log;
};

TEST_F(FighterManagerTest, RequestsTakeTheLowestFreeSlotAndTheThirtyThirdIsRefused) {
    for (int32_t i = 0; i < kFighterSlots; ++i) ASSERT_EQ(m->RequestFighter(Record()), i);
    EXPECT_EQ(m->RequestFighter(Record()), -1);
    EXPECT_EQ(m->pendingMask, 0xFFFFFFFFu);
    // Records still waiting count as opponents: no Update has run, so not one of the 32 is a
    // fighter yet.
    EXPECT_EQ(m->CountOpponents(), 32);
    m->RequestRemoval(5);  // a pending slot is freed at once
    EXPECT_EQ(m->pendingMask & SlotBit(5), 0u);
    // Slot 5 is the only free one now, so it must be handed out again.
    EXPECT_EQ(m->RequestFighter(Record()), 5);
}

// A waiting record lives in the instance heap, whatever category its requester has on top, and its block
// names the manager as its source; the request gives the requester's category back.
TEST_F(FighterManagerTest, AWaitingRecordIsAnInstanceHeapBlockTaggedWithTheManager) {
    effect_heap_test::GameHeapScope heap;
    ASSERT_TRUE(heap.ok);
    vqd::heap_create_tracking_table();
    ASSERT_NE(vqd::g_heap_tracking_table.records, nullptr);
    // The requester's category is made a real heap of its own, so a block taken from the current
    // category would be found there and not in the instance heap.
    vqd::heap_create_sub_heap(vqd::eHEAP_CATEGORY_CHARA, 0, 0x10000, 64, 0);
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0), 0u);
    const int32_t slot = m->RequestFighter(Record(kRoleEnemy));
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(vqd::heap_current_category(), int32_t(vqd::eHEAP_CATEGORY_CHARA));
    // While a slot is pending, its entry in fighters points to the waiting record rather than to a
    // fighter.
    const void* block = m->fighters[slot];
    EXPECT_TRUE(effect_heap_test::GameHeapScope::In(block, vqd::eHEAP_CATEGORY_INSTANCE));
    const vqd::heap_tracking_record* found = nullptr;
    // Runs through the whole table and keeps the last record with this address.
    for (uint32_t i = 0; i < vqd::kHeapTrackingRecords; ++i)
        if (vqd::g_heap_tracking_table.records[i].address == reinterpret_cast<uint64_t>(block))
            found = &vqd::g_heap_tracking_table.records[i];
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->file, "src/action/action_fighter_manager");
    m->RequestRemoval(slot);  // freed at once, before the heap goes
    EXPECT_EQ(m->fighters[slot], nullptr);
}

TEST_F(FighterManagerTest, RecordsWithoutAClassOrPastTheKindTableAreRefused) {
    struct Case {
        uint8_t role;
        uint32_t flags;
        uint8_t kind;
        int32_t want;
    };
    // The cases share one manager, so an accepted record shifts the next result: kind 177 takes
    // slot 0, and the last case therefore gets slot 1. Roles 1 to 6 have a class, and 177 is the
    // last kind with a row. A refused record must not use up a slot.
    const Case cases[] = {
        {0, 0, 0, -1}, {7, 0, 0, -1}, {255, 0, 0, -1},
        {kRoleEnemy, kSpawnFromKindTable, 178, -1}, {kRoleEnemy, kSpawnFromKindTable, 255, -1},
        {kRoleEnemy, kSpawnFromKindTable, 177, 0}, {kRoleEnemy, 0, 200, 1},  // the kind is not read without bit 31
    };
    for (const Case& c : cases) {
        FighterSpawnRecord r = Record(c.role);
        r.flags = c.flags;
        r.kind = c.kind;
        EXPECT_EQ(m->RequestFighter(r), c.want) << int(c.role) << " " << int(c.kind);
    }
}

TEST_F(FighterManagerTest, PendingRecordsBecomeFightersOfTheirRoleOnceTheStageIsLoaded) {
    // Role n lands in slot n - 1, which is what the slot numbers below rest on: the player is in
    // 0, the mannequin in 4 and the chaser in 5.
    for (uint8_t role = 1; role <= 6; ++role) ASSERT_EQ(m->RequestFighter(Record(role)), role - 1);
    StageLoadedStandIn = false;
    m->Update();
    EXPECT_EQ(m->aliveMask, 0u);
    // Slot 0 is the highest bit. Six waiting slots fill the top six bits, which gives 0xFC000000.
    EXPECT_EQ(m->pendingMask, 0xFC000000u);
    StageLoadedStandIn = true;
    m->Update();
    EXPECT_EQ(m->pendingMask, 0u);
    EXPECT_EQ(m->aliveMask, 0xFC000000u);
    EXPECT_EQ(m->playerSlot, 0);
    EXPECT_EQ(m->mannequinSlot, 4);
    // Slots 1, 3 and 5 hold roles 2, 4 and 6: the chaser is an opponent, while the mannequin and
    // the npc are not.
    EXPECT_EQ(m->opponentMask, SlotBit(1) | SlotBit(3) | SlotBit(5));
    EXPECT_EQ(m->npcMask, SlotBit(2));
    EXPECT_EQ(GetPlayerFighter(), m->GetFighter(0));
    EXPECT_TRUE(m->GetFighter(0)->IsProtagonist());
    EXPECT_NE(dynamic_cast<Hodan*>(m->GetFighter(0)), nullptr);
    EXPECT_TRUE(m->GetFighter(1)->IsEnemy());
    EXPECT_TRUE(m->GetFighter(2)->IsNpc());
    EXPECT_NE(dynamic_cast<Mannequin*>(m->GetFighter(4)), nullptr);
    EXPECT_TRUE(m->GetFighter(5)->IsChaserClass());
    EXPECT_EQ(GetMannequinFighter(), m->GetFighter(4));
    // Entity numbers left at -1 are assigned from the slot; the id is of kind 54.
    EXPECT_EQ(m->GetFighter(3)->GetEntityNumber(), 3);
    // The kind sits in the top byte and the entity number below it. The lookups that follow are
    // given the number alone.
    EXPECT_EQ(m->GetFighter(3)->GetId(), (54u << 24) | 3u);
    EXPECT_EQ(m->FindFighterById(3), m->GetFighter(3));
    EXPECT_TRUE(m->IsFighterIdPresent(3));
    EXPECT_FALSE(m->IsFighterIdPresent(31));
    // Slots run from 0 to 31, so these are the first values outside on either side; both give
    // null.
    EXPECT_EQ(m->GetFighter(32), nullptr);
    EXPECT_EQ(m->GetFighter(-1), nullptr);
}

TEST_F(FighterManagerTest, AKindTableRecordTakesItsRowsValues) {
    FighterSpawnRecord r = Record(kRoleEnemy);
    // With this flag the row overrides the record: the role asked for is enemy, yet the fighter
    // comes out as a player.
    r.flags = kSpawnFromKindTable;
    r.kind = 2;  // the third protagonist's row: role 1
    ASSERT_EQ(m->RequestFighter(r), 0);
    m->Update();
    Fighter* f = m->GetFighter(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetRole(), kRolePlayer);
    EXPECT_STREQ(f->name, "TORIGAI");
    EXPECT_EQ(f->GetSpawnRecord().baseValueA, 1000);
    EXPECT_EQ(f->GetSpawnRecord().classValue, 11);
    EXPECT_EQ(f->GetMaxHealth(), 1000);
}

TEST_F(FighterManagerTest, RemovingEnemiesKeepsPendingAlliesMannequinsAndChasers) {
    for (uint8_t role = 2; role <= 6; ++role) m->RequestFighter(Record(role));
    // Requested before any Update, so the records in slots 0 and 2 are dropped while waiting and
    // never become fighters. Slots 1, 3 and 4 hold roles 3, 5 and 6 and are left alone.
    RequestRemoveEnemies();
    m->Update();
    EXPECT_EQ(m->aliveMask, SlotBit(1) | SlotBit(3) | SlotBit(4));
    EXPECT_EQ(m->GetFighter(0), nullptr);
    // Alive enemies go the same way at the next request.
    m->RequestFighter(Record(kRoleNamedEnemy));
    m->Update();
    EXPECT_TRUE(m->aliveMask & SlotBit(0));
    RequestRemoveEnemies();
    m->Update();
    EXPECT_EQ(m->aliveMask, SlotBit(1) | SlotBit(3) | SlotBit(4));
    EXPECT_TRUE(AreEnemiesGone());
}

TEST_F(FighterManagerTest, RemovingThePlayerClearsThePlayerSlot) {
    m->RequestFighter(Record(kRolePlayer));
    m->Update();
    ASSERT_NE(GetPlayerFighter(), nullptr);
    // Ids 100 to 131 fill the list; the last eight find no room.
    for (uint32_t i = 0; i < 40; ++i) m->AddOwnedObject(100 + i);
    EXPECT_EQ(m->ownedObjectCount, 32);  // further ids are dropped
    // For a live fighter the request only marks the slot, and the following Update does the
    // removal. A waiting record is freed at once instead.
    m->RequestRemoval(0);
    m->Update();
    EXPECT_EQ(m->playerSlot, -1);
    EXPECT_EQ(GetPlayerFighter(), nullptr);
}

// A fightMode of 0 is undecided, 1 is won and 2 is lost. Having no opponent is not enough for a
// win: one must have been in the fight before, as the last case shows.
TEST_F(FighterManagerTest, TheFightIsWonOnceItsOpponentsAreGoneAndLostOnceThePlayerIsDown) {
    struct Case {
        const char* what;
        bool enemy, enemyLeaves, playerDown;
        int32_t fightMode;
    };
    const Case cases[] = {
        {"both on their feet", true, false, false, 0},
        {"the enemy out of the fight", true, true, false, 1},
        {"the player down", true, false, true, 2},
        {"no opponent ever came", false, false, false, 0},
    };
    for (const Case& c : cases) {
        // A new manager for each case, because the old one would remember opponents from the case
        // before.
        m = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
        MissionGlobals().fightMode = 0;
        Probe* player = Place(0, kRolePlayer);
        if (c.enemy) Place(1, kRoleEnemy);
        // This frame lets the manager see the opponent in the fight; without it, the enemy's
        // leaving could not be told from an enemy that never came.
        m->PostUpdate();  // a frame with everyone in the fight
        EXPECT_EQ(MissionGlobals().fightMode, 0) << c.what;
        // Only the active bit goes. The fighter stays alive in its slot, so the win does not wait
        // for its removal.
        if (c.enemyLeaves) m->activeMask &= ~SlotBit(1);
        if (c.playerDown) player->stateFlags |= kStateFlagDead;
        m->PostUpdate();
        EXPECT_EQ(MissionGlobals().fightMode, c.fightMode) << c.what;
    }
    // A decided fight stays decided.
    m->activeMask |= SlotBit(1);
    MissionGlobals().fightMode = 1;
    m->JudgeFightState();
    EXPECT_EQ(MissionGlobals().fightMode, 1);
    MissionGlobals().fightMode = 0;
}

TEST_F(FighterManagerTest, ThePlayersStateStepRunsAfterEveryOtherFighters) {
    Place(0, kRolePlayer);
    Place(1, kRoleEnemy);
    Place(2, kRoleNpc);
    m->Update();
    // Drops whatever Update logged, so that only the steps of PostUpdate are compared.
    log.clear();
    m->PostUpdate();
    // The player comes last although it has the lowest slot, so its step sees the others as they
    // stand after theirs.
    EXPECT_EQ(log, (Log{"late 1", "late 2", "late 0"}));
}

TEST_F(FighterManagerTest, ThePostUpdateRunsEveryLiveFightersOwnHumanStep) {
    Probe* player = Place(0, kRolePlayer);
    Probe* enemy = Place(1, kRoleEnemy);
    Probe* waiting = Place(2, kRoleEnemy);
    // The alive bit is set as well, so this checks that pending takes precedence over it.
    m->pendingMask |= SlotBit(2);  // still being created
    m->PostUpdate();
    EXPECT_EQ(player->postUpdates, 1);
    EXPECT_EQ(enemy->postUpdates, 1);
    EXPECT_EQ(waiting->postUpdates, 0);
    // Cleared before the manager is destroyed, because a pending slot is taken to hold a waiting
    // record, and this one holds a fighter.
    m->pendingMask &= ~SlotBit(2);
}

// A probe that answers a map icon kind of its own.
class IconProbe : public Probe {
public:
    using Probe::Probe;
    int32_t icon = 0;
    int32_t GetMapIconKind() const override { return icon; }
};

TEST_F(FighterManagerTest, EveryFighterStillStandingAfterItsStateStepShowsItsMapIconThePlayerLast) {
    IconProbe* player = Place<IconProbe>(0, kRolePlayer);
    player->icon = 1;
    player->SetAngle(0x4000);
    IconProbe* enemy = Place<IconProbe>(1, kRoleEnemy);
    enemy->icon = 2;
    IconProbe* beaten = Place<IconProbe>(2, kRoleEnemy);
    beaten->icon = 2;
    beaten->Kill();
    Place<IconProbe>(3, kRoleNpc);  // kind 0: no icon
    IconProbe* waiting = Place<IconProbe>(4, kRoleEnemy);
    waiting->icon = 3;
    m->pendingMask |= SlotBit(4);  // still being created
    // Empties the icon list, which is shared beyond this manager, so that the count below covers
    // this PostUpdate alone.
    EndMapIconFrame();
    m->PostUpdate();
    const MapIconFrame& frame = GetMapIconFrame();
    // Of five fighters two remain: the beaten one, the npc with kind 0 and the pending one add
    // nothing. The enemy comes first and the player second, despite the player's lower slot.
    ASSERT_EQ(frame.count, 2u);
    EXPECT_EQ(frame.requests[0].icon, 2u);
    EXPECT_EQ(frame.requests[0].entity, static_cast<Entity*>(enemy));
    EXPECT_EQ(frame.requests[1].icon, 1u);
    EXPECT_EQ(frame.requests[1].entity, static_cast<Entity*>(player));
    EXPECT_EQ(frame.requests[1].value, 0);
    EXPECT_EQ(frame.requests[1].heading, 0x4000);
    m->pendingMask &= ~SlotBit(4);
    EndMapIconFrame();
}

TEST_F(FighterManagerTest, FightersOutOfTheWorldAreRemovedButThePlayerIsPutBack) {
    Probe* player = Place(0, kRolePlayer, 1, 2, 3);
    // Saved while y is 2, before the fall to -60; this is the place Update has to restore.
    player->SavePlacement();
    player->SetPosition(EntityVec4{1, -60, 3, 0});
    Place(1, kRoleEnemy, 0, -60, 0);
    // A height of 0.5 would be fine on normal ground, as slot 4 at height 0 shows, but it lies
    // below the raised floor.
    Probe* high = Place(2, kRoleEnemy, 0, 0.5f, 0);
    high->attributeFlags |= 1u << 13;  // high ground: the floor is at 1.0
    // Standing at height 0, this one can go only because of its long time in the air.
    Place(3, kRoleEnemy, 0, 0, 0)->airborneFrames = 241;
    Place(4, kRoleEnemy, 0, 0, 0);
    m->Update();
    EXPECT_EQ(m->aliveMask, SlotBit(0) | SlotBit(4));
    EXPECT_FLOAT_EQ(player->m_position.y, 2.0f);
    // Each fighter that fell is credited exactly once, even though it is removed in the same
    // Update.
    EXPECT_EQ(std::count(log.begin(), log.end(), "credit 1"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "credit 2"), 1);
}

TEST_F(FighterManagerTest, ListOtherFightersKeepsToTheCallersCapacity) {
    Place(0, kRolePlayer);
    Place(1, kRoleEnemy, 4, 0, 0);
    Place(2, kRoleNpc, 1, 0, 0);
    Place(3, kRoleEnemy, 0, 0, 3);
    Place(4, kRoleEnemy, 0, 9, 2);  // height does not count
    FighterDistanceEntry entries[4];
    // A marker behind the capacity of 3, to show a write past the end.
    entries[3] = FighterDistanceEntry{77, -1.0f};
    // The squared distances on the ground are 16, 1, 9 and 4 for slots 1 to 4. The nearest three
    // are kept in rising order, 2, 4, 3, and slot 1 is dropped as the farthest.
    EXPECT_EQ(m->ListOtherFighters(0, entries, 3, 0, 0), 3);
    EXPECT_EQ(entries[0].slot, 2u);
    EXPECT_EQ(entries[1].slot, 4u);
    EXPECT_EQ(entries[2].slot, 3u);
    EXPECT_FLOAT_EQ(entries[1].key, 4.0f);
    EXPECT_EQ(entries[3].slot, 77u);  // past the capacity: untouched
    // Excluded roles: bit n is role n.
    EXPECT_EQ(m->ListOtherFighters(0, entries, 4, 1u << kRoleEnemy, 0), 1);
    EXPECT_EQ(entries[0].slot, 2u);
    // Entries within the capacity that stay unused get slot 255, so a caller can also stop at that
    // value.
    EXPECT_EQ(entries[1].slot, 255u);
    EXPECT_EQ(m->ListOtherFighters(0, entries, 4, (1u << kRoleEnemy) | (1u << kRoleNpc), 0), 0);
    EXPECT_EQ(m->ListOtherFighters(9, entries, 4, 0, 0), 0);  // n is no candidate
}

TEST_F(FighterManagerTest, ListOtherFightersWithOneOtherOrNone) {
    Place(0, kRolePlayer);
    FighterDistanceEntry entries[2];
    EXPECT_EQ(m->ListOtherFighters(0, entries, 2, 0, 0), 0);
    EXPECT_EQ(entries[0].slot, 255u);
    EXPECT_EQ(entries[1].slot, 255u);
    Place(6, kRoleEnemy, 3, 0, 4);
    EXPECT_EQ(m->ListOtherFighters(0, entries, 2, 0, 0), 1);
    EXPECT_EQ(entries[0].slot, 6u);
    // The key is the squared distance: 3 * 3 + 4 * 4 = 25.
    EXPECT_FLOAT_EQ(entries[0].key, 25.0f);
}

TEST_F(FighterManagerTest, DeathLeavesTheBattleAndOnlyLiveSlotsJoinIt) {
    Probe* enemy = Place(3, kRoleEnemy);
    enemy->Kill();
    EXPECT_EQ(m->activeOpponentMask & SlotBit(3), 0u);
    // The slot of the last enemy to leave the battle; reviving that enemy sets it back to 255,
    // which means none.
    EXPECT_EQ(m->lastRetiredEnemySlot, 3);
    EXPECT_TRUE(m->AreEnemiesGone());
    enemy->Revive();
    EXPECT_TRUE(m->activeOpponentMask & SlotBit(3));
    EXPECT_EQ(m->lastRetiredEnemySlot, 255);
    EXPECT_EQ(enemy->GetHealth(), 100);
    // The role alone looks like an enemy, so JoinBattle has to notice that the slot is not alive.
    // Slot 40 lies outside the 32 and must not reach the masks.
    m->roles[9] = kRoleEnemy;
    m->JoinBattle(9);  // no fighter there
    m->JoinBattle(40);
    EXPECT_EQ(m->activeMask & SlotBit(9), 0u);
    EXPECT_EQ(m->activeOpponentMask & SlotBit(9), 0u);
    m->RemoveDefeatedOpponents();
    EXPECT_EQ(m->removeMask, 0u);
    enemy->Kill();
    m->RemoveDefeatedOpponents();
    // The call only marks the slot; the fighter itself stays until an Update.
    EXPECT_EQ(m->removeMask, SlotBit(3));
}

TEST_F(FighterManagerTest, SlotWalksDirectionsAndDistances) {
    Place(2, kRolePlayer, 0, 0, 0);
    Place(5, kRoleEnemy, 3, 1, 0);
    Place(9, kRoleEnemy, 0, 0, -2);
    // The second argument chooses whether the walk wraps round. Without it, going past the last
    // live slot gives 255; with it, the walk from 9 goes on at 2.
    EXPECT_EQ(m->GetNextSlot(2, 0), 5);
    EXPECT_EQ(m->GetNextSlot(9, 0), 255);
    EXPECT_EQ(m->GetNextSlot(9, 1), 2);
    EXPECT_EQ(m->GetPreviousSlot(2, 1), 9);
    EXPECT_EQ(m->GetPreviousSlot(2, 0), 255);
    // Starting from 0x80 enters the walk from outside: backwards it gives the last live slot,
    // forwards the first.
    EXPECT_EQ(m->GetPreviousSlot(0x80, 0), 9);
    EXPECT_EQ(m->GetNextSlot(0x80, 0), 2);
    // A full turn is 0x10000. Straight along +x is 0x4000, and along -z, towards slot 9, it is
    // 0x8000.
    EXPECT_EQ(m->GetDirection(2, 5), 0x4000);
    EXPECT_EQ(m->GetRelativeDirection(2, 2), 0);
    m->GetFighter(2)->SetAngle(0x1000);
    // The fighter's own angle is subtracted: 0x4000 - 0x1000 = 0x3000.
    EXPECT_EQ(m->GetRelativeDirection(2, 5), 0x3000);
    EXPECT_EQ(m->GetRelativeDirection(2, 9), (0x8000 - 0x1000) & 0xFFFF);
    EXPECT_FLOAT_EQ(m->GetDistanceSq(2, 5), 10.0f);
    EXPECT_FLOAT_EQ(m->GetDistanceSquaredXZ(2, 5), 9.0f);
    EXPECT_FLOAT_EQ(m->GetHeightDifference(2, 5), 1.0f);
    // Slot 7 is empty, and the distance to it reads as 0. A caller cannot tell that from two
    // fighters on one spot.
    EXPECT_FLOAT_EQ(m->GetDistanceSq(2, 7), 0.0f);
}

// A probe whose grab requests have a chosen phase class.
class Grabber final : public Probe {
public:
    using Probe::Probe;
    int32_t phaseClass = 1;
    int32_t GetGrabPhaseClass(int32_t) const override { return phaseClass; }
};

TEST_F(FighterManagerTest, PairRequestsForOneTargetGoToTheLowerSlotAndToThePlayerFirst) {
    // Like Place, but it sets the phase class before OnSetup and leaves out the log, the position
    // and the opponent masks.
    auto place = [&](int32_t slot, uint32_t role, int32_t phaseClass) {
        FighterSpawnRecord r = Record(uint8_t(role));
        r.slot = uint8_t(slot);
        auto* g = new Grabber(r, m.get());
        g->phaseClass = phaseClass;
        g->OnSetup();
        m->aliveMask |= SlotBit(slot);
        m->activeMask |= SlotBit(slot);
        m->roles[slot] = role;
        if (role == kRolePlayer) m->playerSlot = int8_t(slot);
        return g;
    };
    Grabber* target = place(0, kRoleEnemy, 1);
    Grabber* npc = place(1, kRoleNpc, 1);
    Grabber* enemy = place(2, kRoleEnemy, 1);
    // Slots 1 and 2 both ask for slot 0 in the same frame, with the same phase class, so only the
    // slot order can decide.
    npc->pendingGrabKind = enemy->pendingGrabKind = 4;
    npc->pendingGrabPhase = enemy->pendingGrabPhase = 1;  // a grab phase, which has a pair of states
    npc->pendingGrabPartner = enemy->pendingGrabPartner = 0;
    m->ResolvePairRequests();
    // Only the side that asked is marked as paired; the target learns of it through
    // grabPartnerSlot.
    EXPECT_EQ(m->pairedMask, SlotBit(1));
    EXPECT_EQ(target->grabPartnerSlot, 1);
    EXPECT_EQ(enemy->pendingGrabKind, 0);
    // The loser's request is wiped, with 255 for no partner, so it is not tried again in the next
    // frame.
    EXPECT_EQ(enemy->pendingGrabPartner, 255);

    // Slot 5 is higher than the npc's slot 1, so by slot order alone the npc would win. The player
    // has to come first.
    Grabber* player = place(5, kRolePlayer, 3);
    player->pendingGrabKind = npc->pendingGrabKind = 7;
    player->pendingGrabPhase = npc->pendingGrabPhase = 1;
    player->pendingGrabPartner = npc->pendingGrabPartner = 2;
    npc->phaseClass = 3;
    m->ResolvePairRequests();
    EXPECT_TRUE(m->pairedMask & SlotBit(5));
    EXPECT_EQ(npc->grabKind, 4);  // still its first pair: the second request was dropped
    EXPECT_EQ(enemy->grabPartnerSlot, 5);
    // A request for a fighter outside the battle is dropped.
    enemy->pendingGrabKind = 2;
    // Slot 12 holds no fighter.
    enemy->pendingGrabPartner = 12;
    m->ResolvePairRequests();
    EXPECT_EQ(enemy->pendingGrabKind, 0);
}

TEST_F(FighterManagerTest, InputModesAndTheSecondPad) {
    Probe* a = Place(0, kRolePlayer);
    Probe* b = Place(1, kRoleEnemy);
    a->SetInputMode(2);
    m->SetAllInputModes(1);
    // The player keeps its mode 2 when the mode for all is set; only the enemy changes.
    EXPECT_EQ(a->GetInputMode(), 2);
    EXPECT_EQ(b->GetInputMode(), 1);
    m->SetSecondPadFighter(1);
    EXPECT_EQ(b->GetInputMode(), 3);
    m->SetSecondPadFighter(0);
    // The fighter that loses the second pad returns to the mode it had before, not to mode 0.
    EXPECT_EQ(b->GetInputMode(), 1);
}

TEST_F(FighterManagerTest, KillingActiveEnemiesKnocksThemOutAtTheirNextStep) {
    Place(0, kRolePlayer);
    Probe* e = Place(1, kRoleEnemy);
    // One whole frame first, so that both fighters have begun a state before the knockout is
    // requested.
    m->Update();
    m->PostUpdate();
    // The result is read only after the next Update and PostUpdate, because the knockout is
    // carried out by the enemy's own step.
    KillActiveEnemies();
    m->Update();
    m->PostUpdate();
    EXPECT_TRUE(e->IsDead());
    EXPECT_FALSE(GetPlayerFighter()->IsDead());
    EXPECT_EQ(m->activeOpponentMask, 0u);
}

TEST_F(FighterManagerTest, TheDestructorFreesFightersAndPendingRecords) {
    // Three kinds of slot are left for the destructor: a fighter created by Update, a record still
    // waiting and a probe placed by hand.
    m->RequestFighter(Record(kRolePlayer));
    m->Update();
    m->RequestFighter(Record(kRoleEnemy));
    Place(7, kRoleEnemy);
    m.reset();  // the leak check of the sanitizer build sees anything left behind
    EXPECT_EQ(GetFighterManager(), nullptr);
    EXPECT_EQ(GetPlayerFighter(), nullptr);
}

TEST_F(FighterManagerTest, TheHudHideCountLocksTheManagerAndStopsRegeneration) {
    CActionManager actions;
    Probe* p = Place(0, kRolePlayer);
    // Below the maximum of 100, so that regeneration has room to show.
    p->status->hp = 50;
    p->SetAbility(59, 1);
    actions.AddHudHide(1);
    actions.AddHudHide(1);
    actions.AddHudHide(0);
    // Two raises and one lowering leave a count of 1, which still locks.
    EXPECT_TRUE(IsFighterManagerLocked());
    for (int i = 0; i < 10; ++i) p->RegenerateHealth();
    EXPECT_EQ(p->GetHealth(), 50);
    actions.AddHudHide(0);
    actions.AddHudHide(0);  // not below zero
    EXPECT_FALSE(IsFighterManagerLocked());
    // Had the extra lowering taken the count to -1, this raise would only bring it to 0 and the
    // manager would stay unlocked.
    actions.AddHudHide(1);
    EXPECT_TRUE(IsFighterManagerLocked()) << "one raise after the extra lowering hides again";
    actions.ResetHudHide();
    EXPECT_FALSE(IsFighterManagerLocked());
    p->RegenerateHealth();
    // The ten calls made under the lock were lost, not saved up: a single call adds a single
    // point.
    EXPECT_EQ(p->GetHealth(), 51);
}

TEST_F(FighterManagerTest, TheAttachmentPoolHandsOutSixtyFourNodes) {
    std::vector<FighterAttachmentNode*> taken;
    while (FighterAttachmentNode* n = m->TakeAttachmentNode()) taken.push_back(n);
    EXPECT_EQ(taken.size(), kAttachmentPoolNodes);
    EXPECT_EQ(m->TakeAttachmentNode(), nullptr);  // an empty pool attaches nothing
    FighterAttachmentNode stranger{};
    // If the pool accepted this node, the next take would hand out memory that belongs to the
    // test's stack.
    m->ReturnAttachmentNode(&stranger);  // not the pool's: refused
    EXPECT_EQ(m->TakeAttachmentNode(), nullptr);
    // The pool is empty, so the node given back is the only one it can hand out next.
    m->ReturnAttachmentNode(taken[10]);
    EXPECT_EQ(m->TakeAttachmentNode(), taken[10]);
}

// A player with a clamped heat value, as the player's heat gauge keeps it.
class HeatPlayer final : public Probe {
public:
    using Probe::Probe;
    float heat = 40.0f;
    int32_t heatRequests = 0;
    float GetHeat() const override { return heat; }
    float GetMaxHeat() const override { return 300.0f; }
    int32_t AddHeat(int32_t n) override {
        // Any change is cut to the range 0 to 300. Starting at 40, a gain of 260 or more lands on
        // exactly 300.
        heat = std::min(std::max(heat + float(n), 0.0f), 300.0f);
        return 1;
    }
    void RequestHeatAction() override { ++heatRequests; }
};

TEST_F(FighterManagerTest, PlayerHeatIsFilledOrEmptiedThroughItsClamp) {
    FighterSpawnRecord r = Record(kRolePlayer);
    auto* p = new HeatPlayer(r, m.get());
    // Entered by hand and without OnSetup; the heat functions find the player through playerSlot.
    m->fighters[0] = p;
    m->aliveMask = m->activeMask = SlotBit(0);
    m->roles[0] = kRolePlayer;
    m->playerSlot = 0;
    SetPlayerHeatFull(1);
    EXPECT_FLOAT_EQ(p->heat, 300.0f);
    SetPlayerHeatFull(0);
    EXPECT_FLOAT_EQ(p->heat, 0.0f);
    StartPlayerHeatAction(5);
    EXPECT_EQ(p->heatRequests, 1);
}

TEST_F(FighterManagerTest, ALeavingEnemyIsRemovedWhenItsCountdownRunsOut) {
    Place(0, kRolePlayer);
    FighterSpawnRecord r = Record(kRoleEnemy);
    r.slot = 1;
    auto* e = new Enemy(r, m.get());
    e->OnSetup();
    // This is a real Enemy and not a Probe, since its own leaving countdown is under test.
    m->fighters[1] = e;
    m->aliveMask |= SlotBit(1);
    m->activeMask |= SlotBit(1);
    m->roles[1] = kRoleEnemy;
    e->stateFlags |= kStateFlagLeaving;
    e->leaveCountdown = 90;
    e->damageCooldown = 3;  // the countdown waits while the cooldown runs
    for (int i = 0; i < 40; ++i) {
        m->Update();
        m->PostUpdate();
    }
    // Of 40 frames 38 count. The cooldown of 3 holds the countdown back for two frames, and in the
    // third it reaches 0 and the countdown starts.
    EXPECT_EQ(e->leaveCountdown, 90 - 38);
    // With 52 frames left, the fade is 52 / 60.
    EXPECT_FLOAT_EQ(e->GetLeaveFade(), 52.0f / 60.0f);
    // Longer than the 52 frames left, so the countdown ends and the removal is carried out within
    // the loop. The pointer e is dead afterwards, hence the lookup by slot.
    for (int i = 0; i < 60; ++i) {
        m->Update();
        m->PostUpdate();
    }
    EXPECT_EQ(m->GetFighter(1), nullptr);
    EXPECT_EQ(m->aliveMask, SlotBit(0));
}

TEST_F(FighterManagerTest, AMissionBattleStartResetsTheFightersAndTheEnemyManager) {
    Probe* p = Place(0, kRolePlayer, 4, 0, 0);
    p->status->hp = 0;
    m->AddOwnedObject(12);
    // Read beforehand, since only the increase matters and not how many resets came earlier.
    const uint32_t resets = m->enemyManager->m_resets;
    m->StartMissionBattle(1);
    EXPECT_EQ(m->enemyManager->m_resets, resets + 1);
    // A player with no health starts the battle with 1 point; it is not filled up to its maximum.
    EXPECT_EQ(p->GetHealth(), 1);
    EXPECT_FLOAT_EQ(p->savedPosition.x, 4.0f);
    EXPECT_EQ(m->ownedObjectCount, 0);
    EXPECT_EQ(m->battleEventIndex, 0);
}

// The battle event is the first row of the story-flag table whose own flag is set and whose other two are
// clear; the special and weapon battles follow from it.
TEST_F(FighterManagerTest, AMissionBattleStartChoosesTheFirstBattleEventWhoseFlagsMatch) {
    zelk_test::ScenarioTablesScope tables{true};
    // Row 1 stands for the others here, because they share this third flag.
    const int32_t common = GetBattleEventRow(1).clearB;
    // Rows count from 1, and a result of 0 means that no row matched. With rows 39 and 5 raised
    // the result is 5, as the table is searched upwards whatever order the flags were raised in.
    // Row 14 starts neither kind of battle, and row 3 a special one without weapons.
    struct Case {
        std::vector<int32_t> setRows;   // rows whose own flag is raised
        std::vector<int32_t> flags;     // further flags raised
        int32_t want;
        bool special, weapon;
    } const cases[] = {
        {{}, {}, 0, false, false},
        {{2}, {}, 2, true, true},
        {{2}, {GetBattleEventRow(2).clearA}, 0, false, false},  // its second flag holds it back
        {{39, 5}, {}, 5, true, true},                            // the first match wins
        {{39}, {}, 39, true, true},
        {{14}, {}, 14, false, false},
        {{39, 55}, {common}, 55, false, false},  // the common flag holds back every row but the last
        {{3}, {}, 3, true, false},
    };
    for (const Case& c : cases) {
        // Named flags outlast a case, so all three flags of every row are lowered before the next
        // one raises its own.
        for (int32_t i = 1; i <= kBattleEventRows; ++i) {
            const BattleEventRow& row = GetBattleEventRow(i);
            for (int32_t f : {row.set, row.clearA, row.clearB}) CScenarioState::SetNamedFlag(f, 0);
        }
        for (int32_t r : c.setRows) CScenarioState::SetNamedFlag(GetBattleEventRow(r).set, 1);
        for (int32_t f : c.flags) CScenarioState::SetNamedFlag(f, 1);
        // A value that no case expects, so that a result of 0 proves it was written.
        m->battleEventIndex = 77;
        m->StartMissionBattle(1);
        EXPECT_EQ(m->battleEventIndex, c.want) << c.want;
        EXPECT_EQ(m->IsSpecialBattle(), c.special) << c.want;
        EXPECT_EQ(m->IsWeaponBattle(), c.weapon) << c.want;
    }
}

// In a cliff match the falls are settled before anybody thinks: a fighter found past the edge at the start of
// the frame is out of the battle and neither reads its pad nor thinks in it.
TEST_F(FighterManagerTest, InACliffMatchAFighterPastTheEdgeIsOutBeforeItThinks) {
    zelk_test::ArenaStateScope arena;
    CMissionManager missions;
    CMission match;
    match.m_number = 403;
    // The mission lives on the test's stack, so the pointer is taken out again at the end, before
    // either object is destroyed.
    missions.m_mainMission = &match;
    CMissionManager* savedMissions = g_pMissionManager;
    g_pMissionManager = &missions;
    ArenaTournamentKind = 10;
    Place(0, kRolePlayer);
    Probe* edge = Place(1, kRoleEnemy);
    m->Update();  // both enter neutral
    m->PostUpdate();
    // The first frame's entries would otherwise be counted along with those of the frame under
    // test.
    log.clear();
    // Only 2.5 below the ground, far less than the 60 used for fighters that fall out of the
    // world.
    edge->SetPosition(EntityVec4{0, -2.5f, 0, 0});
    m->Update();
    // Read straight after Update, with no PostUpdate between, so the fall has to be settled inside
    // Update.
    EXPECT_EQ(edge->IsDead(), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "think 0"), 1) << "only the player thinks";
    missions.m_mainMission = nullptr;
    g_pMissionManager = savedMissions;
}

// The attached-object pool is one block of the instance heap, whatever category its creator has current,
// recorded in the heap's allocation records under the pool allocator's name; the nodes are taken from it in
// address order.
TEST(FighterManagerPool, TheNodesAreOneInstanceBlockRecordedUnderThePoolName) {
    // No fixture here: the manager takes its pool while it is constructed, so the heap has to
    // exist before that.
    effect_heap_test::GameHeapScope heap;
    ASSERT_TRUE(heap.ok);
    vqd::heap_create_tracking_table();
    ASSERT_NE(vqd::g_heap_tracking_table.records, nullptr);
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0), 0u);
    CActionManager* saved = g_pActionManager;
    // As in the fixture, the manager is kept out of any action tree, so this test alone deletes
    // it.
    g_pActionManager = nullptr;
    auto* m = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    g_pActionManager = saved;
    vqd::heap_pop_category();
    FighterAttachmentNode* first = m->TakeAttachmentNode();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(effect_heap_test::GameHeapScope::In(first, vqd::eHEAP_CATEGORY_INSTANCE));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    const vqd::heap_tracking_record* record = nullptr;
    // Matching on the first node's address works only because that node lies at the very start of
    // the pool's block.
    for (uint32_t i = 0; i < vqd::kHeapTrackingRecords; ++i)
        if (vqd::g_heap_tracking_table.records[i].address == reinterpret_cast<uint64_t>(first))
            record = &vqd::g_heap_tracking_table.records[i];
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->file, "src/otl/pool_alloc");
    FighterAttachmentNode* second = m->TakeAttachmentNode();
    // One whole node further on, so the nodes lie side by side in the block.
    EXPECT_EQ(second, first + 1);
    m->ReturnAttachmentNode(second);
    m->ReturnAttachmentNode(first);
    // Deleted before the heap scope ends, since the pool's block lives in that heap.
    delete m;
}

}  // namespace
