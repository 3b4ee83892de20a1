/*
 * Steps the arena rating directly and checks how events change its score and excitement, how
 * reported hits and the end of a fight turn into events, and how the final score is worked out.
 * Other tests cover its timed effects: booing, objects thrown into the ring and the push towards
 * the outside. Fighters are placed in a slot table where the rating finds them, and many cases
 * write its fields by hand to reach a boundary. Ending a fight counts once per rating, so tests of
 * several endings build a new one for each.
 */
#include "src/action/action_superstar.h"

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/support/keyed_object_factory.h"

#include "engine/collision/collision_world.h"
#include "src/motion/human_motion.h"
#include "tests/support/kctd_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/colosseum/arena.h"
#include "src/colosseum/arena_rating_hud.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/wanderer/random15.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/arena_state_scope.h"

namespace {

class SuperstarTest : public ::testing::Test {
protected:
    // The arena mode and kind the ratings read are put back when the test ends.
    zelk_test::ArenaStateScope arena;
    // The arena globals are set before the rating is built because its constructor already reads
    // them: the intro test gets its countdown without calling Start.
    void SetUp() override {
        ArenaModeFlag = 0;
        ArenaTournamentKind = 0;
        ArenaProgressCap = 0;
        ArenaScoreCounter = 0;
        ArenaHudNotices() = ArenaHudRecord{};
        // A fixed seed gives the same random delays and repeat counts on each run. The tests still
        // check ranges, not the exact draws.
        g_Random15State = 1234;
        rating = std::make_unique<CActionSuperstar>(kSuperstarActionId, 8, 2, kActionNoParent);
    }
    // The rating and the slot table let go of the fighters before owned destroys them. Left to the
    // member destructors, owned would go first, since members are destroyed in reverse order of
    // declaration.
    void TearDown() override {
        rating.reset();
        slots.Reset();
        ArenaModeFlag = 0;
        ArenaTournamentKind = 0;
    }
    // The role is given both to the fighter's record and to its slot, so the two agree. The
    // fixture owns the fighter, and the returned pointer stays valid until the test ends, even
    // after slots.Reset().
    fighter_test::Probe* Fighter(int32_t slot, uint8_t role, uint16_t hp = 100) {
        auto* f = new fighter_test::Probe(fighter_test::Record(role, hp), nullptr);
        f->OnSetup();
        owned.emplace_back(f);
        slots.Place(slot, f, role);
        return f;
    }
    // Only the rating advances. Fighters and other actions stay as they are, so changes seen after
    // this come from the rating's own update.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rating->Update();
    }
    std::unique_ptr<CActionSuperstar> rating;
    zelk_test::TestFighterSlots slots;
    std::vector<std::unique_ptr<fighter_test::Probe>> owned;
};

TEST_F(SuperstarTest, EventsScoreUpToTheirCapAndOutsideTheirCooldown) {
    rating->AddEvent(1);  // before Start: nothing
    EXPECT_EQ(rating->score, 0);
    rating->Start();
    EXPECT_FLOAT_EQ(rating->excitement, 0.8f);
    // Start leaves 0.8, too close to the upper limit of 1 to show what the events add, so the test
    // begins again from 0.
    rating->excitement = 0.0f;
    // Event 1 is worth 3 points and counts three times at most, so five calls give 9 points, while
    // excitement still moves on the calls past that cap.
    for (int i = 0; i < 5; ++i) rating->AddEvent(1);
    EXPECT_EQ(rating->score, 9);  // three times 3
    EXPECT_NEAR(rating->excitement, 1.0f, 1e-6f);  // all five moved it (clamped at 1)
    EXPECT_EQ(rating->events[1].count, 3);

    // Event 13: 10 frames apart scores once, 120 frames apart twice.
    rating->AddEvent(13);
    Frames(10);
    // Event 13 is worth 5: the first call made 9 into 14, and this one falls inside the cooldown
    // and adds nothing. After 120 more updates it counts again and gives 19.
    rating->AddEvent(13);
    EXPECT_EQ(rating->score, 14);
    Frames(120);
    rating->AddEvent(13);
    EXPECT_EQ(rating->score, 19);
    // Scores stay within +-32,000.
    rating->AddScore(100000);
    EXPECT_EQ(rating->score, 32000);
    rating->AddScore(-100000);
    EXPECT_EQ(rating->score, -32000);
}

