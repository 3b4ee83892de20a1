// An AI-driven fighter's own heat-action start: when its think may start the pending heat action and what the
// start leaves for the state step.
#include <gtest/gtest.h>

#include <string>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {
namespace heat_start_test {

// Bits 9 and 10 together, 0x600; either one alone is refused by CanStartHeatAction.
constexpr uint16_t kHeatPress = (1u << 9) | (1u << 10);

// Builds a small world of its own, with a fighter manager, an idle heat-action manager and a
// three-entry table, and puts it in place of the global action manager for the length of a test.
class HeatStart : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pActionManager;
        g_pActionManager = &actions;
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        hact = new CActionHActManager(112, 0, 0, kActionNoParent);
        zelk_test::HActCsvSpec spec;
        // The position in this list is the entry number the tests use: entry 0 has kind 0, entry 1
        // kind 2 and entry 2 kind 3.
        for (int32_t kind : {0, 2, 3}) {
            spec.entries.push_back({});
            spec.entries.back().name = "h_kind" + std::to_string(kind);
            spec.entries.back().kind = kind;
        }
        table = zelk_test::write_hact_table(spec);
        ASSERT_TRUE(zelk_test::InstallHActTable(hact, table));
        hact->ApplyStateChange();  // idle
        hact->m_flags |= kHActFlagEnabled;
    }
    void TearDown() override {
        // The managers are destroyed while the global still points to their own world; the saved
        // one comes back afterwards.
        actions.DestroyAll();
        g_pActionManager = saved;
    }
    // Registers the fighter by hand in the manager's masks and role table, and leaves it AI-driven
    // with entry 0 pending, so a heat press is all it lacks to start.
    Fighter* Place(int32_t slot) {
        FighterSpawnRecord r = fighter_test::Record(kRoleEnemy);
        r.slot = uint8_t(slot);
        auto* f = new Fighter(r, fighters);
        f->OnSetup();
        fighters->aliveMask |= SlotBit(slot);
        fighters->activeMask |= SlotBit(slot);
        fighters->roles[slot] = kRoleEnemy;
        f->inputMode = 1;
        f->requestedState = kFighterStateNone;  // the set-up's own first state is taken already
        GetHActInterfaceFighter(f)->GetSetup()->entry = 0;
        return f;
    }

    CActionManager* saved = nullptr;
    CActionManager actions;
    CActionFighterManager* fighters = nullptr;
    CActionHActManager* hact = nullptr;
    std::string table;
};

// One fighter serves all rows, so each row writes input mode, press and entry anew. Entry 1 is
// refused with both bits pressed because its kind is 2, and entry -1 means nothing is pending.
TEST_F(HeatStart, TheThinkMayStartOnlyWithBothCommandBitsAnEngagedModuleAndAPressKind) {
    Fighter* f = Place(1);
    struct Case {
        const char* what;
        int32_t inputMode;
        uint16_t pressed;
        int32_t entry;
        int32_t want;
    };
    const Case cases[] = {
        {"both bits, kind 0", 1, kHeatPress, 0, 1},
        {"both bits, kind 3", 1, kHeatPress, 2, 1},
        {"kind 2 starts by itself", 1, kHeatPress, 1, 0},
        {"bit 9 alone", 1, 1u << 9, 0, 0},
        {"bit 10 alone", 1, 1u << 10, 0, 0},
        {"pad-driven", 2, kHeatPress, 0, 0},
        {"nothing pending", 1, kHeatPress, -1, 0},
    };
    for (const Case& c : cases) {
        f->inputMode = c.inputMode;
        f->inputRecord.pressed = c.pressed;
        GetHActInterfaceFighter(f)->GetSetup()->entry = c.entry;
        EXPECT_EQ(f->CanStartHeatAction(), c.want) << c.what;
    }
}

TEST_F(HeatStart, WithoutAManagerNothingMayStart) {
    Fighter* f = Place(1);
    f->inputRecord.pressed = kHeatPress;
    // Shows that the start is allowed before the world is swapped, so the 0 below can be put down
    // to the missing manager.
    ASSERT_EQ(f->CanStartHeatAction(), 1);
    CActionManager empty;  // a world without the heat-action manager
    g_pActionManager = &empty;
    EXPECT_EQ(f->CanStartHeatAction(), 0);
    f->StartHeatAction();
    EXPECT_EQ(f->requestedState, kFighterStateNone);
    // The empty world is a local, so the global must leave it before the test ends, and TearDown
    // expects the fixture's own.
    g_pActionManager = &actions;
}

