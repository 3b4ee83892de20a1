/*
 * Checks what a walker does about people and objects close to it: pushing apart on overlap,
 * reacting to flying objects, being bumped by fighters, planning a way around somebody ahead,
 * stopping and dodging. The fixture registers two bodies that answer the walker code's questions
 * from plain fields, so a test sets speeds, gaits and neighbours and then steps walkers singly
 * with ProximityStep or together through the manager's UpdateProximity. Results are read from
 * positions, the root AI chip, the status word and the avoidance fields. The avoidance record, the
 * generator state and the registered bodies are global, so the order of steps matters and TearDown
 * unregisters the bodies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "src/entity/translator.h"
#include "src/mission/mission_flags.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_names.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_chips.h"
#include "src/util/math_helper.h"
#include "src/wanderer/walker_proximity.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/src/wanderer/react_body_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

// A proximity body answering from the test: speeds, radii, neighbours, objects in flight and fighters.
class ProximityTestBody : public WalkerProximityBody {
public:
    // A human without an entry counts as standing, so fighters have speed 0 unless a test gives
    // them one.
    float Speed(Human* h) override {
        auto it = speeds.find(h);
        return it != speeds.end() ? it->second : 0.0f;
    }
    // Everybody has the same radius, so two people touch at 0.3 + 0.3 = 0.6 between centres.
    float CollisionRadius(Human*) override { return radius; }
    // Leaves out only the asking walker and does not filter by distance, so the range checks are
    // left to the walker code being tested. Fighters come from a separate list and appear here
    // only when a test adds them to humans.
    void Neighbours(Wanderer* w, std::vector<Human*>& out) override {
        out.clear();
        for (Human* h : humans)
            if (h != w) out.push_back(h);
    }
    void FlyingObjects(std::vector<Entity*>& out) override { out = objects; }
    void ActiveFighters(std::vector<Fighter*>& out) override { out = fighters; }

    std::map<Human*, float> speeds;
    float radius = 0.3f;
    std::vector<Human*> humans;
    std::vector<Entity*> objects;
    std::vector<Fighter*> fighters;
};

// Owns the walkers, the two answering bodies and the fighter slots for one test. The manager, the
// chip pool and the body registrations are set up before any walker is made.
class WalkerProximityTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
        // The walker code is given pointers to fixture members, so they must be taken back before
        // the fixture is destroyed.
        SetWalkerProximityBody(&body);
        SetReactBody(&react);
        g_GameWeather = 0;
    }
    void TearDown() override {
        // Each walker must leave the manager's lists while it still exists, because the lists are
        // given raw pointers and walkers.clear() below destroys the objects.
        for (auto& w : walkers) {
            // The cast gives null for a missing translator or one of another type, and such a
            // walker has nothing to release here.
            if (auto* t = dynamic_cast<WandererTranslator*>(w->GetTranslator())) t->Release();
            wanderers->RemoveFromLists(w.get());
        }
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        walkers.clear();
        fighterSlots.Reset();
        SetWalkerProximityBody(nullptr);
        SetReactBody(nullptr);
        EntityWorldTest::TearDown();
    }
    // A watching walker (list 8) at a point facing the heading, moving at the speed.
    Wanderer* Walker(uint32_t id, float x, float z, int32_t heading = 0, float speed = 0.0f) {
        walkers.push_back(std::make_unique<Wanderer>());
        Wanderer* w = walkers.back().get();
        w->SetIdFromValue(id);
        w->SetPositionRaw(EntityVec4{x, 0, z, 1});
        w->SetAngle(heading);
        // The steering point lies 20 units ahead along the heading, where 0x10000 is a full turn.
        // Heading 0 points to +z, 0x4000 to +x and 0x8000 to -z, so a walker at z 1.5 with heading
        // 0x8000 steers for z -18.5.
        w->m_steeringPoint = EntityVec4{x + 20 * std::sin(heading * 3.14159265f / 32768), 0,
                                        z + 20 * std::cos(heading * 3.14159265f / 32768), 0};
        EnsureWandererTranslator(w);
        wanderers->MoveWanderer(w, eWandererWatching);
        body.speeds[w] = speed;
        // Registers the walker as a possible neighbour of the others. Tests clear this list
        // between cases, which hides earlier walkers from Neighbours but leaves them alive and in
        // the manager's lists.
        body.humans.push_back(w);
        return w;
    }
    EntityVec4 Pos(Human* h) {
        EntityVec4 p;
        h->GetPosition(&p);
        return p;
    }

    CActionWandererManager* wanderers = nullptr;
    ProximityTestBody body;
    ReactRecordingBody react;
    zelk_test::TestFighterSlots fighterSlots;
    // Holding each walker through its own pointer keeps the addresses returned by Walker() valid
    // when the vector grows.
    std::vector<std::unique_ptr<Wanderer>> walkers;
};

TEST_F(WalkerProximityTest, OverlappingWalkersArePushedApartOnceByTheLowerId) {
    struct Case {
        int32_t rain;
        float gap;
        float eachMoves;
    };
    // Without rain the walkers part below 0.6 and each moves a fifth of the overlap: 0.2 * 0.2 =
    // 0.04 at a gap of 0.4. With rain the limit is 1.1 and the share a tenth, so the same gap
    // gives 0.7 * 0.1 = 0.07, and a gap of 0.8 still gives 0.03.
    const Case cases[] = {
        {0, 0.4f, (0.6f - 0.4f) * 0.2f},
        {1, 0.4f, (1.1f - 0.4f) * 0.1f},
        {0, 0.8f, 0.0f},  // beyond 0.6
        {1, 0.8f, (1.1f - 0.8f) * 0.1f},
    };
    uint32_t id = 0x100;
    for (const Case& c : cases) {
        body.humans.clear();
        Wanderer* a = Walker(id++, 0, 0);
        Wanderer* b = Walker(id++, c.gap, 0);
        a->ProximityStep(c.rain);
        // A second push here would double the expected movement, so the exact positions below also
        // prove that the higher id leaves the pair alone.
        b->ProximityStep(c.rain);  // the pair was handled by the lower id
        EXPECT_NEAR(Pos(a).x, -c.eachMoves, 1e-5) << c.rain << " " << c.gap;
        EXPECT_NEAR(Pos(b).x, c.gap + c.eachMoves, 1e-5) << c.rain << " " << c.gap;
    }
}

TEST_F(WalkerProximityTest, WhoMovesWhenOnePushesOthersOrIsThePlayer) {
    Fighter player;
    player.SetIdFromValue(0x50);
    player.SetPositionRaw(EntityVec4{0.4f, 0, 0, 1});
    fighterSlots.SetPlayer(&player);
    struct Case {
        const char* what;
        uint32_t ownFlags, otherFlags;
        bool otherIsPlayer;
        uint32_t otherId;
        bool selfMoves, otherMoves;
    };
    // All cases overlap at a gap of 0.4 and differ only in who gives way. The flag on one side
    // keeps that side in place and moves the other; the player and the id 0x36000001 stay put even
    // with no flag set.
    const Case cases[] = {
        {"both", 0, 0, false, 0x900, true, true},
        {"walker pushes others", kWalkerPushesOthers, 0, false, 0x900, false, true},
        {"other pushes others", 0, kWalkerPushesOthers, false, 0x900, true, false},
        {"standing player", 0, 0, true, 0, true, false},
        {"placed enemy fighter id class", 0, 0, false, 0x36000001u, true, false},
    };
    for (const Case& c : cases) {
        body.humans.clear();
        Wanderer* w = Walker(0x10, 0, 0);
        w->m_statusWord = c.ownFlags;
        Human* other = &player;
        if (!c.otherIsPlayer) {
            Wanderer* o = Walker(c.otherId, 0.4f, 0);
            o->m_statusWord = c.otherFlags;
            wanderers->MoveWanderer(o, eWandererCalm);  // not watching: no pair rule
            other = o;
        } else {
            // The player is shared by all cases, so its place is set again before it takes part.
            player.SetPositionRaw(EntityVec4{0.4f, 0, 0, 1});
            body.humans.push_back(&player);
        }
        w->ProximityStep(0);
        EXPECT_EQ(Pos(w).x != 0.0f, c.selfMoves) << c.what;
        EXPECT_EQ(Pos(other).x != 0.4f, c.otherMoves) << c.what;
    }
}

TEST_F(WalkerProximityTest, WorldObjectsInFlightStartOneReactionWithinTheRadius) {
    Human object;
    object.SetPositionRaw(EntityVec4{2.5f, 0, 0, 1});
    Human second;
    second.SetPositionRaw(EntityVec4{1.0f, 0, 0, 1});
    body.objects = {&object, &second};
    struct Case {
        const char* what;
        uint32_t flags;
        bool escape;
        bool crowd;
        bool reacts;
    };
    // The object is 2.5 away, which is inside 3.0 but outside 2.0 and 0.6, so this one distance
    // tells the three radii apart. The crowd member has no flag set and is kept from reacting by
    // its list alone.
    const Case cases[] = {
        {"plain walker: radius 3.0", 0, false, false, true},
        {"during an escape: radius 2.0", 0, true, false, false},
        {"small reactions: radius 0.6", kWalkerSmallReactions, false, false, false},
        {"crowd member", 0, false, true, false},
    };
    uint32_t id = 0x200;
    for (const Case& c : cases) {
        body.humans.clear();
        body.objects = {&object};
        Wanderer* w = Walker(id++, 0, 0);
        w->m_statusWord = c.flags;
        if (c.crowd) wanderers->MoveWanderer(w, eWandererBystanders);
        // The escape state is a global, so it is raised for this one step only and cleared before
        // the next case.
        EscapeMissionStandIn = c.escape ? 1 : 0;
        w->ProximityStep(0);
        EscapeMissionStandIn = 0;
        // These walkers run no chip beforehand, so a reaction becomes the root itself. When a root
        // is already running, the reaction is placed under it instead.
        AIChip* root = GetRootAIChip(w);
        EXPECT_EQ(root != nullptr && root->m_kind == kAIChipKindReactToAttack, c.reacts) << c.what;
        if (root != nullptr && c.reacts) {
            EXPECT_EQ(static_cast<AIChip_ReactToAttack*>(root)->m_pushDistance, 3.0f) << c.what;
        }
    }
    // Two objects in range: one reaction chip for the frame.
    body.humans.clear();
    // The objects lie at 2.5 and 1.0, both inside the plain radius of 3.0, so each could start a
    // reaction alone.
    body.objects = {&object, &second};
    Wanderer* w = Walker(id++, 0, 0);
    w->ProximityStep(0);
    AIChip* root = GetRootAIChip(w);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_kind, kAIChipKindReactToAttack);
    EXPECT_EQ(root->m_next, nullptr);
}

TEST_F(WalkerProximityTest, AFighterTouchGivesABumpOfItsGaitsStrength) {
    Fighter fighter;
    fighter.SetIdFromValue(0x60);
    fighterSlots.SetPlayer(&fighter);
    body.fighters = {&fighter};
    struct Case {
        const char* what;
        int32_t locomotion;
        uint32_t walkerFlags;
        int32_t resistance;  // -1: not placed
        int32_t strength;    // -1: no reaction
    };
    // Strength 0 and no reaction are different results. Running gives 5, and against a resistance
    // of 5 that becomes 0, yet the collide chip still starts; a seated walker or a standing
    // fighter starts no chip at all.
    const Case cases[] = {
        {"walking fast", 4, 0, -1, 3},
        {"running", 5, 0, -1, 5},
        {"sprinting", 7, 0, -1, 5},
        {"running into a light walker", 5, kWalkerLightBump, -1, 1},
        {"placed walker of resistance 5", 5, 0, 5, 0},
        {"seated walker", 5, kWalkerSeated, -1, -1},
        {"standing fighter", -1, 0, -1, -1},
    };
    uint32_t id = 0x300;
    int32_t brushes = 0;
    for (const Case& c : cases) {
        // Cleared for each case so that the sum in brushes counts a brush once, in the case where
        // it happened.
        fighter.brushed = 0;
        body.humans.clear();
        // Gaits are separate switches, so the previous case's gait must be removed or two would be
        // on together.
        react.locomotion.clear();
        if (c.locomotion >= 0) react.locomotion[c.locomotion] = true;
        react.bumpResistance = c.resistance < 0 ? 0 : c.resistance;
        Wanderer* w = Walker(id++, 0, 0);
        w->m_statusWord = c.walkerFlags;
        // Only the placed case carries this flag; the others leave it off and report a resistance
        // of 0.
        if (c.resistance >= 0) w->SetFlags(w->GetFlags() | kEntityFlagPlaced);
        fighter.SetPositionRaw(EntityVec4{0.3f, 0, 0, 1});
        w->ProximityStep(0);
        brushes += fighter.brushed;
        AIChip* root = GetRootAIChip(w);
        if (c.strength < 0) {
            EXPECT_EQ(root, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(root, nullptr) << c.what;
        ASSERT_EQ(root->m_kind, kAIChipKindCollide) << c.what;
        EXPECT_EQ(static_cast<AIChip_Collide*>(root)->m_strength, c.strength) << c.what;
        EXPECT_EQ(static_cast<AIChip_Collide*>(root)->m_pushDistance, 0.7f) << c.what;
    }
    EXPECT_EQ(brushes, 1);  // only the sprint brushes the fighter aside
}

// A fighter other than the player bumps walkers only while its state flag bit 31 is set.
TEST_F(WalkerProximityTest, AnotherFightersTouchStartsABumpOnlyWithItsFlagBit31) {
    Fighter player, other;
    player.SetIdFromValue(0x61);
    player.SetPositionRaw(EntityVec4{50, 0, 50, 1});
    fighterSlots.SetPlayer(&player);
    other.SetIdFromValue(0x62);
    body.fighters = {&other};
    // The running gait stays on for both passes, so a missing bump in the second one comes from
    // the cleared flag and not from the fighter's speed.
    react.locomotion[5] = true;
    uint32_t id = 0x340;
    for (bool bit31 : {true, false}) {
        other.stateFlags = bit31 ? other.stateFlags | kStateFlagNew : other.stateFlags & ~kStateFlagNew;
        Wanderer* w = Walker(id++, 0, 0);
        other.SetPositionRaw(EntityVec4{0.3f, 0, 0, 1});
        w->ProximityStep(0);
        AIChip* root = GetRootAIChip(w);
        if (!bit31) {
            EXPECT_EQ(root, nullptr);
            continue;
        }
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->m_kind, kAIChipKindCollide);
    }
}

// A sprinting fighter that brushes a walker learns on which side of its heading the walker was.
TEST_F(WalkerProximityTest, ASprintingFighterLearnsTheSideOfTheBrush) {
    Fighter fighter;
    fighter.SetIdFromValue(0x63);
    fighterSlots.SetPlayer(&fighter);
    body.fighters = {&fighter};
    react.locomotion[7] = true;
    const EntityVec4 from{0.3f, 0, 0, 1};
    // The yaw from the fighter's place to the walker at the origin. The case headings are added to
    // it, so 0 means running straight at the walker.
    const int32_t towardWalker = CalcYawAngle16(Brix::vec4{from.x, 0, from.z, 0}, Brix::vec4{0, 0, 0, 0});
    struct Case {
        int32_t headingFromWalker;  // the fighter's heading minus the yaw toward the walker
        uint8_t side;
    };
    // Side 0 is a band around straight ahead whose edge lies between 4000 and 5000, roughly 22 and
    // 27 degrees. Beyond it a positive difference gives 1 and a negative one gives 2.
    const Case cases[] = {{0, 0}, {4000, 0}, {-4000, 0}, {16384, 1}, {-16384, 2}, {5000, 1}, {-5000, 2}};
    uint32_t id = 0x360;
    for (const Case& c : cases) {
        fighter.brushed = 0;
        // 9 is outside the possible answers 0 to 2, so a side that was never written cannot pass
        // for a result.
        fighter.brushSide = 9;
        // The mask wraps a negative sum into the 16-bit angle range.
        fighter.SetAngle((towardWalker + c.headingFromWalker) & 0xFFFF);
        fighter.SetPositionRaw(from);
        Wanderer* w = Walker(id++, 0, 0);
        w->ProximityStep(0);
        EXPECT_EQ(fighter.brushed, 1) << c.headingFromWalker;
        EXPECT_EQ(fighter.brushSide, c.side) << c.headingFromWalker;
    }
}

// A reaction must not replace what the walker is already doing: the running root stays in place
// and the new chip hangs below it.
TEST_F(WalkerProximityTest, AReactionChipBecomesTheFirstChildOfARunningRoot) {
    Wanderer* w = Walker(0x400, 0, 0);
    AIChipRunner::SetCurrentOwner(w);
    AIChip* root = CreateAIChip(0);
    w->StartAIChip(root);
    AIChipRunner::SetCurrentOwner(w);
    AIChip* chip = CreateAIChipCollide();
    w->SetReactionChip(chip);
    EXPECT_EQ(GetRootAIChip(w), root);
    EXPECT_EQ(root->m_children, chip);
}

TEST_F(WalkerProximityTest, WalkersMeetingHeadOnPlanPassPointsAndOneGivesWay) {
    // A walks north, B south, 1.5 apart: they would meet within one time unit.
    Wanderer* a = Walker(0x500, 0, 0, 0, 1.0f);
    Wanderer* b = Walker(0x501, 0.05f, 1.5f, 0x8000, 1.0f);
    b->ProximityStep(0);  // the higher id plans first: B names A
    ASSERT_EQ(b->avoidPartner.get(), a);
    // Saved now because the step of A may turn B's side as well as its own.
    const int32_t bSideBefore = b->passSide;
    a->ProximityStep(0);
    ASSERT_EQ(a->avoidPartner.get(), b);
    // The record is shared and holds the latest plan, so it describes A only because A was stepped
    // last. Its side is the one planned before the two walkers were compared.
    const WalkerAvoidanceRecord& r = GetWalkerAvoidanceRecord();
    EXPECT_GT(r.time, 0.0f);
    EXPECT_LT(r.time, 1.0f);
    // A's pass point lies 1.0 beside B's predicted position.
    const float ox = r.passPoint.x - r.partnerPredicted.x, oz = r.passPoint.z - r.partnerPredicted.z;
    EXPECT_NEAR(std::sqrt(ox * ox + oz * oz), 1.0f, 1e-4);
    // A, the lower id, compared the two ways: exactly one of them changed side.
    const bool aChanged = a->passSide != r.side;
    const bool bChanged = b->passSide != bSideBefore;
    // If both changed or neither did, the two walkers would have settled the conflict twice or not
    // at all.
    EXPECT_NE(aChanged, bChanged);
}

TEST_F(WalkerProximityTest, NoPartnerBehindOutsideTheWedgeOrWhenStanding) {
    struct Case {
        const char* what;
        float speed;
        EntityVec4 otherAt;
        int32_t otherHeading;
        EntityVec4 steer;  // relative to the walker
        bool partner;
    };
    // The first row is the working arrangement, and each of the others breaks it in one respect:
    // the place of the other walker, the direction of the target, or the walker's own speed.
    const Case cases[] = {
        {"ahead, walking toward it", 1.0f, {0, 0, 1.5f, 0}, 0x8000, {0, 0, 20, 0}, true},
        {"behind the walker", 1.0f, {0, 0, -1.2f, 0}, 0x0000, {0, 0, 20, 0}, false},
        {"target beside the wedge", 1.0f, {0, 0, 1.5f, 0}, 0x8000, {20, 0, 0, 0}, false},
        {"standing walker", 0.01f, {0, 0, 1.5f, 0}, 0x8000, {0, 0, 20, 0}, false},
    };
    uint32_t id = 0x600;
    for (const Case& c : cases) {
        body.humans.clear();
        Wanderer* w = Walker(id++, 0, 0, 0, c.speed);
        Wanderer* o = Walker(id++, c.otherAt.x + 0.05f, c.otherAt.z, c.otherHeading, 1.0f);
        // Picks the case by the first letter of its text, so rewording a description can change
        // the setup. At 3.0 against 1.0 the gap of 1.2 would close in 0.6, so it is the position
        // behind that rules out a partner, not a lack of approach.
        if (c.what[0] == 'b') body.speeds[o] = 3.0f;  // catching up from behind
        wanderers->MoveWanderer(o, eWandererCalm);
        // Given relative to the walker, which works as a world position here because the walker
        // stands at the origin.
        w->m_steeringPoint = c.steer;
        w->ProximityStep(0);
        EXPECT_EQ(w->avoidPartner.get() != nullptr, c.partner) << c.what;
    }
}

TEST_F(WalkerProximityTest, ACrossingWalkerInTheWayStopsTheWalker) {
    Wanderer* w = Walker(0x700, 0, 0, 0, 1.0f);
    Wanderer* o = Walker(0x701, 0, 1.0f, 0x4000, 0.0f);  // standing across the way, a quarter turn off
    wanderers->MoveWanderer(o, eWandererWalkers);
    wanderers->MoveWanderer(o, eWandererCalm);
    // Confirms that the arrangement counts as crossing before the step; otherwise the same
    // question answered with false afterwards would prove nothing.
    ASSERT_TRUE(w->IsCrossingWalker(o));
    w->ProximityStep(0);
    EXPECT_NE(w->m_statusWord & kWalkerStopRequest, 0u);
    EXPECT_FALSE(w->IsCrossingWalker(o));  // stopped walkers are not tested again
}

TEST_F(WalkerProximityTest, TheManagerStepsEveryWatchingWalkerAndForgetsLastFramesPartner) {
    Wanderer* a = Walker(0x800, 0, 0, 0, 1.0f);
    Wanderer* b = Walker(0x801, 0.05f, 1.5f, 0x8000, 1.0f);
    // Both walkers are in the watching list, so one call plans for each of them, and each ends up
    // naming the other.
    wanderers->UpdateProximity();
    EXPECT_EQ(a->avoidPartner.get(), b);
    EXPECT_EQ(b->avoidPartner.get(), a);
    // A partner is kept for one pass only. If the old one were not dropped, two standing walkers
    // would go on avoiding each other.
    body.speeds[a] = body.speeds[b] = 0.0f;  // both stop: nobody keeps a partner
    wanderers->UpdateProximity();
    EXPECT_EQ(a->avoidPartner.get(), nullptr);
    EXPECT_EQ(b->avoidPartner.get(), nullptr);
}

// Walking up to somebody who stands, the walker passes on the side its target lies toward; a side-flip request
// turns the side once when the planned side was already the better one.
TEST_F(WalkerProximityTest, AtAStandingPartnerTheWalkerTakesTheSideTowardItsTarget) {
    Wanderer* standing = Walker(0x900, 0.05f, 1.2f, 0x8000, 0.0f);  // stepped first: the walker's plan stays
    Wanderer* w = Walker(0x901, 0, 0, 0, 1.0f);
    wanderers->UpdateProximity();
    ASSERT_EQ(w->avoidPartner.get(), standing);
    // Copied by value, because the later passes in this test write new plans into the shared
    // record.
    const WalkerAvoidanceRecord plan = GetWalkerAvoidanceRecord();
    ASSERT_EQ(plan.partner, standing);
    const int32_t planned = plan.side;
    const EntityVec4 plannedPoint = plan.passPoint;
    // The pass point is the partner's place plus the offset, so going back by twice the offset
    // gives the mirrored point on its other side. With an offset of 1.0 in x and the partner at
    // 0.05, the points are 1.05 and -0.95.
    const EntityVec4 otherPoint{plan.passPoint.x - 2 * plan.passOffset.x, plan.passPoint.y - 2 * plan.passOffset.y,
                                plan.passPoint.z - 2 * plan.passOffset.z, 0};
    // A target far out mostly toward one pass point, still between the two ways around.
    auto toward = [&](const EntityVec4& main, const EntityVec4& minor) {
        // Mixing 0.8 of one point with 0.2 of the other keeps the target between the two ways
        // while leaning to one. For x values 1.05 and -0.95 this gives 20 * (0.84 - 0.19) = 13.
        return EntityVec4{20 * (0.8f * main.x + 0.2f * minor.x), 0, 20 * (0.8f * main.z + 0.2f * minor.z), 0};
    };
    struct Case {
        const char* what;
        bool towardPlanned;
        bool flip;
        bool endsOnPlanned;
        bool keepsPlannedPoint;
    };
    // A flip request matters only when the plan already suits the target. In the last row the
    // walker has changed to the other side for its target, and the request does not turn it back.
    const Case kCases[] = {
        {"target on the planned side", true, false, true, true},
        {"planned side, flip requested", true, true, false, true},
        {"target on the other side", false, false, false, false},
        {"other side, flip requested", false, true, false, false},
    };
    for (const Case& c : kCases) {
        w->m_steeringPoint = c.towardPlanned ? toward(plannedPoint, otherPoint) : toward(otherPoint, plannedPoint);
        w->m_statusWord = c.flip ? kWalkerSideFlip : 0u;
        wanderers->UpdateProximity();
        ASSERT_EQ(w->avoidPartner.get(), standing) << c.what;
        EXPECT_EQ(GetWalkerAvoidanceRecord().side, planned) << c.what;  // the plan itself does not change
        // Sides are 0 and 1, so 1 - planned is the opposite one.
        EXPECT_EQ(w->passSide, c.endsOnPlanned ? planned : 1 - planned) << c.what;
        const EntityVec4 want = c.keepsPlannedPoint ? plannedPoint : otherPoint;
        EXPECT_NEAR(w->passPoint.x, want.x, 1e-4f) << c.what;
        EXPECT_NEAR(w->passPoint.z, want.z, 1e-4f) << c.what;
        EXPECT_EQ(w->m_statusWord & kWalkerSideFlip, 0u) << c.what;  // a request is used once
    }
}

// A walker about to meet a running or sprinting fighter head on may step aside, to the side away from it.
TEST_F(WalkerProximityTest, AWalkerMeetingARunningFighterMayDodgeIt) {
    Fighter fighter;
    fighter.SetIdFromValue(0x64);
    fighter.SetAngle(0x8000);  // coming toward the walker
    // The fighter is listed only among the fighters and not among the neighbours, so the partner
    // found below comes from that list.
    body.fighters = {&fighter};
    body.speeds[&fighter] = 3.0f;
    // The next draw from state 0 is 127 (below a tenth), from state 100 it is 8627 (above).
    struct Case {
        const char* what;
        int32_t locomotion;
        uint32_t seed;
        uint32_t walkerFlags, placementFlags;
        float fighterX;
        int32_t dodge;  // -1 none, else the dodge motion
    };
    // Against the first row, the others change the gait, the draw or the placement flag. The draw
    // must fall below a tenth of 32768, about 3277, so 127 allows a dodge and 8627 does not.
    const Case kCases[] = {
        {"running, on the right", 5, 0, 0, 0, 0.3f, kReactRightDodge},
        {"sprinting, on the left", 7, 0, 0, 0, -0.3f, kReactLeftDodge},
        {"running, unlucky draw", 5, 100, 0, 0, 0.3f, -1},
        {"walking fighter", 4, 0, 0, 0, 0.3f, -1},
        {"walker that never dodges", 5, 0, 0, kPlacementNeverDodges, 0.3f, -1},
    };
    uint32_t id = 0x920;
    for (const Case& c : kCases) {
        body.humans.clear();
        react.locomotion.clear();
        react.locomotion[c.locomotion] = true;
        Wanderer* w = Walker(id++, 0, 0, 0, 1.0f);
        w->m_statusWord = c.walkerFlags;
        w->m_placementFlags = c.placementFlags;
        fighter.SetPositionRaw(EntityVec4{c.fighterX, 0, 2.0f, 1});
        // Set directly before the pass, because any draw in between would move the state away from
        // the seed.
        g_Random15State = c.seed;
        wanderers->UpdateProximity();
        // Holds in the cases without a dodge too: refusing to step aside does not stop the walker
        // from planning its way around the fighter.
        EXPECT_EQ(w->avoidPartner.get(), &fighter) << c.what;
        AIChip* root = GetRootAIChip(w);
        if (c.dodge < 0) {
            EXPECT_TRUE(root == nullptr || root->m_kind != kAIChipKindDodge) << c.what;
        } else {
            ASSERT_NE(root, nullptr) << c.what;
            ASSERT_EQ(root->m_kind, kAIChipKindDodge) << c.what;
            EXPECT_EQ(static_cast<AIChip_Dodge*>(root)->m_dodgeMotion, c.dodge) << c.what;
            EXPECT_EQ(static_cast<AIChip_Dodge*>(root)->m_cause.get(), &fighter) << c.what;
        }
        // Clearing body.humans does not take a walker out of the manager's watching list. Left
        // there, it would be stepped again and could use up the draw meant for the next case.
        wanderers->MoveWanderer(w, eWandererCalm);  // out of the next cases' pass
    }
}

}  // namespace
