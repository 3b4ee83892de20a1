// The actor base, the actor grid and the group store.
#include "engine/physics/actor_base.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/collision/shape_math.h"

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
    // On the grid's far edge itself: the last column and row, not one past them.
    BallActor edge(2048.5f, 2048.5f, 0.5f);  // its lower corner on the edge
    place(edge);
    EXPECT_EQ(edge.cell_code, 2047u | (2047u << 11));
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

// The shapes of a cell in walk order (head, then its list), each checked against the links it walks by.
std::vector<const ActorShape*> cell_walk(const ActorShape& in_cell) {
    std::vector<const ActorShape*> out;
    const ActorShape* head = Grue3Physics::GridFindHead(Grue3Physics::actor_grid(), in_cell.grid_level, in_cell.cell_code);
    if (head == nullptr) return out;
    out.push_back(head);
    const ActorShape* previous = nullptr;
    for (const ActorShape* s = head->cell_first; s != nullptr; s = s->chain_next) {
        EXPECT_EQ(s->cell_head, head);
        EXPECT_EQ(s->chain_previous, previous);
        EXPECT_EQ(s->cell_code, head->cell_code);
        previous = s;
        out.push_back(s);
    }
    EXPECT_EQ(head->cell_last, previous);
    EXPECT_EQ(head->cell_count, int32_t(out.size() - 1));
    return out;
}