TEST_F(SuperstarTest, ArenaKinds13To28SilenceTheRating) {
    ArenaModeFlag = 1;
    // 20 lies inside the silent range. Start then leaves excitement at 0 instead of 0.8, and
    // events score nothing.
    ArenaTournamentKind = 20;
    rating->Start();
    EXPECT_FLOAT_EQ(rating->excitement, 0.0f);
    rating->AddEvent(0);
    EXPECT_EQ(rating->score, 0);
}

TEST_F(SuperstarTest, FullExcitementHoldsThreeHundredToFiveHundredThirtyNineFramesThenDecays) {
    rating->Start();
    rating->AddEvent(0);
    ASSERT_FLOAT_EQ(rating->excitement, 1.0f);
    int held = 0;
    // Comparing with exactly 1.0f works because excitement is clamped to that value. The count
    // includes the update that first lowers it, so a hold of 300 to 539 updates gives 301 to 540
    // here. The limit of 1000 ends the loop if the decay never begins.
    while (rating->excitement == 1.0f && held < 1000) {
        rating->Update();
        ++held;
    }
    EXPECT_GE(held, 301);
    EXPECT_LE(held, 540);
    const float first = rating->excitement;
    EXPECT_NEAR(first, 1.0f - 1.0f / 1200.0f, 1e-6f);
    Frames(100);
    EXPECT_NEAR(rating->excitement, first - 100.0f / 1200.0f, 1e-4f);
    // At 1/1200 per update a full decay takes 1200 updates, so 2000 more would go far below zero
    // without the lower limit.
    Frames(2000);
    EXPECT_EQ(rating->excitement, 0.0f);  // stops at 0
    EXPECT_GT(rating->smoothed.current, -0.01f);
}

TEST_F(SuperstarTest, HitsBecomeEventsBySideAndKind) {
    fighter_test::Probe* player = Fighter(0, kRolePlayer);
    fighter_test::Probe* enemy = Fighter(1, kRoleEnemy);
    fighter_test::Probe* named = Fighter(2, kRoleNamedEnemy);
    fighter_test::Probe* named2 = Fighter(3, kRoleNamedEnemy);
    fighter_test::Probe* ally = Fighter(4, kRoleNpc);
    rating->Start();
    struct Case {
        fighter_test::Probe* attacker;
        fighter_test::Probe* target;
        int32_t kind, attackId, event;
    };
    // The side decides the event: kind 0 gives event 0 when the player hits an enemy and event 10
    // the other way round. An event of -1 means that nothing may be counted, as for hits between
    // enemies, hits involving the ally, a missing attacker or a fighter hitting itself.
    const Case cases[] = {
        {player, enemy, 0, 0, 0},   {enemy, player, 0, 0, 10},  {player, enemy, 1, 0, 1},     {enemy, player, 1, 0, -1},
        {player, enemy, 2, 0, 2},   {enemy, player, 2, 0, 11},  {player, enemy, 3, 0, 3},     {enemy, player, 3, 0, 9},
        {player, enemy, 4, 0, 12},  {enemy, named, 0, 0, -1},   {ally, enemy, 0, 0, -1},      {enemy, ally, 0, 0, -1},
        {nullptr, enemy, 3, 0, -1}, {player, player, 3, 0, -1},
    };
    for (const Case& c : cases) {
        // An earlier row may have left the event in its cooldown, which would hide this one. Rows
        // that expect nothing use index 0 just to stay inside the array.
        rating->events[c.event >= 0 ? c.event : 0].cooldown = 0;
        uint8_t before[kSuperstarEvents];
        // Counts are compared before and after the call. Each expected event appears in one row
        // only, so the caps on repeated events do not get in the way.
        for (uint32_t e = 0; e < kSuperstarEvents; ++e) before[e] = rating->events[e].count;
        rating->ReportHit(c.attacker, c.target, c.kind, c.attackId);
        int32_t got = -1;
        for (uint32_t e = 0; e < kSuperstarEvents; ++e)
            if (rating->events[e].count != before[e]) got = int32_t(e);
        EXPECT_EQ(got, c.event) << c.kind << " " << (c.attacker ? c.attacker->GetRole() : -1) << " -> "
                                << c.target->GetRole();
    }
    // Hits on a target with no health left are not worth events 2 and 11.
    enemy->status->hp = 0;
    const uint8_t twos = rating->events[2].count;
    // With the cooldown cleared, the target's lack of health is what keeps the count unchanged.
    rating->events[2].cooldown = 0;
    rating->ReportHit(player, enemy, 2, 0);
    EXPECT_EQ(rating->events[2].count, twos);
    // Same-side hits count for four attack ids, by the remembered attacker of the last kind-0 hit.
    rating->ReportHit(named, named2, 0, 0);  // remembers slot 2
    EXPECT_EQ(rating->lastAttackerSlot, 2);
    const uint8_t thirteens = rating->events[13].count;
    // Both hits come from the remembered attacker in slot 2 and differ only in attack id: 5000
    // does not count and 5120 does.
    rating->ReportHit(named, named2, 5, 5000);
    EXPECT_EQ(rating->events[13].count, thirteens);
    rating->ReportHit(named, named2, 5, 5120);
    EXPECT_EQ(rating->events[13].count, thirteens + 1);
    rating->ReportHit(nullptr, player, 0, 0);
    EXPECT_EQ(rating->lastAttackerSlot, -1);
    // The kind-0 hit without an attacker set the remembered slot to -1, so this hit has nobody to
    // be credited to and event 14 stays at 0.
    rating->ReportHit(named, player, 5, 5060);  // no remembered attacker
    EXPECT_EQ(rating->events[14].count, 0);
}

