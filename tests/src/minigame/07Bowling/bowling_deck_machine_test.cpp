/*
 * Checks the machines that sweep and rack the pins, together with the marks their scripts are
 * built from and the camera presets. A mark is set up, begun, updated once per frame until it
 * answers 1, and ended; a queue hands out kind and index pairs in the order requested. SetDeckMode
 * starts a rake or setter script, which runs either frame by frame through the rig or in one go
 * through Finish. The setter works on the pin set given when the machines were placed, so its
 * results are read from the pins as well as from the machine.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/minigame/07Bowling/bowling_deck_machine.h"
#include "src/minigame/07Bowling/bowling_pin.h"
#include "src/minigame/07Bowling/bowling_stage.h"

namespace {

using namespace mng_bowling;

TEST(BowlingMarks, WaitSwitchAndMoveMarksReportDoneAsTheyShould) {
    CWaitMark wait;
    wait.Setup(3);
    wait.Begin();
    EXPECT_EQ(wait.Update(), 0);
    EXPECT_EQ(wait.Update(), 0);
    EXPECT_EQ(wait.Update(), 0);
    EXPECT_EQ(wait.Update(), 1);  // the fourth update

    CSwitchFlgMarck nullFlag;
    EXPECT_EQ(nullFlag.Update(), 1);  // no target: done without writing
    int32_t flag = 7;
    CSwitchFlgMarck sw;
    sw.Setup(&flag, 2);
    EXPECT_EQ(sw.Update(), 1);
    EXPECT_EQ(flag, 2);

    CObject body(kBowlingMaterialMarks);
    CMoveMark move;
    move.Setup(0.01f, 0, Float4{1, 2, 3, 0}, &body);
    move.Begin();  // frames 0: no velocity
    EXPECT_EQ(body.velocity.x, 0.0f);
    EXPECT_EQ(move.Update(), 0);
    // End puts the body on the target even though it never moved, and lets go of the mover, so the
    // mark needs a new Setup before it can drive a body again.
    move.End();  // still snaps to the target
    EXPECT_EQ(body.position.y, 2.0f);
    EXPECT_EQ(move.mover, nullptr);

    move.Setup(0.01f, 4, Float4{4, 0, 0, 0}, &body);
    body.position = {};
    move.Begin();
    // The distance of 4 over 4 frames gives 1 per frame, which is why the loop below integrates
    // with a step of 1.0.
    EXPECT_FLOAT_EQ(body.velocity.x, 1.0f);  // a displacement per frame
    int32_t frames = 0;
    // Update comes before the step, so four calls answer 0, each followed by a move, and the fifth
    // reports that the mark is done.
    while (move.Update() == 0 && frames < 10) {
        body.Integrate(1.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 4);
}

TEST(BowlingMarks, RequestsComeOutInOrderAndTheFiftyFirstIsRefused) {
    CRequestMarkQueue q;
    EXPECT_EQ(q.Request(0, 0), 0);  // not created yet
    ASSERT_EQ(q.Create(), 1);
    EXPECT_EQ(q.Pop(), nullptr);
    EXPECT_EQ(q.Request(CRequestMarkQueue::kMove, 3), 1);
    EXPECT_EQ(q.Request(CRequestMarkQueue::kWait, 1), 1);
    EXPECT_EQ(q.Request(CRequestMarkQueue::kSwitch, 2), 1);
    const int32_t kinds[] = {CRequestMarkQueue::kMove, CRequestMarkQueue::kWait, CRequestMarkQueue::kSwitch};
    const int32_t indices[] = {3, 1, 2};
    for (int32_t i = 0; i < 3; ++i) {
        CRequestMarkQueue::CParam* p = q.Pop();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->kind, kinds[i]);
        EXPECT_EQ(p->index, indices[i]);
        // Pop hands out the entry but does not free it; the caller gives the slot back with Reset
        // after reading the kind and index.
        p->Reset();
    }
    // Fifty requests fit only because the three entries above were reset, which makes their slots
    // usable again.
    for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(q.Request(2, i), 1) << i;
    EXPECT_EQ(q.Request(2, 50), 0);
    EXPECT_EQ(q.Count(), 50u);
    CRequestMarkQueue::CParam* first = q.Pop();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(q.Request(2, 51), 0);  // popped but not yet reset: still in use
    first->Reset();
    EXPECT_EQ(q.Request(2, 51), 1);
    // Clear discards the waiting requests and leaves the queue usable without another Create.
    q.Clear();
    EXPECT_EQ(q.Pop(), nullptr);
    EXPECT_EQ(q.Request(1, 0), 1);
}

TEST(BowlingMarks, CameraMarksHoldTheirPresets) {
    CreateCameraMarks();
    CCameraMark* m0 = GetCameraMark(0);
    ASSERT_NE(m0, nullptr);
    EXPECT_FLOAT_EQ(m0->Eye().x, -1.596f);
    EXPECT_FLOAT_EQ(m0->Target().x, 16.025f);
    EXPECT_FLOAT_EQ(m0->fieldOfView, 0.42596507f);
    EXPECT_EQ(GetCameraMark(1)->fieldOfView, 0.0f);
    EXPECT_FLOAT_EQ(GetCameraMark(8)->Eye().z, GetCameraMark(7)->Eye().z);
    // Valid indices run from 0 to 8; either side of that range gives null, as does any preset
    // after the marks are destroyed.
    EXPECT_EQ(GetCameraMark(9), nullptr);
    EXPECT_EQ(GetCameraMark(-1), nullptr);
    DestroyCameraMarks();
    EXPECT_EQ(GetCameraMark(0), nullptr);
}

// One lane's machines with a pin set, placed as the game places lane 7's.
struct BowlingDeckRig {
    CBowlingPinSet pins;
    CBowlingRake rake;
    CBowlingSetter setter;
    BowlingDeckRig() {
        // The pins have to exist before the machines are placed, as the setter is tied to this pin
        // set from then on.
        pins.CreatePins(1);
        PlaceDeckMachines(rake, setter, &pins, kPlayerLaneOrigin);
    }
    // The lane that owns a pin set destroys its pins; the rig stands in for it.
    ~BowlingDeckRig() { pins.DestroyPins(); }
    // A copied rig's setter would still work on the first rig's pins, so copying is ruled out.
    BowlingDeckRig(const BowlingDeckRig&) = delete;
    BowlingDeckRig& operator=(const BowlingDeckRig&) = delete;
    // One frame as the manager runs it: the world integrates, then the machines update.
    void Frame() {
        // The rake moves in 20 steps of 1/1200 s, together one frame of 1/60 s. The setter instead
        // takes a single step of 1.0, its velocity being a displacement per frame.
        for (int i = 0; i < 20; ++i) rake.Integrate(1.0f / 1200.0f);
        setter.Integrate(1.0f);
        setter.Update();
        rake.Update();
    }
};

// Rows lie 0.26397 apart in x, starting from the front pin at -0.28, and neighbours in a row lie
// 0.30478 apart in z. Pins count from 0, so pin 4 is the middle of the third row.
TEST(BowlingDeck, SetterSpotsFollowTheTriangleFromTheAngleTable) {
    struct Spot {
        int32_t pin;
        float x, z;
    };
    const Spot spots[] = {{0, -0.28f, 0.0f},      {1, -0.01603f, -0.15239f}, {2, -0.01603f, 0.15239f},
                          {4, 0.24794f, 0.0f},    {5, 0.24794f, 0.30478f},   {6, 0.51191f, -0.45717f},
                          {9, 0.51191f, 0.45717f}};
    for (const Spot& s : spots) {
        const Float4 p = CBowlingSetter::LocalPinSpot(s.pin);
        EXPECT_NEAR(p.x, s.x, 1e-5f) << s.pin;
        EXPECT_NEAR(p.z, s.z, 1e-5f) << s.pin;
        EXPECT_FLOAT_EQ(p.y, -0.1f) << s.pin;
    }
    BowlingDeckRig d;
    EXPECT_NEAR(d.setter.spots[0].x - kPlayerLaneOrigin.x, 18.29278f, 1e-4f);
    EXPECT_NEAR(d.setter.spots[0].y, 0.4f, 1e-5f);
}

TEST(BowlingDeck, RakeSweepActivatesTheBoardOnlyBetweenTheDropAndTheReturn) {
    BowlingDeckRig d;
    d.rake.SetDeckMode(1);
    std::vector<int32_t> activeFrames;
    int32_t frame = 0;
    // The limit of 600 frames ends the loop if the script never finishes; the check after it then
    // fails instead of the test hanging.
    for (; frame < 600 && d.rake.IsBusy(); ++frame) {
        d.Frame();
        if (d.rake.IsActive() == 1) activeFrames.push_back(frame);
    }
    EXPECT_FALSE(d.rake.IsBusy());
    ASSERT_FALSE(activeFrames.empty());
    // Down in 30 frames, then a wait of 85, then active through the sweep (30) and the way back (20).
    EXPECT_GE(activeFrames.front(), 30 + 85);
    // The extra 4 frames leave room for the changeovers between marks.
    EXPECT_LE(activeFrames.size(), 30u + 20u + 4u);
    // The stages add up to 335 frames, a lower bound because changing marks may take frames of its
    // own.
    EXPECT_GE(frame, 30 + 85 + 30 + 20 + 120 + 50);
    EXPECT_NEAR(d.rake.position.y, d.rake.home.y, 1e-4f);
    EXPECT_EQ(d.rake.IsActive(), 0);
}

TEST(BowlingDeck, FinishRunsTheWholeScriptAtOnce) {
    BowlingDeckRig d;
    d.rake.SetDeckMode(4);
    d.rake.Finish();
    EXPECT_FALSE(d.rake.IsBusy());
    EXPECT_NEAR(d.rake.position.y, d.rake.home.y - 0.51f, 1e-5f);  // stays down

    d.setter.SetDeckMode(2, 0x2F);
    // Mask 0x2F stands for pins 0, 1, 2, 3 and 5, so pin 3, examined below, is among those placed.
    d.setter.Finish();
    EXPECT_FALSE(d.setter.IsBusy());
    EXPECT_EQ(d.pins.standingMask, 0x2Fu);
    EXPECT_NEAR(d.setter.position.y, d.setter.home.y, 1e-5f);
    // The pins of the mask stand on the spots of the setter's lowest position.
    const Float4 low = d.setter.home + CBowlingSetter::LocalPinSpot(3) + Float4{0, -0.415f, 0, 0};
    CBowlingPin* pin = d.pins.pins[3];
    // The pin's position is its centre of mass; taking the offset away gives the base, which is
    // what rests on the spot.
    const Float4 base = pin->position - pin->centreOfMassOffset;
    EXPECT_NEAR(base.x, low.x, 1e-4f);
    EXPECT_NEAR(base.y, low.y, 1e-4f);
    EXPECT_NEAR(base.z, low.z, 1e-4f);
    EXPECT_EQ(d.setter.holding, 0);
    EXPECT_EQ(d.setter.placing, 0);

    d.rake.SetDeckMode(9);  // an unknown mode queues nothing
    EXPECT_FALSE(d.rake.IsBusy());
}

TEST(BowlingDeck, NewRackIsPlacedAtOnceAndLoweredOverFortyFrames) {
    BowlingDeckRig d;
    d.setter.SetDeckMode(2, kFullRack);
    d.Frame();
    EXPECT_EQ(d.pins.standingMask, kFullRack);
    EXPECT_EQ(d.setter.carried.Count(), 10u);
    for (int32_t i = 0; i < 10; ++i) EXPECT_NE(d.pins.pins[i]->pinFlags & kPinFlagCarried, 0u) << i;
    // The height is read after the first frame, when the rack is already held but not yet lowered.
    const float top = d.pins.pins[0]->position.y;
    int32_t frames = 0;
    float lowest = top;
    while (d.setter.IsBusy() && frames < 300) {
        // Whatever hits a held pin, it has no velocity at the next frame.
        d.pins.pins[5]->velocity = {3, 3, 3, 0};
        d.Frame();
        // The push is given before the frame, so a zero afterwards shows that the setter cleared
        // it while holding the pin.
        if (d.setter.holding == 1) { EXPECT_EQ(d.pins.pins[5]->velocity.x, 0.0f); }
        lowest = std::fmin(lowest, d.pins.pins[0]->position.y);
        ++frames;
    }
    // The lowest point is tracked because the comparison needs the full drop of 0.415, wherever in
    // the run it is reached.
    EXPECT_NEAR(top - lowest, 0.415f, 1e-3f);
    EXPECT_GE(frames, 35 + 40 + 40);
}

TEST(BowlingDeck, LiftingWithNoStandingPinCarriesNothingButRunsTheScript) {
    BowlingDeckRig d;
    d.pins.SetStandingMask(0);
    d.setter.SetDeckMode(1, 0);
    EXPECT_EQ(d.setter.carried.Count(), 0u);
    int32_t frames = 0;
    while (d.setter.IsBusy() && frames < 500) {
        d.Frame();
        ++frames;
    }
    // An empty deck does not shorten the lift: the stages still add up to 240 frames.
    EXPECT_GE(frames, 50 + 40 + 30 + 50 + 30 + 40);
    d.pins.SetStandingMask(0x5);
    d.setter.SetDeckMode(1, 0x5);
    // Mask 0x5 is pins 0 and 2. Both count as carried straight after SetDeckMode, before any frame
    // has run.
    EXPECT_EQ(d.setter.carried.Count(), 2u);
}

}  // namespace
