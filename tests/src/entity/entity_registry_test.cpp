/*
 * Exercises the registry's ways of holding entities: the update list, the active list, the id tree
 * and the spatial tree with the cell hash that keys it. Entities enter them by direct calls or as
 * a side effect of being given an id or a name, and a destroyed entity leaves the update and
 * active lists by itself. Local entities die at the end of the test body, before the fixture's
 * TearDown destroys the actions, so the registry normally still exists when they unregister.
 */
#include "src/entity/entity_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "src/entity/geometry.h"
#include "src/entity/render.h"
#include "tests/src/entity/entity_fixture.h"

namespace {

using RegistryTest = EntityWorldTest;

// Logs its tag on Update and 100 plus its tag on PostUpdate, so one log shows the order across
// both passes. The hook runs inside Update, which lets a test change the list in the middle of a
// pass.
class Counting : public Entity {
public:
    explicit Counting(std::vector<int>* log, int tag) : m_log(log), m_tag(tag) {}
    void Update() override {
        m_log->push_back(m_tag);
        if (onUpdate) onUpdate();
    }
    void PostUpdate() override { m_log->push_back(100 + m_tag); }
    std::vector<int>* m_log;
    int m_tag;
    std::function<void()> onUpdate;
};

// Carries the active flag from construction; without it SetNameAndRegister does not list an entity
// as active and RemoveActive ignores it.
class Person : public Entity {
public:
    Person() { m_flags |= kEntityFlagActive; }
};

TEST_F(RegistryTest, PassesVisitTheListFrontToBackAndSkipAdditionsMadeDuringThem) {
    std::vector<int> log;
    Counting a(&log, 1), b(&log, 2), late(&log, 3);
    CActEntityManager& reg = *g_pEntityManager;
    reg.AddUpdate(&a);
    reg.AddUpdate(&b);
    // Appends a third entry while entry 0 is being updated.
    a.onUpdate = [&] { reg.AddUpdate(&late); };
    registryAction->Update();
    registryAction->PostUpdate();
    // The update pass stops at the two entries it began with, so 3 is missing; the post-update
    // pass begins with three and logs 103.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 101, 102, 103}));
}

TEST_F(RegistryTest, RemovalDuringAPassNeverRunsPastTheList) {
    std::vector<int> log;
    Counting a(&log, 1), b(&log, 2), c(&log, 3);
    CActEntityManager& reg = *g_pEntityManager;
    reg.AddUpdate(&a);
    reg.AddUpdate(&b);
    reg.AddUpdate(&c);
    // The list shrinks from three entries to one while entry 0 runs. A pass that trusted its
    // starting count would go on to read entries 1 and 2 beyond the end.
    a.onUpdate = [&] {
        reg.RemoveUpdate(&b);
        reg.RemoveUpdate(&c);
    };
    reg.UpdateEntities();
    EXPECT_EQ(log, (std::vector<int>{1}));
}

// An entity may be listed more than once. Removing a from a, b, a leaves b, a: the first match
// goes and the rest keep their order.
TEST_F(RegistryTest, RemoveUpdateTakesOnlyTheFirstOccurrence) {
    std::vector<int> log;
    Counting a(&log, 1), b(&log, 2);
    CActEntityManager& reg = *g_pEntityManager;
    reg.AddUpdate(&a);
    reg.AddUpdate(&b);
    reg.AddUpdate(&a);
    EXPECT_EQ(reg.RemoveUpdate(&a), 1);
    ASSERT_EQ(reg.UpdateCount(), 2u);
    EXPECT_EQ(reg.UpdateAt(0), &b);
    EXPECT_EQ(reg.UpdateAt(1), &a);
    Entity absent;
    // Removing an entity that is not listed answers 0 and is harmless.
    EXPECT_EQ(reg.RemoveUpdate(&absent), 0);
}

// An entity destroyed while the registry still lists it leaves both lists, so no pass calls a dead one.
TEST_F(RegistryTest, ADestroyedEntityLeavesTheUpdateAndActiveLists) {
    std::vector<int> log;
    CActEntityManager& reg = *g_pEntityManager;
    auto* gone = new Counting(&log, 1);
    Counting stays(&log, 2);
    // Counting does not set the active flag itself, so it is added here before the entity goes
    // into the active list.
    gone->SetFlags(gone->GetFlags() | kEntityFlagActive);
    reg.AddUpdate(gone);
    reg.AddUpdate(&stays);
    // Listed a second time on purpose: destruction has to clear every occurrence, whereas
    // RemoveUpdate takes one per call.
    reg.AddUpdate(gone);
    reg.PushActive(gone);
    delete gone;
    ASSERT_EQ(reg.UpdateCount(), 1u);
    EXPECT_EQ(reg.UpdateAt(0), &stays);
    EXPECT_EQ(reg.ActiveCount(), 0u);
    reg.UpdateEntities();
    EXPECT_EQ(log, (std::vector<int>{2}));
    reg.RemoveUpdate(&stays);
}

TEST_F(RegistryTest, FullListsRefuseInsteadOfOverrunning) {
    CActEntityManager& reg = *g_pEntityManager;
    Entity e;
    // AddUpdate hands back the entity on success and null when the list is full. Repeating one
    // entity is enough to fill it, because duplicates are accepted.
    for (uint64_t i = 0; i < kEntityUpdateCapacity; ++i) ASSERT_EQ(reg.AddUpdate(&e), &e);
    EXPECT_EQ(reg.AddUpdate(&e), nullptr);
    EXPECT_EQ(reg.UpdateCount(), kEntityUpdateCapacity);

    Person p;
    for (uint64_t i = 0; i < kEntityActiveCapacity; ++i) ASSERT_EQ(reg.PushActive(&p), 1);
    // The active list reports a refusal as 0 instead of null, and its count stays at the capacity.
    EXPECT_EQ(reg.PushActive(&p), 0);
    EXPECT_EQ(reg.ActiveCount(), kEntityActiveCapacity);
}

TEST_F(RegistryTest, ActiveListKeepsOnlyFlaggedEntities) {
    CActEntityManager& reg = *g_pEntityManager;
    Person a, b, c;
    Entity plain;
    a.SetNameAndRegister("a");
    b.SetNameAndRegister("b");
    plain.SetNameAndRegister("plain");
    c.SetNameAndRegister("c");
    ASSERT_EQ(reg.ActiveCount(), 3u);
    reg.RemoveActive(&plain);  // unflagged: nothing happens
    EXPECT_EQ(reg.ActiveCount(), 3u);
    // Clearing a slot leaves a hole: the count stays 3, but the walk from ActiveBegin through
    // ActiveNext steps over the empty slot. Code that indexes with ActiveAt has to expect such
    // holes until the list is compacted.
    reg.ClearActiveSlot(&b);
    EXPECT_EQ(reg.ActiveCount(), 3u);
    std::vector<Entity*> seen;
    for (Entity** s = reg.ActiveBegin(); s != reg.ActiveEnd(); s = reg.ActiveNext(s)) seen.push_back(*s);
    EXPECT_EQ(seen, (std::vector<Entity*>{&a, &c}));
    // Closes the hole, so c moves from index 2 to index 1.
    reg.CompactActive();
    ASSERT_EQ(reg.ActiveCount(), 2u);
    EXPECT_EQ(reg.ActiveAt(1), &c);
    // Unlike ClearActiveSlot, this moves the later entries down at once, without a separate
    // compaction.
    reg.RemoveActive(&a);
    EXPECT_EQ(reg.ActiveAt(0), &c);
}

TEST_F(RegistryTest, FirstEntityRegisteredUnderAnIdKeepsIt) {
    CActEntityManager& reg = *g_pEntityManager;
    Entity a, b;
    a.SetIdFromValue(0x11000001);
    b.SetIdFromValue(0x11000001);
    // The second registration under a taken id does not displace the first.
    EXPECT_EQ(reg.FindById(0x11000001), &a);
    EXPECT_EQ(reg.UnregisterId(&b), 0);  // b holds no node: a's entry stays
    EXPECT_EQ(reg.FindById(0x11000001), &a);
}

TEST_F(RegistryTest, IdRangeOfKindCoversTheWholeKind) {
    CActEntityManager& reg = *g_pEntityManager;
    Entity a, b, c, d;
    a.SetIdFromValue(0x04FFFFFF);
    b.SetIdFromValue(0x05000000);
    c.SetIdFromValue(0x05FFFFFF);
    d.SetIdFromValue(0x06000000);
    // The pair is a half-open range: first is the lowest node of the kind, second the node after
    // its last. Ids 0x04FFFFFF and 0x06000000 are the nearest neighbours on either side and must
    // stay out.
    auto range = reg.IdRangeOfKind(5);
    std::vector<EntityBase*> got;
    for (otl::rb_node* n = range.first; n != range.second; n = otl::rb_next(n))
        got.push_back(CActEntityManager::IdTree::cast(n)->value);
    EXPECT_EQ(got, (std::vector<EntityBase*>{&b, &c}));
}

// Coordinates are cut toward zero and then shifted right by two: 3.9 becomes 3 and falls in cell
// 0, 4.0 falls in cell 1. As -0.5 also becomes 0, cell 0 reaches from just above -1 to just below
// 4.
TEST(HashGridCell, CellsOfFourUnitsWithWrappingNegatives) {
    EXPECT_EQ(HashGridCell(0, 0, 0), 0u);
    EXPECT_EQ(HashGridCellOfPosition({3.9f, 0, 3.9f, 0}), 0u);
    EXPECT_EQ(HashGridCellOfPosition({-0.5f, 0, 0, 0}), 0u);
    EXPECT_NE(HashGridCellOfPosition({4.0f, 0, 0, 0}), 0u);
    // (-5, -1] share one cell: x >> 2 of -1..-4 as unsigned is 0x3FFFFFFF.
    EXPECT_EQ(HashGridCellOfPosition({-1.5f, 0, 0, 0}), HashGridCell(-4, 0, 0));
    // With y and z at zero the key is the negated product of the x cell number and its multiplier,
    // wrapped to 32 bits.
    EXPECT_EQ(HashGridCell(-1, 0, 0), uint32_t(0u - 0x3FFFFFFFu * 0x72594CBDu));
}

TEST_F(RegistryTest, SpatialCellReturnsBothHumansInInsertionOrder) {
    CActEntityManager& reg = *g_pEntityManager;
    Person a, b, far;
    const uint32_t key = HashGridCell(8, 0, 8);
    // The key decides where the node goes in the tree, so it is set before the insert.
    a.SetSpatialKey(key);
    b.SetSpatialKey(key);
    far.SetSpatialKey(HashGridCell(40, 0, 40));
    reg.SpatialInsert(&a);
    // Inserted between the two others, so the range has to be grouped by key and not by time of
    // insertion.
    reg.SpatialInsert(&far);
    reg.SpatialInsert(&b);
    auto range = reg.FindSpatialCell(key);
    std::vector<Entity*> got;
    for (otl::rb_node* n = range.first; n != range.second; n = otl::rb_next(n))
        got.push_back(CActEntityManager::SpatialTree::cast(n)->value);
    EXPECT_EQ(got, (std::vector<Entity*>{&a, &b}));
    reg.SpatialRemove(&a);
    range = reg.FindSpatialCell(key);
    EXPECT_EQ(CActEntityManager::SpatialTree::cast(range.first)->value, &b);
    reg.SpatialRemove(&a);  // not there: nothing happens
}

TEST_F(RegistryTest, RegistryActionLeavesEntityDrawNodesToTheirEntities) {
    // An entity with a geometry and renderer outlives the registry action without a double delete.
    auto* e = new Entity;
    e->SetIdFromValue(0x01000001);
    geometry* g = new geometry;
    e->AddGeometry(g);
    render* r = new render(g);
    e->AddRenderer(r);
    // Registering makes the registry action the renderer's owner, which is the tie that could lead
    // to a double delete.
    r->Register();
    registryAction->DestroyNow();
    registryAction = nullptr;
    EXPECT_EQ(g_pEntityManager, nullptr);
    // The entity still holds its renderer and geometry here. Had the action destroyed them along
    // with itself, this would release them a second time.
    e->ReleaseAttachments();
    delete e;
}

}  // namespace

