#include "src/wanderer/human_gather.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/msg/placement_set.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "tests/src/wanderer/exempt_record.h"
#include "src/wanderer/ai_chip_names.h"
#include "src/wanderer/neighbour_grid.h"

namespace {

class GatherTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        registry = new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
    }
    void TearDown() override {
        scratch.Empty();
        for (auto& h : humans) g_pEntityManager->SpatialRemove(h.get());
        humans.clear();
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        // The chips given to the humans made the chip pool on first use: with the humans gone it goes too.
        if (!poolWasUp && AIChipPool::Capacity() != 0) { EXPECT_TRUE(AIChipPool::Release()); }
    }
    const bool poolWasUp = AIChipPool::Capacity() != 0;
    Human* Place(float x, float y, float z) {
        humans.push_back(std::make_unique<Human>());
        Human* h = humans.back().get();
        h->SetPositionRaw({x, y, z, 1.0f});
        Human::UpdateSpatialKey(h);
        return h;
    }
    std::vector<Human*> Gathered() {
        std::vector<Human*> out;
        for (HumanListLink* l = scratch.first; l != scratch.Head(); l = l->next) out.push_back(l->owner);
        return out;
    }

    CActionManager* manager = nullptr;
    IActEntityManager* registry = nullptr;
    std::vector<std::unique_ptr<Human>> humans;
    HumanList scratch;
};

TEST_F(GatherTest, TakesHumansWithinTheRadiusBoundaryIncludedInCellOrder) {
    Human* onEdge = Place(3.0f, 0.0f, 0.0f);
    Place(3.001f, 0.0f, 0.0f);
    Human* lowZ = Place(1.0f, 0.0f, -2.0f);
    Place(0.0f, 5.0f, 0.0f);  // too high: its cell key has a height part
    Place(2.5f, 2.5f, 0.0f);  // in the street band and within 3.0 across, but 3.5 away in 3-D
    const float p[4] = {0, 0, 0, 0};
    GatherHumansInRadius(&scratch, p, 3.0f);
    EXPECT_EQ(Gathered(), (std::vector<Human*>{lowZ, onEdge}));
    EXPECT_EQ(scratch.count, 2u);
}

TEST_F(GatherTest, ACentreBetweenCellsFindsBothSides) {
    Human* a = Place(-2.4f, 0.0f, 0.0f);
    Human* b = Place(-0.6f, 0.0f, 0.0f);
    const float p[4] = {-1.5f, 0, 0, 0};
    GatherHumansInRadius(&scratch, p, 1.0f);
    EXPECT_EQ(Gathered(), (std::vector<Human*>{a, b}));
}

TEST_F(GatherTest, RestrictedGathersFollowStatePairingAndChip) {
    Human* placed = Place(0.5f, 0, 0);
    Human* paired = Place(1.0f, 0, 0);
    Human* wandering = Place(1.5f, 0, 0);
    Human* asleep = Place(2.0f, 0, 0);  // a wandering chip, but not in state 3
    placed->m_managerLinks.links[0].set_list_number(3);
    asleep->m_managerLinks.links[0].set_list_number(4);
    AIChipRunner::SetCurrentOwner(asleep);
    asleep->StartAIChip(CreateAIChip(kAIChipWanderingKind));
    paired->m_statusWord = 0x200;
    wandering->m_managerLinks.links[0].set_list_number(3);
    EXPECT_EQ(wandering->GetControllerChipKind(), -1);
    AIChipRunner::SetCurrentOwner(wandering);  // a chip is made for the owner made current
    wandering->StartAIChip(CreateAIChip(kAIChipWanderingKind));
    ASSERT_EQ(wandering->GetControllerChipKind(), kAIChipWanderingKind);
    AIChipRunner::SetCurrentOwner(placed);
    placed->StartAIChip(CreateAIChip(0));  // idles: placed, but not wandering
    const float p[4] = {0, 0, 0, 0};
    GatherPlacedOrPairedHumansInRadius(&scratch, p, 3.0f);
    EXPECT_EQ(Gathered(), (std::vector<Human*>{placed, paired, wandering}));
    scratch.Empty();
    GatherWanderingHumansInRadius(&scratch, p, 3.0f);
    EXPECT_EQ(Gathered(), (std::vector<Human*>{wandering}));
}