TEST_F(SuperstarTest, FinalScoresUseTheArenaTypeWinBonusAndProgressCap) {
    struct Case {
        int32_t type;
        int16_t score;
        bool won;
        int32_t cap, counter;
        int16_t want;
    };
    // A loss at -40 ends at 0, while a win at -40 still earns 30. Types 13 and -1 give 0 even for
    // a win with 100 points. With a cap of 3250 and a counter of 3000 only 250 can still be
    // awarded, and a counter of 3300, already past the cap, gives 0 and not -50. The last row
    // checks that a large score stays at 32000.
    constexpr Case kCases[] = {
        {0, -40, false, 0, 0, 0}, {0, -40, true, 0, 0, 30},   {0, 10, true, 0, 0, 90},      {12, 11, false, 0, 0, 5},
        {12, 11, true, 0, 0, 5},  {13, 100, true, 0, 0, 0},   {-1, 100, true, 0, 0, 0},     {1, 100, false, 3250, 3000, 250},
        {1, 100, false, 3250, 3300, 0}, {1, 32000, true, 0, 0, 32000},
    };
    for (const Case& c : kCases) {
        ArenaTournamentKind = c.type;
        ArenaProgressCap = c.cap;
        ArenaScoreCounter = c.counter;
        // One rating serves all rows, so each row writes every input it varies. GetFinalScore is
        // called without End, and the cap is applied only in rows that set one.
        rating->score = c.score;
        rating->ended = c.won ? 1 : 0;
        rating->won = c.won ? 1 : 0;
        EXPECT_EQ(rating->GetFinalScore(c.cap != 0), c.want) << c.type << " " << c.score << " " << c.won;
    }
}

TEST_F(SuperstarTest, BadMovesStartBooingThatRepeats) {
    rating->Start();
    // Starting below zero lets one bad event reach the lower limit of -1, which gives booing at
    // full volume.
    rating->excitement = -0.4f;
    rating->AddEvent(6);  // -1.0: very bad
    ASSERT_TRUE(rating->booing.active);
    // The first boo comes on the 15th update: 14 pass in silence and the next one plays it.
    Frames(14);
    EXPECT_EQ(rating->booPlays, 0);
    Frames(1);
    EXPECT_EQ(rating->booPlays, 1);
    EXPECT_FLOAT_EQ(rating->lastBooVolume, 1.0f);
    // Read just after the first boo, when it holds the plays still to come; the total is therefore
    // 1 + repeats. The 1200 updates that follow must be enough for the largest value, 5.
    const int32_t repeats = rating->booing.repeats;
    EXPECT_GE(repeats, 3);
    EXPECT_LE(repeats, 5);
    Frames(200 * 6);
    EXPECT_EQ(rating->booPlays, 1 + repeats);
    EXPECT_FALSE(rating->booing.active);
    // A good event clears a pending boo.
    rating->AddEvent(7);
    rating->AddEvent(0);
    EXPECT_FALSE(rating->booing.active);
}

