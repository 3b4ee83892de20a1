/*
 * Exercises how a fighter takes, holds, fires, throws and loses objects, using a real fighter and
 * real managers but no game loop. The fixture puts one fighter in slot 2, and tests spawn objects
 * through the object manager and place them in its hands. A test then writes motion fields
 * directly (code, frame, part states, property bits), runs a single update and checks the hands,
 * the object and the object count. In the pick-up, throw and prop release tests, part state 2
 * stands for a part that is running. The object factory, sound sink, moveset resolver and battle
 * record are globals, so a test that uses one sets it before use or puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/fighter/fighter_objects.h"
#include "src/fighter/fighter_sounds.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/random15.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/keyed_object_factory.h"

namespace {
namespace body_objects_test {

// A fighter whose moveset for a held kind is 200 + kind.
class Holder : public Fighter {
public:
    using Fighter::Fighter;
    // Makes the moveset readable as a number: empty hands (kind 0) give 200 and a held kind 5
    // gives 205, so an expectation on the moveset also proves which kind the fighter believes it
    // holds.
    int32_t GetMovesetForHeld(int32_t heldKind) const override { return 200 + heldKind; }
    // Keeps the last moveset announced through the hook; -1 means that the hook has not run yet,
    // since no kind used here gives a negative set.
    void SetMovesetHook(int32_t set) override { movesetHookValue = set; }
    int32_t movesetHookValue = -1;
};

// An object that records the spray calls its holder makes.
class SprayRecorder : public reactive_object {
public:
    int32_t IsSpraying() override { return spraying; }
    // Counts each call, even when the spray is already on, so a caller that starts the spray again
    // on every frame shows up as a count above 1. The return value is the state from before the
    // call.
    int32_t StartSpray() override {
        const int32_t was = spraying;
        spraying = 1;
        ++starts;
        return was;
    }
    void StopSpray() override { spraying = 0; }
    // Keeps a copy of the matrix, because the caller's array may be gone by the time the test
    // compares it.
    void UpdateNozzle(const float hand[4][4]) override {
        std::memcpy(nozzle, hand, sizeof nozzle);
        ++nozzleUpdates;
    }
    int32_t spraying = 0, starts = 0, nozzleUpdates = 0;
    float nozzle[4][4] = {};
};

// Stands in for the usual factory when a test needs the recording object. It fills in the 16 key
// bytes, the position and the request mode and ignores the other arguments; the caller owns the
// new object.
reactive_object* MakeSprayRecorder(const uint8_t key[16], const EntityVec4& position, const float*, int32_t mode,
                                   int32_t, int32_t, int32_t) {
    auto* o = new SprayRecorder();
    std::memcpy(o->params.key, key, 16);
    o->SetPosition(position);
    o->request_mode = mode;
    return o;
}

// Builds the smallest world in which a fighter can hold things. Objects belong to the object
// manager and the managers are torn down through the action manager, so tests do not delete what
// they spawn unless deletion is the thing being tested.
class BodyObjects : public ::testing::Test {
protected:
    void SetUp() override {
        // The global manager and the factory are set before the two managers are built and before
        // anything is spawned, as Spawn needs the factory to make its object.
        g_pActionManager = &actions;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        FighterSpawnRecord r = fighter_test::Record();
        r.slot = 2;
        fighter = new Holder(r, fighters);
        fighter->OnSetup();
        // The slot is marked alive by hand, because no spawn sequence of the manager runs here.
        // Each test that adds another fighter has to do the same for its own slot.
        fighters->aliveMask |= SlotBit(2);
    }
    void TearDown() override {
        // Destruction comes before the globals are cleared, so code that runs while objects and
        // fighters go away still finds the manager.
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pActionManager = nullptr;
    }
    // Creates an object by name and then overwrites its kind and position. Kind-dependent
    // behaviour must therefore be triggered after this returns, not expected from the spawn
    // itself.
    reactive_object* Spawn(const char* name, int32_t kind = 1, float x = 0, float z = 0) {
        uint32_t id = kEntityNoId;
        reactive_object* o = arms->SpawnObjectByName(name, 0, 1, 1, &id);
        o->params.kind = kind;
        o->SetPosition(EntityVec4{x, 0, z, 0});
        return o;
    }
    // Compares pointers without reading through them, so it can be asked about an object that has
    // already been deleted.
    bool Exists(reactive_object* o) const {
        for (uint32_t i = 0; i < arms->GetObjectCount(); ++i)
            if (arms->GetObject(i) == o) return true;
        return false;
    }

    CActionManager actions;
    CActArmsDispose* arms = nullptr;
    CActionFighterManager* fighters = nullptr;
    Holder* fighter = nullptr;
};

// Checks the order of the hands notice: one field is stored before the change and the other after
// it. Taking kind 5 gives humanHeldKind 0 and storedHeldKind 5; the drop then moves 5 into
// humanHeldKind, and the moveset goes 205, then 200.
TEST_F(BodyObjects, HoldingAnObjectChangesTheMovesetThroughTheHandsNotice) {
    reactive_object* bat = Spawn("WEBAT", 5);
    fighter->HoldObject(bat, 3, 1);
    EXPECT_EQ(fighter->m_arms.GetObjectInHand(0), bat) << "no hand-1 grip mode: hand 0";
    EXPECT_EQ(fighter->m_arms.GetHeldKind(), 5);
    EXPECT_EQ(fighter->humanHeldKind, 0) << "the before-change hook saw empty hands";
    EXPECT_EQ(fighter->storedHeldKind, 5);
    EXPECT_EQ(fighter->GetMoveset(), 205);
    EXPECT_EQ(fighter->movesetHookValue, 205);
    EXPECT_EQ(bat->HolderFighterSlot(), 2);
    fighter->DropHeldObjects();
    EXPECT_EQ(fighter->humanHeldKind, 5) << "and the bat before the drop";
    EXPECT_EQ(fighter->m_arms.GetHeldMask(), 0u);
    EXPECT_EQ(fighter->GetMoveset(), 200);
}

// Shows that the kind is weighed before the drop rule: kind 21 with rule 0 in hand 1 stays, while
// kind 5 with the same rule and hand is let go. Asking for everything overrides what keeps kind
// 21.
TEST_F(BodyObjects, AHitLetsGoOnlyOfWhatItsRulesSay) {
    struct Case {
        int32_t kind;
        int32_t dropRule;
        int32_t hand;
        int32_t all;
        bool dropped;
    };
    const Case cases[] = {
        {21, 0, 1, 0, false},  // two-handed: only the "all" path
        {21, 0, 1, 1, true},
        {3, -1, 1, 0, true},   // kinds 3, 6 and 8 always drop
        {8, -1, 0, 0, true},
        {26, -1, 0, 0, true},
        {5, 0, 1, 0, true},    // rule 0 lets hand 1 go
        {5, 1, 1, 0, false},
        {5, 1, 0, 0, true},    // rule 1 lets hand 0 go
        {5, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        reactive_object* o = Spawn("OBJ", c.kind);
        o->params.dropRule = c.dropRule;
        fighter->HoldObject(o, c.hand, 1);
        ASSERT_EQ(fighter->m_arms.GetObjectInHand(c.hand), o);
        fighter->DropForReaction(c.all);
        EXPECT_EQ(fighter->m_arms.GetHeldMask() == 0, c.dropped) << c.kind << " " << c.dropRule << " " << c.hand;
        // Empties the hands in the cases where the reaction kept the object, so that the next case
        // starts without anything held.
        fighter->DropHeldObjects();
    }
}

// Walks one pick-up from request to neutral for three settings of the bag. With bit 19 the inner
// object is taken and the bag stays untouched; with bit 14 the inner object is taken and the bag
// is released once; with neither bit the bag itself ends up in the hand.
TEST_F(BodyObjects, PickingUpABagTakesTheObjectInside) {
    struct Case {
        uint32_t paramFlags;
        bool innerTaken;
        int32_t outerReleases;
    };
    for (const Case& c : {Case{1u << 19, true, 0}, Case{1u << 14, true, 1}, Case{0, false, 0}}) {
        reactive_object* bag = Spawn("BAG", 4, 0, 1);
        reactive_object* inside = Spawn("INSIDE", 7, 0, 1);
        bag->inner = inside;
        bag->params.paramFlags = c.paramFlags;
        fighter->RequestPickUp(int32_t(bag->GetId()));
        // The request takes effect in the next frame, so a frame has to run before the state and
        // the motion code can be checked.
        fighter_test::Frame(*fighter);
        ASSERT_EQ(fighter->GetState(), kStatePickUp);
        EXPECT_EQ(fighter->bodyMotion.code, 424);
        // Part 6 of the motion is the moment of the grab. Setting it to 2 makes the next update
        // take the object without playing the motion up to that point.
        fighter->bodyMotion.part[6] = 2;
        fighter->PickUpUpdate();
        EXPECT_EQ(fighter->m_arms.GetObjectInHand(0), c.innerTaken ? inside : bag) << c.paramFlags;
        EXPECT_EQ(bag->releases, c.outerReleases);
        fighter->bodyMotion.done = 1;
        fighter->PickUpLateUpdate();
        EXPECT_EQ(fighter->GetRequestedState(), kStateNeutral);
        // Lets the requested neutral state take hold before the next case; otherwise the loop
        // would start its next request from inside the finished pick-up.
        fighter_test::Frame(*fighter);
        fighter->DropHeldObjects();
    }
}

// Both hands are filled first, because the new object goes into hand 0 and would by itself say
// nothing about hand 1. The old objects must also lose their held flag, not just their place in
// the hand.
TEST_F(BodyObjects, APickUpLetsGoOfEverythingTheHandsHold) {
    reactive_object* left = Spawn("CAN", 1);
    reactive_object* right = Spawn("CAN", 1);
    fighter->HoldObject(left, 0, 1);
    fighter->HoldObject(right, 1, 1);
    // The held mask has one bit per hand: 1 for hand 0 and 2 for hand 1, so 3 means that both are
    // occupied.
    ASSERT_EQ(fighter->m_arms.GetHeldMask(), 3u);
    reactive_object* bottle = Spawn("BOTTLE", 1, 0, 1);
    fighter->RequestPickUp(int32_t(bottle->GetId()));
    fighter_test::Frame(*fighter);
    ASSERT_EQ(fighter->GetState(), kStatePickUp);
    fighter->bodyMotion.part[6] = 2;
    fighter->PickUpUpdate();
    EXPECT_EQ(fighter->m_arms.GetObjectInHand(0), bottle);
    EXPECT_EQ(fighter->m_arms.GetObjectInHand(1), nullptr) << "hand 1 is let go of too";
    EXPECT_EQ(left->state & kObjHeld, 0u);
    EXPECT_EQ(right->state & kObjHeld, 0u);
    fighter->DropHeldObjects();
}

// The request names its object by id. Here the object is deleted after the state was entered but
// before the grab, and the update must still move on to phase 1 with empty hands.
TEST_F(BodyObjects, AnObjectThatVanishedBeforeThePickUpIsNotTaken) {
    reactive_object* bottle = Spawn("BOTTLE", 1, 0, 1);
    fighter->RequestPickUp(int32_t(bottle->GetId()));
    fighter_test::Frame(*fighter);
    EXPECT_EQ(arms->DeleteEntity(bottle), 1);
    fighter->bodyMotion.part[6] = 2;
    fighter->PickUpUpdate();
    EXPECT_EQ(fighter->phase, 1);
    EXPECT_EQ(fighter->m_arms.GetHeldMask(), 0u);
}

// Angles use 65536 units for a full turn. The object is half a turn away (32768), which is capped
// at a quarter turn (16384) and then divided by four, giving 4096. Without the cap a quarter of
// the way would be 8192.
TEST_F(BodyObjects, ThePickUpTurnsTowardTheObjectAQuarterOfAQuarterTurnAtMost) {
    reactive_object* behind = Spawn("BOTTLE", 1, 0, -3);  // straight behind: half a turn away
    fighter->RequestPickUp(int32_t(behind->GetId()));
    fighter_test::Frame(*fighter);
    const int32_t before = fighter->GetAngle();
    fighter->PickUpUpdate();
    // The cast to 16 bits wraps the difference, so a turn that crosses the end of the angle range
    // still comes out as a small signed number.
    const int32_t turned = int16_t(fighter->GetAngle() - before);
    // At exactly half a turn either direction is equally short, so only the size of the turn is
    // checked.
    EXPECT_EQ(std::abs(turned), 4096);
}

TEST_F(BodyObjects, ANewCarriedObjectHandsTheOldOneBackFirst) {
    // The translation sits in the last row, so this places the object half a metre above its bone
    // without turning it.
    const float transform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0.5f, 0, 1}};
    reactive_object* first = fighter->SpawnCarriedObject("ACQEB0001", 45, transform);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->state & kObjBreaksOnLanding);
    EXPECT_TRUE(first->state & kObjHeldLook);
    reactive_object* second = fighter->SpawnCarriedObject("ACQEB0612", 45, transform);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(arms->GetObjectCount(), 1u);  // the first went back to the owner, nothing left behind
    EXPECT_EQ(fighter->GetCarriedObject(), second);
    // The carried object follows its bone with the local transform.
    fighter->SetPosition(EntityVec4{2, 0, 3, 0});
    // Moving the fighter does not by itself move the carried object; this update puts it back on
    // its bone. The fighter's (2, 0, 3) plus the local offset (0, 0.5, 0) gives the position
    // expected below.
    fighter->UpdateMotionControl();
    EntityVec4 at;
    second->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 2.0f);
    EXPECT_FLOAT_EQ(at.y, 0.5f);
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    // A release request is flushed only while bit 3 is set.
    fighter->FlushCarriedRelease(7, 8, 0);
    // The same call is made twice, first without the flag and then with it. The second one
    // releases the object, passes 7 on as element 1 of the release arguments, forgets the carried
    // object and clears the flag, so a request is used up by one flush.
    EXPECT_EQ(second->releases, 0);
    fighter->stateFlags |= kStateFlagCarriedRelease;
    fighter->FlushCarriedRelease(7, 8, 0);
    EXPECT_EQ(second->releases, 1);
    EXPECT_EQ(second->lastRelease[1], 7);
    EXPECT_EQ(fighter->GetCarriedObject(), nullptr);
    EXPECT_EQ(fighter->stateFlags & kStateFlagCarriedRelease, 0u);
    // Back to the owner: deleted.
    fighter->SpawnCarriedObject("ACQAZ0000", 45, transform);
    fighter->ReleaseCarriedObject(1, 0, 0);
    EXPECT_EQ(arms->GetObjectCount(), 1u);  // only the released one, which released itself
}

TEST_F(BodyObjects, AttachedObjectsFollowTheirBoneAndGoneOnesLeaveTheList) {
    // Spawned 10 away from the bone so that the gradual approach can be told apart from an
    // immediate placement.
    reactive_object* a = Spawn("A", 1, 10, 0);
    reactive_object* b = Spawn("B", 1, 0, 0);
    FighterAttachDescriptor d;
    d.offset[1] = 1.0f;
    ASSERT_TRUE(fighter->AttachObject(a, d));
    ASSERT_TRUE(fighter->AttachObject(b, d));
    fighter->UpdateAttachments();
    EntityVec4 at;
    a->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 2.0f);  // 80 % of the way from 10 to 0
    EXPECT_FLOAT_EQ(at.y, 0.8f);
    // Paused: placed at once.
    g_pActionManager->m_currentOrder = &g_pActionManager->m_passOrders[ePassOrderPaused];
    // Another ordinary step would leave x at 0.4 and y at 0.96, since 80 % of the remaining way is
    // covered each time. Reaching 0 and 1 exactly shows that the pause skips the easing.
    fighter->UpdateAttachments();
    g_pActionManager->m_currentOrder = nullptr;
    a->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_FLOAT_EQ(at.y, 1.0f);
    // A deleted object's record goes back to the pool without moving anything.
    EXPECT_EQ(arms->DeleteEntity(a), 1);
    b->SetPosition(EntityVec4{0, 1, 0, 0});
    fighter->UpdateAttachments();
    EXPECT_EQ(fighter->CountAttachments(), 1);
    // Counts the free nodes by taking them until the pool returns null. One is missing from the
    // full number, the node of b, which proves that the node of the deleted object came back.
    int32_t free = 0;
    std::vector<FighterAttachmentNode*> taken;
    while (FighterAttachmentNode* n = fighters->TakeAttachmentNode()) taken.push_back(n);
    free = int32_t(taken.size());
    EXPECT_EQ(free, int32_t(kAttachmentPoolNodes) - 1);
    // With the pool empty nothing more attaches.
    EXPECT_FALSE(fighter->AttachObject(b, d));
    // The nodes were kept until here so that the failed attach above met an empty pool. They have
    // to be returned because they belong to the fighter manager's pool.
    for (FighterAttachmentNode* n : taken) fighters->ReturnAttachmentNode(n);
}

// The two ways of having an object end differently: a held object is deleted with the release,
// whereas an attached one lives on and merely loses its record.
TEST_F(BodyObjects, RemovalHandsHeldObjectsBackAndReturnsEveryAttachment) {
    reactive_object* held = Spawn("HELD", 5);
    reactive_object* pinned = Spawn("PINNED", 1);
    fighter->HoldObject(held, 0, 1);
    fighter->AttachObject(pinned, FighterAttachDescriptor{});
    fighter->ReleaseAttachments();
    EXPECT_FALSE(Exists(held));
    EXPECT_TRUE(Exists(pinned));
    EXPECT_EQ(fighter->CountAttachments(), 0);
    int32_t free = 0;
    std::vector<FighterAttachmentNode*> taken;
    while (FighterAttachmentNode* n = fighters->TakeAttachmentNode()) taken.push_back(n);
    free = int32_t(taken.size());
    // The full number is expected here, as the only attachment made in this test has been
    // returned.
    EXPECT_EQ(free, int32_t(kAttachmentPoolNodes));
    for (FighterAttachmentNode* n : taken) fighters->ReturnAttachmentNode(n);
}

// The lookup goes by kind, then motion, then value. Kind 21 has a special entry for motion 3820
// and another prop for motion 100; kind 38 with motion 5758 gives a prop for value 1 but none for
// value 0. A combination without an entry yields null.
TEST_F(BodyObjects, MotionPropsComeFromTheKindTable) {
    struct Case {
        int32_t kind, motion, value;
        const char* want;
    };
    const Case cases[] = {
        {21, 3820, 0, "WEZOQ0016"}, {21, 100, 0, "WEQEB1012"}, {152, 0, 0, "WEQEB1008"}, {26, 1, 0, "WEQUV3043"},
        {38, 5758, 1, "ACQAZ0000"}, {160, 7273, 2, "WEWOJ0006"}, {38, 5758, 0, nullptr},  {38, 100, 1, nullptr},
        {99, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        const char* got = FindMotionProp(c.kind, c.motion, c.value);
        if (c.want == nullptr)
            EXPECT_EQ(got, nullptr) << c.kind << " " << c.motion;
        else
            EXPECT_STREQ(got, c.want) << c.kind << " " << c.motion;
    }
    // Fixing the generator's state makes the random choice repeatable. One step from 0 gives 127,
    // and 127 % 4 is 3, so the name ends in 3.
    g_Random15State = 0;
    const int32_t x = (0 * 85 + 127) & 0x7FFF;
    const std::string want = std::string("WEQUV304") + char('0' + x % 4);
    EXPECT_EQ(std::string(FindMotionProp(73, 0, 0)), want);
}

// Follows a prop through its whole life: it is spawned when property bit 27 comes on, not repeated
// while the bit stays on, spawned again after a gap or a new play, and dropped when part 15 runs.
TEST_F(BodyObjects, AMotionWithThePropPropertyPutsThePropInTheNamedHand) {
    FighterSpawnRecord r = fighter_test::Record();
    r.slot = 4;
    r.kind = 21;
    auto* thug = new Fighter(r, fighters);
    fighters->aliveMask |= SlotBit(4);
    thug->OnSetup();
    thug->kind = 21;
    thug->bodyMotion.code = 3820;
    thug->bodyMotion.properties = 1u << 27;
    // The value 2 names hand 0, the same coding as the hand field of the throw record used further
    // down.
    thug->bodyMotion.recordValue = 2;
    thug->UpdateMotionControl();
    reactive_object* prop = thug->m_arms.GetObjectInHand(0);
    ASSERT_NE(prop, nullptr);
    // Sixteen characters of key plus the terminator.
    char name[17];
    ReadNameKey16(prop->params.key, name);
    EXPECT_STREQ(name, "WEZOQ0016");
    // Later frames of the same window spawn nothing more; the next play of a motion with the window does.
    const uint32_t spawned = arms->GetObjectCount();
    thug->UpdateMotionControl();
    thug->UpdateMotionControl();
    EXPECT_EQ(arms->GetObjectCount(), spawned);
    EXPECT_EQ(thug->m_arms.GetObjectInHand(0), prop);
    // A dropped prop still exists in the object manager, which is why the count keeps growing by
    // one for each new prop instead of staying level.
    thug->m_arms.Drop(HumanArmsSlots::kBothHands, 1);
    thug->bodyMotion.properties = 0;
    thug->UpdateMotionControl();  // the window closes
    thug->bodyMotion.properties = 1u << 27;
    thug->UpdateMotionControl();  // and opens again
    EXPECT_EQ(arms->GetObjectCount(), spawned + 1);
    // The property bit never went off since the last prop, so the play counter is the one thing
    // that tells the fighter that this is a new window.
    ++thug->bodyMotion.plays;  // a new play whose window is on from its first frame
    thug->m_arms.Drop(HumanArmsSlots::kBothHands, 1);
    thug->UpdateMotionControl();
    EXPECT_EQ(arms->GetObjectCount(), spawned + 2);
    // Prop release lets go of both hands for ordinary fighters, only while the release part runs.
    thug->bodyMotion.properties = 0;
    for (uint8_t ahead : {uint8_t(1), uint8_t(3), uint8_t(4)}) {
        thug->motionPartState[15] = ahead;  // ahead of it or over
        thug->UpdateMotionControl();
        EXPECT_NE(thug->m_arms.GetHeldMask(), 0u) << int(ahead);
    }
    // The hand still holds the prop from the last play, so these checks compare a full hand with
    // an empty one: states 1, 3 and 4 keep it and state 2 lets go.
    thug->motionPartState[15] = 2;
    thug->UpdateMotionControl();
    EXPECT_EQ(thug->m_arms.GetHeldMask(), 0u);
}

// Only the object manager is updated here, not the fighter. The hand, the held kind and the
// moveset must all follow from the disposal itself, or the fighter would be left pointing at a
// deleted object.
TEST_F(BodyObjects, AHeldObjectThatIsDisposedOfLeavesTheHand) {
    reactive_object* bottle = Spawn("BOTTLE", 1);
    fighter->HoldObject(bottle, 0, 1);
    ASSERT_EQ(fighter->m_arms.GetObjectInHand(0), bottle);
    bottle->state |= kObjDisposeRequested;
    arms->Update();
    EXPECT_EQ(arms->GetObjectCount(), 0u);
    EXPECT_EQ(fighter->m_arms.GetObjectInHand(0), nullptr);
    EXPECT_EQ(fighter->m_arms.GetHeldKind(), 0);
    EXPECT_EQ(fighter->GetMoveset(), 200);
}

// Shared by the tests that listen for sounds. It keeps its contents between tests, so each user
// clears it before counting.
std::vector<uint32_t> g_pointCues;
int32_t RecordPointCue(uint32_t cue, int32_t, const float*) {
    g_pointCues.push_back(cue);
    return 1;
}

// Runs the four combinations of effect and cue to show that a zero suppresses its own half and
// leaves the other alone.
TEST_F(BodyObjects, AHitEffectAtAPointPlaysTheEffectThereAndTheCueUnlessEitherIsZero) {
    auto* ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
    zelk_test::add_ptc_bodies(*ptc, {100360005});
    // The previous sink is kept and put back at the end, because the sink is global and would
    // otherwise go on recording in later tests.
    const FighterSoundSink before = SetFighterSoundSink(&RecordPointCue);
    struct Case {
        uint32_t effect, cue;
    } const cases[] = {{100360005u, 154009601u}, {0, 154009601u}, {100360005u, 0}, {0, 0}};
    const float point[4] = {1.0f, 2.5f, -3.0f, 0.0f};
    for (const Case& c : cases) {
        ptc->m_played.clear();
        g_pointCues.clear();
        fighter->PlayHitEffectAt(point, c.effect, c.cue);
        ASSERT_EQ(ptc->m_played.size(), c.effect != 0 ? 1u : 0u);
        ASSERT_EQ(g_pointCues.size(), c.cue != 0 ? 1u : 0u);
        if (c.effect != 0) {
            EXPECT_EQ(ptc->m_played[0], c.effect);
            const CPtcInstance* p = zelk_test::last_live_ptc(*ptc);
            // Elements 12 to 14 of the matrix hold the translation, so these are the x, y and z of
            // the point.
            EXPECT_FLOAT_EQ(p->m_matrix[12], 1.0f);
            EXPECT_FLOAT_EQ(p->m_matrix[13], 2.5f);
            EXPECT_FLOAT_EQ(p->m_matrix[14], -3.0f);
        }
    }
    // A throw plays the throw's hit cue and the effect at the point before the object appears there.
    g_pointCues.clear();
    ptc->m_played.clear();
    uint8_t key[16];
    MakeUpperNameKey16("WEJUQ0006", key);
    reactive_object* thrown = fighter->ThrowSpawnedObject(point, key, 50.0f, 7);
    ASSERT_NE(thrown, nullptr);
    // The thrown object never was in a hand, yet it counts the fighter in slot 2 as its holder.
    EXPECT_EQ(thrown->HolderFighterSlot(), 2);
    EXPECT_NE(thrown->state & kObjFlying, 0u);
    ASSERT_EQ(g_pointCues.size(), 1u);
    EXPECT_EQ(g_pointCues[0], (2u << 16) | 72u);
    ASSERT_EQ(ptc->m_played.size(), 1u);
    EXPECT_EQ(ptc->m_played[0], 7u);
    SetFighterSoundSink(before);
}


// Without a kind row the record's speed of 50 gives 0.5 a frame. Yaw 90 turns that fully to x.
// Pitch 30 splits it into 0.5 * sin 30 = 0.25 downward and 0.5 * cos 30 = 0.433 forward.
TEST_F(BodyObjects, TheThrowWindowThrowsTheHeldObjectAlongTheRecordsDirection) {
    struct Case {
        int32_t kind;
        int8_t pitch, yaw;
        uint8_t hand;
        bool ability47;
        float vx, vy, vz;
    } const cases[] = {
        {2, 0, 90, 1, false, 0.5f, 0.0f, 0.0f},            // a quarter turn to the left, heavy
        {1, 30, 0, 0, true, 0.0f, -0.25f, 0.4330127f},    // pitched 30 degrees down, power doubled
        {1, 0, -90, 1, false, -0.5f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        reactive_object* o = Spawn("THROWN", c.kind);
        o->params.power = 12.0f;
        fighter->HoldObject(o, c.hand, 1);
        ASSERT_EQ(fighter->m_arms.GetObjectInHand(c.hand), o);
        // Written in every case, including 0, so the doubled power of one case does not carry over
        // into the next.
        fighter->SetAbility(47, c.ability47 ? 1 : 0);
        // The hand field is 1 for hand 1 and 2 for hand 0, not the hand's index. A record that
        // names the wrong hand would not match where the object was put.
        fighter->bodyMotion.throwRecord = {c.pitch, c.yaw, 50, uint8_t(c.hand == 1 ? 1 : 2)};
        fighter->motionPartState[7] = 0;
        fighter->UpdateMotionControl();
        EXPECT_EQ(o->state & kObjFlying, 0u);  // no throw window, no throw
        fighter->motionPartState[7] = 2;
        fighter->UpdateMotionControl();
        ASSERT_NE(o->state & kObjFlying, 0u) << c.kind;
        EXPECT_EQ(fighter->m_arms.GetHeldMask(), 0u);
        EXPECT_NEAR(o->velocity[0], c.vx, 1e-4f);
        EXPECT_NEAR(o->velocity[1], c.vy, 1e-4f);
        EXPECT_NEAR(o->velocity[2], c.vz, 1e-4f);
        EXPECT_EQ((o->state & kObjThrowFlag) != 0, c.kind == 2);
        // The object's own power first goes through the fighter's attack power, and the ability
        // then doubles the result.
        EXPECT_FLOAT_EQ(o->thrownPower, fighter->GetAttackPower(12.0f) * (c.ability47 ? 2.0f : 1.0f));
        EXPECT_EQ(o->HolderFighterSlot(), 2);
        EXPECT_TRUE(arms->IsReleasedObject(o));
        fighter->UpdateMotionControl();  // the hand is empty now: nothing more is thrown
        EXPECT_NE(o->state & kObjFlying, 0u);
    }
}


TEST_F(BodyObjects, AnObjectOfAKindRowLeavesFromItsLastClearPoseAtTheKindsThrowSpeed) {
    ArmsParameter row{};
    // 108 km/h is 30 m/s, which at 60 frames a second is 0.5 m a frame; 50 out of 100 then leaves
    // the 0.25 expected below.
    row.throw_speed = 108;  // km/h: 0.5 m a frame, halved by the record's speed of 50
    row.durability = -1;
    row.charges = -1;
    // Picked up at (4, 0, -2): the take keeps that as the last clear pose, where the throw starts from.
    reactive_object* o = Spawn("THROWN", 1, 4.0f, -2.0f);
    o->param = &row;
    o->params.power = 12.0f;
    fighter->HoldObject(o, 1, 1);
    ASSERT_EQ(fighter->m_arms.GetObjectInHand(1), o);
    o->SetPosition(EntityVec4{0, 1, 0, 0});  // carried away from there in the hand
    fighter->bodyMotion.throwRecord = {0, 90, 50, 1};
    fighter->motionPartState[7] = 2;
    fighter->UpdateMotionControl();
    ASSERT_NE(o->state & kObjFlying, 0u);
    EXPECT_EQ(fighter->m_arms.GetHeldMask(), 0u);
    EXPECT_NEAR(o->velocity[0], 0.25f, 1e-4f);
    EXPECT_NEAR(o->velocity[1], 0.0f, 1e-4f);
    EXPECT_NEAR(o->velocity[2], 0.0f, 1e-4f);
    // The attack power is cut down to a whole number on its way into this field, so the
    // expectation needs the same conversion.
    EXPECT_EQ(o->throw_arg, uint32_t(int32_t(fighter->GetAttackPower(12.0f))));
    EntityVec4 p;
    o->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    EXPECT_FLOAT_EQ(p.z, -2.0f);
    EXPECT_EQ(o->HolderFighterSlot(), 2);
    EXPECT_TRUE(arms->IsReleasedObject(o));
    // The row lives on this function's stack while the object lives until the fixture is torn
    // down, so the pointer must be cleared before the function returns.
    o->param = nullptr;
}

// The record has no pitch and no yaw, so a plain throw would leave with no vertical speed. An
// upward part of the velocity can therefore come only from aiming at the target 10 in front.
TEST_F(BodyObjects, WhileChasingTheThrowOfAKindRowObjectArcsAtTheLockedOnTarget) {
    FighterSpawnRecord r = fighter_test::Record();
    r.slot = 3;
    Holder* target = new Holder(r, fighters);
    target->OnSetup();
    fighters->aliveMask |= SlotBit(3);
    // The lock-on stores a slot number, so the target has to be reachable through the manager
    // under that number.
    ASSERT_EQ(fighters->GetFighter(3), target);
    target->SetPosition(EntityVec4{0, 0, 10, 0});
    ArmsParameter row{};
    row.throw_speed = 108;
    row.durability = -1;
    row.charges = -1;
    reactive_object* o = Spawn("THROWN", 1);
    o->param = &row;
    o->params.power = 12.0f;
    fighter->HoldObject(o, 1, 1);
    // Bit 31 marks the chase. It works together with lockOnSlot below, and both must be set before
    // the update that throws.
    fighter->chaseFlags |= 1u << 31;
    fighter->lockOnSlot = 3;
    fighter->bodyMotion.throwRecord = {0, 0, 50, 1};
    fighter->motionPartState[7] = 2;
    fighter->UpdateMotionControl();
    ASSERT_NE(o->state & kObjFlying, 0u);
    EXPECT_NEAR(o->velocity[0], 0.0f, 1e-4f);
    EXPECT_GT(o->velocity[2], 0.0f) << "toward the target";
    EXPECT_GT(o->velocity[1], 0.0f) << "an arc that falls onto the target, not a straight line";
    fighter->chaseFlags &= ~(1u << 31);
    o->param = nullptr;
}

TEST_F(BodyObjects, ASwungObjectRecordsItsLastClearPoseOnlyWhileTheAttackWindowRuns) {
    ArmsParameter row{};
    row.durability = -1;
    row.charges = -1;
    reactive_object* o = Spawn("SWUNG", 1, 3.0f, 1.0f);
    o->param = &row;
    fighter->HoldObject(o, 1, 1);
    ASSERT_EQ(fighter->m_arms.GetObjectInHand(1), o);
    // Taking the object already stored its pose, (3, 0, 1). Overwriting that with 9 makes a fresh
    // write visible, because the sweep would otherwise store the same numbers again.
    for (float& v : fighter->m_arms.m_lastFreePosition[1]) v = 9.0f;
    fighter->attackOverrideActive = 0;
    fighter->UpdateObjectInteraction();
    EXPECT_EQ(fighter->m_arms.m_lastFreePosition[1][0], 9.0f) << "no swing, no sweep";
    fighter->attackOverrideActive = 1;  // the attack window is open
    fighter->UpdateObjectInteraction();
    EXPECT_FLOAT_EQ(fighter->m_arms.m_lastFreePosition[1][0], 3.0f) << "clear of the world: the pose is kept";
    EXPECT_FLOAT_EQ(fighter->m_arms.m_lastFreePosition[1][2], 1.0f);
    fighter->attackOverrideActive = 0;
    o->param = nullptr;
}

// Motion 4152 fires at frame 20, 4153 fires at frame 8 but no longer at 8.5, and 4154 is still
// silent at 8 and fires at 9. Another motion, or a grip of 0, does not fire.
TEST_F(BodyObjects, AnAimedFirearmFiresOnlyInItsFiringMotionsAndFrames) {
    struct Case {
        int32_t motion;
        float frame;
        uint8_t grip;
        bool fires;
    } const cases[] = {
        {4152, 20, 1, true}, {4153, 8, 1, true},  {4153, 8.5f, 1, false}, {4154, 8, 1, false},
        {4154, 9, 1, true},  {4152, 0, 0, false}, {100, 0, 1, false},
    };
    // The recording factory is in place for this one spawn, which is what makes the static_cast
    // valid; the usual factory returns straight afterwards.
    g_ReactiveObjectFactory = &MakeSprayRecorder;
    auto* gun = static_cast<SprayRecorder*>(Spawn("GUN", 16));
    g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
    fighter->HoldObject(gun, 1, 1);
    for (const Case& c : cases) {
        // The grip is part of a parameter record that the hands expose as const, so the test casts
        // that away to change the record in place.
        const_cast<WeaponParamRecord*>(fighter->m_arms.m_held[1])->grip = c.grip;
        fighter->bodyMotion.code = c.motion;
        fighter->bodyMotion.frame = c.frame;
        fighter->UpdateMotionControl();
        EXPECT_EQ(gun->spraying != 0, c.fires) << c.motion << " " << c.frame;
    }
    // The spray starts once while it goes on, and the nozzle follows the other hand's bone every frame.
    gun->starts = 0;
    gun->nozzleUpdates = 0;
    fighter->bodyMotion.code = 4152;
    fighter->UpdateMotionControl();
    fighter->UpdateMotionControl();
    EXPECT_EQ(gun->starts, 1);
    EXPECT_EQ(gun->nozzleUpdates, 2);
    float otherHand[4][4];
    fighter->GetBodyBoneMatrix(45, otherHand);  // hand 0's bone: the object is in hand 1
    EXPECT_EQ(std::memcmp(gun->nozzle, otherHand, sizeof otherHand), 0);
}

// The shot needs the frame to reach the attack start: none at 9, one at 10, no second at 11.
// Playing the motion again allows the next shot, and each shot spawns one more object.
TEST_F(BodyObjects, AnAimedLauncherFiresOneProjectileAMotionFromItsAttackWindow) {
    reactive_object* launcher = Spawn("LAUNCHER", 10);
    // Copies the eight letters without a terminator; the key built from the same name below must
    // match what the projectile was spawned with.
    std::memcpy(launcher->params.projectileModel, "WEROCKET", 8);
    launcher->durability = 50;
    fighter->HoldObject(launcher, 1, 1);
    const_cast<WeaponParamRecord*>(fighter->m_arms.m_held[1])->grip = 1;
    fighter->PlayBodyMotion(3000);
    fighter->bodyMotion.attackStart = 10.0f;
    fighter->bodyMotion.frame = 9.0f;
    fighter->UpdateMotionControl();
    EXPECT_EQ(arms->GetObjectCount(), 1u);  // before the attack window
    fighter->bodyMotion.frame = 10.0f;
    fighter->UpdateMotionControl();
    ASSERT_EQ(arms->GetObjectCount(), 2u);
    // Index 0 is the launcher, which was spawned first, so the projectile is at index 1.
    reactive_object* shot = arms->GetObject(1);
    uint8_t key[16];
    MakeUpperNameKey16("WEROCKET", key);
    EXPECT_EQ(std::memcmp(shot->params.key, key, 16), 0);
    EXPECT_NE(shot->state & kObjFlying, 0u);
    EXPECT_FLOAT_EQ(shot->velocity[2], 1.0f);  // along the unturned weapon
    EXPECT_EQ(shot->HolderFighterSlot(), 2);
    EXPECT_EQ(launcher->durability, 49);
    fighter->bodyMotion.frame = 11.0f;
    fighter->UpdateMotionControl();
    EXPECT_EQ(arms->GetObjectCount(), 2u);  // one shot a motion
    fighter->PlayBodyMotion(3000);
    // No earlier frame of this second play was updated, so the shot does not depend on an update
    // landing exactly on the first frame of the window.
    fighter->bodyMotion.frame = 12.0f;
    fighter->UpdateMotionControl();
    EXPECT_EQ(arms->GetObjectCount(), 3u);
    // A silent launcher does not fire while the motion's shot window runs.
    launcher->silent = 1;
    fighter->PlayBodyMotion(3000);
    fighter->bodyMotion.frame = 12.0f;
    // The same motion and frame fired a moment ago; the changes are the silent flag and bit 14,
    // and together they hold the shot back.
    fighter->bodyMotion.properties = 1u << 14;
    fighter->UpdateMotionControl();
    EXPECT_EQ(arms->GetObjectCount(), 3u);
}


// A firearm firing in its shell window spends a round every fifth frame (four frames wait between rounds);
// the round that empties it clicks at the weapon, marks the battle record and holds the next shell back for
// 60 frames. A silent firearm in an enemy's hand spends nothing.
TEST_F(BodyObjects, AFirearmSpendsARoundEveryFifthFrameUntilItClicksEmpty) {
    g_pointCues.clear();
    const FighterSoundSink before = SetFighterSoundSink(&RecordPointCue);
    // The battle record is global and collects bits, so a bit left from earlier would make the
    // check below pass without a shot.
    GetFighterBattleGlobals().battleRecord = 0;
    struct Case {
        int32_t silent;
        int32_t frames;
        int32_t durability;  // left of 3
        size_t clicks;
    };
    const Case cases[] = {
        {0, 1, 2, 0},   // the first frame fires
        {0, 5, 2, 0},   // the next four wait
        {0, 6, 1, 0},   // the sixth fires again
        {0, 11, 0, 1},  // the third round empties it
        {1, 11, 3, 0},  // silent
    };
    for (const Case& c : cases) {
        g_pointCues.clear();
        GetFighterBattleGlobals().battleRecord = 0;
        reactive_object* gun = Spawn("PISTOL", 16, 1.0f, 2.0f);
        gun->durability = 3;
        gun->silent = c.silent;
        fighter->HoldObject(gun, 0, 1);
        fighter->PlayBodyMotion(3000);
        fighter->bodyMotion.properties = 1u << 16;
        fighter->shellTimer = 0;
        // Rounds go in frames 1, 6 and 11, so three rounds are gone after eleven updates: 3, 2, 1,
        // 0. Five updates still leave 2.
        for (int32_t f = 0; f < c.frames; ++f) fighter->UpdateMotionControl();
        EXPECT_EQ(gun->durability, c.durability) << c.silent << " " << c.frames;
        ASSERT_EQ(g_pointCues.size(), c.clicks) << c.frames;
        if (c.clicks != 0) {
            EXPECT_EQ(g_pointCues[0], (968u << 16) | 4);
            EXPECT_NE(GetFighterBattleGlobals().battleRecord & 0x1000000u, 0u);
            EXPECT_EQ(fighter->shellTimer, 60);
        }
        fighter->bodyMotion.properties = 0;  // out of the window the count starts over
        fighter->UpdateMotionControl();
        EXPECT_EQ(fighter->shellTimer, 0);
        // Frees hand 0, as the next case spawns its own gun and holds it there.
        fighter->m_arms.Drop(HumanArmsSlots::kBothHands, 1);
    }
    SetFighterSoundSink(before);
}

// The protagonist's gun running dry in the manager's frame: an ordinary gun clicks at the weapon and marks
// the empty-gun record bit; a silent one (only the protagonist fires it here) makes no sound and marks its
// own bit instead.
TEST_F(BodyObjects, TheProtagonistsSilentGunRunsDryWithoutTheClickInTheManagersFrame) {
    // Differs from the fixture's fighter in a single answer, being the protagonist, so the
    // different outcome for a silent gun can be traced to that.
    struct Protagonist : Holder {
        using Holder::Holder;
        int32_t IsProtagonist() const override { return 1; }
    };
    const FighterSoundSink before = SetFighterSoundSink(&RecordPointCue);
    struct Case {
        int32_t silent;
        size_t clicks;
        uint32_t record;
    };
    // Each row expects one of two record bits. Since the check masks both, it also proves that the
    // other bit stayed clear.
    const Case cases[] = {{0, 1, 0x1000000u}, {1, 0, 0x2000000u}};
    for (const Case& c : cases) {
        FighterSpawnRecord r = fighter_test::Record();
        r.slot = 3;
        auto* shooter = new Protagonist(r, fighters);
        shooter->OnSetup();
        // The pointer is written into the slot table directly, so the manager's update finds the
        // shooter in slot 3.
        fighters->fighters[3] = shooter;
        fighters->aliveMask |= SlotBit(3);
        reactive_object* gun = Spawn(c.silent ? "SILENCED" : "PISTOL", 16);
        // With a single round left, the first shot empties the gun, so one manager frame is enough
        // to see the result.
        gun->durability = 1;
        gun->silent = c.silent;
        shooter->HoldObject(gun, 0, 1);
        shooter->PlayBodyMotion(3000);
        shooter->bodyMotion.properties = 1u << 16;
        g_pointCues.clear();
        GetFighterBattleGlobals().battleRecord = 0;
        fighters->PostUpdate();
        EXPECT_EQ(gun->durability, 0) << c.silent;
        EXPECT_EQ(g_pointCues.size(), c.clicks) << c.silent;
        EXPECT_EQ(GetFighterBattleGlobals().battleRecord & 0x3000000u, c.record) << c.silent;
        EXPECT_EQ(shooter->shellTimer, 60) << c.silent;
        // The shooter leaves the mask and the table before it is deleted, so the manager is not
        // left with a pointer to a deleted fighter. The next case uses the same slot again.
        fighters->aliveMask &= ~SlotBit(3);
        fighters->fighters[3] = nullptr;
        delete shooter;
    }
    SetFighterSoundSink(before);
}

TEST_F(BodyObjects, ThePickUpMotionAndTheStanceByteComeFromTheMoveset) {
    // Movesets 201 and 202 (held kinds 1 and 2) have their own pick-up motion; 202 turns in stance (86),
    // 203 has only the other turn (88).
    SetMovesetResolver([](int32_t set, int32_t code) {
        // Returning 0 says that the set has no motion of its own for the code. The pick-up then
        // falls back to 424, as kinds 2 and 3 show.
        if (code == 144) return set == 201 ? 5144 : 0;
        if (code == 86) return set == 202 ? 5086 : 0;
        if (code == 88) return set == 202 || set == 203 ? 5088 : 0;
        return 0;
    });
    struct Case {
        int32_t kind;
        int32_t pickUpMotion;
        uint8_t stance;
    } const cases[] = {{1, 5144, 0}, {2, 424, 2}, {3, 424, 1}};
    // Set 202 has both turns and gives stance 2, so code 86 outranks 88. Set 203 has only 88 and
    // gives 1, and set 201 has neither and gives 0.
    for (const Case& c : cases) {
        reactive_object* o = Spawn("OBJ", c.kind, 0, 1);
        fighter->RequestPickUp(int32_t(o->GetId()));
        // The hands are still empty here, which would mean set 200. Kind 1 nevertheless gets 5144,
        // so the motion is looked up in the set that belongs to the object about to be taken.
        fighter->PickUpEnter();
        EXPECT_EQ(fighter->bodyMotion.code, c.pickUpMotion) << c.kind;
        fighter->HoldObject(o, 3, 1);
        EXPECT_EQ(fighter->stanceByte, c.stance) << c.kind;
        fighter->DropHeldObjects();
    }
    // The resolver is global and has to be removed, or later tests would get their motions from
    // this table.
    SetMovesetResolver(nullptr);
}


// Kind 22 with grip 0 moves the fighter; grip 1 or kind 21 does not. States 1, 7 and 15 block the
// movement, while state 2 blocks it for motion 3574 but not for motion 100.
TEST_F(BodyObjects, CarryingAHeavyObjectEdgesTheRootForwardOutsideTheExcludedStates) {
    struct Case {
        int32_t kind;
        uint8_t grip;
        int32_t state;
        int32_t motion;
        bool moves;
    } const cases[] = {
        {22, 0, 0, 0, true},  {22, 1, 0, 0, false},  {21, 0, 0, 0, false}, {22, 0, 1, 0, false},
        {22, 0, 7, 0, false}, {22, 0, 15, 0, false}, {22, 0, 2, 3574, false}, {22, 0, 2, 100, true},
    };
    for (const Case& c : cases) {
        reactive_object* o = Spawn("CRATE", c.kind);
        fighter->HoldObject(o, 3, 1);
        const_cast<WeaponParamRecord*>(HumanArmsSlots::GetHeldParam(&fighter->m_arms, 3))->grip = c.grip;
        fighter->state = c.state;
        fighter->bodyMotion.code = c.motion;
        // 0x4000 is a quarter turn, so forward is +x. The step of 0.02205 must appear in x while z
        // stays at 1, which shows that the push follows the facing.
        fighter->SetAngle(0x4000);
        // Set again in every case, because a case that moves would shift the starting point of the
        // next one.
        fighter->SetPosition(EntityVec4{1, 0, 1, 0});
        fighter->UpdateMotionControl();
        EntityVec4 p;
        fighter->GetPosition(&p);
        EXPECT_NEAR(p.x, c.moves ? 1.02205f : 1.0f, 1e-5f) << c.kind << " " << c.state << " " << c.motion;
        EXPECT_NEAR(p.z, 1.0f, 1e-5f);
        fighter->DropHeldObjects();
        fighter->state = 0;
    }
}

// A kind-24 weapon strikes out of a chained side step with its own step attack, the right one or the left
// one; a chained forward step does not.
TEST_F(BodyObjects, AKindTwentyFourWeaponStrikesOutOfAChainedSideStep) {
    fighter->HoldObject(Spawn("WEPIPE", 24), 3, 1);
    ASSERT_EQ(fighter->GetHeldKind(), 24);
    struct Case {
        uint8_t side;
        int32_t motion;
        uint32_t kind;
        float cancelFrame;  // the attack turns like an attack: through the whole motion, which has no windows
    };
    // All three cases press the same input and differ in the side. Side 1 leads to 609 and side 3
    // to 608, both with step kind 2. Side 0 keeps motion 181, step kind 1 and cancel frame 0,
    // exactly as set up before the update.
    for (const Case& c : {Case{1, 609, 2, 9999.9f}, Case{3, 608, 2, 9999.9f}, Case{0, 181, 1, 0.0f}}) {
        // An earlier case leaves 9999.9 here, which would hide whether the forward step changes
        // the value.
        fighter->cancelFrame = 0.0f;
        fighter->stepKind = 1;
        fighter->PlayBodyMotion(181);
        fighter->stepSide = c.side;
        fighter->bodyMotion.part[3] = 1;
        fighter->inputRecord.pressed = 1u << 1;
        fighter->StepUpdate();
        EXPECT_EQ(fighter->bodyMotion.code, c.motion) << int(c.side);
        EXPECT_EQ(fighter->stepKind, c.kind) << int(c.side);
        EXPECT_FLOAT_EQ(fighter->cancelFrame, c.cancelFrame) << int(c.side);
    }
}

}  // namespace body_objects_test
}  // namespace