#include "src/human.h"

namespace {

TEST_F(RegistryTest, HumansAreFoundByCharacterNameAndSpatialCell) {
    CActEntityManager& reg = *g_pEntityManager;
    Human a, b, c;
    std::memcpy(a.m_charaName, "alpha", 6);
    std::memcpy(b.m_charaName, "bravo1", 7);
    std::memcpy(c.m_charaName, "alpha", 6);
    a.SetNameAndRegister("a");
    b.SetNameAndRegister("b");
    c.SetNameAndRegister("c");
    // The second argument picks among equal names in active list order: a is match 0, c is match
    // 1, and there is no match 2.
    EXPECT_EQ(reg.FindActiveByCharaName("alpha", 0), &a);
    EXPECT_EQ(reg.FindActiveByCharaName("alpha", 1), &c);
    EXPECT_EQ(reg.FindActiveByCharaName("alpha", 2), nullptr);
    // All 30 bytes used: the name is compared as if terminated after byte 30.
    std::memset(b.m_charaName, 'x', 30);
    EXPECT_EQ(reg.FindActiveByCharaName(std::string(30, 'x').c_str(), 0), &b);

    a.SetPosition({5, 0, 5, 0});
    Human::UpdateSpatialKey(&a);
    EXPECT_EQ(a.GetSpatialKey(), HashGridCell(5, 0, 5));
    // 4 and 5 both shift down to 1, so this key names the same cell as position 5, 0, 5.
    auto range = reg.FindSpatialCell(HashGridCell(4, 0, 4));
    ASSERT_NE(range.first, range.second);
    EXPECT_EQ(CActEntityManager::SpatialTree::cast(range.first)->value, &a);
    // 50 shifts down to 12, so the next key update has to take a out of its old cell, leaving that
    // range empty.
    a.SetPosition({50, 0, 5, 0});
    Human::UpdateSpatialKey(&a);
    range = reg.FindSpatialCell(HashGridCell(4, 0, 4));
    EXPECT_EQ(range.first, range.second);
    reg.RemoveActive(&a);
    reg.RemoveActive(&b);
    reg.RemoveActive(&c);
}

}  // namespace