TEST_F(SuperstarTest, ALossWithoutEnemiesGivesNoHealthVerdictAndAWinAtFullHealthIsPerfect) {
    fighter_test::Probe* player = Fighter(0, kRolePlayer, 200);
    rating->Start();
    // Plenty of time left keeps the late-loss penalty, event 8, out of this test.
    rating->timeLeft = 100000;
    rating->End(0);  // no enemy: no mean health to judge
    EXPECT_EQ(rating->events[16].count, 1);
    EXPECT_EQ(rating->events[6].count, 0);
    EXPECT_EQ(rating->events[7].count, 0);
    EXPECT_EQ(ArenaHudNotices().lastNotice, 1);
    // The fight has already ended as a loss, so this win is ignored and event 15 is not counted.
    rating->End(1);  // once only
    EXPECT_EQ(rating->events[15].count, 0);

    struct Case {
        int32_t hp;
        int32_t event;
    };
    // Against a full health of 200, 38 is 19% and counts as a narrow win, event 5. 39 is 19.5% and
    // earns neither health event, which fixes the boundary between them.
    constexpr Case kCases[] = {{200, 4}, {38, 5}, {39, -1}};
    for (const Case& c : kCases) {
        rating = std::make_unique<CActionSuperstar>(kSuperstarActionId, 8, 2, kActionNoParent);
        rating->Start();
        player->status->hp = uint16_t(c.hp);
        rating->End(1);
        EXPECT_EQ(rating->events[15].count, 1) << c.hp;
        EXPECT_EQ(rating->events[4].count, c.event == 4 ? 1 : 0) << c.hp;
        EXPECT_EQ(rating->events[5].count, c.event == 5 ? 1 : 0) << c.hp;
        player->status->hp = 200;
    }
}

TEST_F(SuperstarTest, ALossAgainstHealthyEnemiesCostsScore) {
    Fighter(0, kRolePlayer);
    fighter_test::Probe* a = Fighter(1, kRoleEnemy, 100);
    fighter_test::Probe* b = Fighter(2, kRoleNamedEnemy, 100);
    rating->Start();
    // The limit is 3600 updates at one tick each, so 4000 leaves only the health verdict: event 6
    // costs 5 points and 50 becomes 45.
    rating->timeLeft = 4000;  // more than a minute left: no time penalty
    rating->score = 50;
    rating->End(0);
    EXPECT_EQ(rating->events[6].count, 1);  // both untouched: mean exactly 100
    EXPECT_EQ(rating->score, 45);

    rating = std::make_unique<CActionSuperstar>(kSuperstarActionId, 8, 2, kActionNoParent);
    rating->Start();
    rating->timeLeft = 3600;  // a minute or less: the time penalty too
    rating->score = 50;
    a->status->hp = 40;
    // The mean of 40 and 70 is 55, which selects event 7 instead of event 6. Only one of the two
    // health verdicts may apply.
    b->status->hp = 70;  // mean 55
    rating->End(0);
    EXPECT_EQ(rating->events[8].count, 1);
    EXPECT_EQ(rating->events[7].count, 1);
    EXPECT_EQ(rating->events[6].count, 0);
    // Events 7 and 8 cost 5 points each: 50 - 5 - 5 = 40.
    EXPECT_EQ(rating->score, 40);
    EXPECT_FLOAT_EQ(rating->excitement, -1.0f);
}

