/*
 * Exercises the allow list, the modules that hang one per fighter on the manager's list, and each
 * module's two parts: the setup with its pending proposal and the state captured around the
 * fighter. Spawn makes the fighter, and Module(f) leads to its setup and state. The capture test
 * puts a range on the manager's list 1, moves the fighter or turns the range, and calls Prepare
 * before it looks at the state again, because the state is a snapshot.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_range.h"
#include "tests/src/hact/hacta_fixture.h"

namespace {
namespace hacta_interface {

using hacta_test::HActWorld;
using hacta_test::SelfEntry;
using zelk_test::HActCsvSpec;

TEST(HActLimitter, AllowsByListWhileRestricted) {
    CHActInterface::Limitter l;
    EXPECT_EQ(l.IsAllowed(1234), 1);  // unrestricted: everything
    l.restricted = 1;
    EXPECT_EQ(l.IsAllowed(1234), 0);  // restricted and empty: nothing
    l.Add(5);
    l.Add(7);
    l.Add(5);
    l.Add(9);
    EXPECT_EQ(l.IsAllowed(7), 1);
    // Add keeps duplicates, so the list is 5, 7, 5, 9 here; Remove closes the gap by moving the
    // later items forward, which keeps their order.
    l.Remove(5);  // only the first of two
    ASSERT_EQ(l.count, 3);
    EXPECT_EQ(l.items[0], 7);
    EXPECT_EQ(l.items[1], 5);
    EXPECT_EQ(l.items[2], 9);
    l.Remove(42);
    EXPECT_EQ(l.count, 3);
    l.restricted = 0;
    l.Remove(7);  // not restricted: nothing
    EXPECT_EQ(l.count, 3);
    l.Clear();
    for (int32_t i = 0; i < CHActInterface::Limitter::kInline; ++i) EXPECT_TRUE(l.Add(i));
    EXPECT_FALSE(l.Add(99));  // full: refused
    EXPECT_EQ(l.count, CHActInterface::Limitter::kInline);
}

class HActInterfaces : public HActWorld {};

TEST_F(HActInterfaces, ModulesJoinAtTheHeadAndLeaveWithTheirFighter) {
    Fighter* a = Spawn(1, 0, 0, 0);
    Fighter* b = Spawn(2, 0, 0, 0);
    Fighter* c = Spawn(3, 0, 0, 0);
    std::vector<CHActInterface*> order;
    for (CHActInterface* i = manager->GetFirstInterface(); i != nullptr; i = i->next) order.push_back(i);
    EXPECT_EQ(order, (std::vector<CHActInterface*>{Module(c), Module(b), Module(a)}));
    EXPECT_EQ(manager->GetInterfaceCount(), 3);
    // The module leaves from the middle of the list, so both neighbours have to be joined: c, b, a
    // becomes c, a.
    delete b;
    order.clear();
    for (CHActInterface* i = manager->GetFirstInterface(); i != nullptr; i = i->next) order.push_back(i);
    EXPECT_EQ(order, (std::vector<CHActInterface*>{Module(c), Module(a)}));
    EXPECT_EQ(manager->GetInterfaceCount(), 2);
    fighters->aliveMask &= ~SlotBit(2);
}

TEST_F(HActInterfaces, PendingProposalsKeepTheFirstOfEqualPrioritiesUnlessForced) {
    HActCsvSpec spec;
    // The numbers after a name are the kind and the priority: entries 0 and 1 tie at 5, entry 2
    // has 9, and entry 3 is of kind 2 with priority 1.
    spec.entries = {SelfEntry("h_a", 0, 5), SelfEntry("h_b", 0, 5), SelfEntry("h_c", 0, 9), SelfEntry("h_d", 2, 1)};
    Table(spec);
    Fighter* f = Spawn(1, 0, 0, 0);
    CHActFighterSetup* setup = Module(f)->GetSetup();
    HActActorSlot slots[18];
    slots[17].fighterSlot = 9;
    EXPECT_TRUE(ReplacePending(setup, 0, slots, 1, 0));
    EXPECT_FALSE(ReplacePending(setup, 1, slots, 1, 0));  // equal: the first stays
    EXPECT_EQ(setup->entry, 0);
    EXPECT_TRUE(ReplacePending(setup, 2, slots, 2, 0));
    EXPECT_EQ(setup->entry, 2);
    EXPECT_EQ(setup->slots[17].fighterSlot, 9);  // all 18 slots are copied, whatever the count
    EXPECT_TRUE(ReplacePending(setup, 3, slots, 1, 1));  // forced over a higher priority
    EXPECT_EQ(setup->entry, 3);
    EXPECT_TRUE(setup->IsPendingKind2());
    EXPECT_FALSE(setup->IsHActEntryKindAllowed());
    // Written directly, past the priority test, to go back from an entry of kind 2 to one of kind
    // 0.
    setup->entry = 2;
    EXPECT_TRUE(setup->IsHActEntryKindAllowed());
    EXPECT_TRUE(Module(f)->CanStart());
    // ResetSetup clears the entry and the matrix but not the slots; a caller that wants those gone
    // as well needs ClearActorSlots.
    setup->ResetSetup();
    EXPECT_EQ(setup->entry, -1);
    EXPECT_FALSE(setup->IsHActEntryKindAllowed());
    EXPECT_FALSE(setup->IsPendingKind2());
    EXPECT_EQ(setup->finalMatrix[0], 1.0f);
    EXPECT_EQ(setup->slots[17].fighterSlot, 9);  // the slots stay
    setup->ClearActorSlots();
    EXPECT_EQ(setup->slots[17].fighterSlot, -1);
}

TEST_F(HActInterfaces, CaptureTakesTheTargetAndTheRangesAroundTheFighter) {
    Fighter* f = Spawn(1, 2.0f, 0.0f, 0.0f);
    // 255 is the fighter's value for no target, and the capture turns it into -1.
    f->targetSlot = 255;
    HActRangeBody body{};
    body.extents[0] = 2.0f;
    body.extents[1] = 1.0f;
    body.extents[2] = 1.0f;
    // The body's mask counts kinds from the top bit, so this is kind 3; HasRangeInMask below
    // counts from the bottom bit and takes 1u << 3 for the same kind.
    body.kindMask = 0x80000000u >> 3;
    CHActRange range(nullptr, &body);
    manager->MoveRange(&range, 1);
    Module(f)->Prepare();
    CHActFighterState* s = Module(f)->GetState();
    EXPECT_EQ(s->target, -1);
    ASSERT_EQ(s->GetRangeCount(), 1u);  // exactly on the face: inside
    EXPECT_EQ(s->FindRange(3), &range);
    EXPECT_EQ(s->FindRange(4), nullptr);
    EXPECT_TRUE(s->HasRangeInMask(1u << 3));
    EXPECT_FALSE(s->HasRangeInMask(1u << 4));
    f->targetSlot = 4;
    f->m_position.x = 2.01f;
    Module(f)->Prepare();
    EXPECT_EQ(s->target, 4);
    EXPECT_EQ(s->GetRangeCount(), 0u);
    // A turned range: a quarter turn swaps the long axis to z.
    range.body.heading = 0x4000;
    // 0x4000 is a quarter of 0x10000. z = 1.9 is within the turned long extent of 2 but would be
    // outside the unturned 1.
    f->m_position.x = 0.0f;
    f->m_position.z = 1.9f;
    Module(f)->Prepare();
    EXPECT_EQ(s->GetRangeCount(), 1u);
    // An eighth of a turn shows its sense: the long axis now runs along (1, 0, -1), not (1, 0, 1).
    range.body.heading = 0x2000;
    // (1.2, -1.2) is about 1.70 from the centre along the long axis, within 2. Its mirror image
    // (1.2, 1.2) is 1.70 across that axis, beyond the short extent of 1.
    f->m_position.x = 1.2f;
    f->m_position.z = -1.2f;
    Module(f)->Prepare();
    EXPECT_EQ(s->GetRangeCount(), 1u);
    f->m_position.z = 1.2f;
    Module(f)->Prepare();
    EXPECT_EQ(s->GetRangeCount(), 0u);
    manager->RemoveRange(&range);
    // A fighter that is gone leaves the reset state.
    fighters->aliveMask &= ~SlotBit(1);
    s->target = 7;
    Module(f)->Prepare();
    EXPECT_EQ(s->target, -1);
    fighters->aliveMask |= SlotBit(1);
}

TEST_F(HActInterfaces, AStateRecordsAtMostEightRanges) {
    Fighter* f = Spawn(1, 0, 0, 0);
    CHActFighterState* s = Module(f)->GetState();
    HActRangeBody body{};
    std::vector<CHActRange*> ranges;
    for (int32_t i = 0; i < 9; ++i) ranges.push_back(new CHActRange(nullptr, &body));
    for (int32_t i = 0; i < 8; ++i) EXPECT_TRUE(s->AddRange(ranges[i]));
    EXPECT_FALSE(s->AddRange(ranges[8]));
    EXPECT_EQ(s->GetRangeCount(), 8u);
    for (CHActRange* r : ranges) delete r;
}

}  // namespace hacta_interface
}  // namespace