namespace {

// Records its set-up with the registry's active count at that moment.
class SetUpProbe : public Entity {
public:
    // The flag is set during construction because SetNameAndRegister reads it when deciding
    // whether to list the entity.
    explicit SetUpProbe(bool active) {
        if (active) m_flags |= kEntityFlagActive;
    }
    void OnSetup() override {
        ++setUps;
        activeAtSetUp = g_pEntityManager->ActiveCount();
    }
    int setUps = 0;
    uint64_t activeAtSetUp = 0;
};

TEST_F(RegistryTest, NamingRegistersOnlyActiveEntitiesThenSetsThemUpAndHandsThemBack) {
    CActEntityManager& reg = *g_pEntityManager;
    SetUpProbe human(true), camera(false);
    EXPECT_EQ(human.SetNameAndRegister("Human"), &human);
    EXPECT_STREQ(human.GetName(), "Human");
    ASSERT_EQ(reg.ActiveCount(), 1u);
    EXPECT_EQ(reg.ActiveAt(0), &human);
    EXPECT_EQ(human.setUps, 1);
    EXPECT_EQ(human.activeAtSetUp, 1u);  // listed before its set-up runs
    EXPECT_EQ(camera.SetNameAndRegister("CcameraTest"), &camera);
    EXPECT_STREQ(camera.GetName(), "CcameraTest");
    EXPECT_EQ(reg.ActiveCount(), 1u);  // its active flag is clear
    // Set-up runs for an unlisted entity as well; the flag governs only the listing.
    EXPECT_EQ(camera.setUps, 1);
    // A name of exactly 31 characters ends on the terminator in the field's last byte.
    const std::string name(31, 'n');
    camera.SetNameAndRegister(name.c_str());
    EXPECT_EQ(std::string(camera.GetName()), name);
    EXPECT_EQ(camera.GetName()[31], '\0');
}

}  // namespace