// Moves that keep a shape in its cell re-file it in place; the cells must come out in the order that taking
// each moved shape out and entering it again gives. Twin shapes 654 m away (327 cells of 2 m) take the same
// moves, re-filed that way, and every cell's walk is compared after every step. At that distance a twin's
// cell hashes to its original's bucket, so the heads also swap places in shared bucket chains.
TEST(ActorMove, ReFilingInPlaceKeepsTheOrderOfTakingOutAndEnteringAgain) {
    GridScope scope;
    constexpr int kShapes = 10;
    constexpr float kTwin = 654.0f;
    std::vector<std::unique_ptr<BallActor>> fast, plain;
    for (int i = 0; i < kShapes; ++i) {
        const float x = 0.5f + 0.5f * float(i % 6), z = 0.3f + 1.1f * float(i / 6);
        fast.push_back(std::make_unique<BallActor>(x, z, 0.4f));
        plain.push_back(std::make_unique<BallActor>(x + kTwin, z, 0.4f));
        place(*fast.back());
        place(*plain.back());
    }
    auto index_of = [](const std::vector<std::unique_ptr<BallActor>>& set, const ActorShape* s) {
        for (int i = 0; i < kShapes; ++i)
            if (set[i].get() == s) return i;
        return -1;
    };
    // A fixed walk of moves: mostly within the cell, some across a border, disabling and enabling, retyping.
    uint32_t seed = 12345u;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    uint32_t same_cell = 0;
    for (int step = 0; step < 3000; ++step) {
        const int i = int(next(kShapes));
        BallActor& a = *fast[i];
        BallActor& b = *plain[i];
        const uint32_t what = next(20);
        if (what == 0) {
            if (a.state & Grue3Physics::kStateDisabled) {
                a.Enable();
                b.Enable();
            } else {
                a.Disable();
                b.Disable();
            }
            continue;
        }
        if (what == 1) {
            const uint32_t t = a.actor_type ^ 1u;
            a.SetActorType(t);
            b.SetActorType(t);
            continue;
        }
        // Within 0.45..5.95 x 0.05..3.95 m: nine cells of 2 m.
        const float step_size = what < 5 ? 1.5f : 0.2f;
        float x = a.start.x + (float(next(1000)) / 999.0f - 0.5f) * step_size;
        float z = a.start.z + (float(next(1000)) / 999.0f - 0.5f) * step_size;
        x = x < 0.45f ? 0.45f : (x > 5.95f ? 5.95f : x);
        z = z < 0.05f ? 0.05f : (z > 3.95f ? 3.95f : z);
        const vec4 motion{float(next(3)) * 0.01f, 0, 0, 0};
        const uint32_t cell_before = a.cell_code;
        Grue3Physics::Move(&a, vec4{x, 0, z, 0.4f}, motion);
        if (a.cell_code == cell_before && cell_before != Grue3Physics::kNoCell) ++same_cell;
        // The twin: out of the grid first, so its move enters it afresh.
        Grue3Physics::GridRemove(Grue3Physics::actor_grid(), &b);
        Grue3Physics::Move(&b, vec4{x + kTwin, 0, z, 0.4f}, motion);
        for (int k = 0; k < kShapes; ++k) {
            ASSERT_EQ(fast[k]->cell_code == Grue3Physics::kNoCell, plain[k]->cell_code == Grue3Physics::kNoCell) << step;
            if (fast[k]->cell_code == Grue3Physics::kNoCell) continue;
            const std::vector<const ActorShape*> fw = cell_walk(*fast[k]), pw = cell_walk(*plain[k]);
            ASSERT_EQ(fw.size(), pw.size()) << "step " << step << " shape " << k;
            for (size_t n = 0; n < fw.size(); ++n)
                ASSERT_EQ(index_of(fast, fw[n]), index_of(plain, pw[n])) << "step " << step << " shape " << k << " at " << n;
            EXPECT_EQ(Grue3Physics::GridFindCell(Grue3Physics::actor_grid(), fast[k]->grid_level, fast[k]->cell_code, 2) == nullptr,
                      Grue3Physics::GridFindCell(Grue3Physics::actor_grid(), plain[k]->grid_level, plain[k]->cell_code, 2) == nullptr);
        }
    }
    for (int k = 0; k < kShapes; ++k)
        if (fast[k]->cell_code != Grue3Physics::kNoCell) {
            EXPECT_EQ(Grue3Physics::GridBucketIndex(fast[k]->grid_level, fast[k]->cell_code),
                      Grue3Physics::GridBucketIndex(plain[k]->grid_level, plain[k]->cell_code));
        }
    EXPECT_GT(same_cell, 1000u);  // the walk mostly stays in its cells, the case re-filed in place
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

// A level's type bits follow the shapes entered there, their leaving and their type changes; a walk
// skips a level whose bits miss its mask, so a stale bit would hide a shape from it.
TEST(ActorGrid, LevelTypesFollowEntriesRemovalsAndTypeChanges) {
    GridScope scope;
    const auto* grid = Grue3Physics::actor_grid();
    constexpr uint32_t kObjects = 1u << Grue3Physics::kActorObject, kCharacters = 1u << Grue3Physics::kActorCharacter;
    BallActor small(0.5f, 0.5f, 0.4f, Grue3Physics::kActorObject), other(0.6f, 0.5f, 0.4f, Grue3Physics::kActorObject);
    BallActor big(100, 100, 100.0f, Grue3Physics::kActorCharacter);
    place(small);
    place(other);
    place(big);
    ASSERT_EQ(small.grid_level, 11u);
    ASSERT_EQ(big.grid_level, 4u);
    struct Check {
        uint32_t level, mask;
        bool holds;
    };
    auto expect = [&](const char* when, std::initializer_list<Check> checks) {
        for (const Check& c : checks)
            EXPECT_EQ(Grue3Physics::GridLevelHolds(grid, c.level, c.mask), c.holds) << when << " level " << c.level << " mask " << c.mask;
    };
    expect("entered", {{11, kObjects, true}, {11, kCharacters, false}, {4, kCharacters, true}, {4, kObjects, false},
                       {7, Grue3Physics::kListAll, false}, {3, Grue3Physics::kListAll, false}});
    small.SetActorType(Grue3Physics::kActorCharacter);
    expect("one of two retyped", {{11, kObjects, true}, {11, kCharacters, true}});
    Grue3Physics::GridRemove(Grue3Physics::actor_grid(), &other);
    expect("the other object left", {{11, kObjects, false}, {11, kCharacters, true}});
    small.Disable();  // leaves the grid
    big.SetActorType(Grue3Physics::kActorObject);
    expect("all gone or retyped", {{11, Grue3Physics::kListAll, false}, {4, kObjects, true}, {4, kCharacters, false}});
    small.Enable();
    place(small);  // enters again with its new type
    expect("entered again", {{11, kCharacters, true}, {11, kObjects, false}});
    // A type changed while out of the grid is counted when the shape enters.
    Grue3Physics::GridRemove(Grue3Physics::actor_grid(), &big);
    big.SetActorType(Grue3Physics::kActorCharacter);
    place(big);
    expect("retyped outside", {{4, kCharacters, true}, {4, kObjects, false}});
}

// An actor whose pair answers come from a table of (this, other) -> t, counting every ask. Its point is its
// start, the other point the other's start and the normal the unit vector between them, as a real pair
// routine answers two shapes apart.
class TableActor : public BallActor {
public:
    TableActor(float x, uint32_t id, const float (*table)[4], int (*asks)[4])
        : BallActor(x, 0.0f, 1.0f), id_(id), table_(table), asks_(asks) {}
    int CollideShape(vec4* point, vec4* other_point, vec4* normal, float* t, const ActorShape& other) const override {
        const uint32_t o = static_cast<const TableActor&>(other).id_;
        ++asks_[id_][o];
        if (!(table_[id_][o] > 0.0f)) return 0;
        *point = start;
        *other_point = other.start;
        *normal = ct::safe_normalize(ct::with_w(other.start - start, 0.0f));
        *t = table_[id_][o];
        return 1;
    }
    uint32_t id_;

private:
    const float (*table_)[4];
    int (*asks_)[4];
};

// Four actors ten apart in one group: the nearest pending pair goes first, each round looks again, and
// every ordered pair is asked once however many rounds look at it. The table is lopsided (B->C is 0.1,
// C->B 0.7), so an answer filed under the reversed pair would change which pairs meet.
TEST(ActorGroups, ResolvingPicksTheNearestPairAndAsksEachPairOnce) {
    GridScope scope;
    float table[4][4] = {
        {0, 0.5f, 0, 0},     // A -> B
        {0.9f, 0, 0.1f, 0},  // B -> A, B -> C
        {0, 0.7f, 0, 0},     // C -> B
        {0, 0, 0.3f, 0},     // D -> C
    };
    int asks[4][4] = {};
    TableActor a(0, 0, table, asks), b(10, 1, table, asks), c(20, 2, table, asks), d(30, 3, table, asks);
    for (TableActor* x : {&a, &b, &c, &d}) place(*x);
    Grue3Physics::PairActors(&a, &b);
    Grue3Physics::PairActors(&b, &c);
    Grue3Physics::PairActors(&c, &d);
    ASSERT_EQ(Grue3Physics::GroupCount(), 1u);
    Grue3Physics::ResolveGroups(1);
    // Round 1: B meets C (0.1) at equal ranks: both are pushed back along the pair's normal and outrank
    // the rest. Round 2: D meets C (0.3) and moves; C outranks it and stays. Round 3: A meets B (0.5).
    EXPECT_FLOAT_EQ(b.contact_normal.x, -1.0f);
    EXPECT_FLOAT_EQ(c.contact_normal.x, 1.0f);
    for (const TableActor* x : {&a, &b, &c, &d}) {
        EXPECT_TRUE(x->state & Grue3Physics::kStateMovedByPair) << x->id_;
        EXPECT_EQ(x->rank, 0xFFFFFFFFu) << x->id_;
        EXPECT_EQ(x->group_index, Grue3Physics::kNoGroup) << x->id_;
    }
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t s = 0; s < 4; ++s) EXPECT_EQ(asks[r][s], r == s ? 0 : 1) << r << " -> " << s;
    EXPECT_EQ(Grue3Physics::GroupCount(), 0u);
    auto* grid = Grue3Physics::actor_grid();
    uint32_t free_nodes = 0;
    for (Grue3Physics::ActorGroupNode* n = grid->free_nodes; n != nullptr; n = n->next) ++free_nodes;
    EXPECT_EQ(free_nodes, grid->nodes_made);  // every node is back for reuse

    // The next frame's group of the same four asks afresh: only A -> D meets now.
    std::memset(table, 0, sizeof(table));
    std::memset(asks, 0, sizeof(asks));
    table[0][3] = 0.2f;
    for (TableActor* x : {&a, &b, &c, &d}) place(*x);
    Grue3Physics::PairActors(&a, &b);
    Grue3Physics::PairActors(&b, &c);
    Grue3Physics::PairActors(&c, &d);
    Grue3Physics::ResolveGroups(1);
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t s = 0; s < 4; ++s) EXPECT_EQ(asks[r][s], r == s ? 0 : 1) << "next frame " << r << " -> " << s;
    EXPECT_TRUE(a.state & Grue3Physics::kStateMovedByPair);
    EXPECT_TRUE(d.state & Grue3Physics::kStateMovedByPair);
    EXPECT_FALSE(b.state & Grue3Physics::kStateMovedByPair);
    EXPECT_FALSE(c.state & Grue3Physics::kStateMovedByPair);
}