// The wanderer manager's query for wandering humans near a point is the wandering gather: it takes the
// humans that stand in the world, not only those its own lists hold, and leaves nobody linked.
TEST_F(GatherTest, TheWandererManagersWanderingQueryIsTheWanderingGather) {
    auto* wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
    Human* idle = Place(0.5f, 0, 0);
    Human* wandering = Place(1.5f, 0, 0);
    Human* far = Place(3.5f, 0, 0);
    for (Human* h : {idle, wandering, far}) h->m_managerLinks.links[0].set_list_number(3);
    for (Human* h : {wandering, far}) {
        AIChipRunner::SetCurrentOwner(h);
        h->StartAIChip(CreateAIChip(kAIChipWanderingKind));
    }
    AIChipRunner::SetCurrentOwner(idle);
    idle->StartAIChip(CreateAIChip(0));
    struct Case {
        float radius;
        std::vector<Human*> found;
    };
    const Case cases[] = {{1.0f, {}}, {2.0f, {wandering}}, {3.5f, {wandering, far}}};
    for (const Case& c : cases) {
        // The finds stand in the query list, as the other radius queries leave theirs, until their reader
        // takes them.
        HumanList& found = wanderers->FindWanderingNear({0, 0, 0, 0}, c.radius);
        EXPECT_EQ(&found, &wanderers->QueryList()) << c.radius;
        EXPECT_EQ(found.count, c.found.size()) << c.radius;
        EXPECT_EQ(wanderers->TakeQueryList(), c.found) << c.radius;
        EXPECT_EQ(wanderers->QueryList().count, 0u) << "taken, the list is empty";
        EXPECT_EQ(wandering->m_gatherLink.next, nullptr) << "the reader lets go of what the query gathered";
    }
}

TEST_F(GatherTest, AHumanStillInAnEarlierGatherIsSkippedNotRelinked) {
    Human* h = Place(0.5f, 0, 0);
    const float p[4] = {0, 0, 0, 0};
    GatherHumansInRadius(&scratch, p, 1.0f);
    HumanList other;
    GatherHumansInRadius(&other, p, 1.0f);
    EXPECT_EQ(other.count, 0u);
    EXPECT_EQ(scratch.count, 1u);
    EXPECT_EQ(scratch.first, &h->m_gatherLink);
    EXPECT_EQ(h->m_gatherLink.next, scratch.Head());
}

class VisibilityWalk : public ::testing::Test {
protected:
    void Link(HumanList& list, int32_t index, Human& h) {
        h.m_managerLinks.links[0].set_list_number(index);
        list.Append(&h.m_managerLinks.links[0]);
    }
};

// A human whose hiding moves it (and, in a second case, the next one) into another list.
class MovingHuman : public Human {
public:
    void SetHidden(int32_t shown) override {
        Human::SetHidden(shown);
        if (from == nullptr) return;
        Human* who = moveNext != nullptr ? moveNext : this;
        from->Remove(&who->m_managerLinks.links[0]);
        who->m_managerLinks.links[0].set_list_number(7);
        to->Append(&who->m_managerLinks.links[0]);
    }
    HumanList* from = nullptr;
    HumanList* to = nullptr;
    Human* moveNext = nullptr;
};

TEST_F(VisibilityWalk, VisitsEveryRemainingHumanOnceWhenTheCurrentOneLeaves) {
    HumanList list, other;
    MovingHuman a;
    Human b, c;
    a.from = &list;
    a.to = &other;
    Link(list, 1, a);
    Link(list, 1, b);
    Link(list, 1, c);
    HumanListLink* cur = list.first;
    EXPECT_EQ(SetRangeVisibility(&cur, list.Head(), 0), 0);
    for (Human* h : {static_cast<Human*>(&a), &b, &c}) EXPECT_NE(h->GetFlags() & kEntityFlagHidden, 0u);
    EXPECT_EQ(cur, list.Head());
    EXPECT_EQ(list.count, 2u);
    list.Empty();
    other.Empty();
}

TEST_F(VisibilityWalk, AHumanRelinkedElsewhereEndsTheWalkInsteadOfWalkingTheOtherList) {
    HumanList list, other;
    MovingHuman a;
    Human b, c, stranger;
    Link(other, 7, stranger);
    a.from = &list;
    a.to = &other;
    a.moveNext = &b;  // hiding a moves b into the other list
    Link(list, 1, a);
    Link(list, 1, b);
    Link(list, 1, c);
    HumanListLink* cur = list.first;
    SetRangeVisibility(&cur, list.Head(), 0);
    EXPECT_NE(a.GetFlags() & kEntityFlagHidden, 0u);
    EXPECT_EQ(b.GetFlags() & kEntityFlagHidden, 0u) << "moved away before the walk reached it";
    EXPECT_EQ(stranger.GetFlags() & kEntityFlagHidden, 0u) << "the other list is never walked";
    EXPECT_EQ(cur, list.Head());
    list.Empty();
    other.Empty();
}

