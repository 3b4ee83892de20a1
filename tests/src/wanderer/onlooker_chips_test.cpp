/*
 * Checks the chips that drive bystanders around a fight: one that watches at a distance, one
 * placed at a spot, one in a crowd, and one that escapes and may come back as a watcher. Each
 * helper makes the human the current owner, creates the chip, calls Begin and then Start; after
 * that the tests step frames and read the results from the chip's fields and from the fixture's
 * world and body, which log motions, drops and spawned props. Chips draw from one shared random
 * state, so a test that needs a certain draw sets that state right before the step or set up that
 * uses it. Chips that a chip pushes or starts are finished by hand with FinishFront, or held up by
 * moving the owner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/collision/collision_world.h"
#include "src/entity/wall.h"
#include "src/wanderer/battle_escape_chip.h"
#include "src/wanderer/crowd_spot.h"
#include "src/wanderer/fade_chips.h"
#include "src/wanderer/onlooker_chips.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/team_wall.h"
#include "src/wanderer/walk_entity.h"
#include "src/wanderer/walk_point.h"
#include "tests/src/wanderer/onlooker_fixture.h"

namespace {

// Resume points the tests enter directly.
constexpr uint32_t kOnlookerTestEvaluate = 931;

// Sets the shared generator so that its next draw is the value.
void OnlookerSeedNextDraw(int32_t value) {
    // Runs the generator's step backwards by search. The multiplier 85 is odd, so the step maps
    // the 32768 states one to one and each value from 0 to 32767 has exactly one state before it;
    // asking for 127 stores 0, since 0 * 85 + 127 is 127. A value outside that range leaves the
    // state as it was.
    for (uint32_t s = 0; s < 32768; ++s)
        if (int32_t((s * 85u + 127u) & 0x7FFFu) == value) {
            g_Random15State = s;
            return;
        }
}

EntityVec4 OnlookerPos(Entity* e) { return ReactPositionOf(e); }

class OnlookerAudienceTest : public OnlookerChipTest {
protected:
    // The owner has to be current before the chip is created, because Begin joins the wall and
    // places the home node for that human. A wallId of -1 means no wall, and the default alpha of
    // 0 starts the onlooker invisible.
    AIChip_Audience* MakeAudience(const EntityVec4& home, int32_t wallId = -1, float alpha = 0.0f) {
        AIChipRunner::SetCurrentOwner(&owner);
        auto* chip = static_cast<AIChip_Audience*>(CreateAIChipAudience());
        chip->Begin(home, wallId, alpha);
        Start(chip);
        return chip;
    }
    // Steps until the predicate holds (at most n steps); whether it did.
    template <class F>
    bool StepUntil(int32_t n, F done) {
        // The predicate is tested before each step and once more after the last, so a condition
        // that already holds costs no step and one met by step n still counts.
        for (int32_t i = 0; i < n; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
};

TEST_F(OnlookerAudienceTest, TheSetUpJoinsTheWallPlacesAHomeNodeAndHalfTheOnlookersStandFartherBack) {
    auto* team = teams->CreateTeam<TeamWall>(2, false);
    // The seed has to be set before the chip is made, as the set up itself takes the draw.
    OnlookerSeedNextDraw(2);  // even: an extra distance is drawn
    auto* chip = MakeAudience(EntityVec4{1, 0, 2, 0}, int32_t(team->m_id), 0.25f);
    EXPECT_EQ(team->GetObserverCount(), 1);
    EXPECT_EQ(chip->m_home.y, 0.1f);  // raised a little off the ground
    Entity* node = chip->m_homeNode.get();
    ASSERT_NE(dynamic_cast<PathNode*>(node), nullptr);
    EXPECT_EQ(OnlookerPos(node).x, 1.0f);
    EXPECT_GE(chip->m_extraDistance, 8.0f);
    EXPECT_LE(chip->m_extraDistance, 13.0f);
    EXPECT_EQ(owner.m_oneShotAlpha, 0.25f);
    EXPECT_EQ(owner.m_oneShotAlphaFlag, 1);
    EXPECT_NE(owner.m_placementFlags & kOnlookerPlacementWatching, 0u);
    EXPECT_NE(owner.m_statusWord & kOnlookerWalkerSettled, 0u);
    EXPECT_EQ(world.clears, 1);
    ASSERT_FALSE(body.queued.empty());
    EXPECT_TRUE(body.queued.back().idle);

    OnlookerSeedNextDraw(3);  // odd: stands at the normal distance
    // Starting a second chip on the same owner replaces the first one's tree. The count therefore
    // stays at 1: the old membership is given back while the new one is taken.
    chip = MakeAudience(EntityVec4{1, 0, 2, 0}, int32_t(team->m_id));
    EXPECT_EQ(chip->m_extraDistance, 0.0f);
    EXPECT_EQ(team->GetObserverCount(), 1);  // the first chip left its wall with its tree

    // The four-float form: a fully visible onlooker at that wall.
    AIChipRunner::SetCurrentOwner(&owner);
    auto* handed = AIChip_Audience::Create();
    const float at[4] = {3, 0, 4, 1};
    AIChip_Audience::Setup(handed, at, team->m_id);
    Start(handed);
    EXPECT_EQ(handed->m_home.z, 4.0f);
    EXPECT_EQ(handed->m_wallId, int32_t(team->m_id));
    EXPECT_EQ(handed->m_alpha, 1.0f);
    EXPECT_EQ(team->GetObserverCount(), 1);

    // Leaving: the position is kept for the next onlookers, the node and the membership go.
    owner.Place(4, 0, 5);
    const uint32_t before = wanderers->StartPointCount();
    owner.GetTranslator()->Release();
    EXPECT_EQ(wanderers->StartPointCount(), before + 1);
    EXPECT_EQ(team->GetObserverCount(), 0);
}

TEST_F(OnlookerAudienceTest, TheFightGeometryFollowsHowTheFightersStand) {
    ReactTestHuman f[3];
    struct Case {
        const char* what;
        std::vector<EntityVec4> fighters;
        bool player;
        EntityVec4 centre;
        float radius;
    };
    // Only the centre's z is compared. With the player at 20 and one opponent at 10 the centre is
    // 15 and half the gap is 5, yet the radius is 6. With three opponents and the player at 30,
    // all four stand 10 from (0, 20), yet the radius is 13. Without a player the radius is just
    // half the gap from 10 to 30.
    const Case cases[] = {
        {"nobody fights", {}, true, {0, 0, 0, 0}, 0.0f},
        {"one opponent", {{0, 0, 10, 0}}, true, {0, 0, 15, 0}, 6.0f},
        {"three opponents", {{0, 0, 10, 0}, {10, 0, 20, 0}, {-10, 0, 20, 0}}, true, {0, 0, 20, 0}, 13.0f},
        // A duel: half the difference of the onlooker's distances to the player (20) and the last fighter (30).
        {"a duel", {{0, 0, 10, 0}, {0, 0, 30, 0}}, true, {0, 0, 20, 0}, 5.0f},
        {"opponents without a player", {{0, 0, 10, 0}, {0, 0, 30, 0}}, false, {0, 0, 20, 0}, 10.0f},
    };
    for (const Case& c : cases) {
        world.fighters.clear();
        for (size_t i = 0; i < c.fighters.size(); ++i) {
            f[i].Place(c.fighters[i].x, c.fighters[i].y, c.fighters[i].z);
            world.fighters.push_back(&f[i]);
        }
        // The case with three opponents needs the player at 30 to close the ring around z = 20;
        // the others use 20.
        player.Place(0, 0, c.fighters.size() == 3 ? 30.0f : 20.0f);
        world.player = c.player ? &player : nullptr;
        // The set up raises the home by 0.1, so a y of -0.1 puts it at exactly 0, level with the
        // owner. The tests below use the same trick wherever distance to home matters.
        auto* chip = MakeAudience(EntityVec4{0, -0.1f, 0, 0});
        // The set up draws this at random and may give 8 to 13. It is cleared because the ranges
        // below are those of an onlooker at the normal distance.
        chip->m_extraDistance = 0;
        // The three radii are drawn anew on each call, so fifty calls sample the ranges while the
        // centre and the fight radius must stay put. The inner radius ends at 6.5 + r and the
        // outer one starts at 9.5 + r, which leaves a band at least 3 wide where the onlooker can
        // rest.
        for (int32_t draw = 0; draw < 50; ++draw) {
            chip->ComputeGeometry();
            EXPECT_NEAR(chip->m_fightCentre.z, c.centre.z, 1e-4f) << c.what;
            EXPECT_NEAR(chip->m_fightRadius, c.radius, 1e-4f) << c.what;
            const float r = chip->m_fightRadius;
            EXPECT_GE(chip->m_innerRadius, 5.0f + r) << c.what;
            EXPECT_LE(chip->m_innerRadius, 6.5f + r) << c.what;
            EXPECT_GE(chip->m_walkStopRadius, 5.0f + r) << c.what;
            EXPECT_LE(chip->m_walkStopRadius, 8.5f + r) << c.what;
            EXPECT_GE(chip->m_outerRadius, 9.5f + r) << c.what;
            EXPECT_LE(chip->m_outerRadius, 11.0f + r) << c.what;
        }
    }
    // A timid onlooker takes the fight for nearer to its home.
    world.fighters = {&f[0]};
    f[0].Place(0, 0, 10);
    player.Place(0, 0, 20);
    world.player = &player;
    world.timid = true;
    // The fighter at 10 and the player at 20 give a plain centre of 15; the timid onlooker
    // averages that with its home, (15 + -5) / 2 = 5.
    auto* chip = MakeAudience(EntityVec4{0, -0.1f, -5, 0});
    chip->ComputeGeometry();
    EXPECT_NEAR(chip->m_fightCentre.z, 5.0f, 1e-4f);  // halfway from 15 to -5
}

TEST_F(OnlookerAudienceTest, TheOnlookerKeepsItsDistanceFromTheFight) {
    // Nobody fights: the centre is the origin and, with the first fraction 0, the inner radius is 5.0.
    world.player = nullptr;
    struct Case {
        const char* what;
        float z;      // where the onlooker stands
        float homeZ;  // where its home is
        const char* expect;
    };
    // The first two cases share a home and differ only in depth: 4.6 is 0.4 inside the radius of
    // 5.0, 4.4 is 0.6 inside. From 4.4 the distance home then decides: 5.6 hurries, 2.0 walks and
    // 0.2 stays. 7.0 lies between 5.0 and the outer radius, which is at least 9.5, and 12.0 lies
    // beyond its greatest value of 11.0.
    const Case cases[] = {
        {"less than 0.5 inside the inner radius: a step back", 4.6f, 10.0f, "step back"},
        {"deeper inside: hurry home", 4.4f, 10.0f, "hurry home"},
        {"inside, home 1-3 away: walk back", 4.4f, 6.4f, "walk back"},
        {"inside, at home: stay", 4.4f, 4.6f, "stay"},
        {"between the radii: stay", 7.0f, 10.0f, "stay"},
        {"beyond the outer radius: approach", 12.0f, 12.0f, "approach"},
    };
    for (const Case& c : cases) {
        body.queued.clear();
        owner.Place(0, 0, c.z);
        auto* chip = MakeAudience(EntityVec4{0, -0.1f, c.homeZ, 0});
        chip->m_extraDistance = 0;
        // Jumps over the start of the chip straight to the point where it weighs its distance, so
        // the next step computes the radii and picks a move.
        chip->SetState(kOnlookerTestEvaluate);
        // Comes after the chip is made, since the set up uses up a draw of its own, and right
        // before the step that draws the radii.
        OnlookerSeedNextDraw(0);
        Step();
        EXPECT_NEAR(chip->m_innerRadius, 5.0f, 1e-6f) << c.what;
        const std::string expect = c.expect;
        for (int32_t i = 0; i < 12; ++i) Step();  // past any move delay
        if (expect == "step back") {
            EXPECT_TRUE(body.HasQueued(kOnlookerEntryStepBack)) << c.what;
            EXPECT_EQ(chip->m_backing, 1) << c.what;
            EXPECT_EQ(chip->m_walkHandle.chip, nullptr) << c.what;
        } else if (expect == "hurry home") {
            // Hurrying needs two running chips, a motion step control next to the walk. The plain
            // walk back is told apart by its empty step handle.
            ASSERT_NE(chip->m_stepHandle.chip, nullptr) << c.what;
            EXPECT_EQ(chip->m_stepHandle.chip->m_kind, AIChip_MotionStepControl::kKind) << c.what;
            auto* walk = dynamic_cast<AIChip_AimAtPos*>(chip->m_walkHandle.chip);
            ASSERT_NE(walk, nullptr) << c.what;
            EXPECT_EQ(walk->m_params.target[2], c.homeZ) << c.what;
            EXPECT_EQ(walk->m_params.walkValueB, 2) << c.what;
            EXPECT_FALSE(body.HasQueued(kOnlookerEntryStepBack)) << c.what;
        } else if (expect == "walk back") {
            auto* walk = dynamic_cast<AIChip_AimAtPos*>(chip->m_walkHandle.chip);
            ASSERT_NE(walk, nullptr) << c.what;
            EXPECT_EQ(walk->m_params.arrivalRadius, 0.2f) << c.what;
            EXPECT_EQ(walk->m_params.walkValueA, 1) << c.what;
            EXPECT_EQ(chip->m_stepHandle.chip, nullptr) << c.what;
        } else if (expect == "approach") {
            auto* walk = dynamic_cast<AIChip_AimAtPos*>(chip->m_walkHandle.chip);
            ASSERT_NE(walk, nullptr) << c.what;
            EXPECT_EQ(walk->m_params.target[2], 0.0f) << c.what;  // toward the centre
            EXPECT_EQ(walk->m_params.arrivalRadius, 0.3f) << c.what;
        } else {
            // Both the resting band and an onlooker already at home end here: neither a walk nor a
            // step back may have been started.
            EXPECT_EQ(chip->m_walkHandle.chip, nullptr) << c.what;
            EXPECT_FALSE(body.HasQueued(kOnlookerEntryStepBack)) << c.what;
        }
    }
}

TEST_F(OnlookerAudienceTest, AnApproachStopsShortOfTheInnerRadius) {
    world.player = nullptr;
    owner.Place(0, 0, 12);
    auto* chip = MakeAudience(EntityVec4{0, -0.1f, 12, 0});
    chip->m_extraDistance = 0;
    chip->SetState(kOnlookerTestEvaluate);
    Step();
    // The walk starts after a random delay, so the test waits for it instead of counting a fixed
    // number of frames.
    ASSERT_TRUE(StepUntil(12, [&] { return chip->m_walkHandle.chip != nullptr; }));
    // Walking in: once the onlooker is within 2.7 of the inner radius the walk may be given up; at the
    // inner radius it always is.
    owner.Place(0, 0, 5.0f);
    Step();
    EXPECT_EQ(chip->m_walkHandle.chip, nullptr);
    EXPECT_EQ(chip->m_walkHandle.result, kAIChipAbandoned);
}

TEST_F(OnlookerAudienceTest, AnOnlookerThatCannotReachHomeUnseenIsPutThereAndFadesIn) {
    owner.Place(0, 0, 30);
    // Being out of view is what allows the jump home at the end; the next test runs the same walk
    // in view and never sees it.
    world.inView = false;
    auto* chip = MakeAudience(EntityVec4{0, -0.1f, 0, 0});
    Step();
    ASSERT_NE(chip->m_walkHandle.chip, nullptr);
    // The walk toward home runs, fading the onlooker in, for 150 more frames.
    owner.Place(0, 0, 30);
    for (int32_t i = 0; i < 150; ++i) {
        // Puts the owner back before every step, so that it cannot get nearer to its home and the
        // walk can only end by running out of time.
        owner.Place(0, 0, 30);
        Step();
    }
    EXPECT_EQ(chip->m_settleFrames, kOnlookerSettleFrames);
    // The fade adds 0.02 a frame, so full alpha is reached after 50 frames and must then hold at 1
    // for the rest of the walk.
    EXPECT_NEAR(owner.m_oneShotAlpha, 1.0f, 1e-4f);
    owner.Place(0, 0, 30);
    // One frame past the limit does everything at once: the walk is abandoned, the counter starts
    // again, and the onlooker is moved home invisible. The fade then begins anew with the
    // following step.
    Step();
    EXPECT_EQ(chip->m_settleFrames, 0);
    EXPECT_EQ(owner.m_oneShotAlpha, 0.0f);
    EXPECT_EQ(OnlookerPos(&owner).z, 0.0f);  // warped home
    EXPECT_EQ(chip->m_walkHandle.result, kAIChipAbandoned);
    Step();
    EXPECT_NEAR(owner.m_oneShotAlpha, 0.02f, 1e-6f);
}

TEST_F(OnlookerAudienceTest, AnOnlookerInViewKeepsWalking) {
    owner.Place(0, 0, 30);
    auto* chip = MakeAudience(EntityVec4{0, -0.1f, 0, 0});
    // 200 frames go well past the point where the unseen onlooker was moved. In view the counter
    // stops at its limit and the walk goes on.
    for (int32_t i = 0; i < 200; ++i) {
        owner.Place(0, 0, 30);
        Step();
    }
    EXPECT_NE(chip->m_walkHandle.chip, nullptr);
    EXPECT_EQ(chip->m_settleFrames, kOnlookerSettleFrames);
}

TEST_F(OnlookerAudienceTest, TheWallTellsItsOnlookersToHideShowAndGiveWay) {
    ct::reset_world(0);
    auto* wall = new CWallWanderer(EntityVec4{0, 0, 0, 0}, 0, EntityVec4{2, kBattleWallHeight, 0, 0},
                                   kBattleWallCollisionFlags, kWallCollisionKind);
    // The wall needs its team before the chip is made, because the onlooker joins by the team id
    // read from the wall.
    wall->SetTeam(teams->CreateTeam<TeamWall>(2, false));
    owner.Place(0, 0, -1);
    auto* chip = MakeAudience(EntityVec4{0, -0.1f, -1, 0}, wall->GetTeamId());
    owner.m_statusWord |= kOnlookerWalkerHoldsProp;

    ct::orbox box{};
    box.centre = ct::vec4{0, 1, 0, 0};
    box.half = ct::vec4{0.5f, 0.5f, 0.5f, 0};
    box.rotation = ct::vec4{0, 0, 0, 1};
    // The box is centred on the wall's own position and so must overlap it. Besides being hidden,
    // the onlooker drops what it holds, seen both in the drop for hand 1 and in the cleared status
    // bit.
    wall->TestBox(box);  // overlaps
    EXPECT_NE(owner.GetFlags() & kEntityFlagHidden, 0u);
    EXPECT_EQ(world.drops, std::vector<int32_t>{1});
    EXPECT_EQ(owner.m_statusWord & kOnlookerWalkerHoldsProp, 0u);
    wall->Reset();
    EXPECT_EQ(owner.GetFlags() & kEntityFlagHidden, 0u);

    // A box clear of the wall shows the onlookers near it.
    owner.SetHidden(0);
    // This box is 3 to the side and 2 behind the owner and counts as near. The one at x = 30 is
    // just as clear of the wall but too far off, and the onlooker ends up hidden.
    box.centre = ct::vec4{3, 1, -3, 0};
    wall->TestBox(box);
    EXPECT_EQ(owner.GetFlags() & kEntityFlagHidden, 0u);
    owner.SetHidden(0);
    box.centre = ct::vec4{30, 1, -3, 0};
    wall->TestBox(box);
    EXPECT_NE(owner.GetFlags() & kEntityFlagHidden, 0u);

    // A push near home moves home half a unit back from the wall; a push farther off does nothing.
    const EntityVec4 forward = wall->GetHeadingDir0();
    const EntityVec4 home = chip->m_home;
    // The reach of a push lies between 0.5 and 0.7 from home: the first push, 0.7 to the side,
    // changes nothing and the second moves the home.
    wall->PushAt(EntityVec4{0.7f, 0.1f, -1, 0});
    EXPECT_EQ(chip->m_home.x, home.x);
    wall->PushAt(EntityVec4{0.5f, 0.1f, -1, 0});
    EXPECT_NEAR(chip->m_home.x, home.x - 0.5f * forward.x, 1e-6f);
    EXPECT_NEAR(chip->m_home.z, home.z - 0.5f * forward.z, 1e-6f);
    // The home node has to move along with m_home, or the two would name different places.
    EXPECT_NEAR(OnlookerPos(chip->m_homeNode.get()).z, chip->m_home.z, 1e-6f);

    // The onlooker leaves first, while the wall and its team are still there, then the wall lets
    // go of its attachments, and only then is it deleted.
    owner.GetTranslator()->Release();
    wall->ReleaseAttachments();
    delete wall;
}

TEST_F(OnlookerAudienceTest, AnOnlookerAtHomeFlinchesWhenTheFightComesClose) {
    world.flinches = {501, 502, 503};
    body.commandState = 2;  // turns to the player play out at once
    owner.Place(0, 0, 0);
    auto* chip = MakeAudience(EntityVec4{0, -0.1f, 0, 0});
    Steps(3);  // home at once, then watching
    // 5.9 is just inside the limit of 6 within which a player on guard counts as danger.
    player.Place(0, 0, 5.9f);
    world.guard = true;
    // Drops the motions logged while the onlooker settled, so that a match below can only come
    // from the flinch.
    body.queued.clear();
    auto flinched = [&] {
        for (int32_t m : body.Entries())
            if (m >= 501 && m <= 503) return true;
        return false;
    };
    for (int32_t i = 0; i < 14 && !flinched(); ++i) Step();
    EXPECT_TRUE(flinched());  // one of the variants, within the 0-9 steps of delay
    EXPECT_TRUE(body.collisionOn);
    // Once the flinch may be left, it walks back home.
    body.motionEnded = true;
    // Two units from home is far enough to call for a walk back once the motion has ended.
    owner.Place(0, 0, 2);
    Steps(2);
    ASSERT_NE(chip->m_walkHandle.chip, nullptr);
    owner.Place(0, 0, 0);

    // The motions that must not be cut by a flinch.
    owner.GetTranslator()->Release();
    chip = MakeAudience(EntityVec4{0, -0.1f, 0, 0});
    body.queued.clear();
    // The guard is still up and the player still stands 5.9 away, so the danger remains and it is
    // the motion being played that must hold the flinch back.
    body.currentMotion = 2001;
    chip->SetState(834);
    Step();
    for (int32_t m : body.Entries()) EXPECT_FALSE(m >= 501 && m <= 503) << m;
}

TEST_F(OnlookerAudienceTest, TheDangerTestNeedsThePlayerCloseAndOnGuardOrAWeaponNear) {
    struct Case {
        const char* what;
        bool player;
        float z;
        bool guard, object, expect;
    };
    // The limit is strict: 5.9 is danger and 6.0 is not. A weapon counts even with the guard down,
    // but without a player neither a raised guard nor a weapon does.
    const Case cases[] = {
        {"on guard at 5.9", true, 5.9f, true, false, true},
        {"on guard at 6.0", true, 6.0f, true, false, false},
        {"a weapon near", true, 3.0f, false, true, true},
        {"close but calm", true, 1.0f, false, false, false},
        {"no player", false, 1.0f, true, true, false},
    };
    for (const Case& c : cases) {
        player.Place(0, 0, c.z);
        world.player = c.player ? &player : nullptr;
        world.guard = c.guard;
        world.dangerousObject = c.object;
        EXPECT_EQ(AIChip_Audience::IsDangerNear(&owner), c.expect) << c.what;
    }
}

// The shared generator's lowest bit alternates from draw to draw, so the third draw always repeats the
// first one's: the third variant comes up once in six, and the others share the rest one to one and a half.
TEST(OnlookerCower, ThreeVariantsPickTheThirdOnceInSix) {
    const uint32_t saved = g_Random15State;
    int32_t counts[3] = {};
    // Walks through every state of the generator instead of sampling, so the counts are the exact
    // shares and the test gives the same result on each run. The expected shares 1/3, 1/2 and 1/6
    // add up to 1.
    for (uint32_t s = 0; s < 32768; ++s) {
        g_Random15State = s;
        const int32_t i = OnlookerPickCowerIndex(3);
        // These two are asserts because the value is used as an index just below; going on with a
        // bad one would write outside counts.
        ASSERT_GE(i, 0);
        ASSERT_LT(i, 3);
        ++counts[i];
    }
    EXPECT_NEAR(counts[2] / 32768.0, 1.0 / 6.0, 0.01);
    EXPECT_NEAR(counts[0] / 32768.0, 1.0 / 3.0, 0.01);
    EXPECT_NEAR(counts[1] / 32768.0, 1.0 / 2.0, 0.01);
    // The state is global, so it is put back for the code that draws after this test.
    g_Random15State = saved;
}

// ---- the placed onlooker

class OnlookerFixedTest : public OnlookerChipTest {
protected:
    AIChip_FixedAudience* MakeFixed(int32_t react) {
        AIChipRunner::SetCurrentOwner(&owner);
        auto* chip = static_cast<AIChip_FixedAudience*>(CreateAIChipFixedAudience());
        // Begin takes no position: the onlooker's home is the place where the owner stands at this
        // point, so a test has to place the owner first.
        chip->Begin(react);
        Start(chip);
        return chip;
    }
};

TEST_F(OnlookerFixedTest, APrisonOnlookerKeepsItsGroundCollisionWhileIdle) {
    for (int32_t stage : {77, 3}) {
        world.stageKind = stage;
        body.groundCollision = false;
        auto* chip = MakeFixed(0);
        EXPECT_EQ(chip->m_holdGround, stage == 77 ? 1 : 0);
        body.motionEnded = true;
        // Cleared a second time, after the set up, so that the check below sees what the idle
        // steps do and not what the start did.
        body.groundCollision = false;
        Steps(2);
        EXPECT_EQ(body.groundCollision, stage == 77) << stage;
        EXPECT_FALSE(body.collisionOn);
        EXPECT_TRUE(body.HasQueued(kOnlookerEntryIdle));
    }
}

TEST_F(OnlookerFixedTest, AReactingOnlookerFlinchesWalksHomeAndTurnsBackToThePlayer) {
    owner.Place(2, 0, 3);
    auto* chip = MakeFixed(1);
    Step();
    player.Place(2, 0, 6);
    world.guard = true;
    body.motionEnded = false;
    for (int32_t i = 0; i < 12 && !body.HasQueued(kOnlookerEntryFlinch); ++i) Step();
    EXPECT_TRUE(body.HasQueued(kOnlookerEntryFlinch));  // no variants: the entry itself
    // With the guard lowered there is no new danger, and the end of the motion leads to the walk
    // home instead of another flinch.
    world.guard = false;
    owner.Place(2.5f, 0, 3);  // pushed off home by the flinch
    body.motionEnded = true;
    Step();
    auto* walk = dynamic_cast<AIChip_AimAtPos*>(chip->m_walkHandle.chip);
    ASSERT_NE(walk, nullptr);
    // The target is the place where the owner stood when the chip was made, not the 2.5 it was
    // pushed to.
    EXPECT_EQ(walk->m_params.target[0], 2.0f);
    EXPECT_EQ(walk->m_params.arrivalRadius, 0.2f);
    owner.Place(2, 0, 3);
    Steps(2);
    EXPECT_TRUE(body.HasQueued(kOnlookerEntryStand));
    EXPECT_NE(chip->m_turnHandle.result, kAIChipNotStarted);

    // Not reacting: the player on guard next to it changes nothing.
    body.queued.clear();
    auto* calm = MakeFixed(0);
    world.guard = true;
    // More steps than the twelve the reacting onlooker was allowed, so a delayed flinch would show
    // up as well.
    Steps(15);
    EXPECT_FALSE(body.HasQueued(kOnlookerEntryFlinch));
    EXPECT_EQ(calm->m_walkHandle.chip, nullptr);
}

// ---- the crowd onlooker

class OnlookerCrowdTest : public OnlookerChipTest {
protected:
    AIChip_DynamicCrowd* MakeCrowd(DynamicCrowdSpot* spot) {
        AIChipRunner::SetCurrentOwner(&owner);
        auto* chip = static_cast<AIChip_DynamicCrowd*>(CreateAIChipDynamicCrowd());
        // The onlooker's own place is near the origin and the centre it faces is 5 units ahead.
        // The chip also signs up with the spot, which will tell it when it goes away.
        chip->Begin(EntityVec4{0, 0, 0.05f, 0}, EntityVec4{0, 0, 5, 0}, spot);
        Start(chip);
        return chip;
    }
    // Walks in and turns: the pushed walk and turn arrive.
    void Arrive() {
        // Each step lets the crowd chip push one chip in front of itself, first the walk and then
        // the turn. Finishing front chips until the crowd chip is the root again stands in for
        // arriving; an empty tree ends the loop too.
        Step();
        while (Root() != nullptr && Root()->m_kind != AIChip_DynamicCrowd::kKind) FinishFront();
        Step();
        while (Root() != nullptr && Root()->m_kind != AIChip_DynamicCrowd::kKind) FinishFront();
    }
    // The next row draw gives the row.
    static void ChooseRow(int32_t row) {
        for (uint32_t s = 0; s < 32768; ++s) {
            if (int32_t((s * 85u + 127u) & 0x7FFFu) % 7 == row) {
                g_Random15State = s;
                return;
            }
        }
    }
};

TEST_F(OnlookerCrowdTest, APhoneRowTakesThePhoneOutLooksAtItAndPutsItAway) {
    DynamicCrowdSpot spot(EntityVec4{0, 0, 5, 0}, 1);
    auto* chip = MakeCrowd(&spot);
    EXPECT_NE(owner.GetFlags() & kEntityFlagEngaged, 0u);
    Step();
    EXPECT_EQ(Queue().front(), kAIChipKindAimAtPos);  // walks to its place first
    FinishFront();
    Step();
    EXPECT_EQ(Queue().front(), AIChip_Turn::kKind);  // then faces the centre
    FinishFront();
    world.carryCategory = 5;
    body.motionEnded = true;
    body.commandState = 1;
    // Set just before the step that picks the row, since any draw in between would move the
    // generator on.
    ChooseRow(6);
    Step();
    EXPECT_TRUE(body.groundCollision);
    EXPECT_EQ(chip->m_row, 6);
    ASSERT_EQ(world.spawned.size(), 1u);
    EXPECT_EQ(world.spawned[0], "ACYAM0102");
    EXPECT_EQ(world.spawnHands[0], 3);
    Steps(2);
    // The row plays three motions in this order, and the phone stays in the hand after the last
    // one. It is dropped only when the next row is picked.
    EXPECT_EQ(body.Entries(), (std::vector<int32_t>{132, 131, 130}));
    EXPECT_TRUE(world.drops.empty());
    ChooseRow(0);
    Step();
    EXPECT_EQ(world.drops, std::vector<int32_t>{3});  // dropped before the next row
    EXPECT_EQ(chip->m_row, 0);
    EXPECT_EQ(chip->m_propOut, 0);
    EXPECT_EQ(body.Entries().back(), 259);
    // Waits while the gesture is still queued.
    const size_t n = body.queued.size();
    // With this command state the last gesture counts as still waiting, so three more steps may
    // not queue another.
    body.commandState = 0;
    Steps(3);
    EXPECT_EQ(body.queued.size(), n);
}

TEST_F(OnlookerCrowdTest, BusyHandsOnlyLookOrNodAndSomeHaveNoPhone) {
    DynamicCrowdSpot spot(EntityVec4{0, 0, 5, 0}, 1);
    auto* chip = MakeCrowd(&spot);
    owner.m_statusWord |= kOnlookerWalkerCarries;
    Arrive();
    Step();
    // Rows are left to chance here. Forty picks in a row must all stay within 2 and 3, the rows
    // that leave full hands alone.
    for (int32_t i = 0; i < 40; ++i) {
        EXPECT_TRUE(chip->m_row == 2 || chip->m_row == 3) << chip->m_row;
        body.motionEnded = true;
        Step();
    }
    // A plain assignment, so the carrying bit of the first half is gone and only the missing phone
    // limits the choice. The draw asks for row 6, the phone row, and it has to turn into row 2
    // without spawning a prop.
    owner.m_statusWord = kOnlookerWalkerNoPhone;
    chip->SetState(153);
    ChooseRow(6);
    Step();
    EXPECT_EQ(chip->m_row, 2);
    EXPECT_TRUE(world.spawned.empty());
}

TEST_F(OnlookerCrowdTest, AGoneSpotStopsTheGesturesAndIsNotTouchedAgain) {
    auto* spot = new DynamicCrowdSpot(EntityVec4{0, 0, 5, 0}, 1);
    auto* chip = MakeCrowd(spot);
    Arrive();
    // The spot goes first while the chip still refers to it. Its destructor has to stop the chip
    // and make it forget the spot, because the release further down runs the chip's exit.
    delete spot;
    EXPECT_EQ(chip->m_stopped, 1);
    chip->SetState(153);
    body.queued.clear();
    Steps(2);
    EXPECT_TRUE(body.queued.empty());
    EXPECT_EQ(Queue().front(), kAIChipKindAimAtPos);  // only walks to its place and turns
    owner.GetTranslator()->Release();
    EXPECT_EQ(owner.GetFlags() & kEntityFlagEngaged, 0u);

    // A spot that outlives its onlooker no longer calls it.
    auto* alive = new DynamicCrowdSpot(EntityVec4{0, 0, 5, 0}, 1);
    MakeCrowd(alive);
    // The opposite order: the chip signs off from the spot as it leaves, so that deleting the spot
    // afterwards does not call a chip that is gone.
    owner.GetTranslator()->Release();
    delete alive;
}

TEST_F(OnlookerCrowdTest, ASpotTellsEveryOneOfItsManyOnlookers) {
    // More onlookers than the first rings hold places for one frame's telling.
    auto* spot = new DynamicCrowdSpot(EntityVec4{0, 0, 5, 0}, 3);
    std::vector<std::unique_ptr<ReactTestHuman>> humans;
    std::vector<AIChip_DynamicCrowd*> chips;
    for (int32_t i = 0; i < 120; ++i) {
        humans.push_back(std::make_unique<ReactTestHuman>());
        // Every chip needs a human of its own, since starting or creating them all on the
        // fixture's owner would not give 120 separate onlookers.
        AIChipRunner::SetCurrentOwner(humans.back().get());
        auto* chip = static_cast<AIChip_DynamicCrowd*>(CreateAIChipDynamicCrowd());
        chip->Begin(EntityVec4{}, EntityVec4{}, spot);
        chips.push_back(chip);
    }
    delete spot;
    for (AIChip_DynamicCrowd* chip : chips) {
        EXPECT_EQ(chip->m_stopped, 1);
        delete chip;  // thrown away without its exit: it must not reach for the gone spot
    }
    // The chip created last has just been deleted, so the record of it is cleared. The owner is
    // reset as well, because the humans made here are destroyed when the test ends.
    AIChipRunner::LastCreated() = nullptr;
    AIChipRunner::SetCurrentOwner(&owner);
}

TEST_F(OnlookerAudienceTest, AnOnlookerThrownAwayBeforeItRanGivesBackItsWallAndNode) {
    auto* team = teams->CreateTeam<TeamWall>(2, false);
    const uint64_t active = g_pEntityManager->ActiveCount();
    AIChipRunner::SetCurrentOwner(&owner);
    auto* chip = static_cast<AIChip_Audience*>(CreateAIChipAudience());
    // Begin alone takes the membership and the node, before any Start. The destructor therefore
    // has to give both back, as the exit does not run for a chip that never started.
    chip->Begin(EntityVec4{}, int32_t(team->m_id), 1.0f);
    EXPECT_EQ(team->GetObserverCount(), 1);
    EXPECT_EQ(g_pEntityManager->ActiveCount(), active + 1);
    delete chip;
    AIChipRunner::LastCreated() = nullptr;
    EXPECT_EQ(team->GetObserverCount(), 0);
    EXPECT_EQ(g_pEntityManager->ActiveCount(), active);

    // Without a human nothing is joined or placed.
    AIChipRunner::SetCurrentOwner(nullptr);
    // With no current owner there is nobody to join the wall or to need a home, and deleting such
    // a chip must cope with having nothing to give back.
    chip = static_cast<AIChip_Audience*>(CreateAIChipAudience());
    chip->Begin(EntityVec4{}, int32_t(team->m_id), 1.0f);
    EXPECT_EQ(team->GetObserverCount(), 0);
    EXPECT_EQ(g_pEntityManager->ActiveCount(), active);
    delete chip;
    AIChipRunner::LastCreated() = nullptr;
}

// ---- the escape

class OnlookerEscapeTest : public OnlookerChipTest {
protected:
    // A negative mode makes a plain escape to (5, 5). Otherwise the onlooker returns at (2, 2)
    // with its home at (1, 1), and the mode picks what it becomes: 0 a wall onlooker, 1 a battle
    // loop. wallId has to be set before the call.
    AIChip_EscapeBTL* MakeEscape(int32_t mode) {
        AIChipRunner::SetCurrentOwner(&owner);
        AIChip* made = MakeEscapeBTLChip();
        if (mode < 0) BeginEscapeBTL(made, EntityVec4{5, 0, 5, 0});
        else BeginEscapeBTLToWall(made, EntityVec4{5, 0, 5, 0}, EntityVec4{1, 0, 1, 0}, EntityVec4{2, 0, 2, 0}, wallId, mode);
        auto* chip = static_cast<AIChip_EscapeBTL*>(made);
        Start(chip);
        return chip;
    }
    int32_t wallId = -1;
};

TEST_F(OnlookerEscapeTest, TheEscapeDashesAwayFadesAndComesBackAsAWallOnlooker) {
    auto* team = teams->CreateTeam<TeamWall>(2, false);
    wallId = int32_t(team->m_id);
    auto* chip = MakeEscape(0);
    EXPECT_EQ(chip->m_afterMode, kEscapeAfterAudience);
    EXPECT_EQ(world.actionSets, std::vector<int32_t>{77});
    Entity* node = chip->m_escapeNode.get();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(OnlookerPos(node).x, 5.0f);
    EXPECT_NE(node->GetFlags() & kEntityFlagActive, 0u);

    Step();
    // The escape chip stays in the queue behind whatever it pushes. Finishing the front chip and
    // stepping once brings it back to push the next stage: dash, fade out, then the new role.
    EXPECT_EQ(Queue(), (std::vector<int32_t>{AIChip_DashToEntity::kKind, kAIChipKindEscapeBTL}));
    EXPECT_EQ(dynamic_cast<AIChip_DashToEntity*>(Root())->m_target.get(), node);
    FinishFront();
    Step();
    EXPECT_NE(owner.m_statusWord & kOnlookerWalkerSettled, 0u);
    EXPECT_EQ(Queue(), (std::vector<int32_t>{AIChip_FadeOut::kKind, kAIChipKindEscapeBTL}));
    FinishFront();
    Step();
    EXPECT_EQ(world.models, std::vector<std::string>{"c_em_default"});
    EXPECT_EQ(OnlookerPos(&owner).x, 2.0f);
    ASSERT_EQ(Queue(), (std::vector<int32_t>{kAIChipKindAudienceOnlooker, kAIChipKindEscapeBTL}));
    auto* audience = static_cast<AIChip_Audience*>(Root());
    EXPECT_EQ(audience->m_home.x, 1.0f);
    // The fade out left the human invisible, so the watcher starts at alpha 0 and fades itself in.
    EXPECT_EQ(audience->m_alpha, 0.0f);
    EXPECT_EQ(team->GetObserverCount(), 1);
    owner.GetTranslator()->Release();
    EXPECT_EQ(team->GetObserverCount(), 0);
}

TEST_F(OnlookerEscapeTest, AWallOfBattleLoopsTurnsTheEscapeIntoALoopAndAPlainEscapeHides) {
    auto* team = teams->CreateTeam<TeamWall>(2, false);
    wallId = int32_t(team->m_id);
    auto* chip = MakeEscape(1);
    EXPECT_EQ(chip->m_afterMode, kEscapeAfterWaller);
    Step();
    FinishFront();
    Step();
    FinishFront();
    Step();
    EXPECT_EQ(Queue(), (std::vector<int32_t>{kAIChipKindScenarioBTLWallerMain, kAIChipKindEscapeBTL}));
    EXPECT_EQ(team->GetObserverCount(), 1);
    owner.GetTranslator()->Release();

    // Counted after the first escape has been released, so its node is not in the number the plain
    // escape is compared with.
    const uint64_t activeBefore = g_pEntityManager->ActiveCount();
    chip = MakeEscape(-1);
    EXPECT_EQ(g_pEntityManager->ActiveCount(), activeBefore + 1);
    EXPECT_EQ(chip->m_afterMode, kEscapeAfterNothing);
    EXPECT_FALSE(body.collisionOn);
    Step();
    FinishFront();
    Step();
    FinishFront();
    // Emptied before the last step, so that the standing motion found below was queued as the
    // escape ended.
    body.queued.clear();
    Step();
    EXPECT_EQ(Root(), nullptr);  // done, and its node gone
    EXPECT_EQ(g_pEntityManager->ActiveCount(), activeBefore);
    EXPECT_NE(owner.GetFlags() & kEntityFlagHidden, 0u);
    EXPECT_TRUE(body.HasQueued(kOnlookerEntryStand));
}

}  // namespace
