/*
 * Takes placement records through their lifetime under a management method for kind 7: a record is
 * filed in one list of the fixture's set, a create, sync or delete call runs, and the checks read
 * which lists its two links are in afterwards. The kind is the top byte of an id, so 0x07000001
 * belongs to this method and 0x08000001 does not. Entities created by the method live on the heap
 * and are deleted through it before a test ends.
 */
#include "src/entity/entity_management_method.h"

#include <gtest/gtest.h>

#include "tests/src/entity/entity_fixture.h"

namespace {

// Smallest concrete method: it counts creations and update ends, and can be told to refuse a
// creation.
class KindSeven : public EntityManagementMethod {
public:
    KindSeven() : EntityManagementMethod(200, 11, 2, kActionNoParent) {}
    uint32_t GetEntityKind() override { return 7; }
    Entity* CreateEntity(PlacementRecord* record) override {
        // Counted before the refusal is tested, so a refused attempt counts too.
        ++created;
        if (refuse) return nullptr;
        // The Entity constructor takes its id and placement record from this global and clears it,
        // so it has to be set right before the construction.
        PendingPlacementRecord = record;
        return new Entity;
    }
    void OnUpdateEnd(Entity*) override { ++updateEnds; }
    int created = 0;
    int updateEnds = 0;
    bool refuse = false;
};

class ManagerTest : public EntityWorldTest {
protected:
    // The base set-up goes first because it creates the action manager and the registry that this
    // action works with.
    void SetUp() override {
        EntityWorldTest::SetUp();
        mgr = new KindSeven;
    }
    KindSeven* mgr = nullptr;
};

TEST_F(ManagerTest, CreatesPendingRecordsOfItsKindAndMovesThemToPresent) {
    TestRecord& mine = AddRecord(0x07000001, ePlacementCreatePending, PayloadWriter().place(1, 2, 3, 0x200).bytes, 0x40);
    TestRecord& other = AddRecord(0x08000001, ePlacementCreatePending);
    // Both records wait in the same list, but only the one with top byte 7 is taken; the kind 8
    // record keeps its place.
    mgr->CreatePending(7);
    Entity* e = g_pEntityManager->FindById(0x07000001);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(mine.record.linkA.ListNumber(), uint32_t(ePlacementPresent));
    EXPECT_EQ(mine.record.linkB.ListNumber(), uint32_t(ePlacementLinkBType40));
    EXPECT_EQ(mine.record.linkB.flag, 1);
    EXPECT_EQ(other.record.linkA.ListNumber(), uint32_t(ePlacementCreatePending));
    mgr->DeleteEntity(e);
}

// Type 0xE0 is 0x60 with bit 7 added and lands in the same list, so bit 7 does not alter that
// choice.
TEST_F(ManagerTest, LinkBListFollowsTheRecordType) {
    const struct { uint8_t type; uint32_t list; } cases[] = {
        {0x00, ePlacementLinkBType00}, {0x20, ePlacementLinkBType20}, {0x40, ePlacementLinkBType40},
        {0x60, ePlacementLinkBDeleted}, {0xE0, ePlacementLinkBDeleted}};
    // Gives each case an id of its own, 0x07000001 up to 0x07000005.
    uint32_t n = 1;
    for (const auto& c : cases) {
        TestRecord& r = AddRecord(0x07000000 | n++, ePlacementCreatePending, {}, c.type);
        mgr->CreatePendingById(&set, r.record.Id());
        EXPECT_EQ(r.record.linkB.ListNumber(), c.list) << int(c.type);
        mgr->DeleteEntityById(r.record.Id());
    }
}

TEST_F(ManagerTest, ExistingEntityMovesToPresentWithoutASecondOne) {
    TestRecord& r = AddRecord(0x07000002, ePlacementCreatePending);
    Entity existing;
    existing.SetIdFromValue(0x07000002);
    // The sync finds the entity by id, so it moves the record without calling CreateEntity.
    mgr->SyncAll(0);
    EXPECT_EQ(mgr->created, 0);
    EXPECT_EQ(r.record.linkA.ListNumber(), uint32_t(ePlacementPresent));
    EXPECT_EQ(g_pEntityManager->FindById(0x07000002), &existing);
}

TEST_F(ManagerTest, FailedCreationLeavesTheRecordPendingForTheNextTry) {
    TestRecord& r = AddRecord(0x07000003, ePlacementCreatePending);
    mgr->refuse = true;
    mgr->CreatePending(7);
    EXPECT_EQ(r.record.linkA.ListNumber(), uint32_t(ePlacementCreatePending));
    mgr->refuse = false;
    mgr->CreatePending(7);
    // One refused and one successful attempt.
    EXPECT_EQ(mgr->created, 2);
    EXPECT_EQ(r.record.linkA.ListNumber(), uint32_t(ePlacementPresent));
    mgr->DeleteEntityById(0x07000003);
}

// Type bit 7 decides the end list: the type 0 record goes to absent, the 0x80 record, made
// unavailable, to retired.
TEST_F(ManagerTest, DeletionSendsRecordsToAbsentOrRetired) {
    TestRecord& plain = AddRecord(0x07000010, ePlacementCreatePending);
    TestRecord& kept = AddRecord(0x07000011, ePlacementCreatePending, {}, 0x80);
    mgr->SyncAll(0);
    ASSERT_NE(g_pEntityManager->FindById(0x07000010), nullptr);
    // Both are now to be deleted; the bit-7 record is no longer available.
    set.Unlink(&plain.record.linkA);
    set.Append(ePlacementDeletePending, &plain.record.linkA);
    set.Unlink(&kept.record.linkA);
    set.Append(ePlacementDeletePending, &kept.record.linkA);
    kept.record.available = 0;
    mgr->SyncAll(0);
    EXPECT_EQ(g_pEntityManager->FindById(0x07000010), nullptr);
    EXPECT_EQ(g_pEntityManager->FindById(0x07000011), nullptr);
    EXPECT_EQ(plain.record.linkA.ListNumber(), uint32_t(ePlacementAbsent));
    EXPECT_EQ(kept.record.linkA.ListNumber(), uint32_t(ePlacementRetired));
    EXPECT_EQ(plain.record.linkB.ListNumber(), uint32_t(ePlacementLinkBDeleted));
    // Absent records are not created again; a retired one's reappearing entity is deleted each sync.
    auto* back = new Entity;
    // This entity was built without a pending record, so the sync can match it to the retired
    // record only by id.
    back->SetIdFromValue(0x07000011);
    mgr->SyncAll(0);
    // Still the two creations of the first sync.
    EXPECT_EQ(mgr->created, 2);
    EXPECT_EQ(g_pEntityManager->FindById(0x07000011), nullptr);
    EXPECT_EQ(kept.record.linkA.ListNumber(), uint32_t(ePlacementRetired));
}

TEST_F(ManagerTest, SyncByIdIgnoresOtherKindsAndInactiveSets) {
    AddRecord(0x08000001, ePlacementCreatePending);
    TestRecord& mine = AddRecord(0x07000001, ePlacementCreatePending);
    mgr->SyncById(0x08000001, 0);
    EXPECT_EQ(mgr->created, 0);
    // The same id that succeeds below is ignored while the set is inactive, and its record stays
    // pending for the later call.
    cccc->m_placementActive = 0;
    mgr->SyncById(0x07000001, 0);
    EXPECT_EQ(mgr->created, 0);
    cccc->m_placementActive = 1;
    mgr->SyncById(0x07000001, 0);
    EXPECT_EQ(mgr->created, 1);
    EXPECT_EQ(mine.record.linkA.ListNumber(), uint32_t(ePlacementPresent));
    mgr->DeleteEntityById(0x07000001);
}

TEST_F(ManagerTest, RefreshAppliesThePayloadPositionAndHeading) {
    AddRecord(0x07000020, ePlacementCreatePending, PayloadWriter().place(1.5f, -2, 3, -0x4000).bytes);
    mgr->SyncAll(1);
    Entity* e = g_pEntityManager->FindById(0x07000020);
    ASSERT_NE(e, nullptr);
    EntityVec4 p;
    e->GetPosition(&p);
    EXPECT_EQ(p.x, 1.5f);
    EXPECT_EQ(p.y, -2.0f);
    EXPECT_EQ(p.z, 3.0f);
    // The heading is a signed 16-bit payload field and keeps its sign: -0x4000, not 0xC000.
    EXPECT_EQ(e->GetAngle(), -0x4000);
    EXPECT_EQ(mgr->updateEnds, 1);
    // Without a placement record nothing changes and the hook is not called.
    Entity loose;
    mgr->ApplyState(&loose);
    EXPECT_EQ(mgr->updateEnds, 1);
    mgr->DeleteEntity(e);
}

// Null is accepted, so the result of a failed lookup can be passed on unchecked.
TEST_F(ManagerTest, DeleteEntityOfNullAnswersOne) { EXPECT_EQ(mgr->DeleteEntity(nullptr), 1); }

}  // namespace
