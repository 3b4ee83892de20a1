// The actor base, the actor grid and the group store.
#include "engine/physics/actor_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
namespace actor_base_test {

using Grue3Physics::ActorShape;
using ct::vec4;

// A plain actor whose bounding sphere is its motion start.
class BallActor : public ActorShape {
public:
    BallActor(float x, float z, float r, uint32_t type = 0) : ActorShape(type, vec4{x, 0, z, r}, 1) {}
    vec4 GetCentre() const override { return start; }
    uint8_t TouchesSphere(const ct::sphere&) const override { return 0; }
    uint8_t TouchesBox(const ct::aabox&) const override { return 0; }
};

struct GridScope {
    GridScope() { EXPECT_EQ(Grue3Physics::CreateActorGrid(), 0); }
    ~GridScope() { Grue3Physics::DestroyActorGrid(); }
};

void place(ActorShape& a) { Grue3Physics::Move(&a, a.start, vec4{0, 0, 0, 0}); }

TEST(ActorGrid, LevelFollowsTheBoundingDiameter) {
    struct Case { float r; uint32_t level; };
    constexpr Case kCases[] = {{0.9f, 11}, {1.0f, 11}, {1.1f, 10}, {2.0f, 10}, {64.0f, 5}, {128.0f, 4}, {128.2f, 0}};
    for (const Case& c : kCases) EXPECT_EQ(Grue3Physics::GridLevelFor(c.r), c.level) << c.r;
}

TEST(ActorGrid, CellCodesAndClampedCoordinates) {
    GridScope scope;
    BallActor a(-2048.0f + 0.5f, 0.0f, 0.5f);
    place(a);
    EXPECT_EQ(a.grid_level, 11u);
    EXPECT_EQ(a.cell_code & 0x7FF, 0u);  // column 0
    // Row 3, column 5 at level 4 (256 m cells): code 53.
    BallActor b(-2048.0f + 5 * 256 + 100, -2048.0f + 3 * 256 + 100, 100.0f);
    place(b);
    EXPECT_EQ(b.grid_level, 4u);
    EXPECT_EQ(b.cell_code, 53u);
    // Far outside the grid: kept in the border cells instead of codes beyond the level.
    BallActor c(1.0e6f, -1.0e6f, 0.5f);
    place(c);
    EXPECT_EQ(c.cell_code, 2047u);
    BallActor d(-1.0e6f, 1.0e6f, 0.5f);
    place(d);
    EXPECT_EQ(d.cell_code, 2047u << 11);
    // Too large: stays out.
    BallActor e(0, 0, 128.2f);
    place(e);
    EXPECT_EQ(e.cell_code, Grue3Physics::kNoCell);
}

TEST(ActorGrid, RemovingTheHeadHandsTheCellToTheNextShape) {
    GridScope scope;
    BallActor a(0.5f, 0.5f, 0.4f), b(0.6f, 0.6f, 0.4f), c(0.7f, 0.7f, 0.4f);
    place(a);
    place(b);
    place(c);
    ASSERT_EQ(a.cell_code, b.cell_code);
    EXPECT_EQ(Grue3Physics::GridFindHead(Grue3Physics::actor_grid(), a.grid_level, a.cell_code), &a);
    EXPECT_EQ(a.cell_count, 2);
    Grue3Physics::GridRemove(Grue3Physics::actor_grid(), &a);
    EXPECT_EQ(Grue3Physics::GridFindHead(Grue3Physics::actor_grid(), b.grid_level, b.cell_code), &b);
    EXPECT_EQ(b.cell_count, 1);
    EXPECT_EQ(b.cell_first, &c);
    EXPECT_EQ(Grue3Physics::GridNextOfType(&b, 3), &c);
    EXPECT_EQ(a.cell_code, Grue3Physics::kNoCell);
}

TEST(ActorGrid, TypeMaskPicksTheCellsShapes) {
    GridScope scope;
    BallActor obj(0.2f, 0.2f, 0.4f, 0), chr(0.3f, 0.3f, 0.4f, 1);
    place(obj);
    place(chr);
    auto* grid = Grue3Physics::actor_grid();
    EXPECT_EQ(Grue3Physics::GridFindCell(grid, obj.grid_level, obj.cell_code, 2), &chr);
    EXPECT_EQ(Grue3Physics::GridFindCell(grid, obj.grid_level, obj.cell_code, 3), &obj);
    EXPECT_EQ(Grue3Physics::GridFindCell(grid, obj.grid_level, obj.cell_code, 1), &obj);
}

TEST(ActorMove, ZeroMotionIsStillAndDisabledShapesLeaveTheGrid) {
    GridScope scope;
    BallActor a(1, 1, 0.5f);
    Grue3Physics::Move(&a, vec4{1, 0, 1, 0.5f}, vec4{0, 0, 0, 0});
    EXPECT_TRUE(a.state & Grue3Physics::kStateStill);
    EXPECT_EQ(a.direction.x, 0.0f);
    EXPECT_NE(a.cell_code, Grue3Physics::kNoCell);
    Grue3Physics::Move(&a, vec4{1, 0, 1, 0.5f}, vec4{3, 0, 4, 0});
    EXPECT_FALSE(a.state & Grue3Physics::kStateStill);
    EXPECT_FLOAT_EQ(a.direction.x, 0.6f);
    EXPECT_FLOAT_EQ(a.end.w, 5.0f);
    EXPECT_FLOAT_EQ(a.position.z, 5.0f);
    a.Disable();
    EXPECT_EQ(a.cell_code, Grue3Physics::kNoCell);
    Grue3Physics::Move(&a, vec4{1, 0, 1, 0.5f}, vec4{1, 0, 0, 0});
    EXPECT_EQ(a.cell_code, Grue3Physics::kNoCell);
    a.Enable();
    Grue3Physics::Move(&a, vec4{1, 0, 1, 0.5f}, vec4{1, 0, 0, 0});
    EXPECT_NE(a.cell_code, Grue3Physics::kNoCell);
}

TEST(ActorSlots, GroupAndMaskWords) {
    BallActor a(0, 0, 1);
    a.SetGroup(4);
    EXPECT_EQ(a.GetGroup(), 4u);
    EXPECT_EQ(a.group_bit, 0x10u);
    EXPECT_EQ(a.AddMaskBit(33), 2u);
    a.SetMask(0xF0);
    EXPECT_EQ(a.ClearMaskBit(4), 0xE0u);
    a.SetActorType(1);
    EXPECT_EQ(a.type_word >> 16, 1u);
}

TEST(ActorGroups, PairingJoinsAndMerges) {
    GridScope scope;
    BallActor a(0, 0, 1), b(5, 0, 1), c(10, 0, 1), d(15, 0, 1);
    Grue3Physics::PairActors(&a, &b);
    ASSERT_EQ(Grue3Physics::GroupCount(), 1u);
    EXPECT_EQ(Grue3Physics::GroupAt(0)->members.first->shape, &b);  // b joins first, then a
    Grue3Physics::PairActors(&c, &d);
    ASSERT_EQ(Grue3Physics::GroupCount(), 2u);
    Grue3Physics::PairActors(&a, &c);
    EXPECT_EQ(Grue3Physics::GroupAt(0)->members.count, 4);
    EXPECT_EQ(Grue3Physics::GroupAt(1)->members.count, 0);
    EXPECT_EQ(c.group_index, 0u);
    EXPECT_EQ(d.group_index, 0u);
    Grue3Physics::PairActors(&b, &d);  // same group: nothing
    EXPECT_EQ(Grue3Physics::GroupAt(0)->members.count, 4);
    EXPECT_EQ(Grue3Physics::GroupAt(2), nullptr);
}

TEST(ActorGroups, StoreMemoryStaysFlatOverManyFrames) {
    GridScope scope;
    std::vector<std::unique_ptr<BallActor>> actors;
    for (int i = 0; i < 40; ++i) actors.push_back(std::make_unique<BallActor>(float(i), 0.0f, 0.5f));
    auto* grid = Grue3Physics::actor_grid();
    uint32_t capacity = 0, nodes = 0;
    for (int frame = 0; frame < 10000; ++frame) {
        for (int i = 0; i + 1 < 40; i += 2) Grue3Physics::PairActors(actors[i].get(), actors[i + 1].get());
        if (frame % 3 == 0) Grue3Physics::PairActors(actors[0].get(), actors[39].get());
        EXPECT_EQ(Grue3Physics::GroupCount(), 20u);
        Grue3Physics::ResetGroups();
        if (frame == 0) {
            capacity = grid->capacity;
            nodes = grid->nodes_made;
        }
        ASSERT_EQ(grid->capacity, capacity) << frame;
        ASSERT_EQ(grid->nodes_made, nodes) << frame;
        ASSERT_EQ(Grue3Physics::GroupCount(), 0u);
    }
    EXPECT_EQ(capacity, 32u);
    EXPECT_EQ(nodes, 80u);
    EXPECT_EQ(actors[5]->group_index, Grue3Physics::kNoGroup);
}

TEST(ActorGroups, DestroyingAMemberTakesItOutOfItsGroup) {
    GridScope scope;
    auto a = std::make_unique<BallActor>(0.0f, 0.0f, 1.0f);
    BallActor b(1, 0, 1);
    place(*a);
    place(b);
    Grue3Physics::PairActors(a.get(), &b);
    a.reset();
    EXPECT_EQ(Grue3Physics::GroupAt(0)->members.count, 1);
    EXPECT_EQ(Grue3Physics::GroupAt(0)->members.first->shape, &b);
    EXPECT_EQ(Grue3Physics::GroupAt(0)->pending.count, 1);
}

TEST(ActorGroups, NoGridAnswersNothing) {
    EXPECT_EQ(Grue3Physics::actor_grid(), nullptr);
    EXPECT_EQ(Grue3Physics::GroupCount(), 0u);
    EXPECT_EQ(Grue3Physics::GroupAt(0), nullptr);
    EXPECT_EQ(Grue3Physics::NewGroup(), Grue3Physics::kNoGroup);
}

}  // namespace actor_base_test
}  // namespace
