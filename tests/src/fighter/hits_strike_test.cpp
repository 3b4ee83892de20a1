// Strike detection between fighters: swept body points, reach, sides and the per-swing memory.
#include <gtest/gtest.h>

#include <vector>

#include "src/action/action_manager.h"
#include "src/fighter/fighter_sounds.h"
#include "src/effect/body_effect_modules.h"
#include "src/effect/effect_body_damage.h"
#include "src/human_draw.h"
#include "src/motion/human_motion.h"
#include "src/msg/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/save_data/protagonist_record.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/graphics_fixture.h"

namespace {

using hits_test::HitsFighter;

// A fighter whose body points are small spheres standing still around its root at fixed heights.
class HitsStriker : public HitsFighter {
public:
    using HitsFighter::HitsFighter;
    float reach = 0.0f;  // how far the striking point 3 sweeps forward (+z) this frame
    // The striker takes the player's side: its opponents are the enemies.
    int32_t IsOpponentRole(int32_t r) const override { return r == kRoleEnemy || r == kRoleNamedEnemy ? 1 : 0; }
    int32_t GetBodyPointSweep(int32_t point, StrikeSegment* out) const override {
        EntityVec4 p;
        const_cast<HitsStriker*>(this)->GetPosition(&p);
        const float h = 0.1f * float(point);
        for (int32_t i = 0; i < 4; ++i) out->start[i] = out->end[i] = 0.0f;
        out->start[0] = out->end[0] = p.x;
        out->start[1] = out->end[1] = p.y + h;
        out->start[2] = out->end[2] = p.z;
        if (point == 3) out->end[2] = p.z + reach;
        out->radius = 0.1f;
        return point < 6 ? 1 : 0;
    }
};

struct HitsStrikeScene {
    zelk_test::TestFighterSlots slots;
    HitsStriker player{kRolePlayer};
    HitsStriker enemy{kRoleEnemy};
    HitsStrikeScene(float distance) {
        slots.Place(0, &player, kRolePlayer);
        slots.Place(1, &enemy, kRoleEnemy);
        enemy.m_position.z = distance;
        player.Strike(0x0014, 20, 0x80000000u >> 3);
        player.reach = distance;
    }
};

TEST(HitsStrike, ASwingRegistersEachTouchedPointButResolvesOnce) {
    HitsStrikeScene s(1.0f);
    s.player.UpdateObjectInteraction();
    EXPECT_NE(s.enemy.hitMaskAttack & SlotBit(0), 0u);
    EXPECT_NE(s.enemy.struckPoints & (0x80000000u >> 3), 0u);
    EXPECT_NE(s.enemy.struckPoints & (0x80000000u >> 2), 0u);  // neighbouring points touched too
    EXPECT_NE(s.enemy.contactWord & (0x80000000u >> 3), 0u);
    s.enemy.ResolveHits();
    EXPECT_EQ(s.enemy.pendingDamage, 20);
    // The same swing does not strike again, on this frame nor on the next while its window stays open.
    s.enemy.hitMaskAttack = 0;
    s.player.UpdateObjectInteraction();
    EXPECT_EQ(s.enemy.hitMaskAttack, 0u);
    s.player.UpdateStateChange();
    s.player.UpdateObjectInteraction();
    EXPECT_EQ(s.enemy.hitMaskAttack, 0u);
    // A frame with the window shut ends the swing: the next window strikes again.
    s.player.SetAttackOverride(0, 0, 0);
    s.player.UpdateStateChange();
    s.player.Strike(0x0014, 20, 0x80000000u >> 3);
    s.player.UpdateObjectInteraction();
    EXPECT_NE(s.enemy.hitMaskAttack & SlotBit(0), 0u);
}

// A swing strikes nothing while the game is paused or before the striker's model has loaded, and never a
// victim that is hidden or that the pause leaves untouchable.
TEST(HitsStrike, NoStrikeWhilePausedUnloadedOrAtAHiddenVictim) {
    struct Case {
        const char* what;
        bool paused, unloaded, hidden;
        bool struck;
    };
    const Case cases[] = {
        {"a plain swing", false, false, false, true},
        {"the game is paused", true, false, false, false},
        {"the striker's draw is not ready", false, true, false, false},
        {"the victim is hidden", false, false, true, false},
    };
    for (const Case& c : cases) {
        HitsStrikeScene s(1.0f);
        CActionManager actions;
        CActionManager* saved = g_pActionManager;
        g_pActionManager = &actions;
        if (c.paused) actions.m_currentOrder = &actions.m_passOrders[ePassOrderPaused];
        if (c.unloaded && s.player.m_humanDraw != nullptr) s.player.m_humanDraw->m_state = CHumanDraw::kReady - 1;
        if (c.hidden) s.enemy.SetHidden(0);
        s.player.UpdateObjectInteraction();
        EXPECT_EQ((s.enemy.hitMaskAttack & SlotBit(0)) != 0, c.struck) << c.what;
        if (c.hidden) s.enemy.SetHidden(1);
        g_pActionManager = saved;
    }
}

// The striking point of the attacker is marked by the blow, the more the weaker the victim already is:
// (1 - health / maximum) squared, strong enough to mark a clean body above one half.
TEST(HitsStrike, TheStrikingBodyPointIsMarkedByAWeakVictim) {
    zelk_test::ScopedGraphics graphics;  // the bruises' noise map
    CActionManager actions;
    CActionManager* previous = g_pActionManager;
    g_pActionManager = &actions;
    struct Case {
        const char* name;
        int32_t hp;  // of the victim's 1000
        uint32_t protect;
        bool marked;
    };
    const Case cases[] = {
        {"a fresh victim leaves no mark", 1000, 0, false},
        {"half the health gone: a quarter, too weak", 500, 0, false},
        {"most health gone marks the fist", 100, 0, true},
        {"a protected victim leaves none", 100, 1, false},
        {"nor does protection bit 1", 100, 2, false},
    };
    for (const Case& c : cases) {
        HitsStrikeScene s(1.0f);
        Motion::HumanMotion motion{&s.player, -1};
        Motion::HumanMotion* const own = s.player.m_motion;
        s.player.m_motion = &motion;
        s.player.GetDraw()->m_boneCount = 72;
        s.enemy.status->hp = c.hp;
        s.enemy.status->maxHp = 1000;
        s.enemy.protectFlags = c.protect;
        s.player.UpdateObjectInteraction();
        ASSERT_NE(s.enemy.hitMaskAttack & SlotBit(0), 0u) << c.name;
        EXPECT_EQ(GetHumanBodyDamage(&s.player) != nullptr, c.marked) << c.name;
        EXPECT_EQ(GetHumanBodyDamage(&s.enemy), nullptr) << c.name << ": the victim is not marked here";
        if (EntityModule* m = s.player.RemoveModuleByName(kHumanBodyDamageName)) delete m;
        s.player.m_motion = own;
    }
    actions.DestroyAll();
    g_pActionManager = previous;
}

TEST(HitsStrike, ReachSidesAndTargetsDecideWhoIsTested) {
    struct Case { float distance; uint8_t enemyRole; int32_t suspended; bool struck; };
    const Case cases[] = {
        {1.0f, kRoleEnemy, 0, true},
        {3.2f, kRoleEnemy, 0, false},  // beyond 3 units: never tested, even though the sweep reaches it
        {1.0f, kRoleNpc, 0, false},    // not an opponent
    };
    for (const Case& c : cases) {
        HitsStrikeScene s(c.distance);
        if (c.enemyRole != kRoleEnemy) {
            HitsStriker ally;
            s.slots.Place(1, &ally, c.enemyRole);
            ally.m_position.z = c.distance;
            s.player.UpdateObjectInteraction();
            EXPECT_EQ(ally.hitMaskAttack, 0u);
            s.slots.Place(1, nullptr);
            continue;
        }
        s.player.UpdateObjectInteraction();
        EXPECT_EQ(s.enemy.hitMaskAttack != 0, c.struck) << c.distance;
    }
}

TEST(HitsStrike, NothingHappensOutsideAnActiveAttack) {
    HitsStrikeScene s(1.0f);
    s.player.SetAttackOverride(0, 0, 0);
    s.player.UpdateObjectInteraction();
    EXPECT_EQ(s.enemy.hitMaskAttack, 0u);
}

// Fighters without scripted points strike with their own body points: the spheres the body-point code
// places around their bones, swept from last frame to this one.
TEST(HitsStrike, OwnBodyPointsStrikeAFighterStandingWithinTheirRadiiAndNoFurther) {
    struct PlayerSide : HitsFighter {
        using HitsFighter::HitsFighter;
        int32_t IsOpponentRole(int32_t r) const override { return r == kRoleEnemy ? 1 : 0; }
    };
    struct Case { float distance; bool struck; };
    // Point 3 (radius 0.32) of the striker against the victim's point 3: they meet below 0.64 apart.
    const Case cases[] = {{0.3f, true}, {0.6f, true}, {0.7f, false}, {2.0f, false}};
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        PlayerSide player{kRolePlayer};
        HitsFighter enemy{kRoleEnemy};
        slots.Place(0, &player, kRolePlayer);
        slots.Place(1, &enemy, kRoleEnemy);
        enemy.m_position.z = c.distance;
        // Two frames at the new place: this frame's and last frame's points both stand there.
        for (int32_t frame = 0; frame < 2; ++frame) {
            player.UpdateBodyCollision();
            enemy.UpdateBodyCollision();
        }
        Fighter::StrikeSegment seg{};
        ASSERT_EQ(enemy.GetBodyPointSweep(3, &seg), 1);
        EXPECT_NEAR(seg.end[2], c.distance, 1e-4f);
        EXPECT_NEAR(seg.radius, 0.32f, 1e-4f);
        EXPECT_EQ(enemy.GetBodyPointSweep(15, &seg), 0) << "no point above 14";
        player.Strike(0x0014, 20, 0x80000000u >> 3);
        player.UpdateObjectInteraction();
        EXPECT_EQ((enemy.hitMaskAttack & SlotBit(0)) != 0, c.struck) << c.distance;
    }
}

}  // namespace

