// The second gallery's puffs and embers: the manager's list, timers that count one per update whatever
// the step, puffs without buoyancy pushed out of the ground, embers landing on their stored ground plane
// and handing the ground under the burst to their children.
#include "src/minigame/31Shooting2/shooting2_explosion.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_explosion_mngr.h"

using namespace MGShooting;

namespace {

// Walks the list through its owner links and keeps only objects whose dynamic type matches, in
// list order. The pointers are borrowed, and an Update can remove objects, so take a new vector
// after each one.
template <class T>
std::vector<T*> ObjectsOf(const MGShooting2ObjList& list) {
    std::vector<T*> v;
    for (MGShooting2Obj* o = list.First(); o != nullptr; o = o->m_link.nextOwner)
        if (auto* t = dynamic_cast<T*>(o)) v.push_back(t);
    return v;
}

// Counts through the manager's own links, which are separate from the object list's, so the two
// counts can be checked against each other.
int32_t ListedPuffs(const MGShooting2ExplosionMngr& m) {
    int32_t n = 0;
    for (const MGShooting2Explosion* e = m.First(); e != nullptr; e = e->Next()) ++n;
    return n;
}

MGShooting2Explosion::SetUpArg Puff(int32_t generations, float y = 5.0f) {
    MGShooting2Explosion::SetUpArg a;
    a.generations = generations;
    a.size = 1.0f;
    a.brightness = 1.0f;
    // w is left at 0 on purpose for the check that Create stores the position with w = 1.
    a.position = {0.0f, y, -10.0f, 0.0f};
    return a;
}

TEST(Shooting2Explosion, PuffsJoinTheManagerAndCountOneFramePerUpdate) {
    const struct {
        int32_t generations;
        // The first puff counts too: 0 generations give 1 puff, 2 generations give 2 more, so 3.
        int32_t puffsMade;
    } cases[] = {{0, 1}, {2, 3}};
    for (const auto& c : cases) {
        MGShooting2ExplosionMngr mngr;
        MGShooting2ObjList list;
        // Create takes neither the manager nor the list, so both must be alive before it is
        // called.
        ASSERT_EQ(MGShooting2Explosion::Create(Puff(c.generations)), 1);
        MGShooting2Explosion* first = mngr.First();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->m_passMask, 1u << 1);
        EXPECT_EQ(first->m_position.w, 1.0f);
        const uint32_t life = first->m_life;
        int32_t made = 1;
        // Half-speed steps still move every timer by a whole frame.
        for (int32_t frame = 0; frame < 400 && !list.IsEmpty(); ++frame) {
            const int32_t before = ListedPuffs(mngr);
            list.Update(0.5f);
            if (frame == 0) {
                EXPECT_EQ(first->m_life, life - 1);
                EXPECT_EQ(first->m_velocity.y, 0.0f) << "no buoyancy";
            }
            const int32_t after = int32_t(ObjectsOf<MGShooting2Explosion>(list).size());
            EXPECT_EQ(after, ListedPuffs(mngr));
            if (after > before) made += after - before;
        }
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(made, c.puffsMade) << c.generations;
        EXPECT_EQ(mngr.First(), nullptr);
    }
}

TEST(Shooting2Explosion, APuffInsideTheGroundIsPushedOutAndBounces) {
    MGShooting2ExplosionMngr mngr;
    MGShooting2Environment env;  // no heightfield: the plane y = 0
    MGShooting2ObjList list;
    // The centre starts one unit below the plane y = 0. No Update runs in this test, so the push
    // and the bounce happen within Create.
    MGShooting2Explosion::SetUpArg a = Puff(0, -1.0f);
    a.velocity = {0.1f, -0.2f, 0.0f, 0.5f};
    ASSERT_EQ(MGShooting2Explosion::Create(a), 1);
    const MGShooting2Explosion* e = mngr.First();
    EXPECT_FLOAT_EQ(e->m_position.y, 0.5f) << "half its size above the ground";
    // Only the part along the ground normal is reversed, -0.2 to 0.2; the sideways 0.1 is kept.
    EXPECT_FLOAT_EQ(e->m_velocity.y, 0.2f);
    EXPECT_FLOAT_EQ(e->m_velocity.x, 0.1f);
    EXPECT_EQ(e->m_velocity.w, 0.0f);
}

TEST(Shooting2ExplosionSeed, LandsOnItsPlaneAndTheBurstSharesTheBudget) {
    MGShooting2ExplosionMngr mngr;
    MGShooting2Environment env;
    MGShooting2ObjList list;
    MGShooting2ExplosionSeed::SetUpArg high;
    high.life = 40;
    high.budget = 3;
    high.position = {0.0f, 30.0f, 0.0f, 1.0f};
    // The plane holds its normal in xyz and its offset in w: height 30 - 100 = -70, which is
    // negative and so below ground.
    high.plane = {0.0f, 1.0f, 0.0f, -100.0f};  // the ember is already below this ground
    ASSERT_EQ(MGShooting2ExplosionSeed::Create(high), 1);
    auto seeds = ObjectsOf<MGShooting2ExplosionSeed>(list);
    ASSERT_EQ(seeds.size(), 1u);
    EXPECT_EQ(seeds[0]->m_passMask, 1u << 1);
    list.Update(1.0f);
    // Landed at once: its life ends and the list lets it go in the same update.
    EXPECT_TRUE(ObjectsOf<MGShooting2ExplosionSeed>(list).empty()) << "landed at once";

    // The first list is still alive, yet the next ember lands in this one, so new objects go to
    // the list made last.
    MGShooting2ObjList other;
    high.plane = {0.0f, 1.0f, 0.0f, 0.0f};
    ASSERT_EQ(MGShooting2ExplosionSeed::Create(high), 1);
    MGShooting2ExplosionSeed* seed = ObjectsOf<MGShooting2ExplosionSeed>(other)[0];
    EXPECT_EQ(seed->m_burstCountdown, 20u);
    // Twenty updates use up the countdown of 20. Counted by step, 20 * 0.25 would amount to only 5
    // and no burst would come.
    for (int32_t i = 0; i < 20; ++i) other.Update(0.25f);
    auto after = ObjectsOf<MGShooting2ExplosionSeed>(other);
    // The parent is still listed, so 2 to 4 embers mean 1 to 3 children, and a budget of 3 allows
    // no more.
    ASSERT_GE(after.size(), 2u);
    EXPECT_LE(after.size(), 4u);
    uint32_t shares = 0;
    for (MGShooting2ExplosionSeed* s : after) {
        if (s == seed) continue;
        // A child costs one unit plus the budget it carries: one child with 2 left or three with 0
        // both add up to 3.
        shares += s->m_budget + 1;
        EXPECT_EQ(s->m_plane.y, 1.0f) << "the ground under the burst";
        EXPECT_EQ(s->m_plane.w, 0.0f);
    }
    EXPECT_EQ(shares, 3u);
    EXPECT_EQ(ListedPuffs(mngr), 1) << "the burst's puff";
}

}  // namespace
