// Puffs, embers and smoke ribbons run by the object list: chains of child puffs, the ember's budget shared
// among its children, landing, slow motion, the light the puffs give and what one ribbon slice draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/render_context.h"
#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_explosion.h"
#include "src/minigame/26Shooting/shooting_obj.h"
#include "src/minigame/26Shooting/shooting_smoke_band_cube.h"
#include "src/minigame/26Shooting/shooting_water_ring.h"
#include "src/wanderer/random15.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

// Walks the list's own chain through `m_link.nextOwner`, so the result keeps list order, and the
// dynamic cast drops the other kinds of object. The pointers are borrowed: an update may end an
// object and leave its entry dangling, so collect again after updating.
template <class T>
std::vector<T*> ObjectsOf(const MGShootingObjList& list) {
    std::vector<T*> v;
    for (MGShootingObj* o = list.First(); o != nullptr; o = o->m_link.nextOwner)
        if (auto* t = dynamic_cast<T*>(o)) v.push_back(t);
    return v;
}

// The position matters to the callers: seen from the origin it lies 5 up and 10 along -z, which
// the light test turns into a unit direction and the drawing test into a view depth.
MGShootingExplosion::SetUpArg Puff(int32_t generations, float size = 1.0f, float brightness = 1.0f) {
    MGShootingExplosion::SetUpArg a;
    a.generations = generations;
    a.size = size;
    a.brightness = brightness;
    a.position = {0.0f, 5.0f, -10.0f, 1.0f};
    return a;
}

// The default height of 30 keeps an ember clear of the sea during these short runs, so it ends by
// its life alone; a test that wants a landing passes a negative y.
MGShootingExplosionSeed::SetUpArg Seed(int32_t life, int32_t budget, float y = 30.0f) {
    MGShootingExplosionSeed::SetUpArg a;
    a.life = life;
    a.budget = budget;
    a.position = {0.0f, y, 0.0f, 1.0f};
    a.velocity = {0.1f, 0.2f, 0.0f, 0.0f};
    return a;
}

// A draw with another stride, or one too short to hold vertex i, gives a zeroed vertex, so a wrong
// format shows up as failed expectations and not as a read past the buffer.
MGShootingSmokeVertex SmokeVertexOf(const zelk_test::recorded_draw& d, size_t i) {
    MGShootingSmokeVertex v{};
    if (d.stride == sizeof v && (i + 1) * sizeof v <= d.vertices.size())
        std::memcpy(&v, d.vertices.data() + i * sizeof v, sizeof v);
    return v;
}

}  // namespace

TEST(ShootingExplosion, PuffSpawnsOneChildPerGenerationLeft) {
    struct Case {
        int32_t generations;
        uint32_t made;
    };
    // Each child carries one generation fewer, so a puff set up with g generations accounts for g
    // + 1 puffs in all: 2 gives itself, a child and a grandchild.
    constexpr Case kCases[] = {{0, 1}, {1, 2}, {2, 3}};
    for (const Case& c : kCases) {
        g_Random15State = 99;
        MGShootingObjList list;
        // The counter runs on across tests, so only its growth over this case means anything.
        const uint32_t before = MGShootingExplosion::s_madeCount;
        ASSERT_EQ(MGShootingExplosion::Create(Puff(c.generations)), 1);
        int32_t frames = 0;
        while (!list.IsEmpty() && frames < 1000) list.Update(1.0f), ++frames;
        // The loop above gives up after 1000 frames, so a chain that never ends fails here and
        // does not hang the run.
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(MGShootingExplosion::s_madeCount - before, c.made) << c.generations;
        // Puffs are also reachable through a chain of their own, which has to be empty once the
        // list has let them go.
        EXPECT_EQ(MGShootingExplosion::First(), nullptr);
    }
}