// Two actors of equal rank overlapping by 0.5 each step back by half the overlap along their pair's normal, and
// their smoothed positions start to follow; a sliver of overlap moves neither.
TEST(ActorGroups, EqualRanksShareTheOverlap) {
    struct Case {
        float apart, a_x, b_x;
    };
    for (const Case k : {Case{1.5f, -0.25f, 1.75f}, Case{1.995f, 0.0f, 1.995f}}) {
        SCOPED_TRACE(k.apart);
        GridScope scope;
        const float table[4][4] = {{0, 0.5f, 0, 0}, {0.5f, 0, 0, 0}, {}, {}};
        int asks[4][4] = {};
        TableActor a(0, 0, table, asks), b(k.apart, 1, table, asks);
        place(a);
        place(b);
        Grue3Physics::PairActors(&a, &b);
        Grue3Physics::ResolveGroups(1);
        EXPECT_TRUE(a.state & Grue3Physics::kStateMovedByPair);
        EXPECT_NEAR(a.position.x, k.a_x, 1e-5f);
        EXPECT_NEAR(b.position.x, k.b_x, 1e-5f);
        if (k.a_x == 0.0f) continue;
        // The smoothed position starts from the start: a third of the way to the target, damped by 0.75.
        EXPECT_NEAR(a.smoothed_velocity.x, -0.25f / 3.0f * 0.75f, 1e-6f);
        EXPECT_NEAR(a.smoothed_position.x, -0.25f / 3.0f * 0.75f, 1e-6f);
        EXPECT_NEAR(a.smoothed_target.x, -0.25f, 1e-6f);
    }
}

TEST(ActorGroups, NoGridAnswersNothing) {
    EXPECT_EQ(Grue3Physics::actor_grid(), nullptr);
    EXPECT_EQ(Grue3Physics::GroupCount(), 0u);
    EXPECT_EQ(Grue3Physics::GroupAt(0), nullptr);
    EXPECT_EQ(Grue3Physics::NewGroup(), Grue3Physics::kNoGroup);
}

}  // namespace actor_base_test
}  // namespace