namespace {

struct HitsFlyingScene {
    zelk_test::TestFighterSlots slots;
    hits_test::HitsObjectTable table;
    HitsStriker victim{kRolePlayer};
    HitsStriker thrower{kRoleEnemy};
    HitsFlyingScene() {
        slots.Place(0, &victim, kRolePlayer);
        slots.Place(1, &thrower, kRoleEnemy);
        thrower.m_position.z = 5.0f;
        hits_test::HitsObjectTable::Objects().clear();
        HitObjectServices s;
        s.find = [](uint32_t id, HitObjectView* out) -> int32_t {
            auto it = hits_test::HitsObjectTable::Objects().find(id);
            if (it == hits_test::HitsObjectTable::Objects().end()) return 0;
            *out = it->second;
            return 1;
        };
        s.list = [](uint32_t* ids, int32_t capacity) -> int32_t {
            int32_t n = 0;
            for (auto& kv : hits_test::HitsObjectTable::Objects())
                if (n < capacity) ids[n++] = kv.first;
            return n;
        };
        SetHitObjectServices(s);
    }
    // An object flying through the victim's body points at height 0.3, `at` units in front of it.
    static HitObjectView Flying(int32_t kind, float at, int32_t owner = 1) {
        HitObjectView o;
        o.kind = kind;
        o.damage = 25;
        o.moving = 1;
        o.ownerSlot = owner;
        o.point[2] = at;
        o.segmentStart[0] = -1.0f;
        o.segmentEnd[0] = 1.0f;
        o.segmentStart[1] = o.segmentEnd[1] = 0.3f;
        o.segmentStart[2] = o.segmentEnd[2] = at;
        o.radius = 0.1f;
        return o;
    }
};

TEST(HitsCatch, AFlyingObjectHitsAsPart17AndResolvesWithItsDamage) {
    HitsFlyingScene s;
    hits_test::HitsObjectTable::Objects()[7] = HitsFlyingScene::Flying(3, 0.0f);
    s.victim.CatchObjectHits();
    EXPECT_EQ(s.victim.hitObjects[0], 7u);
    EXPECT_EQ(s.victim.contactWord, 0u);
    EXPECT_EQ(s.victim.frameReaction & 0x30, 0x20);
    EXPECT_EQ(s.victim.hitMaskObject, SlotBit(1));
    s.victim.ResolveHits();
    EXPECT_EQ(s.victim.pendingDamage, 25);
    EXPECT_NE(s.victim.damageFlags & (1u << 3), 0u);
}

TEST(HitsCatch, ObjectsOutOfReachOrOfTheSameSideAreNotTested) {
    struct Case { float at; int32_t owner; int32_t everyone; bool hit; };
    const Case cases[] = {
        {0.0f, 1, 0, true},
        {3.5f, 1, 0, false},  // 3.5 units from the root
        {0.0f, 0, 0, false},  // its own object
        {0.0f, 0, 1, true},   // an object that hits everyone
        {0.0f, -1, 0, true},  // ownerless
    };
    for (const Case& c : cases) {
        HitsFlyingScene s;
        HitObjectView o = HitsFlyingScene::Flying(3, c.at, c.owner);
        o.hitsEveryone = uint8_t(c.everyone);
        if (c.at > 3.0f) {
            // Make the segment reach the victim anyway: only the distance rule keeps it out.
            o.segmentStart[2] = o.segmentEnd[2] = 0.0f;
        }
        hits_test::HitsObjectTable::Objects()[9] = o;
        s.victim.CatchObjectHits();
        EXPECT_EQ(s.victim.hitObjects[0] == 9u, c.hit) << c.at << " owner " << c.owner;
    }
}

// A fighter that is hidden, or any fighter while the game is paused, catches no flying object.
TEST(HitsCatch, APausedGameOrAHiddenFighterCatchesNothing) {
    struct Case {
        const char* what;
        bool paused, hidden;
        bool hit;
    };
    const Case cases[] = {{"in play", false, false, true}, {"paused", true, false, false}, {"hidden", false, true, false}};
    for (const Case& c : cases) {
        HitsFlyingScene s;
        CActionManager actions;
        CActionManager* saved = g_pActionManager;
        g_pActionManager = &actions;
        if (c.paused) actions.m_currentOrder = &actions.m_passOrders[ePassOrderPaused];
        if (c.hidden) s.victim.SetHidden(0);
        hits_test::HitsObjectTable::Objects()[7] = HitsFlyingScene::Flying(3, 0.0f);
        s.victim.CatchObjectHits();
        EXPECT_EQ(s.victim.hitObjects[0] == 7u, c.hit) << c.what;
        if (c.hidden) s.victim.SetHidden(1);
        g_pActionManager = saved;
    }
}

// A protagonist striking a ball back in phase 2 with property 32 plays the return effect and scatters the
// still objects within 15 units away from the ball, faster the farther they lie.
TEST(HitsCatch, ABallStruckBackScattersTheObjectsAroundIt) {
    struct Protagonist : HitsStriker {
        Protagonist() : HitsStriker(kRolePlayer) {}
        int32_t IsProtagonist() const override { return 1; }
    };
    struct Push {
        uint32_t id;
        float power, x, z;
    };
    static std::vector<Push> pushes;
    pushes.clear();
    CActionManager* saved = g_pActionManager;
    auto* actions = new CActionManager();
    g_pActionManager = actions;
    auto* ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
    zelk_test::add_ptc_bodies(*ptc, {47580002, 128260000});
    {
        HitsFlyingScene s;
        HitObjectServices services;
        services.find = [](uint32_t id, HitObjectView* out) -> int32_t {
            auto it = hits_test::HitsObjectTable::Objects().find(id);
            if (it == hits_test::HitsObjectTable::Objects().end()) return 0;
            *out = it->second;
            return 1;
        };
        services.list = [](uint32_t* ids, int32_t capacity) -> int32_t {
            int32_t n = 0;
            for (auto& kv : hits_test::HitsObjectTable::Objects())
                if (n < capacity) ids[n++] = kv.first;
            return n;
        };
        services.strikeObject = [](uint32_t id, int32_t change, const float* d, float power, float, int32_t) {
            if (change == 0 && d != nullptr) pushes.push_back({id, power, d[0], d[2]});
        };
        SetHitObjectServices(services);
        Protagonist p;
        s.slots.Place(0, &p, kRolePlayer);
        p.SetAttackOverride(1, 0, 0);  // phase 2
        p.fightMotion.SetPropertyOn(32);
        HitObjectView ball = HitsFlyingScene::Flying(10, 0.5f, -1);
        ball.segmentStart[2] = ball.segmentEnd[2] = 0.0f;
        auto still = [](float x, float z) {
            HitObjectView o;
            o.kind = 3;
            o.point[0] = x;
            o.point[2] = z;
            return o;
        };
        hits_test::HitsObjectTable::Objects()[4] = ball;
        hits_test::HitsObjectTable::Objects()[5] = still(0.0f, 4.5f);   // 4 from the ball
        hits_test::HitsObjectTable::Objects()[6] = still(-0.5f, 0.5f);  // 0.5 from it: the slowest push
        hits_test::HitsObjectTable::Objects()[7] = still(0.0f, 20.0f);  // out of reach
        hits_test::HitsObjectTable::Objects()[8] = still(-14.0f, 0.5f); // 14 from it: the fastest push
        p.CatchObjectHits();
        EXPECT_EQ(p.heat, 10000);
        EXPECT_EQ(ptc->CountLive(47580002), 1);
        EXPECT_EQ(ptc->CountLive(128260000), 1);
        ASSERT_EQ(pushes.size(), 3u);
        EXPECT_EQ(pushes[0].id, 5u);
        EXPECT_FLOAT_EQ(pushes[0].power, 8.0f);
        EXPECT_FLOAT_EQ(pushes[0].z, 1.0f);
        EXPECT_EQ(pushes[1].id, 6u);
        EXPECT_FLOAT_EQ(pushes[1].power, 2.0f);
        EXPECT_FLOAT_EQ(pushes[1].x, -1.0f);
        EXPECT_EQ(pushes[2].id, 8u);
        EXPECT_FLOAT_EQ(pushes[2].power, 28.0f);
    }
    actions->DestroyAll();
    delete actions;
    g_pActionManager = saved;
}

// A ball that reaches a fighter bounces back off it, whether it strikes or is caught; a thrown object that
// strikes does not.
TEST(HitsCatch, ABallBouncesOffTheFighterItReaches) {
    static int32_t bounces = 0;
    struct Case {
        const char* what;
        int32_t kind;
        uint32_t state;
        int32_t bounces;
    };
    const Case cases[] = {
        {"a ball that strikes", 10, kStateNeutral, 1},
        {"a ball taken while getting up", 10, kStateGetUp, 1},
        {"a thrown bottle", 3, kStateNeutral, 0},
    };
    for (const Case& c : cases) {
        HitsFlyingScene s;
        bounces = 0;
        HitObjectServices services;
        services.find = [](uint32_t id, HitObjectView* out) -> int32_t {
            auto it = hits_test::HitsObjectTable::Objects().find(id);
            if (it == hits_test::HitsObjectTable::Objects().end()) return 0;
            *out = it->second;
            return 1;
        };
        services.list = [](uint32_t* ids, int32_t capacity) -> int32_t {
            int32_t n = 0;
            for (auto& kv : hits_test::HitsObjectTable::Objects())
                if (n < capacity) ids[n++] = kv.first;
            return n;
        };
        services.bounce = [](uint32_t id) {
            if (id == 4) ++bounces;
        };
        SetHitObjectServices(services);
        s.victim.state = c.state;
        hits_test::HitsObjectTable::Objects()[4] = HitsFlyingScene::Flying(c.kind, 0.0f);
        s.victim.CatchObjectHits();
        EXPECT_EQ(bounces, c.bounces) << c.what;
        EXPECT_EQ(s.victim.hitObjects[0], 4u) << c.what << ": it reached the fighter";
    }
}

// A ball that reaches a fighter sounds its own hit cue where it is, whatever comes of the catch; a ball
// without a cue is silent.
TEST(HitsCatch, ABallSoundsItsHitCueWhereItReachesTheFighter) {
    struct Played {
        uint32_t cue;
        int32_t category;
        float z;
    };
    static std::vector<Played> played;
    struct Case {
        int32_t cue;
        size_t plays;
    };
    const Case cases[] = {{0x00050007, 1}, {-1, 0}};
    for (const Case& c : cases) {
        played.clear();
        HitsFlyingScene s;
        FighterSoundSink previous = SetFighterSoundSink([](uint32_t cue, int32_t category, const float* at) -> int32_t {
            played.push_back({cue, category, at != nullptr ? at[2] : -99.0f});
            return 1;
        });
        HitObjectView ball = HitsFlyingScene::Flying(10, 0.5f);
        ball.segmentStart[2] = ball.segmentEnd[2] = 0.0f;  // its sweep crosses the body points
        ball.hitCue = c.cue;
        hits_test::HitsObjectTable::Objects()[4] = ball;
        s.victim.CatchObjectHits();
        SetFighterSoundSink(previous);
        EXPECT_NE(s.victim.hitMaskObject | s.victim.struckPoints, 0u) << c.cue << ": the ball reached the fighter";
        ASSERT_EQ(played.size(), c.plays) << c.cue;
        if (c.plays == 0) continue;
        EXPECT_EQ(played[0].cue, uint32_t(c.cue));
        EXPECT_EQ(played[0].category, 18);
        EXPECT_FLOAT_EQ(played[0].z, ball.point[2]);
    }
}

TEST(HitsCatch, ProtagonistFacingABallInPhaseTwoGainsHeatInsteadOfBeingHit) {
    struct Protagonist : HitsStriker {
        Protagonist() : HitsStriker(kRolePlayer) {}
        int32_t IsProtagonist() const override { return 1; }
    };
    HitsFlyingScene s;
    Protagonist p;
    s.slots.Place(0, &p, kRolePlayer);
    p.SetAttackOverride(1, 0, 0);  // phase 2
    HitObjectView ball = HitsFlyingScene::Flying(10, 0.5f, -1);  // its centre in front, its sweep on the body
    ball.segmentStart[2] = ball.segmentEnd[2] = 0.0f;
    hits_test::HitsObjectTable::Objects()[4] = ball;
    p.CatchObjectHits();
    EXPECT_EQ(p.heat, 1000);
    EXPECT_EQ(p.hitObjects[0], 0u);
    // Facing away it is a heavy hit.
    HitsFlyingScene t;
    Protagonist q;
    t.slots.Place(0, &q, kRolePlayer);
    q.SetAttackOverride(1, 0, 0);
    q.m_angle = 0x8000;
    hits_test::HitsObjectTable::Objects()[4] = ball;
    q.CatchObjectHits();
    EXPECT_EQ(q.heat, 0);
    EXPECT_EQ(q.hitObjects[0], 4u);
    EXPECT_EQ(q.frameReaction & 0x30, 0x30);
}

}  // namespace

