#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/entity/entity_registry.h"
#include "src/entity/wall.h"
#include "src/hact/hact_range.h"
#include "src/mission/scenario_manager.h"
#include "src/msg/placement_set.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/path_manager.h"
#include "tests/src/hact/hacta_fixture.h"
#include "tests/support/keyed_object_factory.h"

namespace {
namespace hacta_range {

using hacta_test::HActWorld;

// A placement record of kind 11: id, a word, the body offset (from word 2) and the body right after.
struct RangeRecord {
    std::vector<uint8_t> bytes;
    PlacementRecord record;
    explicit RangeRecord(const HActRangeBody& body, uint32_t id = 0x0B000001u, int32_t offset = 4) {
        bytes.resize(12 + sizeof body);
        std::memcpy(bytes.data(), &id, 4);
        std::memcpy(bytes.data() + 8, &offset, 4);
        std::memcpy(bytes.data() + 12, &body, sizeof body);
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
    b.linkedObjectId = 0x37000042u;
    b.headingOffset = 0x1234;
    b.cameraMask = 0x81;
    b.conditionValue = 9;
    return b;
}

TEST(HActRangeKind, TheKindIsTheFirstBitFromTheTop) {
    struct Case {
        uint32_t mask;
        int32_t want;
    };
    const Case cases[] = {{0x80000000u, 0}, {0x00000001u, 31}, {0x00100000u, 11}, {0x00100001u, 11}, {0, kHActRangeKindNone}};
    for (const Case& c : cases) EXPECT_EQ(HActRangeKindFromMask(c.mask), c.want) << std::hex << c.mask;
}

class HActRanges : public HActWorld {
protected:
    void SetUp() override {
        HActWorld::SetUp();
        MissionAttributeStandIn = 1u << 31;  // ranges start near; bit 30 would keep them inactive
    }
    CHActRange* Create(RangeRecord& r) { return dynamic_cast<CHActRange*>(manager->CreateEntity(&r.record)); }
    std::vector<CHActRange*> List(int32_t l) const {
        std::vector<CHActRange*> out;
        for (CHActRange* r = manager->GetRangeList(l).head; r != nullptr; r = r->listNode.next) out.push_back(r);
        return out;
    }
};

TEST_F(HActRanges, BuildsFromItsBodyAndJoinsTheNearList) {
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
    EXPECT_EQ(manager->DeleteAllRanges(), 2);
    EXPECT_EQ(List(1).size(), 0u);
}

TEST_F(HActRanges, ABodyOutsideItsRecordIsRefused) {
    for (int32_t offset : {5000, -100, 8}) {
        RangeRecord rec(Body(0, 0, 1, 1, 1), 0x0B000002u, offset);
        EXPECT_EQ(Create(rec), nullptr) << offset;
    }
    RangeRecord shortRecord(Body(0, 0, 1, 1, 1));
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
    manager->SortRanges();
    EXPECT_EQ(small->listNode.list, 1);
    fighters->aliveMask = SlotBit(0);
}

TEST_F(HActRanges, MovingToTheSameListChangesNothing) {
    RangeRecord a(Body(0, 0, 1, 1, 1)), b(Body(0, 0, 1, 1, 1));
    CHActRange* ra = Create(a);
    CHActRange* rb = Create(b);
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
    RangeRecord inside(Body(0, 0, 1, 1, 1));
    EXPECT_EQ(Create(inside), nullptr);
    manager->m_battleArea = box;
    manager->m_battleAreaSet = true;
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
        manager->m_battleAreaSet = c.area;
        manager->m_flags &= ~kHActFlagRangeMode;
        manager->CreatePendingForKind(&placements, kHActEntityKind);
        EXPECT_EQ((manager->m_flags & kHActFlagRangeMode) != 0, c.want) << c.what;
    }
    paths->RemoveGroup(group);
    delete group;
    // The battle-area wall action's box comes first: while its area is unset there is no battle area.
    new CActBattleAreaLimitWall(166, 11, 2, kActionNoParent);
    manager->m_battleAreaSet = true;
    EXPECT_FALSE(manager->GetBattleArea(nullptr));
    g_pScenarioManager = nullptr;
}

TEST_F(HActRanges, ActivatingAnAreaMovesTheInactiveRangesThatTouchIt) {
    MissionAttributeStandIn = 1u << 30;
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
        g_pEntityManager = &registry;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    }
    void TearDown() override {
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
    EXPECT_EQ(Create(empty)->GetLinkedObjectId(), 0u);
    // A new link replaces the old one.
    r->SetLinkedObject(second);
    EXPECT_EQ(r->GetLinkedObjectId(), second->GetId());
}

}  // namespace hacta_range
}  // namespace
