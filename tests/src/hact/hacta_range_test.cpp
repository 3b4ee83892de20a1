/*
 * Builds ranges from placement records and follows them through the manager's three lists: 0 holds
 * the inactive ones, 1 those near the player and 2 those far away. Creation picks the first list,
 * and sorting, moving and activating change it later. In range mode a range is made only if it
 * touches the battle area, which WalledArea supplies once Raise is called. The last tests link a
 * range to a prop and run the stage's sync, where a record's place on the placement lists decides
 * whether it is tried again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/listed_entity_managers.h"
#include "engine/collision/collision_world.h"
#include "src/entity/entity_registry.h"
#include "src/entity/wall.h"
#include "src/hact/hact_range.h"
#include "src/mission/scenario_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/placement_set.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/path_manager.h"
#include "tests/src/hact/hacta_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/keyed_object_factory.h"

namespace {
namespace hacta_range {

using hacta_test::HActWorld;

// A placement record of kind 11: id, a word, the body offset (from word 2) and the body right after.
struct RangeRecord {
    std::vector<uint8_t> bytes;
    PlacementRecord record;
    // The offset counts from byte 8, so the default 4 means byte 12, where the body is copied
    // whatever offset is passed. Another offset therefore makes a record that points at the wrong
    // place.
    explicit RangeRecord(const HActRangeBody& body, uint32_t id = 0x0B000001u, int32_t offset = 4) {
        bytes.resize(12 + sizeof body);
        std::memcpy(bytes.data(), &id, 4);
        std::memcpy(bytes.data() + 8, &offset, 4);
        std::memcpy(bytes.data() + 12, &body, sizeof body);
        // The record points into this object's own buffer, so a RangeRecord has to outlive the use
        // of its record and should not be copied.
        record.header = bytes.data();
        record.extent = bytes.size();
    }
};

HActRangeBody Body(float x, float z, float ex, float ey, float ez, uint32_t kindMask = 0x80000000u) {
    HActRangeBody b{};
    b.position[0] = x;
    b.position[2] = z;
    b.extents[0] = ex;
    b.extents[1] = ey;
    b.extents[2] = ez;
    b.kindMask = kindMask;
    // This and the values below are marks that the build test reads back from the finished range.
    b.linkedObjectId = 0x37000042u;
    b.headingOffset = 0x1234;
    b.cameraMask = 0x81;
    b.conditionValue = 9;
    return b;
}

// The battle-area wall action with its area set by a fence across two path edges: walls at x = ±10 and
// z = ±10, so the area is about 20 by 20 around the origin, from the ground up.
struct WalledArea {
    PathGraph graph;
    PathCrossingNode nodes[4];
    PathCrossingEdge edges[2];
    CActBattleAreaLimitWall* wall = nullptr;
    WalledArea() {
        ct::reset_world(0);
        nodes[0].position = {0, 0, -20, 0};
        nodes[1].position = {0, 0, 20, 0};
        nodes[2].position = {-20, 0, 0, 0};
        nodes[3].position = {20, 0, 0, 0};
        // Edge 0 runs along z through nodes 0 and 1, edge 1 along x through nodes 2 and 3. Both go
        // from -20 to 20, hence the length of 40, and meet at the origin.
        for (int32_t i = 0; i < 2; ++i) {
            edges[i].ends[0] = &nodes[2 * i];
            edges[i].ends[1] = &nodes[2 * i + 1];
            edges[i].length = 40;
            edges[i].width[0] = edges[i].width[1] = 0.2f;
        }
        edges[0].forward = {0, 0, 1, 0};
        edges[1].forward = {1, 0, 0, 0};
        edges[1].heading = 0x4000;
        // Two crossings on each edge, 10 to either side of the origin, give the four places of the
        // fence.
        for (float z : {10.0f, -10.0f}) graph.m_crossings.push_back({{0, 0, z, 0}, &edges[0]});
        for (float x : {10.0f, -10.0f}) graph.m_crossings.push_back({{x, 0, 0, 0}, &edges[1]});
        WandererPathGraphSlot() = &graph;
        // The action is found by its id and reused if it is already there, so that a second one is
        // not made under the same id.
        wall = dynamic_cast<CActBattleAreaLimitWall*>(GetActionById(kBattleAreaWallActionId));
        if (wall == nullptr) wall = new CActBattleAreaLimitWall(kBattleAreaWallActionId, 11, 2, kActionNoParent);
    }
    // The wall action outlives this object, so it is left without walls, and the global slot lets
    // go of the graph before the member is destroyed.
    ~WalledArea() {
        wall->ClearWalls();
        WandererPathGraphSlot() = nullptr;
    }
    // Construction prepares the graph and the action but leaves the area unset, so a test can look
    // at that case first; ClearWalls goes back to it.
    void Raise() { wall->BuildWalls(EntityVec4{0, 0, 0, 0}, 30.0f); }
};

TEST(HActRangeKind, TheKindIsTheFirstBitFromTheTop) {
    struct Case {
        uint32_t mask;
        int32_t want;
    };
    // Kinds count down from the top bit: 0x00100000 is bit 20, and 31 - 20 = 11. If several bits
    // are set the highest decides, so 0x00100001 is 11 too, and an empty mask gives the value for
    // no kind.
    const Case cases[] = {{0x80000000u, 0}, {0x00000001u, 31}, {0x00100000u, 11}, {0x00100001u, 11}, {0, kHActRangeKindNone}};
    for (const Case& c : cases) EXPECT_EQ(HActRangeKindFromMask(c.mask), c.want) << std::hex << c.mask;
}

class HActRanges : public HActWorld {
protected:
    void SetUp() override {
        HActWorld::SetUp();
        MissionAttributeStandIn = 1u << 31;  // ranges start near; bit 30 would keep them inactive
    }
    // A refused record comes out as null, because the cast passes a null entity on.
    CHActRange* Create(RangeRecord& r) { return dynamic_cast<CHActRange*>(manager->CreateEntity(&r.record)); }
    std::vector<CHActRange*> List(int32_t l) const {
        std::vector<CHActRange*> out;
        for (CHActRange* r = manager->GetRangeList(l).head; r != nullptr; r = r->listNode.next) out.push_back(r);
        return out;
    }
};

TEST_F(HActRanges, BuildsFromItsBodyAndJoinsTheNearList) {
    // Negative extents count by their size: (-1, 2, -2) becomes (1, 2, 2), with a bound radius of
    // sqrt(1 + 4 + 4) = 3. The mask is bit 18, so the kind is 31 - 18 = 13.
    RangeRecord rec(Body(3, 4, -1, 2, -2, 0x00040000u));
    CHActRange* r = Create(rec);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->halfExtents[0], 1.0f);
    EXPECT_EQ(r->halfExtents[1], 2.0f);
    EXPECT_EQ(r->halfExtents[2], 2.0f);
    EXPECT_FLOAT_EQ(r->boundRadius, 3.0f);
    EXPECT_EQ(r->boxCentre[0], 3.0f);
    EXPECT_EQ(r->GetKind(), 13);
    EXPECT_EQ(r->recordId, 0x0B000001);
    EXPECT_EQ(r->GetLinkedObjectId(), 0x37000042u);
    EXPECT_EQ(r->GetHeadingOffset(), 0x1234);
    EXPECT_EQ(r->GetCameraMask(), 0x81);
    EXPECT_EQ(r->GetConditionValue(), 9u);
    EXPECT_EQ(r->listNode.list, 1);
    EXPECT_EQ(List(1), (std::vector<CHActRange*>{r}));
    MissionAttributeStandIn = 1u << 30;  // a mission that activates its ranges itself
    RangeRecord rec2(Body(0, 0, 1, 1, 1));
    CHActRange* inactive = Create(rec2);
    ASSERT_NE(inactive, nullptr);
    EXPECT_EQ(inactive->listNode.list, 0);
    manager->ActivateAllRanges();
    EXPECT_EQ(List(0).size(), 0u);
    EXPECT_EQ(List(1), (std::vector<CHActRange*>{r, inactive}));
    // Both ranges are deleted here, so r and inactive must not be used afterwards.
    EXPECT_EQ(manager->DeleteAllRanges(), 2);
    EXPECT_EQ(List(1).size(), 0u);
}

TEST_F(HActRanges, ABodyOutsideItsRecordIsRefused) {
    // Counted from byte 8, 5000 is past the end and -100 before the start. 8 puts the body at byte
    // 16, four bytes too late to fit into the record.
    for (int32_t offset : {5000, -100, 8}) {
        RangeRecord rec(Body(0, 0, 1, 1, 1), 0x0B000002u, offset);
        EXPECT_EQ(Create(rec), nullptr) << offset;
    }
    RangeRecord shortRecord(Body(0, 0, 1, 1, 1));
    // The body starts inside the record but is not covered to its end. With an extent of 6,
    // further down, not even the offset field at byte 8 is covered, so the extent has to be
    // checked before that field is read.
    shortRecord.record.extent = 12 + 95;
    EXPECT_EQ(Create(shortRecord), nullptr);
    shortRecord.record.extent = 6;
    EXPECT_EQ(Create(shortRecord), nullptr);
}

TEST_F(HActRanges, SortingPutsRangesNearOrFarOfThePlayer) {
    RangeRecord smallRec(Body(0, 0, 1, 1, 1));
    RangeRecord bigRec(Body(0, 0, 30, 1, 40));  // 30² + 40² = 2500
    CHActRange* small = Create(smallRec);
    CHActRange* big = Create(bigRec);
    Fighter* p = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    struct Case {
        float x, z;
        int32_t smallList, bigList;
    };
    // The limit applies to the squared distance: 800 for the small range, and for the big one the
    // 2500 from its own extents. A distance equal to the limit already counts as far.
    const Case cases[] = {
        {28.0f, 0.0f, 1, 1},  // 784 < 800
        {20.0f, 20.0f, 2, 1},  // d = 800 = t: far
        {0.0f, 49.0f, 2, 1},  // 2401 < 2500
        {0.0f, 50.0f, 2, 2},  // 2500 = t: far
        {1.0f, 1.0f, 1, 1},
    };
    for (const Case& c : cases) {
        p->m_position.x = c.x;
        p->m_position.z = c.z;
        manager->SortRanges();
        EXPECT_EQ(small->listNode.list, c.smallList) << c.x << " " << c.z;
        EXPECT_EQ(big->listNode.list, c.bigList) << c.x << " " << c.z;
    }
    EXPECT_EQ(manager->GetRangeList(1).count + manager->GetRangeList(2).count, 2);
    // Without a player the lists stay as they are.
    fighters->aliveMask = 0;
    p->m_position.x = 1000.0f;
    // From 1000 away the small range would be sorted as far, so its staying on list 1 shows that
    // nothing was sorted.
    manager->SortRanges();
    EXPECT_EQ(small->listNode.list, 1);
    fighters->aliveMask = SlotBit(0);
}

TEST_F(HActRanges, MovingToTheSameListChangesNothing) {
    RangeRecord a(Body(0, 0, 1, 1, 1)), b(Body(0, 0, 1, 1, 1));
    CHActRange* ra = Create(a);
    CHActRange* rb = Create(b);
    // A move to the list the range is already on must not unlink and append it, or the order would
    // become rb, ra.
    manager->MoveRange(ra, 1);
    EXPECT_EQ(List(1), (std::vector<CHActRange*>{ra, rb}));
    manager->MoveRange(ra, 2);
    manager->MoveRange(ra, 1);
    EXPECT_EQ(List(1), (std::vector<CHActRange*>{rb, ra}));  // appended at the tail
}

TEST_F(HActRanges, TouchingTheBattleArea) {
    HActAreaBox box;
    box.halfSize[0] = box.halfSize[1] = box.halfSize[2] = 10.0f;
    struct Case {
        float x, z, ex, ez;
        bool want;
    };
    // The area reaches 10 from its centre. (12, 0) is 2 outside, within the range's radius of
    // about 3.2, and (14, 0) is 4 outside. From (12.5, 12.5) the corner is about 3.54 away, more
    // than the radius of 3; from (11, 11) it is about 1.41.
    const Case cases[] = {
        {5, 5, 1, 1, true},       // centre inside
        {12, 0, 3, 0.5f, true},   // reaches in through a face
        {14, 0, 3, 0.5f, false},  // too far
        {12.5f, 12.5f, 2, 2, false},  // corner farther than the radius
        {11, 11, 2, 2, true},     // corner within the radius
    };
    for (const Case& c : cases) {
        RangeRecord r(Body(c.x, c.z, c.ex, 1, c.ez));
        EXPECT_EQ(manager->RangeTouchesArea(&r.record, box), c.want) << c.x << " " << c.z;
    }
    // Range mode without a battle area creates nothing.
    manager->m_flags |= kHActFlagRangeMode;
    // The same record is tried three times, so the one thing that changes is the battle area: no
    // wall action, an action without walls, then raised walls.
    RangeRecord inside(Body(0, 0, 1, 1, 1));
    EXPECT_EQ(Create(inside), nullptr);
    WalledArea area;
    EXPECT_EQ(Create(inside), nullptr);  // the wall action without its area
    area.Raise();
    EXPECT_NE(Create(inside), nullptr);
    RangeRecord outside(Body(50, 0, 1, 1, 1));
    EXPECT_EQ(Create(outside), nullptr);
}

// Range mode: a scenario battle (kind 1, parameters 28 and 35 at 1) on a stage with wanderer path groups and
// a set battle area.
TEST_F(HActRanges, RangeModeNeedsTheScenarioBattleThePathGroupsAndTheBattleArea) {
    CScenarioManager scenarios;
    scenarios.m_groups.push_back(CScenarioManager::Group{});
    scenarios.m_groups[0].scenarios.resize(1);
    CScenarioManager::Scenario& scenario = scenarios.m_groups[0].scenarios[0];
    auto* paths = new CActWandererPathGroupManager(kPathGroupManagerActionId, 11, 2, kActionNoParent);
    auto* group = new PathGroup();
    PlacementSet placements;  // no records: only the decision is made
    WalledArea area;
    struct Case {
        const char* what;
        bool scenarioManager;
        int32_t kind, p28, p35;
        bool groups, area;
        bool want;
    };
    const Case cases[] = {
        {"all given", true, 1, 1, 1, true, true, true},
        {"no scenario manager", false, 1, 1, 1, true, true, false},
        {"another scenario kind", true, 0, 1, 1, true, true, false},
        {"parameter 28 not 1", true, 1, 0, 1, true, true, false},
        {"parameter 35 not 1", true, 1, 1, 2, true, true, false},
        {"no path groups", true, 1, 1, 1, false, true, false},
        {"no battle area", true, 1, 1, 1, true, false, false},
    };
    for (const Case& c : cases) {
        scenario.kind = c.kind;
        scenario.ints = {{28, c.p28}, {35, c.p35}};
        g_pScenarioManager = c.scenarioManager ? &scenarios : nullptr;
        if (c.groups) paths->AddGroup(group, 1);
        else paths->RemoveGroup(group);
        if (c.area) area.Raise();
        else area.wall->ClearWalls();
        // Each row after the first breaks one condition. The flag is cleared before the decision,
        // so that a result from the row before cannot pass for this one.
        manager->m_flags &= ~kHActFlagRangeMode;
        manager->CreatePendingForKind(&placements, kHActEntityKind);
        EXPECT_EQ((manager->m_flags & kHActFlagRangeMode) != 0, c.want) << c.what;
    }
    // The group has to leave the manager before it is deleted.
    paths->RemoveGroup(group);
    delete group;
    // While the wall action's area is unset there is no battle area.
    area.wall->ClearWalls();
    EXPECT_FALSE(manager->GetBattleArea(nullptr));
    g_pScenarioManager = nullptr;
}

TEST_F(HActRanges, ActivatingAnAreaMovesTheInactiveRangesThatTouchIt) {
    // With bit 30 set the ranges start on the inactive list, which is the one that
    // ActivateRangesInArea takes them from.
    MissionAttributeStandIn = 1u << 30;
    // The near range has its face at 11.5 - 1 = 10.5, still outside the area's 10, yet it counts
    // as touching: its centre is 1.5 outside, within the bound radius of sqrt(3), about 1.73.
    RangeRecord in(Body(0, 0, 1, 1, 1)), near(Body(11.5f, 0, 1, 1, 1)), far(Body(30, 0, 1, 1, 1));
    CHActRange* a = Create(in);
    CHActRange* b = Create(near);
    CHActRange* c = Create(far);
    HActAreaBox box;
    box.halfSize[0] = box.halfSize[1] = box.halfSize[2] = 10.0f;
    manager->ActivateRangesInArea(box);
    EXPECT_EQ(List(1), (std::vector<CHActRange*>{a, b}));
    EXPECT_EQ(List(0), (std::vector<CHActRange*>{c}));
}

// Kind 14 finds its prop among the world objects inside its box.
class HActRangeLinks : public HActRanges {
protected:
    void SetUp() override {
        HActRanges::SetUp();
        // The registry and the object factory have to be in place before a test spawns a prop or
        // makes a range that looks for one.
        g_pEntityManager = &registry;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    }
    void TearDown() override {
        // The base teardown goes first because a deleted range is taken out of the registry, which
        // must still be reachable then.
        HActRanges::TearDown();
        g_ReactiveObjectFactory = nullptr;
        g_pEntityManager = nullptr;
    }
    reactive_object* Prop(const char* name, float x, float z) {
        uint8_t key[16];
        MakeUpperNameKey16(name, key);
        const float identity[4] = {0, 0, 0, 1};
        return arms->SpawnObjectAt(key, EntityVec4{x, 0, z, 0}, identity, 0, 1, 1, nullptr);
    }
    CActEntityManager registry;
    CActArmsDispose* arms = nullptr;
};

TEST_F(HActRangeLinks, Kind14LinksTheFirstMatchingPropInsideItsBox) {
    reactive_object* far = Prop("REHIR0000", 20, 0);
    reactive_object* other = Prop("BOX01", 0.5f, 0);
    reactive_object* first = Prop("rehir0000", 1, 0);  // names compare upper-cased
    reactive_object* second = Prop("REHIR0000", -1, 0);
    ASSERT_NE(first, nullptr);
    // A range of kind 14 searches its box when it is made. The prop at x = 20 is outside and BOX01
    // has another name; the props at 1 and -1 both match, and the one spawned earlier wins.
    RangeRecord rec(Body(0, 0, 2, 2, 2, 0x80000000u >> 14));
    CHActRange* r = Create(rec);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetKind(), 14);
    EXPECT_EQ(r->GetLinkedObjectId(), first->GetId());  // not the body's id
    (void)far;
    (void)other;
    (void)second;
    // Without a match inside the box nothing is linked.
    RangeRecord empty(Body(50, 50, 2, 2, 2, 0x80000000u >> 14));
    // The id in the body is not used as a fallback: for kind 14 a failed search leaves 0.
    EXPECT_EQ(Create(empty)->GetLinkedObjectId(), 0u);
    // A new link replaces the old one.
    r->SetLinkedObject(second);
    EXPECT_EQ(r->GetLinkedObjectId(), second->GetId());
}

// The stage's sync of kind-11 records, as the conversation action runs it: in a walled scenario battle only
// the ranges touching the area are made, the others leave the pending list for the not-created lists and
// are not asked for again; deleting them all counts every deletion.
TEST_F(HActRangeLinks, TheStageSyncMakesOnlyTheRangesOfTheWalledBattleArea) {
    CCCC* talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    PlacementSet placements;
    // The sync takes its records from the conversation action's placement set, so the set has to
    // be given and marked active before SyncAll.
    talk->m_placementSet = &placements;
    talk->m_placementActive = 1;
    CScenarioManager scenarios;
    scenarios.m_groups.push_back(CScenarioManager::Group{});
    scenarios.m_groups[0].scenarios.resize(1);
    scenarios.m_groups[0].scenarios[0].kind = 1;
    scenarios.m_groups[0].scenarios[0].ints = {{28, 1}, {35, 1}};
    g_pScenarioManager = &scenarios;
    auto* paths = new CActWandererPathGroupManager(kPathGroupManagerActionId, 11, 2, kActionNoParent);
    PathGroup group;
    paths->AddGroup(&group, 1);
    WalledArea area;
    area.Raise();
    ASSERT_TRUE(manager->GetBattleArea(nullptr));

    RangeRecord in(Body(2, 2, 1, 1, 1), 0x0B000001u), out(Body(60, 0, 1, 1, 1), 0x0B000002u);
    for (RangeRecord* r : {&in, &out}) placements.Append(ePlacementCreatePending, &r->record.linkA);
    // The sync settles range mode first and then goes through the pending records. The one at (2,
    // 2) lies inside the area and becomes present; the one at x = 60 is far outside and is
    // retired, so the pending list ends up empty.
    manager->SyncAll(0);
    EXPECT_NE(manager->m_flags & kHActFlagRangeMode, 0u);
    auto* made = dynamic_cast<CHActRange*>(registry.FindById(0x0B000001u));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->listNode.list, 1);
    EXPECT_EQ(registry.FindById(0x0B000002u), nullptr);
    EXPECT_EQ(in.record.linkA.ListNumber(), uint32_t(ePlacementPresent));
    EXPECT_EQ(out.record.linkA.ListNumber(), uint32_t(ePlacementRetired));
    EXPECT_EQ(out.record.linkB.ListNumber(), uint32_t(ePlacementLinkBDeleted));
    EXPECT_EQ(placements.Count(ePlacementCreatePending), 0u);
    // The next sync does not try the refused record again, even with the area gone.
    area.wall->ClearWalls();
    manager->SyncAll(0);
    EXPECT_EQ(registry.FindById(0x0B000002u), nullptr);
    EXPECT_EQ(manager->GetRangeList(1).count, 1);

    // Deleting all ranges counts each deletion and takes each out of the registry.
    const uint32_t before = g_EntityChangeCounter;
    // One of the two records became a range, so there is one deletion and the counter rises by
    // one. The pointer made must not be used after this.
    EXPECT_EQ(manager->DeleteAllEntities(), 1);
    EXPECT_EQ(g_EntityChangeCounter, before + 1);
    EXPECT_EQ(registry.FindById(0x0B000001u), nullptr);
    EXPECT_EQ(manager->GetRangeList(1).count, 0);
    // The group, the scenarios and the placements are locals, so the path manager, the global and
    // the conversation action have to let go of them before the test returns.
    paths->RemoveGroup(&group);
    g_pScenarioManager = nullptr;
    talk->m_placementSet = nullptr;
    talk->m_placementActive = 0;
}

}  // namespace hacta_range
}  // namespace