TEST(VisibilityExempt, ReadsTheBitThroughCheckedOffsets) {
    // Header: offset at byte 4 (self-relative) to the attribute block at 16; the block's byte 2 has the bit.
    ExemptPlacementRecord exempt;
    uint8_t* data = exempt.data;
    const int32_t toBlock = 12;
    PlacementRecord& record = exempt.record;
    struct PlacedHuman : Human {
        explicit PlacedHuman(PlacementRecord* r) {
            m_placementRecord = r;
            m_flags |= kEntityFlagPlaced;
        }
    } h(&record);
    EXPECT_EQ(IsVisibilityExempt(&h), 1);
    const int32_t outside = 1000;
    std::memcpy(data + 4, &outside, 4);
    EXPECT_EQ(IsVisibilityExempt(&h), 0) << "an offset past the record is refused";
    std::memcpy(data + 4, &toBlock, 4);
    const uint16_t hasSub = 1;
    std::memcpy(data + 16 + 6, &hasSub, 2);
    const int32_t toSub = -100;
    std::memcpy(data + 16 + 8, &toSub, 4);
    EXPECT_EQ(IsVisibilityExempt(&h), 0) << "a sub-block before the record is refused";
}

// The exemption byte is read through the record's offsets, each read checked against the record: the bytes
// just before the record's header and just past its end belong to someone else and are never read, even
// when they carry the bit.
TEST(VisibilityExempt, EveryReadStaysInsideTheRecord) {
    struct Case {
        const char* what;
        int32_t toBlock;  // at byte 4 of the header
        uint16_t hasSub;  // at the block's byte 6
        int32_t toSub;    // at the block's byte 8
        size_t extent;
        int32_t exempt;
    };
    // The header lies 16 bytes into the buffer; the block at header byte 16; 0x80 stands at buffer bytes 15
    // (just before the header), 16 + 18 (the block's byte 2), 16 + 44 (a sub-block's byte 10) and 16 + 48.
    const Case cases[] = {
        {"the block's byte 2", 12, 0, 0, 48, 1},
        {"a block that ends past the record", 12, 0, 0, 18, 0},
        {"a sub-block's byte 10, counted from the offset's own place", 12, 1, 10, 48, 1},
        {"a sub-block whose byte 10 is the byte before the header", 12, 1, -35, 48, 0},
        {"no block: offset 0", 0, 1, 0, 48, 0},
        {"a sub-block's byte 10 just past the record's end", 12, 1, 14, 48, 0},
    };
    for (const Case& c : cases) {
        uint8_t buffer[96] = {};
        uint8_t* header = buffer + 16;
        buffer[15] = 0x80;
        header[18] = 0x80;
        header[44] = 0x80;
        header[48] = 0x80;
        std::memcpy(header + 4, &c.toBlock, 4);
        std::memcpy(header + 16 + 6, &c.hasSub, 2);
        std::memcpy(header + 16 + 8, &c.toSub, 4);
        if (c.toBlock == 0) {
            // Were the header itself taken for the block, its sub-block would lead to a set bit.
            const uint16_t sub = 1;
            const int32_t toSet = 44 - 12 - 10;
            std::memcpy(header + 4 + 6, &sub, 2);
            std::memcpy(header + 4 + 8, &toSet, 4);
        }
        PlacementRecord record;
        record.header = header;
        record.extent = c.extent;
        EXPECT_EQ(IsRecordHeatExempt(&record), c.exempt) << c.what;
    }
    // Only a human built from placement data reads its record.
    ExemptPlacementRecord exempt;
    struct RecordOnly : Human {
        explicit RecordOnly(PlacementRecord* r) { m_placementRecord = r; }
    } unplaced(&exempt.record);
    EXPECT_EQ(IsVisibilityExempt(&unplaced), 0);
}

// The neighbour table finds each cell's humans, also when there are just as many cells as its smallest size,
// and finds nobody in a cell nobody stands in.
TEST_F(GatherTest, TheNeighbourTableFindsEveryCellAndNoneThatIsEmpty) {
    std::vector<Human*> placed;
    for (int32_t i = 0; i < 16; ++i) placed.push_back(Place(4.0f * float(i) + 1.0f, 0, 1.0f));
    NeighbourGrid grid;
    grid.Refresh(*g_pEntityManager, [](Entity* e) { return dynamic_cast<Human*>(e) != nullptr; });
    for (Human* h : placed) {
        const NeighbourGrid::Cell cell = grid.Find(h->GetSpatialNode().key);
        ASSERT_EQ(cell.last - cell.first, 1u);
        EXPECT_EQ(grid.HumanAt(cell.first), h);
    }
    const NeighbourGrid::Cell none = grid.Find(HashGridCell(1000, 0, 1000));
    EXPECT_EQ(none.first, none.last);
    grid.Clear();
}

}  // namespace