TEST(ShootingExplosion, PuffRisesAndFadesOverItsLastSixtyFrames) {
    g_Random15State = 5;
    MGShootingObjList list;
    ASSERT_EQ(MGShootingExplosion::Create(Puff(0)), 1);
    MGShootingExplosion* e = MGShootingExplosion::First();
    ASSERT_NE(e, nullptr);
    EXPECT_GE(e->m_life, 60u);
    EXPECT_LE(e->m_life, 120u);
    EXPECT_EQ(e->m_spawnCountdown, 0u);
    EXPECT_EQ(e->m_passMask & 2u, 2u);
    const float y = e->m_position.y;
    list.Update(1.0f);
    // One update leaves 0.0013611112 * 0.96, about 0.0013067, hence the very tight tolerance.
    EXPECT_NEAR(e->m_velocity.y, 0.0013611112f * 0.96f, 1e-7f);
    EXPECT_GT(e->m_position.y, y);
    while (e->m_life > 30) list.Update(1.0f);
    // alpha = prod (life / (life + 1)) over the last frames: a straight fall to 0.
    EXPECT_NEAR(e->m_alpha, 30.0f / 60.0f, 1e-4f);
}

TEST(ShootingExplosion, SlowMotionHoldsTheTimersButNotTheMotion) {
    g_Random15State = 7;
    MGShootingObjList list;
    ASSERT_EQ(MGShootingExplosion::Create(Puff(2)), 1);
    ASSERT_EQ(MGShootingExplosionSeed::Create(Seed(40, 2)), 1);
    MGShootingExplosion* e = MGShootingExplosion::First();
    MGShootingExplosionSeed* s = ObjectsOf<MGShootingExplosionSeed>(list).at(0);
    const uint32_t life = e->m_life, countdown = e->m_spawnCountdown, seedLife = s->m_life;
    const float y = e->m_position.y;
    // Five half-speed updates amount to 2.5 full frames, so a timer that added up the time step
    // would have moved by now. The expectations below want the timers exactly where they started.
    for (int32_t i = 0; i < 5; ++i) list.Update(0.5f);
    EXPECT_EQ(e->m_life, life);
    EXPECT_EQ(e->m_spawnCountdown, countdown);
    EXPECT_EQ(s->m_life, seedLife);
    // The burst is set for half the ember's life: 40 / 2 = 20, still untouched.
    EXPECT_EQ(s->m_burstCountdown, 20u);
    EXPECT_NE(e->m_position.y, y);
    EXPECT_EQ(s->m_clock, 5.0f);  // the ribbon's clock counts updates
}

TEST(ShootingExplosion, EmberBudgetIsSharedAmongItsChildren) {
    // Several generator states are tried because the split of the budget is random, while the sum
    // checked below must hold for every split.
    for (uint32_t state : {1u, 77u, 4242u, 31000u}) {
        for (int32_t budget : {0, 1, 3}) {
            g_Random15State = state;
            MGShootingObjList list;
            ASSERT_EQ(MGShootingExplosionSeed::Create(Seed(20, budget)), 1);
            MGShootingExplosionSeed* parent = ObjectsOf<MGShootingExplosionSeed>(list).at(0);
            // A life of 20 puts the burst at 10. An ember without budget never arms the countdown,
            // so zero here means no burst at all.
            EXPECT_EQ(parent->m_burstCountdown, budget != 0 ? 10u : 0u);
            const uint32_t puffs = MGShootingExplosion::s_madeCount;
            // Exactly enough updates to reach the burst. The parent still has half its life left,
            // so it can be looked up and compared afterwards.
            for (int32_t i = 0; i < 10; ++i) list.Update(1.0f);
            std::vector<MGShootingExplosionSeed*> seeds = ObjectsOf<MGShootingExplosionSeed>(list);
            ASSERT_FALSE(seeds.empty());
            // Children join the list behind their parent, which is why the loop below starts at
            // index 1.
            ASSERT_EQ(seeds[0], parent);
            uint32_t shares = 0;
            for (size_t i = 1; i < seeds.size(); ++i) {
                // A child costs one unit plus whatever budget it is handed. A budget of 3 may
                // become one child carrying 2, two children carrying 1 and 0, or three carrying
                // nothing; each way the shares add up to 3.
                shares += seeds[i]->m_budget + 1;
                EXPECT_GE(seeds[i]->m_life, 14u);
                EXPECT_LE(seeds[i]->m_life, 45u);
            }
            EXPECT_EQ(shares, uint32_t(budget)) << state << " " << budget;
            // The burst also makes a single puff, however many children it throws.
            EXPECT_EQ(MGShootingExplosion::s_madeCount - puffs, budget != 0 ? 1u : 0u);
            if (budget == 3) {
                // The count includes the parent, so these bounds stand for one to three children.
                EXPECT_GE(seeds.size(), 2u);
                EXPECT_LE(seeds.size(), 4u);
            }
        }
    }
}

