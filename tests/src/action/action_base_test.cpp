/*
 * Checks how actions register, link into trees, die and carry flags. A probe action logs "D" plus
 * its id when it is destroyed, so comparing ActionLog with a list of ids proves both the order and
 * that nothing is deleted twice. Kill takes an action out of id lookup at once but leaves deletion
 * to FlushDestroyQueue, while DestroyNow deletes the subtree before it returns. The raw pointers
 * held here dangle after either deletion.
 */
#include "src/action/action_base.h"

#include <gtest/gtest.h>

#include "engine/base/heap.h"
#include "tests/src/action/action_fixture.h"

namespace {

using ActionBase = ActionManagerTest;

TEST_F(ActionBase, ConstructionSetsDefaultsAndRegisters) {
    auto* a = new ProbeAction(5, 3);
    EXPECT_EQ(a->GetFlags(), kActionFlagNew);
    EXPECT_EQ(a->GetModeMask(), 0x10C003u);
    EXPECT_EQ(a->GetTimeGroup(), 0);
    EXPECT_EQ(a->GetTimeFactor(), 1.0f);
    EXPECT_EQ(GetActionById(5), a);
    EXPECT_EQ(manager->FirstInUpdateList(), a);
    EXPECT_EQ(a->GetParent(), nullptr);
}

// The third constructor argument is the parent's id, not a pointer. New children go to the head of
// the child list, so 3 links on to 2.
TEST_F(ActionBase, ParentLinkFollowsTheParentSlot) {
    auto* parent = new ProbeAction(1, 0);
    auto* older = new ProbeAction(2, 0, 1);
    auto* newer = new ProbeAction(3, 0, 1);
    auto* orphan = new ProbeAction(4, 0, 200);  // empty slot: no parent
    EXPECT_EQ(older->GetParent(), parent);
    EXPECT_EQ(newer->GetParent(), parent);
    EXPECT_EQ(parent->GetFirstChild(), newer);  // newest first
    EXPECT_EQ(newer->GetNextSibling(), older);
    EXPECT_EQ(orphan->GetParent(), nullptr);
}

TEST_F(ActionBase, KillDefersDeletionToTheNextFlushChildrenFirst) {
    auto* root = new ProbeAction(1, 0);
    auto* a = new ProbeAction(2, 0, 1);
    new ProbeAction(4, 0, 2);  // child of a
    new ProbeAction(3, 0, 1);  // newer child of root
    root->Kill();
    EXPECT_TRUE(ActionLog().empty());  // nothing deleted yet
    EXPECT_EQ(GetActionById(1), nullptr);
    EXPECT_EQ(GetActionById(4), nullptr);
    // Reading a is still valid because its memory lasts until the flush. The flag shows that
    // killing root marked its child too.
    EXPECT_NE(a->GetFlags() & kActionFlagKilled, 0u);
    // A second Kill must not queue the tree again, or the flush would log an id twice.
    root->Kill();  // harmless
    manager->FlushDestroyQueue();
    // Post-order, the more recent sibling first.
    EXPECT_EQ(ActionLog(), (std::vector<std::string>{"D3", "D4", "D2", "D1"}));
    EXPECT_EQ(manager->FirstInUpdateList(), nullptr);
}

TEST_F(ActionBase, DestroyNowDeletesAtOnceChildrenFirst) {
    auto* root = new ProbeAction(1, 0);
    new ProbeAction(2, 0, 1);
    new ProbeAction(3, 0, 2);
    root->DestroyNow();
    EXPECT_EQ(ActionLog(), (std::vector<std::string>{"D3", "D2", "D1"}));
    for (int id : {1, 2, 3}) EXPECT_EQ(GetActionById(id), nullptr) << id;
}

// A child whose destructor destroys its older sibling at once: the parent's destruction goes on with
// the children still there and deletes each once.
TEST_F(ActionBase, DestroyNowSurvivesAChildThatTakesItsSiblingAlong) {
    auto* parent = new ProbeAction(1, 0);
    new ProbeAction(2, 0, 1);  // older: after the newer one in the child list
    auto* newer = new ProbeAction(3, 0, 1);
    new ProbeAction(4, 0, 2);  // a grandchild under the older one
    // The log gets D3 before this hook runs. The hook then destroys 2, which takes its child 4
    // first, giving D4, D2, and the parent ends with D1.
    newer->onDestroy = [] {
        if (CActionBase* sibling = GetActionById(2)) sibling->DestroyNow();
    };
    parent->DestroyNow();
    EXPECT_EQ(ActionLog(), (std::vector<std::string>{"D3", "D4", "D2", "D1"}));
    for (int id : {1, 2, 3, 4}) EXPECT_EQ(GetActionById(id), nullptr) << id;
}

// Two actions under one id: killing or destroying the older must not hide the newer from lookup.
TEST_F(ActionBase, SharedSlotKeepsTheLiveAction) {
    auto* older = new ProbeAction(7, 0);
    auto* newer = new ProbeAction(7, 0);
    EXPECT_EQ(GetActionById(7), newer);
    older->Kill();
    // The slot now holds newer, so deleting older may clear it only if it still points to older.
    manager->FlushDestroyQueue();
    EXPECT_EQ(GetActionById(7), newer);

    auto* third = new ProbeAction(7, 0);
    newer->DestroyNow();
    EXPECT_EQ(GetActionById(7), third);
    third->Kill();
    EXPECT_EQ(GetActionById(7), nullptr);
}

TEST_F(ActionBase, SuspendReachesChildrenOnlyWhenRecursive) {
    auto* parent = new ProbeAction(1, 0);
    auto* child = new ProbeAction(2, 0, 1);
    parent->SetSuspended(1, 0);
    EXPECT_NE(parent->GetFlags() & kActionFlagSuspended, 0u);
    EXPECT_EQ(child->GetFlags() & kActionFlagSuspended, 0u);
    parent->SetSuspended(1, 1);
    EXPECT_NE(child->GetFlags() & kActionFlagSuspended, 0u);
    parent->SetSuspended(0, 1);
    EXPECT_EQ(child->GetFlags() & kActionFlagSuspended, 0u);
}

TEST_F(ActionBase, DefaultVirtualsAndFlag3) {
    CActionBase* a = new ProbeAction(1, 0);
    // Preset to a non-zero value so that the zero below proves Query wrote it.
    uint32_t out = 99;
    // The qualified call skips virtual dispatch and reaches the base version even if the probe
    // overrides it.
    EXPECT_EQ(a->CActionBase::Query(&out), 1u);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(a->CActionBase::GetKind(), 37);
    a->SetFlag3(5);
    // The result is the masked bit, 8, not 1 or the 5 passed in.
    EXPECT_EQ(a->TestFlag3(), 8u);
    a->SetFlag3(0);
    EXPECT_EQ(a->TestFlag3(), 0u);
}

TEST_F(ActionBase, Flag3LeavesTheOtherFlagsAlone) {
    CActionBase* a = new ProbeAction(1, 0);
    a->SetSuspended(1, 0);
    const uint32_t before = a->GetFlags();
    a->SetFlag3(0x80000000u);  // any non-zero value sets it
    EXPECT_EQ(a->TestFlag3(), 8u);
    EXPECT_EQ(a->GetFlags(), before | kActionFlag3);
    a->SetFlag3(0);
    EXPECT_EQ(a->GetFlags(), before & ~kActionFlag3);
    EXPECT_NE(a->GetFlags() & kActionFlagSuspended, 0u);
    a->SetSuspended(0, 0);
    a->SetFlag3(1);
    // Setting twice must leave the flag set; a toggle would clear it here.
    a->SetFlag3(1);
    EXPECT_EQ(a->TestFlag3(), 8u);
    EXPECT_EQ(a->GetFlags() & kActionFlagSuspended, 0u);
}

TEST_F(ActionBase, KillAndDestroyLeaveTheCategoryStackAsFound) {
    const uint32_t top = vqd::g_heap_category_stack.top;
    auto* a = new ProbeAction(1, 0, kActionNoParent, 9);
    // This child is destroyed first under category 10, so seeing 9 afterwards also shows that its
    // category was popped.
    new ProbeAction(2, 0, 1, 10);
    // Stays -1 if the destroy hook never runs.
    int32_t seen = -1;
    a->onDestroy = [&] { seen = vqd::heap_current_category(); };
    a->DestroyNow();
    EXPECT_EQ(seen, 9);  // the destructor runs under the action's category
    EXPECT_EQ(vqd::g_heap_category_stack.top, top);
    auto* b = new ProbeAction(3, 0);
    b->Kill();
    EXPECT_EQ(vqd::g_heap_category_stack.top, top);
}

}  // namespace
