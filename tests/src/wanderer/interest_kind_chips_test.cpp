/*
 * Runs the interest chips step by step against recording bodies and hooks, and checks what they
 * queue, say, walk toward and give back. A test places the owner, prepares a chip with Begin,
 * hands it to the tree with Start and advances it with Step. Between steps it changes the state of
 * commands, motions, conversation or player that the chip polls, so one Step can stand for a
 * finished turn or a motion frame just passed. A null Root() means that the chip has ended by
 * itself. The bodies and hooks are global, so SetUp installs them and TearDown puts them back
 * after the tree is released.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/interest_chip.h"
#include "src/wanderer/interest_kind_chips.h"
#include "src/wanderer/interest_manager.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/walk_point.h"
#include "src/wanderer/random15.h"
#include "tests/src/wanderer/idle_pose_fixture.h"
#include "tests/src/wanderer/walk_path_fixture.h"

namespace {

// What the interest chips asked of the hooks.
struct InterestKindRecord {
    // Voices and prop changes are kept in call order, so a test can tell a repeated call from a
    // single one and not just see the last value.
    std::vector<int32_t> voices;
    std::vector<int32_t> props;
    std::vector<std::pair<float, bool>> pins;
    int32_t frame = 0;
    // The answer to the look-around chance. The observer test counts on this 7: added to a base of
    // at least 30, it gives the lower bound of 37 for the duration.
    int32_t lookAround = 7;
    // Starts at -1 so that a chip setting the chance to 0 can be told from a chip that did not
    // touch it.
    int32_t lookAroundSet = -1;
    int32_t beggingOn = 0, beggingOff = 0, scenarioClears = 0;
    // One answer for whatever pair of arguments the story hook gets, so the tests do not pin down
    // which flag a chip asks for.
    int32_t storyFlag = 0;
    bool insideWalls = false;
    std::vector<bool> emotions;
};
// The hook lambdas capture nothing, so they reach the running test's record through this pointer.
// It has to be set before a hook runs and stay set until the last chip exit has run.
InterestKindRecord* g_interestKindRecord = nullptr;

class InterestKindBody : public IdleRecordingBody {
public:
    // Entry 313 resolves to itself or to -1, which stands for an action set without that motion.
    // Other entries fall through to the base, where entry 95 is the standing idle.
    int32_t ActionSetMotion(Human* h, int32_t entry) override {
        if (entry == 313) return hasSmoke ? 313 : -1;
        return IdleRecordingBody::ActionSetMotion(h, entry);
    }
    bool hasSmoke = true;
};

class InterestKindTest : public IdleChipTest {
protected:
    // The base set-up installs its own body b first and body2 then takes its place, so tests must
    // change and read body2; changes to b would have no effect on the chips.
    void SetUp() override {
        IdleChipTest::SetUp();
        SetReactBody(&body2);
        g_interestKindRecord = &rec;
        InterestChipHooks& h = GetInterestChipHooks();
        h.playAmbientVoice = [](Human*, int32_t v) { g_interestKindRecord->voices.push_back(v); };
        h.lookAroundChance = [](Human*) { return g_interestKindRecord->lookAround; };
        h.setLookAroundChance = [](Human*, int32_t c) { g_interestKindRecord->lookAroundSet = c; };
        h.playTalkEmotion = [](Human*, bool on) { g_interestKindRecord->emotions.push_back(on); };
        h.setHeldProp = [](Human*, int32_t on) { g_interestKindRecord->props.push_back(on); };
        h.motionFrame = [](Human*) { return g_interestKindRecord->frame; };
        h.pinHeight = [](Human*, float y, bool pin) { g_interestKindRecord->pins.push_back({y, pin}); };
        h.setBegging = [](Human*, bool on) { ++(on ? g_interestKindRecord->beggingOn : g_interestKindRecord->beggingOff); };
        h.clearBeggingScenarioFlag = [] { ++g_interestKindRecord->scenarioClears; };
        h.storyFlag = [](int32_t, int32_t) { return g_interestKindRecord->storyFlag; };
        h.insideAreaWalls = [](Human*) { return g_interestKindRecord->insideWalls; };
        // The shared interest lies at the origin and faces +z. Radius and squared radius are
        // separate fields, as are capacity and slot list, so a test that changes one must keep the
        // other in step. A slot of -1 is free.
        spot.m_spot = EntityVec4{0, 0, 0, 1};
        spot.m_direction = EntityVec4{0, 0, 1, 0};
        spot.m_radius = 5.0f;
        spot.m_radiusSquared = 25.0f;
        spot.m_capacity = 2;
        spot.m_slots = {-1, -1};
        // A plain id that matches neither the occupant 99 of the full-interest tests nor the
        // special ids of the scene-walker test.
        owner.SetIdFromValue(0x1234);
    }
    void TearDown() override {
        // The tree goes first because chip exits still call the hooks and change the interest.
        // Resetting the hooks or clearing the record pointer earlier would make those exits miss
        // the record or write through null.
        ReleaseTree();
        IdleChipTest::TearDown();
        GetInterestChipHooks() = InterestChipHooks{};
        g_interestKindRecord = nullptr;
    }
    // The kinds of the chips reached from the root through children and sibling queues.
    static void Collect(AIChip* c, std::vector<uint16_t>* out) {
        // Siblings are followed by the loop and children by recursion, so a parent is listed
        // before its children. A null root or an empty child list adds nothing.
        for (; c != nullptr; c = c->m_follow) {
            out->push_back(c->m_kind);
            Collect(c->m_children, out);
        }
    }
    std::vector<uint16_t> Kinds() {
        std::vector<uint16_t> out;
        Collect(Root(), &out);
        return out;
    }
    bool Has(uint16_t kind) {
        const auto k = Kinds();
        return std::find(k.begin(), k.end(), kind) != k.end();
    }
    // Searches a whole sibling queue before going down to children and answers the first match, or
    // null for an empty tree. Null child pointers may be pushed; the inner loop passes over them.
    // Callers cast the result to the class that belongs to the kind, so kind and cast must agree.
    AIChip* Find(uint16_t kind) {
        std::vector<AIChip*> stack{Root()};
        while (!stack.empty()) {
            AIChip* c = stack.back();
            stack.pop_back();
            for (; c != nullptr; c = c->m_follow) {
                if (c->m_kind == kind) return c;
                stack.push_back(c->m_children);
            }
        }
        return nullptr;
    }
    // Starts the base chip on the shared interest. In these tests walk 0 leads to a walk toward
    // the entity and 1 to a walk toward a position, for the kinds that walk at all. A nonzero back
    // sends the walker to its pick-up point afterwards, and 0 ends the chip after the kind's own
    // chip.
    AIChip_InterestBase* StartBase(int32_t kind, float radius, int32_t walk, int32_t back) {
        auto* base = static_cast<AIChip_InterestBase*>(CreateAIChipInterestBase());
        base->Begin(&spot, kind, radius, -1, walk, back, 0);
        Start(base);
        return base;
    }
    // Looks through everything recorded since the list was last cleared, so a test that runs
    // several cases has to clear body2.queued between them or an old entry would satisfy the new
    // case.
    bool Queued(int32_t motion) const {
        for (const auto& q : body2.queued)
            if (q.motion == motion) return true;
        return false;
    }

    InterestKindBody body2;
    InterestKindRecord rec;
    Interest spot;
};

// Starts far from the interest, so a kind that walks has to put its walk chip into the tree in the
// first step, where its parameters can be read.
TEST_F(InterestKindTest, TheApproachWalkFollowsTheKind) {
    struct Case {
        int32_t kind;
        int32_t walk;
        uint8_t seat;
        uint16_t walker;  // 0: no walk
        float target[3];
        float radius;
        uint8_t shortcuts, noFinalLineTest;
    };
    const Case cases[] = {
        {0, 0, 0, 53, {0, 0, 0}, 1.0f, 1, 1},          // toward the interest itself
        {3, 1, 0, 65, {0, 0, 0.5f}, 0.5f, 0, 1},       // in front of the seat, 0.5 without a seat byte
        {3, 1, 1, 65, {0, 0, 0.5f}, 0.8f, 0, 1},
        {5, 1, 0, 65, {0, 0, 0}, 0.1f, 1, 1},
        {8, 1, 0, 65, {0, 0, 0}, 0.05f, 1, 1},
        {13, 1, 0, 65, {0, 0, 0}, 0.25f, 0, 0},
        {1, 1, 0, 0, {}, 0, 0, 0},
        {12, 1, 0, 0, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        owner.Place(20, 0, 20);
        spot.m_seat = c.seat;
        spot.m_occupants = 0;
        spot.m_slots = {-1, -1};
        // The radius handed in is the arrival radius expected later, with one exception: kind 3
        // gets 0.8 in both of its cases, and without a seat byte the chip must replace it by 0.5.
        StartBase(c.kind, c.kind == 3 ? 0.8f : (c.kind == 5 ? 0.1f : (c.kind == 8 ? 0.05f : (c.kind == 13 ? 0.25f : 1.0f))),
                  c.walk, 1);
        Step();
        // The place is taken before the walker arrives, and also by kinds 1 and 12, which do not
        // walk.
        EXPECT_EQ(spot.m_occupants, 1) << c.kind;
        if (c.walker == 0) {
            EXPECT_FALSE(Has(53) || Has(65)) << c.kind;
        } else {
            AIChip* w = Find(c.walker);
            ASSERT_NE(w, nullptr) << c.kind;
            // Kind 53 and kind 65 are different classes that each hold an AimParams, so the cast
            // has to follow the kind found.
            const AimParams& p = c.walker == 53 ? static_cast<AIChip_MoveToEntity*>(w)->m_params
                                                : static_cast<AIChip_AimAtPos*>(w)->m_params;
            // For kind 3 the target is the spot plus half a unit along the facing: (0, 0, 0) + 0.5
            // * (0, 0, 1) gives z = 0.5. The other walking kinds aim at the spot itself.
            EXPECT_NEAR(p.target[0], c.target[0], 1e-5f) << c.kind;
            EXPECT_NEAR(p.target[2], c.target[2], 1e-5f) << c.kind;
            EXPECT_FLOAT_EQ(p.arrivalRadius, c.radius) << c.kind;
            EXPECT_EQ(p.shortcuts, c.shortcuts) << c.kind;
            EXPECT_EQ(p.noFinalLineTest, c.noFinalLineTest) << c.kind;
            EXPECT_FLOAT_EQ(p.sightDistance, 10.0f);
            EXPECT_FLOAT_EQ(p.speed, 1.0f);
        }
        ReleaseTree();
        EXPECT_EQ(spot.m_occupants, 0) << c.kind;  // the place came back
    }
}

TEST_F(InterestKindTest, AtTheSpotTheChipOfTheKindStarts) {
    struct Case {
        int32_t kind;
        uint16_t chip;
    };
    const Case cases[] = {{1, 145}, {2, 84}, {13, 84}, {14, 84}, {3, 80}, {5, 78}, {10, 78}, {6, 83}, {9, 97}};
    for (const Case& c : cases) {
        // Standing on the spot already, the owner has no approach left, and what remains before
        // the kind's chip are turns.
        owner.Place(0, 0, 0);
        spot.m_occupants = 0;
        spot.m_slots = {-1, -1};
        body2.commandState = 2;  // turns and facings play at once
        auto* base = StartBase(c.kind, 1.0f, c.kind == 9 ? 0 : 1, 1);
        // Stops at the first step that shows the chip. Stepping on for a fixed count could run
        // past a chip that ends quickly.
        for (int f = 0; f < 6 && !Has(c.chip); ++f) Step();
        EXPECT_TRUE(Has(c.chip)) << c.kind << " " << ::testing::PrintToString(Kinds());
        // The reservation mark must be gone once the kind's chip runs, since by then the walker is
        // at the spot.
        EXPECT_EQ(base->m_reserving, 0) << c.kind;
        if (c.kind == 9) {
            // The count is not cleared between cases. It can be compared with 1 because kind 9
            // appears once in the table, so this also shows that the other kinds did not switch
            // begging on.
            EXPECT_EQ(rec.beggingOn, 1);
        }
        ReleaseTree();
    }
}

TEST_F(InterestKindTest, AFullInterestEndsTheChipAtOnce) {
    spot.m_capacity = 1;
    spot.m_occupants = 1;
    // The one slot belongs to 99, not to the owner's 0x1234. The ending chip must give back a
    // place just when it took one itself, otherwise the count would drop to 0 here.
    spot.m_slots = {99};
    StartBase(0, 1.0f, 0, 1);
    Step();
    EXPECT_EQ(Root(), nullptr);
    EXPECT_EQ(spot.m_occupants, 1);  // nobody else's place was given back
    EXPECT_EQ(owner.m_statusWord & kWalkerInterested, 0u);
}

// A beggar's arms stop whatever they played as it takes the interest; any interest chip that ends leaves the
// walker walking again unless another chip holds it or its last motion is still being played.
TEST_F(InterestKindTest, ABeggarStopsItsArmsAndAnEndedInterestLeavesTheWalkerWalking) {
    struct Case {
        const char* what;
        int32_t kind;
        bool held;
        bool facingPending;  // the chip's last command (a facing) is still waiting or running
        int32_t partsStops;
        bool walks;
    };
    const Case cases[] = {
        {"a beggar", 9, false, false, 1, true},
        {"a watcher", 0, false, false, 0, true},
        {"a held watcher", 0, true, false, 0, false},
        {"a watcher still turning", 0, false, true, 0, false},
    };
    for (const Case& c : cases) {
        body2.partsStops = 0;
        body2.statuses.clear();
        owner.m_statusWord = c.held ? kInterestWalkerHeld : 0u;
        auto* base = static_cast<AIChip_InterestBase*>(CreateAIChipInterestBase());
        base->Begin(&spot, c.kind, 1.0f, -1, 0, 1, 0);
        // Checked before Start: the arms are stopped in Begin, not in the first step.
        EXPECT_EQ(body2.partsStops, c.partsStops) << c.what;
        // Gives the chip a facing as its last command, without stepping it there. With command
        // state 1 below, that facing counts as unfinished, and the ending chip must not cut it off
        // by setting the walker walking.
        if (c.facingPending) base->m_motionCommand = body2.QueueFacing(&owner, 0x4000);
        body2.commandState = c.facingPending ? 1 : 2;
        // The interest is full: the chip ends at its first step.
        spot.m_capacity = 1;
        spot.m_occupants = 1;
        spot.m_slots = {99};
        Start(base);
        Step();
        ASSERT_EQ(Root(), nullptr) << c.what;
        // Status 0 is the walking status. The list was cleared before Begin, so a match comes from
        // this case's chip.
        const bool walks = std::find(body2.statuses.begin(), body2.statuses.end(), 0) != body2.statuses.end();
        EXPECT_EQ(walks, c.walks) << c.what;
    }
    owner.m_statusWord = 0;
}

TEST_F(InterestKindTest, AnInterestGoneOnTheWayEndsTheWalkAndTheWalkerGoesBack) {
    owner.Place(20, 0, 0);
    // On the heap, so that the test can destroy it while a chip still points to it.
    auto* gone = new Interest;
    gone->m_spot = EntityVec4{0, 0, 0, 1};
    gone->m_capacity = 1;
    gone->m_slots = {-1};
    auto* base = static_cast<AIChip_InterestBase*>(CreateAIChipInterestBase());
    base->Begin(gone, 0, 1.0f, -1, 0, 1, 0);
    Start(base);
    // Moved after Begin and Start but before the first step. The way back must still lead to x =
    // 20, so the pick-up point has to be remembered before any stepping.
    owner.Place(10, 0, 0);  // on its way
    Step();
    Step();
    ASSERT_TRUE(Has(53));
    delete gone;
    // Set by the destruction itself, before another step runs. The chip depends on this mark
    // because its pointer to the interest is no longer usable.
    EXPECT_EQ(base->m_interestGone, 1);
    Step();
    Step();
    EXPECT_FALSE(Has(53));
    auto* back = static_cast<AIChip_AimAtPos*>(Find(65));
    ASSERT_NE(back, nullptr);  // the way back to where it was picked up
    EXPECT_FLOAT_EQ(back->m_params.target[0], 20.0f);
    EXPECT_FLOAT_EQ(back->m_params.arrivalRadius, 1.0f);
    EXPECT_EQ(rec.lookAroundSet, 0);
    // Half a unit from the pick-up point (20, 0, 0), which is inside the arrival radius of 1.0, so
    // the way back counts as finished.
    owner.Place(20, 0, 0.5f);
    for (int f = 0; f < 4 && Root() != nullptr; ++f) Step();
    EXPECT_EQ(Root(), nullptr);
}

TEST_F(InterestKindTest, ASceneWalkerFadesAwayWhenAConversationStartsOnTheWay) {
    // The two ids differ in their upper half. With 0x00FB the walk is replaced by a fade-out,
    // while 0x00FA must go on without one, although the same conversation starts.
    for (uint32_t id : {0x00FB0001u, 0x00FA0001u}) {
        owner.SetIdFromValue(id);
        owner.Place(20, 0, 0);
        // The pass before left a conversation running. It has to be off while the new walk starts,
        // so that the change happens on the way.
        body2.conversation = false;
        spot.m_occupants = 0;
        spot.m_slots = {-1, -1};
        StartBase(0, 1.0f, 0, 1);
        Step();
        Step();
        body2.conversation = true;
        Step();
        const bool scene = id == 0x00FB0001u;
        EXPECT_EQ(Root() != nullptr && Root()->m_kind == kAIChipKindFadeOut, scene) << std::hex << id;
        ReleaseTree();
    }
}

TEST_F(InterestKindTest, WithoutReturnTheChipEndsAfterTheKindChip) {
    owner.Place(0, 0, 0);
    StartBase(6, 1.0f, 1, 0);
    for (int f = 0; f < 6 && !Has(83); ++f) Step();
    ASSERT_TRUE(Has(83));
    body2.commandState = 2;
    body2.motionEnded = true;
    for (int f = 0; f < 6 && Root() != nullptr; ++f) Step();
    EXPECT_EQ(Root(), nullptr);
    // Motion 95 is the standing idle, so the walker is left standing after the kind's chip. The
    // place is given back by the chip's own end, as the tree has not been released here.
    EXPECT_TRUE(Queued(95));
    EXPECT_EQ(spot.m_occupants, 0);
}

// The interest's radius is 5 and it lies at the origin: z = -2 is inside, z = -6 is outside, and
// heading 0 looks along +z toward it. Turning by 0x8000, half a circle, at the near point breaks
// the facing rule alone.
TEST_F(InterestKindTest, TheObserverLooksWhileNearFacingAndInTime) {
    struct Case {
        const char* what;
        EntityVec4 at;
        int32_t heading;
        bool stays;
    };
    const Case cases[] = {
        {"near and facing", {0, 0, -2, 1}, 0, true},
        {"outside the radius", {0, 0, -6, 1}, 0, false},
        {"facing away", {0, 0, -2, 1}, 0x8000, false},
    };
    for (const Case& c : cases) {
        owner.Place(c.at.x, c.at.y, c.at.z, c.heading);
        owner.m_statusWord = 0;
        auto* o = static_cast<AIChip_InterestObserve*>(CreateAIChipInterestObserve());
        o->Begin(&spot);
        EXPECT_GE(o->m_duration, 37) << c.what;  // the look-around chance and at least 30
        Start(o);
        // Records the speeds of the first step only. It is taken out again straight after, because
        // it goes out of scope with this pass while the global pointer would stay.
        WalkRecordingBody walk;
        SetWalkBody(&walk);
        Step();
        SetWalkBody(nullptr);
        EXPECT_EQ(Root() != nullptr, c.stays) << c.what;
        if (c.stays) {
            EXPECT_NE(owner.m_statusWord & kInterestWalkerBusy, 0u);
            EXPECT_TRUE(o->m_speed > 0.45f && o->m_speed < 0.75f);
            // The slow walk is the motion module's move speed.
            ASSERT_FALSE(walk.speeds.empty());
            EXPECT_EQ(walk.speeds.back(), o->m_speed);
            // Shortens the wait instead of stepping through at least 37 steps. The busy bit must
            // then go with the chip, which is checked below for the cases that end at once as
            // well.
            o->m_duration = 1;
            Step();
            Step();
            EXPECT_EQ(Root(), nullptr) << c.what;  // the time ran out
        }
        EXPECT_EQ(owner.m_statusWord & kInterestWalkerBusy, 0u) << c.what;
        ReleaseTree();
    }
}

TEST_F(InterestKindTest, TheStopSaysItsLineAndWaitsForTheGesture) {
    struct Case {
        int32_t mode;
        int32_t keepGround;
        int32_t voice;  // -1 none
    };
    const Case cases[] = {{0, 0, -1}, {1, 1, 16}, {2, 1, 18}};
    for (const Case& c : cases) {
        rec.voices.clear();
        body2.queued.clear();
        // Starts off, so finding it on later shows that the chip switched it on for the gesture.
        // Mode 0 runs without keeping the ground and must leave it off.
        body2.groundCollision = false;
        body2.commandState = 1;
        body2.motionEnded = false;
        owner.Place(0, 0, 0, spot.m_heading);
        auto* s = static_cast<AIChip_InterestStop*>(CreateAIChipInterestStop());
        s->Begin(&spot, c.mode, c.keepGround);
        // The gesture is one of three and already settled after Begin, so the test reads the
        // choice from the chip rather than expecting a fixed motion.
        EXPECT_TRUE(s->m_motion == 322 || s->m_motion == 315 || s->m_motion == 301);
        Start(s);
        body2.commandState = 2;  // the turn plays at once
        for (int f = 0; f < 4 && !Queued(s->m_motion); ++f) Step();
        ASSERT_TRUE(Queued(s->m_motion)) << c.mode;
        EXPECT_EQ(rec.voices, c.voice < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.voice});
        EXPECT_EQ(body2.groundCollision, c.keepGround != 0);
        Step();
        EXPECT_NE(Root(), nullptr);  // the gesture plays
        body2.motionEnded = true;
        Step();
        EXPECT_EQ(Root(), nullptr);
        EXPECT_FALSE(body2.groundCollision);  // switched off again
    }
}

TEST_F(InterestKindTest, AStopInsideAConversationsWallsFadesAway) {
    owner.Place(0, 0, 0, spot.m_heading);
    auto* s = static_cast<AIChip_InterestStop*>(CreateAIChipInterestStop());
    s->Begin(&spot, 0, 0);
    Start(s);
    body2.commandState = 2;
    for (int f = 0; f < 4 && !Queued(s->m_motion); ++f) Step();
    // Three conditions are raised together once the gesture is queued: a running conversation, a
    // conversation state other than none, and the walker inside the walls. The fade-out then takes
    // the root's place.
    body2.conversation = true;
    pose.conversationState = 1;
    rec.insideWalls = true;
    Step();
    EXPECT_EQ(Root()->m_kind, kAIChipKindFadeOut);
}

// Steps a sitter until it queues the stand-up motion or the steps run out; answers the steps taken.
int InterestKindSitUntilStand(ReactRecordingBody& body, int limit, const std::function<void()>& step) {
    // A stand-up queued in the first step answers 0, so callers must test for 0 or more and take
    // -1 as the sign that it did not come.
    for (int f = 0; f < limit; ++f) {
        step();
        for (const auto& q : body.queued)
            if (q.motion == 217) return f;
    }
    return -1;
}

TEST_F(InterestKindTest, TheSitterStandsOnlyAfterMoreThanThirtyQuietPasses) {
    struct Case {
        const char* what;
        int32_t stay;
        bool conversation;
        bool standsUp;
    };
    const Case cases[] = {
        {"quiet", 0, false, true},
        {"the seat keeps its sitter", 1, false, false},
        {"a conversation goes on", 0, true, false},
    };
    for (const Case& c : cases) {
        body2.queued.clear();
        // Commands and motions count as finished at once, so the sitter's waiting is governed by
        // its pass counter and not by playing time.
        body2.commandState = 2;
        body2.motionEnded = true;
        body2.conversation = c.conversation;
        // The sitter starts with its heading turned half a circle from the seat's. Masking keeps
        // the sum in 16 bits: 0xC000 + 0x8000 is 0x14000, which becomes 0x4000.
        owner.Place(0, 0, 0, (spot.m_heading + 0x8000) & 0xFFFF);
        auto* sit = static_cast<AIChip_InterestSit*>(CreateAIChipInterestSit());
        sit->Begin(&spot, c.stay);
        Start(sit);
        if (c.stay == 0 && !c.conversation) {
            // Facing the seat's way first: the move speed is forced to 0 while the walker turns on the spot.
            owner.Place(0, 0, 0, spot.m_heading);
            WalkRecordingBody walk;
            SetWalkBody(&walk);
            Step();
            SetWalkBody(nullptr);
            ASSERT_FALSE(walk.forcedSpeeds.empty());
            EXPECT_EQ(walk.forcedSpeeds.back(), 0.0f);
            owner.Place(0, 0, 0, (spot.m_heading + 0x8000) & 0xFFFF);
        }
        // The limit is generous because the sitter has to get through its quiet passes first. The
        // two cases that must stay seated run through all 8000 steps.
        const int steps = InterestKindSitUntilStand(body2, 8000, [this] { Step(); });
        EXPECT_EQ(steps >= 0, c.standsUp) << c.what;
        if (c.standsUp) {
            EXPECT_GT(sit->m_passes, kInterestSitPasses);
            EXPECT_EQ(rec.voices.back(), 11);
            for (int f = 0; f < 60 && Root() != nullptr; ++f) Step();
            EXPECT_EQ(Root(), nullptr);
        } else {
            // Exactly 0, not just below the limit: a kept seat or a conversation stops the passes
            // from adding up, so the sitter would not stand as soon as the hindrance ends.
            EXPECT_EQ(sit->m_passes, 0) << c.what;
        }
        ReleaseTree();
        rec.voices.clear();
    }
}

TEST_F(InterestKindTest, TheSitterGlidesOntoTheSeatKeepingItsHeightUntilFrameEighty) {
    // One unit to the side and half a unit up from the owner, so the glide and the change of
    // height can be seen apart on x and y.
    spot.m_spot = EntityVec4{1, 0.5f, 0, 1};
    owner.Place(0, 0, 0, (spot.m_heading + 0x8000) & 0xFFFF);
    auto* sit = static_cast<AIChip_InterestSit*>(CreateAIChipInterestSit());
    sit->Begin(&spot, 1);
    Start(sit);
    body2.commandState = 2;
    Step();
    EXPECT_TRUE(Queued(219));
    EXPECT_EQ(rec.voices, std::vector<int32_t>{10});
    for (int f = 0; f < 80; ++f) Step();  // the 70-step delay, then gliding
    EntityVec4 p;
    owner.GetPosition(&p);
    EXPECT_GT(p.x, 0.2f);  // on its way
    EXPECT_FLOAT_EQ(p.y, 0.0f);  // the remembered height
    // The recorded motion frame is still 0 here. However far the glide has gone, the height must
    // wait for the frame and no pin may have been asked for.
    EXPECT_TRUE(rec.pins.empty());
    // The first frame past 80. From here the chip pins the height, starting with the remembered
    // 0.0, and brings the sitter up to the seat's 0.5.
    rec.frame = 81;
    for (int f = 0; f < 400; ++f) Step();
    owner.GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 1.0f);  // snapped onto the seat
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    ASSERT_FALSE(rec.pins.empty());
    EXPECT_EQ(rec.pins[0], std::make_pair(0.0f, true));
    ReleaseTree();
    // Releasing the tree in the middle of sitting must undo the pin too, or the height would stay
    // fixed after the chip is gone.
    EXPECT_EQ(rec.pins.back().second, false);  // the solvers were let go
}

TEST_F(InterestKindTest, TheSmokerLightsPuffsFourTimesAndPutsThePropAway) {
    struct Case {
        int32_t variant;
        int32_t humanKind;
        int32_t last;
        int32_t propFrame;
    };
    // The variant picks the last motion, 311 for 0 and 312 for 1. The frame at which the prop goes
    // depends on both columns: kind 2 has 52 with variant 0 and 45 with variant 1.
    const Case cases[] = {{0, 41, 311, 43}, {1, 13, 312, 47}, {0, 2, 311, 52}, {1, 2, 312, 45}};
    for (const Case& c : cases) {
        body2.queued.clear();
        rec.props.clear();
        body2.characterKind = c.humanKind;
        body2.commandState = 2;
        body2.motionEnded = true;
        owner.Place(0, 0, 0, spot.m_heading);
        auto* smoke = static_cast<AIChip_InterestSmoking*>(CreateAIChipInterestSmoking());
        smoke->Begin(&spot, -1, c.variant);
        Start(smoke);
        for (int f = 0; f < 20 && !Queued(c.last); ++f) Step();
        std::vector<int32_t> motions;
        for (const auto& q : body2.queued) motions.push_back(q.motion);
        // Motion 314 comes once, 313 four times, then the closing motion. The exact list also
        // catches one repetition too many or too few.
        EXPECT_EQ(motions, (std::vector<int32_t>{314, 313, 313, 313, 313, c.last})) << c.variant;
        EXPECT_EQ(rec.props, std::vector<int32_t>{1});
        // Holds the closing motion open, so the chip cannot finish before the prop's frame has
        // been tried from both sides. With 43, frame 43 keeps the prop and frame 44 takes it.
        body2.motionEnded = false;
        rec.frame = c.propFrame;
        Step();
        EXPECT_EQ(rec.props, std::vector<int32_t>{1}) << c.humanKind;  // not past the frame yet
        rec.frame = c.propFrame + 1;
        Step();
        EXPECT_EQ(rec.props, (std::vector<int32_t>{1, 0})) << c.humanKind;
        body2.motionEnded = true;
        for (int f = 0; f < 10 && Root() != nullptr; ++f) Step();
        EXPECT_EQ(Root(), nullptr);
        EXPECT_EQ(rec.props, (std::vector<int32_t>{1, 0}));  // taken once only
        // The record outlives the pass. Without this the next smoker would begin with the old
        // frame, which may lie past its own: 53 from the third case against 45 in the fourth.
        rec.frame = 0;
    }
}

TEST_F(InterestKindTest, ASmokerWithoutTheSmokingMotionEndsAtOnce) {
    // Entry 313 now answers -1. The chip must notice this before it queues 314, so the queue stays
    // empty.
    body2.hasSmoke = false;
    auto* smoke = static_cast<AIChip_InterestSmoking*>(CreateAIChipInterestSmoking());
    smoke->Begin(&spot, -1, 0);
    Start(smoke);
    Step();
    EXPECT_EQ(Root(), nullptr);
    EXPECT_TRUE(body2.queued.empty());
}

TEST_F(InterestKindTest, TheShopperLooksAgainWhileAConversationGoesOn) {
    owner.Place(0, 0, 0, spot.m_heading);
    auto* shop = static_cast<AIChip_InterestInStore*>(CreateAIChipInterestInStore());
    shop->Begin(&spot);
    Start(shop);
    body2.commandState = 2;
    body2.motionEnded = true;
    body2.conversation = true;
    for (int f = 0; f < 4; ++f) Step();
    // With motions ending at once, four steps give at least four standing motions: the shopper
    // queues a new one when the last is over, as long as the conversation lasts.
    EXPECT_GE(body2.queued.size(), 4u);
    for (const auto& q : body2.queued) {
        EXPECT_EQ(q.motion, 95);
        EXPECT_TRUE(q.fromSet) << "the action set's standing motion, not motion id 95";
    }
    EXPECT_NE(Root(), nullptr);
    body2.conversation = false;
    Step();
    EXPECT_EQ(Root(), nullptr);
}

TEST_F(InterestKindTest, TheBeggarBegsWhileThePlayerStaysNear) {
    ReactTestHuman player;
    body2.player = &player;
    struct Case {
        const char* what;
        float playerX;
        bool conversation;
        int32_t story;
        bool begs;
    };
    const Case cases[] = {
        {"near", 3, false, 0, true},
        {"far", 8, false, 0, false},
        {"a conversation without the story flag", 3, true, 0, false},
        {"a conversation with the story flag", 3, true, 1, true},
    };
    for (const Case& c : cases) {
        body2.queued.clear();
        // Cleared for each case because the test expects exactly one clear per chip, also from a
        // beggar that did not beg. The begging-off count runs on over the cases and is just
        // checked to be at least 1.
        rec.scenarioClears = 0;
        player.Place(c.playerX, 0, 0);
        body2.conversation = c.conversation;
        rec.storyFlag = c.story;
        auto* beg = static_cast<AIChip_InterestOnedari*>(CreateAIChipInterestOnedari());
        beg->Begin();
        Start(beg);
        Step();
        EXPECT_EQ(Queued(1525) || Queued(1526), c.begs) << c.what;
        if (c.begs) {
            Step();
            EXPECT_NE(Root(), nullptr) << c.what;
            // Begging goes on at distance 3 and must stop at 7, so the chip has to keep measuring
            // after it has begun.
            player.Place(7, 0, 0);  // out of range
            for (int f = 0; f < 4 && Root() != nullptr; ++f) Step();
        } else {
            Step();
        }
        EXPECT_EQ(Root(), nullptr) << c.what;
        EXPECT_EQ(rec.scenarioClears, 1) << c.what;
        EXPECT_GE(rec.beggingOff, 1);
    }
}

TEST_F(InterestKindTest, TheAvoiderPassesOnTheSideAwayFromTheInterest) {
    struct Case {
        int32_t heading;
        int32_t angle;
        float x, z;
    };
    // Heading 0 looks along +z; the side vectors are (f.z, -f.x) and (-f.z, f.x).
    const Case cases[] = {{0, -100, 2, 0}, {0, 100, -2, 0}, {0x4000, -100, 0, -2}, {0x4000, 100, 0, 2}};
    for (const Case& c : cases) {
        // With heading 0 the forward vector is (0, 1) in x and z. A negative angle takes (f.z,
        // -f.x) = (1, 0), which times the radius 2 gives (2, 0). With heading 0x4000 forward is
        // (1, 0), and the same side gives (0, -2).
        const EntityVec4 p = AIChip_InterestAvoid::DetourPoint(EntityVec4{0, 0, 0, 1}, 2.0f, c.heading, c.angle);
        EXPECT_NEAR(p.x, c.x, 1e-4f) << c.heading << " " << c.angle;
        EXPECT_NEAR(p.z, c.z, 1e-4f) << c.heading << " " << c.angle;
    }
}

TEST_F(InterestKindTest, TheAvoiderWavesAndWalksAroundThenEnds) {
    for (int32_t kind : {2, 41}) {
        body2.characterKind = kind;
        owner.Place(0, 0, -10, 0);
        auto* avoid = static_cast<AIChip_InterestAvoid*>(CreateAIChipInterestAvoid());
        avoid->Begin(&spot);
        Start(avoid);
        Step();
        Step();
        auto* parts = static_cast<AIChip_PartsMotion*>(Find(AIChip_PartsMotion::kKind));
        ASSERT_NE(parts, nullptr);
        // The arms' motion depends on the human kind: 41 gets 5014, while kind 2 gets 5010.
        EXPECT_EQ(parts->m_partsMotion, kind == 41 ? 5014 : 5010);
        auto* walk = static_cast<AIChip_AimAtPos*>(Find(65));
        ASSERT_NE(walk, nullptr);
        EXPECT_FLOAT_EQ(walk->m_params.arrivalRadius, 0.125f);
        // Compared without its sign because the interest lies straight ahead, and the test leaves
        // open on which side the walker passes.
        EXPECT_NEAR(std::abs(walk->m_params.target[0]), 5.0f, 1e-4f);  // the interest's radius to the side
        owner.Place(walk->m_params.target[0], 0, walk->m_params.target[2], 0);
        for (int f = 0; f < 4 && Root() != nullptr; ++f) Step();
        EXPECT_EQ(Root(), nullptr);
        EXPECT_EQ(rec.lookAroundSet, 0);
    }
}

TEST_F(InterestKindTest, AQueuerWhoseSpotThePlayerTakesStepsAsideUntilThePlayerIsFarAway) {
    ReactTestHuman player;
    body2.player = &player;
    body2.commandState = 2;
    InterestLine line;
    line.m_spot = EntityVec4{0, 0, 0, 1};
    line.m_direction = EntityVec4{0, 0, 1, 0};
    line.m_capacity = 8;
    line.m_slots.assign(8, -1);
    // The line is set up as if it had just called the owner forward: first in the queue, with busy
    // set until the owner stands in place.
    line.m_queue[0] = &owner;
    line.m_queueLength = 1;
    line.m_busy = 1;
    owner.Place(10, 0, 0);
    player.Place(0.5f, 0, 0);  // on the head's spot
    auto* chip = static_cast<AIChip_InterestLine*>(CreateAIChipInterestLine());
    // The second argument is what the walker lines up behind. Passing the line itself makes the
    // owner the head, whose own spot is the interest's position.
    chip->Begin(&line, &line, -1, 1);
    Start(chip);
    const auto walkTarget = [this]() -> EntityVec4 {
        auto* w = static_cast<AIChip_AimAtPos*>(Find(65));
        // Without a walk chip the answer is far off any expected spot, so a missing walk fails the
        // comparisons instead of passing as 0. The loop that waits for z to rise above -1 also
        // steps on through such gaps.
        if (w == nullptr) return EntityVec4{-99, -99, -99, 0};
        return EntityVec4{w->m_params.target[0], 0, w->m_params.target[2], 0};
    };
    Step();
    EXPECT_EQ(line.m_occupants, 1);
    EXPECT_FLOAT_EQ(walkTarget().z, 0.0f);  // the head walks to the interest
    for (int f = 0; f < 6 && walkTarget().z != -1.5f; ++f) Step();
    EXPECT_FLOAT_EQ(walkTarget().z, -1.5f);  // in front of the interest, against its facing
    EXPECT_EQ(chip->m_displaced, 1);
    owner.Place(0, 0, -1.5f);
    for (int f = 0; f < 4; ++f) Step();
    EXPECT_TRUE(Has(AIChip_Idle::kKind));
    // The player has left the spot but not the distance of 20, so the displaced walker must stay
    // where it idles. The margin keeps it from going back and forth while the player is close by.
    player.Place(15, 0, 0);  // still within 20.0
    for (int f = 0; f < 4; ++f) Step();
    EXPECT_EQ(chip->State(), 238u);
    player.Place(25, 0, 0);
    for (int f = 0; f < 3 && walkTarget().z < -1.0f; ++f) Step();
    EXPECT_EQ(chip->m_displaced, 0);
    EXPECT_FLOAT_EQ(walkTarget().z, 0.0f);  // back to its own spot
    owner.Place(0, 0, 0);
    for (int f = 0; f < 6 && chip->State() != 326u && chip->State() != 310u; ++f) Step();
    EXPECT_EQ(line.m_busy, 0);  // in place: the queue may take the next
    EXPECT_NE(owner.m_statusWord & kInterestWalkerCrossing, 0u);
    // Released while the line is still in scope, so that what the exit does to it can be read: the
    // place, the queue entry and the walker's status bits must all be given up.
    ReleaseTree();
    EXPECT_EQ(line.m_occupants, 0);
    EXPECT_EQ(line.m_queueLength, 0);
    EXPECT_EQ(owner.m_statusWord & (kWalkerInterested | 0x200u), 0u);
}

TEST_F(InterestKindTest, AQueuerStepsUpWhenTheOneAheadMovesOn) {
    body2.commandState = 2;
    ReactTestHuman ahead;
    ahead.Place(0, 0, 0, 0);
    InterestLine line;
    line.m_spot = EntityVec4{0, 0, 0, 1};
    line.m_direction = EntityVec4{0, 0, 1, 0};
    line.m_capacity = 8;
    line.m_slots.assign(8, -1);
    owner.Place(0, 0, -0.75f);
    auto* chip = static_cast<AIChip_InterestLine*>(CreateAIChipInterestLine());
    chip->Begin(&line, &ahead, -1, 0);
    Start(chip);
    EXPECT_NEAR(chip->QueueSpot(0.75f).z, -0.75f, 1e-5f);  // behind the walker ahead
    // State 326 is the wait in the queue. The owner already stands 0.75 behind the one ahead, so
    // it should get there without a long walk.
    for (int f = 0; f < 8 && chip->State() != 326u; ++f) Step();
    ASSERT_EQ(chip->State(), 326u);
    Step();
    EXPECT_EQ(chip->State(), 326u);  // the one ahead still stands there
    ahead.Place(0, 0, 1.0f);
    Step();
    EXPECT_EQ(chip->State(), 179u);  // joins again, one place further up
    Step();
    auto* w = static_cast<AIChip_AimAtPos*>(Find(65));
    ASSERT_NE(w, nullptr);
    // The walker ahead moved to z = 1 facing +z, so the place behind it is 1 - 0.75 = 0.25.
    EXPECT_NEAR(w->m_params.target[2], 0.25f, 1e-5f);
}

// A navigator that finds no path until told otherwise.
int32_t g_interestKindPlans = 0;
// Kept outside the navigator because the factory builds a new one on request. The test can thus
// change the outcome for navigators it holds no pointer to.
int32_t g_interestKindStatus = AimNavigator::kEmptyPath;
class InterestKindNavigator : public AimNavigator {
public:
    void SetGroup(Entity*) override {}
    void SetHighProbes(bool) override {}
    // Counts planned ways, which is how the test sees a new attempt without looking into the chip.
    void SetDestination(const EntityVec4&, const EntityVec4&, float, bool, bool) override { ++g_interestKindPlans; }
    int32_t Status() const override { return g_interestKindStatus; }
    int32_t Step(const EntityVec4&) override { return 0; }
    EntityVec4 SubTarget() const override { return EntityVec4{}; }
    bool HasCurrentEdge() const override { return true; }
    bool IsSuspended() const override { return false; }
    bool CorridorPoint(const EntityVec4&, EntityVec4*, float*) override { return false; }
    void ReleaseEdge() override {}
    void SetSuspendCallback(void (*)(void*), void*) override {}
    bool TakeResumeEdge(Human*) override { return true; }
};

TEST_F(InterestKindTest, ABlockedWayBackIsTriedAgainAfterAPause) {
    ReactTestHuman group;
    // The group slot and the navigator factory are global and not handled by the fixture, so the
    // test sets both back to null at its end. The group is a local and must not stay in the slot.
    DefaultStreetPathGroupSlot() = &group;
    SetAimNavigatorFactory([]() -> AimNavigator* { return new InterestKindNavigator; });
    g_interestKindPlans = 0;
    g_interestKindStatus = AimNavigator::kEmptyPath;
    owner.Place(0, 0, -20);  // outside the interest's radius: the observer ends at once
    StartBase(1, 0.001f, 1, 1);
    int steps = 0;
    while (g_interestKindPlans < 1 && steps < 20) Step(), ++steps;
    ASSERT_EQ(g_interestKindPlans, 1);  // the walk back found no way
    // It waits between 15 and 44 steps before it walks again.
    int pause = 0;
    while (g_interestKindPlans < 2 && pause < 60) Step(), ++pause;
    EXPECT_EQ(g_interestKindPlans, 2);
    // The bounds lie slightly outside the wait of 15 to 44 steps, since ending the failed walk and
    // starting the new one can shift the count by a step or two.
    EXPECT_GE(pause, 14);
    EXPECT_LE(pause, 46);
    EXPECT_NE(Root(), nullptr);
    // From now on a navigator reports arrival, so the second attempt succeeds and the chip can
    // end.
    g_interestKindStatus = AimNavigator::kArrived;
    for (int f = 0; f < 60 && Root() != nullptr; ++f) Step();
    EXPECT_EQ(Root(), nullptr);
    SetAimNavigatorFactory(nullptr);
    DefaultStreetPathGroupSlot() = nullptr;
}

}  // namespace