namespace {

TEST(HitsWorldObjects, DurabilityChangeByBattleHeatAndPower) {
    struct Case { int32_t special, heat, power, change; };
    const Case cases[] = {
        {0, 0, 90, -10}, {0, 1, 10, -10}, {1, 1, 20, -20}, {1, 1, 40, -40}, {1, 1, 70, -60}, {1, 1, 90, -120},
        {1, 0, 40, -10}, {1, 0, 60, -20}, {1, 0, 90, -30}, {1, 1, -1, -10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeStrikeDurabilityChange(c.special, c.heat, c.power), c.change) << c.special << c.heat << c.power;
}

TEST(HitsWorldObjects, KickPowerNeverDividesByAMissingDurability) {
    struct Case { int32_t strong, type, grip, durability; float power; };
    const Case cases[] = {
        {0, 6, 0, 4, 12.5f}, {1, 6, 0, -1, 7.5f}, {0, 6, 0, 0, 50.0f}, {0, 6, 0, -5, 50.0f},
        {0, 3, 0, 4, 50.0f}, {0, 6, 1, 4, 50.0f}, {1, 2, 0, 0, 75.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ComputeKickPower(c.strong, c.type, c.grip, c.durability), c.power) << c.type << " " << c.durability;
}

struct HitsKickLog {
    static HitsKickLog& Get() {
        static HitsKickLog log;
        return log;
    }
    int32_t calls = 0;
    int32_t change = 0;
    float power = 0.0f, lift = 0.0f;
};

TEST(HitsWorldObjects, AKickReachesAKickableObjectOncePerSwing) {
    HitsFlyingScene s;
    HitsKickLog::Get() = HitsKickLog{};
    HitObjectServices services;
    services.find = [](uint32_t id, HitObjectView* out) -> int32_t {
        auto it = hits_test::HitsObjectTable::Objects().find(id);
        if (it == hits_test::HitsObjectTable::Objects().end()) return 0;
        *out = it->second;
        return 1;
    };
    services.list = [](uint32_t* ids, int32_t capacity) -> int32_t {
        int32_t n = 0;
        for (auto& kv : hits_test::HitsObjectTable::Objects())
            if (n < capacity) ids[n++] = kv.first;
        return n;
    };
    services.strikeObject = [](uint32_t, int32_t change, const float*, float power, float lift, int32_t) {
        HitsKickLog& log = HitsKickLog::Get();
        ++log.calls;
        log.change = change;
        log.power = power;
        log.lift = lift;
    };
    SetHitObjectServices(services);
    HitObjectView can = HitsFlyingScene::Flying(3, 0.0f, -1);
    can.moving = 0;
    can.kickable = 1;
    hits_test::HitsObjectTable::Objects()[5] = can;
    s.victim.Strike(0x0014, 10, 0x80000000u >> 3);  // a punch (part 3) does not kick
    s.victim.UpdateObjectInteraction();
    EXPECT_EQ(HitsKickLog::Get().calls, 0);
    s.victim.Strike(0x0014, 10, (0x80000000u >> 3) | (0x80000000u >> 8));  // part 8: a kick
    s.victim.UpdateObjectInteraction();
    EXPECT_EQ(HitsKickLog::Get().calls, 1);
    EXPECT_FLOAT_EQ(HitsKickLog::Get().power, 50.0f);
    EXPECT_FLOAT_EQ(HitsKickLog::Get().lift, 0.3f);
    s.victim.UpdateObjectInteraction();  // once per swing
    EXPECT_EQ(HitsKickLog::Get().calls, 1);
}

// The object table's services with a strike log: each strike on a world object is counted.
void InstallStrikeLoggingServices() {
    HitObjectServices services;
    services.find = [](uint32_t id, HitObjectView* out) -> int32_t {
        auto it = hits_test::HitsObjectTable::Objects().find(id);
        if (it == hits_test::HitsObjectTable::Objects().end()) return 0;
        *out = it->second;
        return 1;
    };
    services.list = [](uint32_t* ids, int32_t capacity) -> int32_t {
        int32_t n = 0;
        for (auto& kv : hits_test::HitsObjectTable::Objects())
            if (n < capacity) ids[n++] = kv.first;
        return n;
    };
    services.strikeObject = [](uint32_t, int32_t change, const float*, float power, float lift, int32_t) {
        HitsKickLog& log = HitsKickLog::Get();
        ++log.calls;
        log.change = change;
        log.power = power;
        log.lift = lift;
    };
    SetHitObjectServices(services);
}

// A heavy loose object (parameter type 6) that gives no grip takes the kick divided by its durability; one
// that can be gripped takes it whole. The kicker's own hands do not enter it.
TEST(HitsWorldObjects, AKickedHeavyObjectIsSlowedByItsDurabilityOnlyWhenItGivesNoGrip) {
    struct Case {
        int32_t grip;
        float power;
    };
    const Case cases[] = {{0, 12.5f}, {2, 50.0f}};
    for (const Case& c : cases) {
        HitsFlyingScene s;
        HitsKickLog::Get() = HitsKickLog{};
        InstallStrikeLoggingServices();
        HitObjectView crate = HitsFlyingScene::Flying(3, 0.0f, -1);
        crate.moving = 0;
        crate.kickable = 1;
        crate.paramType = 6;
        crate.durabilityParam = 4;
        crate.grip = c.grip;
        hits_test::HitsObjectTable::Objects()[5] = crate;
        s.victim.Strike(0x0014, 10, (0x80000000u >> 3) | (0x80000000u >> 8));  // a kick
        s.victim.UpdateObjectInteraction();
        ASSERT_EQ(HitsKickLog::Get().calls, 1) << c.grip;
        EXPECT_FLOAT_EQ(HitsKickLog::Get().power, c.power) << c.grip;
    }
}

// In the special battles breakables yield only to a held weapon, until named flag 5 lifts the rule; elsewhere
// a punch breaks them.
TEST(HitsWorldObjects, SpecialBattlesKeepBreakablesFromPunchesOnlyWhileFlagFiveIsClear) {
    struct Case {
        int32_t event, flag5;
        int32_t calls;
    };
    const Case cases[] = {{0, 0, 1}, {1, 0, 0}, {39, 0, 0}, {1, 1, 1}, {39, 1, 1}};
    for (const Case& c : cases) {
        HitsFlyingScene s;
        HitsKickLog::Get() = HitsKickLog{};
        InstallStrikeLoggingServices();
        HitObjectView crate = HitsFlyingScene::Flying(3, 0.0f, -1);
        crate.moving = 0;
        crate.breakable = 1;
        hits_test::HitsObjectTable::Objects()[5] = crate;
        GetFighterManager()->battleEventIndex = c.event;
        CScenarioState::SetNamedFlag(5, c.flag5);
        s.victim.Strike(0x0014, 10, 0x80000000u >> 3);  // a punch
        s.victim.UpdateObjectInteraction();
        EXPECT_EQ(HitsKickLog::Get().calls, c.calls) << c.event << " flag " << c.flag5;
        CScenarioState::SetNamedFlag(5, 0);
        GetFighterManager()->battleEventIndex = 0;
    }
}

// A strike that reaches a world object sounds once, where it landed, in the object-hit category: the object's
// own hit cue when its row asks for it, else the common object-hit cue 3 of sheet 0; the object's hit particle
// (when it has one) shows there too.
TEST(HitsWorldObjects, AStruckObjectSoundsItsHitCueAndShowsItsHitWhereTheStrikeLanded) {
    constexpr int32_t kParticle = 77020001;  // an object's own hit effect
    struct Played {
        uint32_t cue;
        int32_t category;
        float y;
    };
    static std::vector<Played> played;
    struct Case {
        const char* what;
        bool breakable, kickable, ownCue;
        int32_t hitCue;
        uint32_t want;
        uint32_t rowFlags;  // with both 0x8000 and 0x100000 the row's effect 0 is its own hit
        int32_t effect0;
        int32_t particle;   // the hit the strike shows
    };
    const Case cases[] = {
        {"a breakable asking for its own cue and hit", true, false, true, 0x00050007, 0x00050007, 0x108000, kParticle, kParticle},
        {"a breakable with a cue it does not ask for", true, false, false, 0x00050007, 3, 0x8000, kParticle, kPtcDefaultHitId},
        {"a breakable asking for a cue it lacks", true, false, true, -1, 3, 0x108000, -1, kPtcDefaultHitId},
        {"a kicked object", false, true, false, 0x00050007, 3, 0x100000, kParticle, kPtcDefaultHitId},
    };
    for (const Case& c : cases) {
        played.clear();
        CActionManager* saved = g_pActionManager;
        auto* actions = new CActionManager();
        g_pActionManager = actions;
        auto* ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {kParticle, kPtcDefaultHitId});
        {
            HitsFlyingScene s;
            HitsKickLog::Get() = HitsKickLog{};
            InstallStrikeLoggingServices();
            HitObjectView o = HitsFlyingScene::Flying(3, 0.0f, -1);
            o.moving = 0;
            o.breakable = uint8_t(c.breakable);
            o.kickable = uint8_t(c.kickable);
            o.ownStrikeCue = uint8_t(c.ownCue);
            o.hitCue = c.hitCue;
            ArmsParameter row{};
            row.flags_a = c.rowFlags;
            for (int32_t& e : row.effect_ids) e = -1;
            row.effect_ids[0] = c.effect0;
            o.row = &row;
            hits_test::HitsObjectTable::Objects()[5] = o;
            FighterSoundSink previous = SetFighterSoundSink([](uint32_t cue, int32_t category, const float* at) -> int32_t {
                played.push_back({cue, category, at != nullptr ? at[1] : -99.0f});
                return 1;
            });
            s.victim.Strike(0x0014, 10, (0x80000000u >> 3) | (0x80000000u >> 8));  // with part 8 it kicks
            s.victim.UpdateObjectInteraction();
            s.victim.UpdateObjectInteraction();  // the same swing does not reach it again
            SetFighterSoundSink(previous);
            EXPECT_EQ(HitsKickLog::Get().calls, 1) << c.what;
            std::vector<Played> objectCues;
            for (const Played& p : played)
                if (p.category == 18) objectCues.push_back(p);
            EXPECT_EQ(ptc->CountLive(kParticle), c.particle == kParticle ? 1 : 0) << c.what;
            EXPECT_EQ(ptc->CountLive(kPtcDefaultHitId), c.particle == kPtcDefaultHitId ? 1 : 0) << c.what;
            ASSERT_EQ(objectCues.size(), 1u) << c.what;
            EXPECT_EQ(objectCues[0].cue, c.want) << c.what;
            EXPECT_NEAR(objectCues[0].y, 0.3f, 0.2f) << c.what << ": at the contact, by the object's path";
        }
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
    }
}

// A striker swinging a weapon in hand 0: its segment reaches forward from the root; weapon contacts are
// counted by the hands' wear hook.
class HitsSwordsman : public HitsStriker {
public:
    using HitsStriker::HitsStriker;
    int32_t wornMask = 0;
    int32_t GetHeldObjectView(int32_t hand, HitObjectView* out) const override {
        if (hand != 0) return 0;
        if (out != nullptr) {
            *out = HitObjectView{};
            out->kind = 5;
        }
        return 1;
    }
    int32_t GetWeaponSegments(int32_t hand, StrikeSegment* out, int32_t capacity) const override {
        if (hand != 0 || capacity < 1) return 0;
        EntityVec4 p;
        const_cast<HitsSwordsman*>(this)->GetPosition(&p);
        for (int32_t i = 0; i < 4; ++i) out->start[i] = out->end[i] = 0.0f;
        out->start[0] = out->end[0] = p.x;
        out->start[1] = out->end[1] = p.y + 0.3f;
        out->start[2] = p.z;
        out->end[2] = p.z + 1.5f;
        out->radius = 0.1f;
        return 1;
    }
    void WearHeldObjects(int32_t bits) override { wornMask |= bits; }
};

TEST(HitsStrike, WeaponContactsWearTheWeaponAndCountForAbility32) {
    struct Case {
        uint16_t word;
        int32_t ability25, ability32;
        uint32_t attackFlags;
        int32_t wantWorn, wantCounter;
    };
    const Case cases[] = {
        {0x8014, 0, 1, 0, 1, 3000},      // flagged attack with ability 32
        {0x0014, 0, 1, 0, 1, 0},         // not flagged
        {0x8014, 1, 0, 0, 0, 0},         // ability 25 spares the weapon
        {0x8014, 0, 1, 1u << 26, 0, 0},  // no object interaction
    };
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        HitsSwordsman player{kRolePlayer};
        HitsStriker enemy{kRoleEnemy};
        slots.Place(0, &player, kRolePlayer);
        slots.Place(1, &enemy, kRoleEnemy);
        enemy.m_position.z = 1.0f;
        player.Strike(c.word, 20, 0x80000000u >> 15);
        player.SetAbility(25, c.ability25);
        player.SetAbility(32, c.ability32);
        player.attackFlags = c.attackFlags;
        const int32_t before = g_ProtagonistCounters[GetCurrentProtagonist()][0];
        player.UpdateObjectInteraction();
        EXPECT_EQ(player.wornMask, c.wantWorn) << std::hex << c.word;
        EXPECT_EQ(g_ProtagonistCounters[GetCurrentProtagonist()][0] - before, c.wantCounter) << std::hex << c.word;
    }
}

// A swordsman whose weapon has two segments: the first points back, the second forward.
class HitsTwoEdged : public HitsSwordsman {
public:
    using HitsSwordsman::HitsSwordsman;
    int32_t GetWeaponSegments(int32_t hand, StrikeSegment* out, int32_t capacity) const override {
        if (hand != 0 || capacity < 2) return 0;
        HitsSwordsman::GetWeaponSegments(hand, &out[1], 1);
        out[0] = out[1];
        out[0].end[2] = out[0].start[2] - 1.5f;
        return 2;
    }
};

// The hand's contact remembers which of its weapon's segments touched.
TEST(HitsStrike, AWeaponContactRemembersTheSegmentThatTouched) {
    zelk_test::TestFighterSlots slots;
    HitsTwoEdged player{kRolePlayer};
    HitsStriker enemy{kRoleEnemy};
    slots.Place(0, &player, kRolePlayer);
    slots.Place(1, &enemy, kRoleEnemy);
    enemy.m_position.z = 1.0f;
    player.Strike(0x0014, 20, 0x80000000u >> 15);
    player.UpdateObjectInteraction();
    ASSERT_NE(enemy.hitMaskAttack & SlotBit(0), 0u);
    EXPECT_EQ(player.weaponContact & 1u, 1u);
    EXPECT_EQ(player.contactSegment[0], 1);
}

// So does a weapon contact with a breakable world object.
TEST(HitsWorldObjects, AWeaponStrikeOnAnObjectRemembersTheSegmentThatTouched) {
    HitsFlyingScene s;
    HitsKickLog::Get() = HitsKickLog{};
    InstallStrikeLoggingServices();
    HitsTwoEdged sword{kRolePlayer};  // on the victim's side: only the object is struck
    s.slots.Place(2, &sword, kRolePlayer);
    sword.m_position.z = -1.0f;
    HitObjectView crate = HitsFlyingScene::Flying(3, 0.0f, -1);
    crate.moving = 0;
    crate.breakable = 1;
    hits_test::HitsObjectTable::Objects()[5] = crate;
    sword.Strike(0x0014, 10, 0x80000000u >> 15);
    sword.UpdateObjectInteraction();
    ASSERT_EQ(HitsKickLog::Get().calls, 1);
    EXPECT_EQ(sword.weaponContact & 1u, 1u);
    EXPECT_EQ(sword.contactSegment[0], 1);
}

}  // namespace