TEST(ShootingExplosion, LandedEmberEndsWhenItsLastSliceTurnsSixty) {
    g_Random15State = 11;
    MGShootingObjList list;
    ASSERT_EQ(MGShootingExplosionSeed::Create(Seed(5, 0)), 1);
    MGShootingExplosionSeed* s = ObjectsOf<MGShootingExplosionSeed>(list).at(0);
    // Four flying updates leave slices born at clock 0-3; the fifth lands the ember.
    for (int32_t i = 0; i < 5; ++i) list.Update(1.0f);
    EXPECT_EQ(s->m_life, 0u);
    EXPECT_EQ(s->NodeCount(), 4);
    // At clock 62 the slice born at 2 is 60 old and gone, while the one born at 3 is 59 old and
    // remains. The next update takes the clock to 63, which ends that slice and the ember with it.
    while (s->m_clock < 62.0f) {
        list.Update(1.0f);
        ASSERT_FALSE(list.IsEmpty()) << s->m_clock;
    }
    EXPECT_EQ(s->NodeCount(), 1);
    list.Update(1.0f);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(ShootingExplosion, EmberBelowTheSeaLands) {
    g_Random15State = 3;
    MGShootingObjList list;
    // The ember starts at -0.5 and climbs at 0.2, so it is still under the surface after one step.
    // Its life of 100 shows that the height ends it, not the timer.
    ASSERT_EQ(MGShootingExplosionSeed::Create(Seed(100, 0, -0.5f)), 1);
    ASSERT_EQ(ObjectsOf<MGShootingExplosionSeed>(list).size(), 1u);
    // The ember lands at once: its seed is left with nothing to show and the list lets it go in the same
    // update (so it is not read again here).
    list.Update(1.0f);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(ObjectsOf<MGShootingExplosionSeed>(list).empty());
}

TEST(ShootingExplosion, LightComesFromTheBrightPuffsOnly) {
    struct Case {
        float brightness, size;
        int32_t lit;
    };
    // The second and third cases share a brightness and differ only in size, so size must count
    // too. The products are 0.008, 0.008, 0.02 and 3, and only the last two give light.
    constexpr Case kCases[] = {{0.004f, 2.0f, 0}, {0.02f, 0.4f, 0}, {0.02f, 1.0f, 1}, {2.0f, 1.5f, 1}};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const Case& c : kCases) {
        g_Random15State = 1;
        MGShootingObjList list;
        float out = -1.0f;
        // Values no real answer could have: when nothing is lit, the query must return 0 and leave
        // both outputs as they were.
        ShootingVec4 dir = {9, 9, 9, 9};
        EXPECT_EQ(MGShootingExplosion::QueryLight(&out, &dir, identity), 0);  // no puff at all
        ASSERT_EQ(MGShootingExplosion::Create(Puff(0, c.size, c.brightness)), 1);
        EXPECT_EQ(MGShootingExplosion::QueryLight(&out, &dir, identity), c.lit) << c.brightness;
        if (c.lit == 0) {
            EXPECT_EQ(out, -1.0f);
            EXPECT_EQ(dir.x, 9.0f);
        } else {
            EXPECT_FLOAT_EQ(out, c.brightness * c.size);
            const float len = std::sqrt(5.0f * 5.0f + 10.0f * 10.0f);
            EXPECT_NEAR(dir.y, 5.0f / len, 1e-5f);
            EXPECT_NEAR(dir.z, -10.0f / len, 1e-5f);
        }
    }
}