// A successful start shows in two places: the requested state and the manager's leader, which
// becomes the fighter's slot 1. A refused one must leave both untouched, the leader at -1.
TEST_F(HeatStart, TheStartQueuesTheHeatStateUnlessKnockedOutOrRefused) {
    struct Case {
        const char* what;
        bool knockedOut;
        int32_t managerState;
        bool reserved;
        int32_t want;
    };
    const Case cases[] = {
        {"idle manager", false, eHActIdle, false, kStateHeatAction},
        {"knocked out", true, eHActIdle, false, kFighterStateNone},
        {"a heat action plays", false, eHActPlay, false, kFighterStateNone},
        {"another one is reserved", false, eHActIdle, true, kFighterStateNone},
    };
    for (const Case& c : cases) {
        Fighter* f = Place(1);
        f->stateFlags = c.knockedOut ? f->stateFlags | kStateFlagKnockedOut : f->stateFlags & ~kStateFlagKnockedOut;
        hact->m_state = c.managerState;
        hact->m_flags = c.reserved ? hact->m_flags | kHActFlagReserved : hact->m_flags & ~kHActFlagReserved;
        // Takes back the lead won by an earlier row, so the check below sees what this row did.
        hact->m_leader = -1;
        f->StartHeatAction();
        EXPECT_EQ(f->requestedState, c.want) << c.what;
        EXPECT_EQ(hact->GetLeader(), c.want == kStateHeatAction ? 1 : -1) << c.what;
        delete f;
        // The slot is used again by the next row, so its alive bit goes together with the deleted
        // fighter.
        fighters->aliveMask &= ~SlotBit(1);
    }
}

// Three fighters are needed: a wins the lead, b presses too late, and c holds a leftover start
// that shows whose press cancels others.
TEST_F(HeatStart, OnlyAPressThatTakesTheLeadEndsTheOthersStarts) {
    Fighter* a = Place(1);
    Fighter* b = Place(2);
    Fighter* c = Place(3);
    c->requestedState = kStateHeatAction;  // a start left over from elsewhere
    const int32_t cancelsBefore = c->hactCancels;
    a->StartHeatAction();
    ASSERT_EQ(a->requestedState, kStateHeatAction);
    EXPECT_EQ(c->requestedState, kFighterStateNone);  // the winning press ends it
    EXPECT_GT(c->hactCancels, cancelsBefore);
    c->requestedState = kStateHeatAction;
    // Counted again after the win, so the losing press is measured on its own.
    const int32_t cancelsAfterWin = c->hactCancels;
    b->StartHeatAction();  // equal priority: a keeps the lead, and the losing press cancels nobody
    EXPECT_EQ(b->requestedState, kFighterStateNone);
    EXPECT_EQ(a->requestedState, kStateHeatAction);
    EXPECT_EQ(c->requestedState, kStateHeatAction);
    EXPECT_EQ(c->hactCancels, cancelsAfterWin);
    EXPECT_EQ(hact->GetLeader(), 1);
}

TEST_F(HeatStart, AnAttackWithAQueuedFollowUpStartsTheHeatActionFromItsThink) {
    Fighter* f = Place(1);
    f->inputRecord.pressed = kHeatPress;
    f->attackFlags = 0;
    f->AttackThink();
    EXPECT_EQ(f->requestedState, kFighterStateNone);
    // Bit 24 is the one difference between the two thinks; the heat press is there both times.
    f->attackFlags = 1u << 24;  // the follow-up was queued
    f->AttackThink();
    EXPECT_EQ(f->requestedState, kStateHeatAction);
}

// Out of a quickstep and in a fall a heavy-attack press starts the heat action that may start; without the
// press, or with nothing that may start, the state goes on.
TEST_F(HeatStart, AHeavyPressStartsTheHeatActionOutOfAStepOrAFall) {
    // In the rows that go on, want equals the state itself, because the request is preset to it
    // and must stay unchanged.
    struct Case {
        int32_t state;
        uint16_t pressed;
        int32_t want;
    };
    const Case cases[] = {
        {kStateStep, kHeatPress | (1u << 1), kStateHeatAction},
        {kStateFall, kHeatPress | (1u << 1), kStateHeatAction},
        {kStateStep, kHeatPress, kStateStep},
        {kStateFall, kHeatPress, kStateFall},
        {kStateStep, 1u << 1, kStateStep},  // nothing may start
        {kStateFall, 1u << 1, kStateFall},
    };
    for (const Case& c : cases) {
        Fighter* f = Place(1);
        f->state = c.state;
        f->requestedState = c.state;
        // The state has to look already entered, so the think treats it as running and not as new.
        f->stateFlags &= ~kStateFlagNew;
        f->inputRecord.pressed = c.pressed;
        f->UpdateThink();
        EXPECT_EQ(f->requestedState, c.want) << c.state << " " << c.pressed;
        // The lead taken by a starting row is given up by hand, so the next row begins without a
        // leader.
        hact->m_leader = -1;
        delete f;
        fighters->aliveMask &= ~SlotBit(1);
    }
}

}  // namespace heat_start_test
}  // namespace