// "A minute or less left" is a minute of updates at the action manager's frame step: 3600 updates at one
// tick each, 1800 at two, 1200 at three (a step of 0 counts as 1).
TEST_F(SuperstarTest, TheLateLossPenaltyCountsAMinuteAtTheFrameStep) {
    CActionManager actions;
    CActionManager* const saved = g_pActionManager;
    // The frame step is read from the manager behind this pointer, so the local one has to be
    // installed before the endings are judged.
    g_pActionManager = &actions;
    struct Case {
        uint32_t step;
        int32_t timeLeft;
        bool penalty;
    };
    const Case kCases[] = {
        {1, 3600, true}, {1, 3601, false}, {2, 1800, true}, {2, 1801, false},
        {3, 1200, true}, {3, 1201, false}, {0, 3600, true},
    };
    for (const Case& c : kCases) {
        actions.m_gameSpeed = c.step;
        rating = std::make_unique<CActionSuperstar>(kSuperstarActionId, 8, 2, kActionNoParent);
        rating->Start();
        rating->timeLeft = c.timeLeft;
        // There are no enemies, so no health verdict applies, and a drop from 50 to 45 can come
        // only from the time penalty.
        rating->score = 50;
        rating->End(0);
        EXPECT_EQ(rating->events[8].count, c.penalty ? 1 : 0) << c.step << " " << c.timeLeft;
        EXPECT_EQ(rating->score, c.penalty ? 45 : 50) << c.step << " " << c.timeLeft;
    }
    // The rating goes while the local manager is still installed. The old pointer is put back
    // before actions leaves scope.
    rating.reset();
    g_pActionManager = saved;
}

// Every object of a volley appears in the world-object action 7 above a point of the ring (within 4.4 of
// the centre), with one of the two models' kind keys, and is let go without a push so that it falls.
TEST_F(SuperstarTest, SpectatorsThrowVolleysIntoTheRing) {
    CActionManager actions;
    CActionManager* const saved = g_pActionManager;
    g_pActionManager = &actions;
    // Thrown objects are made by a test factory, so no model data has to be loaded.
    g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
    CActArmsDispose* arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    rating->thrownObjectsFlag = 77;
    // The scenario flag must be set before Start, because the volley timer is expected to be
    // running as soon as Start returns.
    CScenarioState::SetNamedFlag(77, 1);
    rating->Start();
    ASSERT_TRUE(rating->thrownObjects.active);
    EXPECT_GE(rating->thrownObjects.timer, 60);
    EXPECT_LT(rating->thrownObjects.timer, 120);
    // The argument is evaluated once, before the loop, so the timer counting down inside Update
    // does not shorten the run. The first object must appear on the very next update.
    Frames(rating->thrownObjects.timer - 1);
    EXPECT_EQ(arms->GetObjectCount(), 0u);
    Frames(1);
    ASSERT_EQ(arms->GetObjectCount(), 1u);
    Frames(2000);
    const uint32_t thrown = arms->GetObjectCount();
    EXPECT_GT(thrown, 1u);
    // The rating's own counter has to match what action 7 holds, so no object was counted without
    // being added there.
    EXPECT_EQ(thrown, uint32_t(rating->objectsThrown));
    uint8_t keyA[16], keyB[16];
    MakeUpperNameKey16("WEBIX3017", keyA);
    MakeUpperNameKey16("WEFEX3015", keyB);
    for (uint32_t i = 0; i < thrown; ++i) {
        reactive_object* o = arms->GetObject(i);
        EXPECT_TRUE(std::memcmp(o->params.key, keyA, 16) == 0 || std::memcmp(o->params.key, keyB, 16) == 0) << i;
        EntityVec4 at;
        o->GetPosition(&at);
        // Nothing here updates action 7, so an object is still at its release height of 7 although
        // it is already marked as flying.
        EXPECT_FLOAT_EQ(at.y, 7.0f) << i;
        EXPECT_LE(std::hypot(at.x, at.z), 4.4f + 1e-4f) << i;
        EXPECT_NE(o->state & kObjFlying, 0u) << i << ": released to fall";
    }
    // Ending the fight stops the volleys.
    rating->End(1);
    Frames(2000);
    EXPECT_EQ(arms->GetObjectCount(), thrown);
    CScenarioState::SetNamedFlag(77, 0);
    // The rating is removed before the objects and their manager, and the factory is cleared only
    // after all actions are gone.
    rating.reset();
    actions.DestroyAll();
    g_ReactiveObjectFactory = nullptr;
    g_pActionManager = saved;
}