TEST(ShootingExplosion, PuffDrawsOneViewSpaceQuad) {
    g_Random15State = 21;
    MGShootingObjList list;
    ASSERT_EQ(MGShootingExplosion::Create(Puff(0, 2.0f, 1.5f)), 1);
    MGShootingExplosion* e = MGShootingExplosion::First();
    zelk_test::recording_context recording;
    vqd::render_context* ctx = recording.context();
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) ctx->transform.view.m[r][c] = r == c ? 1.0f : 0.0f;
    // Moves the view 3 back along z, so the puff at -10 must come out at -13 in the vertices,
    // which shows they are already in view space.
    ctx->transform.view.m[3][2] = -3.0f;
    e->Draw(1);
    const std::vector<zelk_test::recorded_draw> draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].count, 4u);
    for (int32_t k = 0; k < 4; ++k) {
        const MGShootingSmokeVertex v = SmokeVertexOf(draws[0], size_t(k));
        // The two low bits of k pick the corner: bit 0 the side along `m_axisU`, bit 1 the side
        // along `m_axisV`. Vertex 2, for example, is su = -1, sw = 1.
        const float su = (k & 1) != 0 ? 1.0f : -1.0f, sw = (k & 2) != 0 ? 1.0f : -1.0f;
        EXPECT_NEAR(v.position[0], 0.0f + 2.0f * (su * e->m_axisU.x + sw * e->m_axisV.x), 1e-5f) << k;
        EXPECT_NEAR(v.position[2], -13.0f, 1e-5f);
        EXPECT_FLOAT_EQ(v.angleA, su * 1.5707964f);
        EXPECT_FLOAT_EQ(v.angleB, sw * 1.5707964f);
        EXPECT_FLOAT_EQ(v.heat, 1.5f);
        EXPECT_EQ(v.colour, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(v.u, e->m_windowU + su * e->m_window);
    }
    // The view the world draws with is given back.
    EXPECT_FLOAT_EQ(ctx->transform.view.m[3][2], -3.0f);
}

TEST(ShootingExplosion, RibbonWithOneSliceDrawsFourVertices) {
    g_Random15State = 8;
    MGShootingObjList list;
    ASSERT_EQ(MGShootingExplosionSeed::Create(Seed(50, 0)), 1);
    MGShootingExplosionSeed* s = ObjectsOf<MGShootingExplosionSeed>(list).at(0);
    {
        zelk_test::recording_context recording;
        s->Draw(1);
        EXPECT_TRUE(recording.draws().empty());  // no slice yet
    }
    list.Update(1.0f);
    ASSERT_EQ(s->NodeCount(), 1);
    zelk_test::recording_context recording;
    s->Draw(1);
    const std::vector<zelk_test::recorded_draw> draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].count, 4u);
    // The strip starts with a pair at the ember's present ends, followed by a pair for its one
    // slice, so index 0 is the head and index 2 the tail.
    const MGShootingSmokeVertex head = SmokeVertexOf(draws[0], 0);
    const MGShootingSmokeVertex oldest = SmokeVertexOf(draws[0], 2);
    EXPECT_FLOAT_EQ(head.angleA, -1.5707964f);
    EXPECT_FLOAT_EQ(head.heat, s->m_width);
    EXPECT_EQ(head.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(oldest.angleA, 1.5707964f);
    EXPECT_FLOAT_EQ(SmokeVertexOf(draws[0], 3).angleB, 1.5707964f);
    EXPECT_EQ(oldest.colour >> 24, 255u);
    EXPECT_FLOAT_EQ(head.position[1], s->m_endA.y);
}

TEST(ShootingExplosion, CubeRibbonLetsGoOfAClearedCube) {
    g_Random15State = 2;
    // Declared before the list, so it is destroyed after it and the ribbon never outlives the
    // world its cube belongs to.
    auto world = std::make_unique<MGShootingCubeWorld>();
    MGShootingObjList list;
    MGShootingCubeParts parts;
    // The bits of i give the corner's x, y and z, so i = 5 is (1, 10, 1) and the eight make a unit
    // cube standing at height 10.
    for (int32_t i = 0; i < 8; ++i)
        parts.corners[i] = world->CreateVertex({float(i & 1), 10.0f + float((i >> 1) & 1), float((i >> 2) & 1), 0.0f});
    MGShootingCube* cube = world->CreateCube(parts);
    for (MGShootingCubeVertex* v : parts.corners) v->Release();
    ASSERT_EQ(MGShootingSmokeBandCube::Create({100, cube}), 1);
    MGShootingSmokeBandCube* band = ObjectsOf<MGShootingSmokeBandCube>(list).at(0);
    // Halfway between the corners at x = 0 and x = 1.
    EXPECT_FLOAT_EQ(band->m_endB.x, 0.5f);
    list.Update(1.0f);
    EXPECT_EQ(band->NodeCount(), 1);
    cube->Release();
    // Releasing the cube must clear the ribbon's pointer to it, since the ribbon goes on being
    // updated afterwards.
    EXPECT_EQ(band->m_cube, nullptr);
    list.Update(1.0f);
    EXPECT_EQ(band->NodeCount(), 1);  // coasting adds no slice
    // Without a cube the ribbon narrows by a tenth in an update, here from 2 to 1.8.
    EXPECT_FLOAT_EQ(band->m_width, 2.0f * 0.9f);
}

TEST(ShootingExplosion, WithoutAListNothingIsLeftBehind) {
    // Creation relies on a current list, so this holds only if the lists of earlier tests withdrew
    // themselves when destroyed.
    ASSERT_EQ(MGShootingObjList::Current(), nullptr);
    EXPECT_EQ(MGShootingExplosion::Create(Puff(2)), 0);
    EXPECT_EQ(MGShootingExplosion::First(), nullptr);
    EXPECT_EQ(MGShootingExplosionSeed::Create(Seed(10, 1)), 0);
    float b = 0.0f;
    ShootingVec4 d;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(MGShootingExplosion::QueryLight(&b, &d, identity), 0);
}

namespace {

// Every eighth explosion set up since the program started spreads a ring over the sea at its position,
// its life and growth taken from the next two draws.
TEST(ShootingExplosion, EveryEighthPuffSpreadsAWaterRingWhereItIs) {
    // Nothing passes the environment to the puffs, yet their rings land in `m_rings`, so it has to
    // exist before the first puff is made.
    MGShootingEnvironment env;
    MGShootingObjList list;
    const uint32_t saved = MGShootingExplosion::s_madeCount;
    // From 6 the first puff makes the count 7 and the second 8, so the run crosses two multiples
    // of eight in ten puffs.
    MGShootingExplosion::s_madeCount = 6;
    std::vector<int32_t> rings;
    MGShootingExplosion::SetUpArg a = Puff(0);
    std::vector<uint32_t> ringDraws;
    for (int32_t i = 0; i < 10; ++i) {
        a.position.x = float(i);
        const uint32_t before = g_Random15State;
        ASSERT_EQ(MGShootingExplosion::Create(a), 1);
        if (env.m_rings.Count() > (rings.empty() ? 0 : rings.back())) {
            ringDraws.clear();
            // Replays the generator from its state before the puff until it meets the present
            // state, collecting each draw the puff used. From state 0 it would give 127, then
            // 10922. The cap stops the replay if the states never meet.
            for (uint32_t x = before; x != g_Random15State && ringDraws.size() < 4096;) {
                x = (x * 85u + 127u) & 0x7FFFu;
                ringDraws.push_back(x);
            }
        }
        rings.push_back(env.m_rings.Count());
    }
    // Made counts 7 to 16: rings at the 8th and the 16th.
    EXPECT_EQ(rings, (std::vector<int32_t>{0, 1, 1, 1, 1, 1, 1, 1, 1, 2}));
    ASSERT_NE(env.m_rings.head, nullptr);
    const MGShootingWaterRing* first = env.m_rings.head;
    const MGShootingWaterRing* second = env.m_rings.tail;
    EXPECT_FLOAT_EQ(first->centre.x, 1.0f);
    EXPECT_FLOAT_EQ(second->centre.x, 9.0f);
    EXPECT_FLOAT_EQ(second->centre.y, a.position.y);
    EXPECT_FLOAT_EQ(second->centre.z, a.position.z);
    EXPECT_FLOAT_EQ(second->radius, 1.0f);
    bool drawn = false;
    // The ring's draws sit somewhere among the puff's own, so each neighbouring pair is tried: the
    // first must give the life, between 12 and 66, and the next the growth. Exact equality works
    // because the same float arithmetic is repeated.
    for (size_t k = 0; k + 1 < ringDraws.size() && !drawn; ++k)
        drawn = second->life == (0.9f * (float(ringDraws[k]) / 32767.0f) + 0.2f) * 60.0f &&
                second->growth == (float(ringDraws[k + 1]) / 32767.0f + 1.0f) * 0.56666666f;
    EXPECT_TRUE(drawn) << second->life << " " << second->growth;
    list.DestroyAll();
    // The counter is shared by the whole program, so the value found at the start is put back for
    // later tests.
    MGShootingExplosion::s_madeCount = saved;
}

}  // namespace