TEST_F(SuperstarTest, TheSpecialArenaModeRunsItsIntroBeforeStart) {
    ArenaModeFlag = 1;
    g_ArenaGlobals.arenaRound = 1;
    ArenaTournamentKind = 0;  // 1 + 2 = 3: the special mode
    // The rating from SetUp was built before the mode was set, so a new one is needed to get the
    // intro countdown.
    rating = std::make_unique<CActionSuperstar>(kSuperstarActionId, 8, 2, kActionNoParent);
    EXPECT_EQ(rating->introCountdown, 60);
    Frames(59);
    EXPECT_FLOAT_EQ(rating->excitement, 0.0f);
    // The 60th update ends the intro and sets excitement to 1 without the test calling Start,
    // whose own value would be 0.8.
    Frames(1);
    EXPECT_FLOAT_EQ(rating->excitement, 1.0f);
    // SetUp and TearDown do not touch arenaRound, so it is put back here.
    g_ArenaGlobals.arenaRound = 0;
}

TEST_F(SuperstarTest, TheRingPushMovesFightersOffTheFloorOrInTheEdgeMotionsOutward) {
    // Floor at height 0 over [0, 4] x [0, 4]; the ring centre is the world origin.
    std::vector<uint8_t> floor = zelk_test::write_kctd(
        zelk_test::kctd_single_leaf({{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {4, 0, 4}}, {{0, 1, 2}, {2, 1, 3}}, {}));
    // The set is registered from the vector's bytes, so floor has to stay alive and unchanged
    // until ct::remove at the end.
    const uint32_t set = ct::register_set(floor.data(), uint32_t(floor.size()));
    ASSERT_NE(set, ct::kInvalidHandle);
    struct Case {
        float x, z;     // where the fighter stands
        int32_t motion;
        float moveX;    // its move vector's x before the step
        bool pushed;
    };
    const Case cases[] = {
        {1, 2, 0, 0, false},        // on the floor
        {3, 3, 74, 0, true},        // on the floor, but in an edge motion
        {3, 3, 75, 0, true},
        {-3, -4, 0, 0, true},       // no floor under it
        {-3, -4, 0, 2.5f, false},   // already moving fast
    };
    // The push is switched on by hand and Start is skipped, so the other timed effects are not set
    // going. The slot is not renewed between cases and has to stay active through all five.
    rating->ringPush = CActionSuperstar::TimedSlot{0, 0.0f, 0, true};
    rating->started = 1;
    for (const Case& k : cases) {
        fighter_test::Probe* f = Fighter(3, kRoleEnemy);
        f->m_position.x = k.x;
        f->m_position.z = k.z;
        // Every case gets a new motion object, so a push from the previous case cannot carry over
        // into the move vector.
        f->m_motion = new Motion::HumanMotion(f, 0);
        f->m_motion->current.id = k.motion;
        const float start[4] = {k.moveX, 0, 0, 0};
        f->m_motion->SetMoveVector(start);
        rating->Update();
        const float* move = f->m_motion->GetMoveVector();
        const float len = std::sqrt(k.x * k.x + k.z * k.z);
        // The push has length 0.35 and points away from the origin. At (-3, -4) the distance is 5,
        // so the move vector gains -0.21 in x and -0.28 in z. At (3, 3) it gains about 0.247 in
        // both.
        const float wantX = k.moveX + (k.pushed ? 0.35f * k.x / len : 0.0f);
        const float wantZ = k.pushed ? 0.35f * k.z / len : 0.0f;
        EXPECT_NEAR(move[0], wantX, 1e-5f) << k.x << " " << k.motion;
        EXPECT_NEAR(move[2], wantZ, 1e-5f) << k.x << " " << k.motion;
        delete f->m_motion;
        // The fighter lives on in owned until the test ends, so its pointer must not keep
        // referring to the deleted motion.
        f->m_motion = nullptr;
        slots.Reset();
    }
    ct::remove(set);
}

}  // namespace
