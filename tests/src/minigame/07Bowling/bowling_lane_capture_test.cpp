/*
 * Checks the lanes around captured throws: playing a capture back, recording one, running the
 * other lanes from a pack of captures, and drawing the aim guide. Small captures are described in
 * code, written to bytes and read by the game's own reader, so playback starts from the file form.
 * A recorder is given a capture, prepared and begun, then moved to a frame and updated before the
 * bodies are read. CLaneManager does the same for whole frames: it picks captures once the pack is
 * complete and steps ball, pins and setter on each update.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/minigame/07Bowling/bowling_capture_file.h"
#include "src/minigame/07Bowling/bowling_capture_recorder.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/07Bowling/bowling_helpers.h"
#include "src/minigame/07Bowling/bowling_lane.h"
#include "src/mission/mt_random.h"
#include "engine/base/angle.h"
#include "engine/gs/debug_shapes.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "tests/support/bowling_capture_writer.h"
#include "tests/support/recording_context.h"

namespace {

using namespace mng_bowling;
using zelk_test::CaptureDesc;
using zelk_test::CaptureSampleDesc;

// The caller owns the capture. The recorder is handed only the raw pointer, so the result has to
// be kept for as long as a lane plays it.
std::unique_ptr<CCaptureThrowData> Load(const CaptureDesc& d) {
    auto c = std::make_unique<CCaptureThrowData>();
    const std::string bytes = zelk_test::write_bowling_capture(d);
    EXPECT_TRUE(ReadCaptureThrow(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), c.get()));
    return c;
}

CaptureSampleDesc SampleAt(uint32_t frame, float x) {
    CaptureSampleDesc s;
    s.frame = frame;
    s.position[0] = x;
    s.orientation[3] = 1.0f;
    return s;
}

// A capture of frameCount frames: the ball at x = frame of samples 0, 5, 9 and 120; pin 0 moving from the
// pin start frame on.
CaptureDesc Throw(uint32_t frameCount, uint32_t pinStart) {
    CaptureDesc d;
    d.startMask = 1;
    d.endMask = 0;
    d.frameCount = frameCount;
    d.pinStartFrame = pinStart;
    d.deckFrameField = 8;
    d.ballFrames = frameCount;
    // Pin frames count from the pin start: Throw(200, 100) has 100 of them, and the pin's sample 3
    // falls on capture frame 103. The subtraction is unsigned, so pinStart must not exceed
    // frameCount. In the short captures, such as Throw(20, 5), the ball's sample at 120 lies past
    // the end.
    d.pinFrames = frameCount - pinStart;
    d.ball.samples = {SampleAt(0, 0.0f), SampleAt(5, 5.0f), SampleAt(9, 9.0f), SampleAt(120, 120.0f)};
    zelk_test::CaptureTrackDesc pin;
    pin.id = 0;
    pin.samples = {SampleAt(0, 50.0f), SampleAt(3, 53.0f)};
    d.pins.push_back(pin);
    return d;
}

// Samples are stored relative to the lane, so tests take the lane's x off a body's position before
// comparing.
float LaneX(int32_t lane) { return GetLanePosition(lane).x; }

TEST(BowlingCapturePlayback, PosesFollowTheLastSampleAndHoldAfterTheTrackEnds) {
    CLane lane;
    ASSERT_EQ(lane.Create(3), 1);
    auto capture = Load(Throw(200, 100));
    lane.recorder.AttachCapture(capture.get());
    lane.recorder.PreparePlayback();
    EXPECT_EQ(lane.recorder.status, capture::kReady);
    // The deck frame is not the stored field as it stands: the capture's 8 comes out as 10.
    EXPECT_EQ(lane.recorder.deckFrame, 10u);
    lane.recorder.BeginPlayback();
    CBowlingBowl* ball = lane.ballSet.GetBall(0);
    CBowlingPin* pin = lane.pinSet.pins[0];
    struct Case {
        uint32_t position;
        float ballX, pinX;
    };
    // The pins hold their first pose until the pin start frame; a seek below it moves only the ball.
    // Past a track's last frame the body keeps the pose it was last given.
    const Case cases[] = {{7, 5.0f, 50.0f},   {9, 9.0f, 50.0f},    {50, 9.0f, 50.0f},    {102, 9.0f, 50.0f},
                          {103, 9.0f, 53.0f}, {150, 9.0f, 53.0f},  {120, 120.0f, 53.0f}, {199, 120.0f, 53.0f},
                          {60, 9.0f, 53.0f}};
    for (const Case& c : cases) {
        lane.recorder.position = c.position;
        lane.recorder.Seek(c.position);
        lane.recorder.Update();
        EXPECT_FLOAT_EQ(ball->GetPosition().x - LaneX(3), c.ballX) << c.position;
        EXPECT_FLOAT_EQ(pin->position.x - LaneX(3), c.pinX) << c.position;
    }
    EXPECT_FLOAT_EQ(ball->GetPosition().z, GetLanePosition(3).z);  // replayed against this lane's origin
}

TEST(BowlingCapturePlayback, APinTheNextCaptureHasNoTrackForKeepsNoTrack) {
    CLane lane;
    ASSERT_EQ(lane.Create(3), 1);
    auto first = Load(Throw(200, 100));  // pin 0 has a track
    lane.recorder.AttachCapture(first.get());
    lane.recorder.PreparePlayback();
    // This makes sure there is an old track on pin 0, without which the check after the second
    // capture would prove nothing.
    ASSERT_NE(lane.recorder.pins->objects[0].track, nullptr);

    CaptureDesc d = Throw(200, 100);
    d.startMask = 0x3;  // pins 0 and 1 stand, only pin 1 has a track
    // The only track is moved from pin 0 to pin 1, so pin 0 stands in the new capture without one.
    d.pins[0].id = 1;
    auto second = Load(d);
    lane.recorder.AttachCapture(second.get());
    lane.recorder.PreparePlayback();
    const capture::CCapturePin& unmatched = lane.recorder.pins->objects[0];
    EXPECT_EQ(unmatched.track, nullptr) << "the earlier capture's track is not kept";
    EXPECT_EQ(unmatched.sampleCount, 0u);
    ASSERT_NE(lane.recorder.pins->objects[1].track, nullptr);
    EXPECT_EQ(lane.recorder.pins->objects[1].track->Id(), 1u);

    CBowlingPin* pin0 = lane.pinSet.pins[0];
    // Read after preparing, so only what playback does to the pin is measured.
    const float before = pin0->position.x;
    lane.recorder.BeginPlayback();
    lane.recorder.position = 103;  // the pins' frame 3, their last sample
    lane.recorder.Seek(103);
    lane.recorder.Update();
    EXPECT_FLOAT_EQ(pin0->position.x, before) << "a pin without a track is not posed";
    EXPECT_FLOAT_EQ(lane.pinSet.pins[1]->position.x - LaneX(3), 53.0f);
}

TEST(BowlingCapturePlayback, StepForwardStopsAtTheLastFrameAndSeekIgnoresFramesBeyondIt) {
    CLane lane;
    lane.Create(2);
    auto capture = Load(Throw(30, 10));
    lane.recorder.AttachCapture(capture.get());
    lane.recorder.PreparePlayback();
    lane.recorder.BeginPlayback();
    // Thirty frames end at position 29. Forty single steps stop there, and a step of five from
    // there changes nothing.
    for (int i = 0; i < 40; ++i) lane.recorder.StepForward(1);
    EXPECT_EQ(lane.recorder.position, 29u);
    EXPECT_TRUE(lane.recorder.IsAtEnd());
    lane.recorder.StepForward(5);
    EXPECT_TRUE(lane.recorder.IsAtEnd());
    // Stepping back 40 from 29 stops at 0; the position is unsigned and must not wrap to a huge
    // frame.
    lane.recorder.StepBack(40);
    EXPECT_EQ(lane.recorder.position, 0u);
    EXPECT_FALSE(lane.recorder.IsAtEnd());
}

TEST(BowlingCaptureRecording, ARestingBallAddsNoSampleAndARecordingStopsAtItsLimit) {
    CLane lane;
    lane.Create(4);
    // A recorder of the test's own, not the lane's, wired by hand: it needs the lane number for
    // lane-relative positions and the ball and pin sets as the bodies to watch. Recording then has
    // to be begun and the ball's part switched on before updates write anything.
    capture::CThrowActionRecorder rec;
    rec.CreateRecorders(0);
    rec.SetLane(4);
    rec.SetBallSet(&lane.ballSet);
    rec.SetPinSet(&lane.pinSet);
    CBowlingBowl* ball = lane.ballSet.GetBall(0);
    lane.ballSet.PutInPlay(ball);
    ball->SetPosition(GetLanePosition(4) + Float4{1.0f, 0.1f, 0, 0});
    rec.Clear();
    rec.BeginRecording();
    rec.SetBallRecording(1);
    for (int f = 0; f < 10; ++f) rec.Update();  // at rest: only the first frame is written
    EXPECT_EQ(rec.ball->objects[0].sampleCount, 1u);
    ball->SetPosition(ball->GetPosition() + Float4{0.004f, 0, 0, 0});
    rec.Update();
    EXPECT_EQ(rec.ball->objects[0].sampleCount, 1u);  // under 5 mm
    // The distance is measured from the last written sample, not from the frame before: 4 mm and
    // then 2 mm make 6 mm, which passes the limit although neither step does. Ten resting updates
    // were frames 0 to 9 and the 4 mm step was frame 10, so the new sample carries frame 11.
    ball->SetPosition(ball->GetPosition() + Float4{0.002f, 0, 0, 0});
    rec.Update();
    EXPECT_EQ(rec.ball->objects[0].sampleCount, 2u);
    EXPECT_EQ(rec.ball->objects[0].samples[1].frame, 11u);
    EXPECT_NEAR(rec.ball->objects[0].samples[1].position[0], 1.006f, 1e-5f);

    // Each step of 10 mm is far enough to be written, so the recording runs into its frame limit
    // and halts by itself, with frames and samples both kept within it.
    for (int f = 0; f < 2100; ++f) {
        ball->SetPosition(ball->GetPosition() + Float4{0.01f, 0, 0, 0});
        rec.Update();
    }
    EXPECT_EQ(rec.ball->status, capture::kHalted);
    EXPECT_EQ(rec.ball->frameCount, capture::kMaxRecordedFrames);
    EXPECT_LE(rec.ball->objects[0].sampleCount, capture::kMaxRecordedFrames);

    // Playing the own samples back holds the last recorded pose.
    ball->SetPosition(Float4{});
    rec.PreparePlayback();
    rec.BeginPlayback();
    rec.ball->Seek(5);
    rec.Update();
    EXPECT_NEAR(ball->GetPosition().x - LaneX(4), 1.0f, 1e-5f);
}

TEST(BowlingLanes, PositionsFollowTheHallAndLane16HasNone) {
    EXPECT_FLOAT_EQ(GetLanePosition(0).z, -26.163f);
    EXPECT_FLOAT_EQ(GetLanePosition(7).z, -13.437f);
    EXPECT_FLOAT_EQ(GetSetterPosition(15).x, 0.07722f + 18.57278f);
    EXPECT_FLOAT_EQ(GetRakePosition(15).y, 0.7f);
    // End models 2 and 3 share the factor 1, index / 2, but start from different base values: they
    // come out at about -23.156 and -20.031.
    EXPECT_FLOAT_EQ(GetEndModelPosition(2).z, 1 * 3.6f - 26.75615f);
    EXPECT_FLOAT_EQ(GetEndModelPosition(3).z, 1 * 3.6f - 23.63137f);
    // An index outside the hall gives a zero position rather than a read past the tables.
    for (int32_t bad : {16, -1}) {
        EXPECT_FLOAT_EQ(GetLanePosition(bad).z, 0.0f);
        EXPECT_FLOAT_EQ(GetSetterPosition(bad).x, 0.0f);
        EXPECT_FLOAT_EQ(GetEndModelPosition(bad).x, 0.0f);
    }
    CLaneManager lanes;
    CMtRandom random;
    ASSERT_EQ(lanes.Create(random), 1);
    EXPECT_EQ(lanes.GetLane(16), nullptr);
    EXPECT_EQ(lanes.GetLane(7)->replaying, 0);
    EXPECT_EQ(lanes.GetLane(7)->inUse, 1);
}

bool Listed(const CActEntityManager& registry, const Entity* e) {
    for (uint64_t i = 0; i < registry.ActiveCount(); ++i)
        if (registry.ActiveAt(i) == e) return true;
    return false;
}

TEST(BowlingLanes, EveryBodyOfALaneIsListedUnderItsClassNameUntilItIsReleased) {
    CActEntityManager registry;
    // The registry has to be installed before the lane is created, since the bodies enter it as
    // they are made. The inner scope ends the lane while the registry is still there.
    g_pEntityManager = &registry;
    {
        CLane lane;
        const uint32_t changes = g_EntityChangeCounter;
        lane.Create(3);
        // An unsigned difference, which stays right even if the counter wraps between the two
        // reads.
        EXPECT_GE(g_EntityChangeCounter - changes, 2u);
        std::vector<std::pair<const Entity*, const char*>> bodies = {
            {&lane.rake, "mng_bowling::CBowlingRake"},
            {&lane.setter, "mng_bowling::CBowlingSetter"},
            {lane.endModels[0], "mng_bowling::CGeometryObject"},
            {lane.endModels[1], "mng_bowling::CGeometryObject"},
        };
        for (int32_t i = 0; i < CBowlingBallSet::kBalls; ++i) bodies.push_back({lane.ballSet.GetBall(i), "mng_bowling::CBowlingBowl"});
        for (int32_t i = 0; i < CBowlingPinSet::kPins; ++i) bodies.push_back({lane.pinSet.pins[i], "mng_bowling::CBowlingPin"});
        for (const auto& [body, name] : bodies) {
            ASSERT_NE(body, nullptr) << name;
            EXPECT_TRUE(Listed(registry, body)) << name;
            EXPECT_STREQ(body->GetName(), name);
        }
        // The equal count shows that the lane lists nothing besides the bodies gathered above.
        EXPECT_EQ(registry.ActiveCount(), bodies.size());
        // The rake and setter are members of the lane, so their addresses still hold after Release
        // and can be looked up. The count of everything waits until the lane itself is gone.
        lane.Release();
        registry.CompactActive();
        EXPECT_FALSE(Listed(registry, &lane.rake));
        EXPECT_FALSE(Listed(registry, &lane.setter));
    }
    registry.CompactActive();
    EXPECT_EQ(registry.ActiveCount(), 0u) << "nothing of the lane is left on the list";
    g_pEntityManager = nullptr;
}

TEST(BowlingLanes, NeighbourLanesInUseAreChosenAnewOnEveryVisit) {
    bool sawTwo = false, sawFour = false;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        CMtRandom random;
        random.Seed(seed);
        CLaneManager lanes;
        lanes.Create(random);
        // Lanes 6, 8 and 15 belong to neither group of six (0 to 5 and 9 to 14) and stay empty for
        // each seed tried.
        for (int32_t i : {6, 8, 15}) EXPECT_EQ(lanes.GetLane(i)->inUse, 0) << seed;
        for (int32_t first : {0, 9}) {
            int32_t used = 0;
            for (int32_t i = first; i < first + 6; ++i) used += lanes.GetLane(i)->inUse;
            EXPECT_GE(used, 2) << seed;
            EXPECT_LE(used, 4) << seed;
            // A single seed shows only one count per group, so both ends of the range, two and
            // four, are looked for over all twelve seeds.
            sawTwo |= used == 2;
            sawFour |= used == 4;
        }
        // An empty lane shows a full rack with the rake board down.
        EXPECT_EQ(lanes.GetLane(6)->setter.pinMask, kFullRack);
    }
    EXPECT_TRUE(sawTwo);
    EXPECT_TRUE(sawFour);
}

// The lanes in use follow the shared shuffle: for a generator state, k = next mod 3 and the first k + 2 of the
// six lanes as ShuffleInts (100 swaps, both positions drawn again on a clash) leaves them.
TEST(BowlingLanes, NeighbourLanesInUseComeFromTheSharedShuffle) {
    for (uint32_t seed : {3u, 17u, 101u, 4242u}) {
        CMtRandom random;
        random.Seed(seed);
        CLaneManager lanes;
        lanes.Create(random);
        // The second generator must make the same draws in the same order as Create: one for k,
        // then the shuffle, for the lanes from 0 and then from 9, without seeding again in
        // between. Any further draw in Create before or between these would shift the rest.
        CMtRandom replay;
        replay.Seed(seed);
        for (int32_t first : {0, 9}) {
            const uint32_t k = replay.Next() % 3u;
            int32_t order[6];
            for (int32_t i = 0; i < 6; ++i) order[i] = first + i;
            ShuffleInts(order, 6, 100, replay);
            // With k = 1, for example, the lanes at order 0, 1 and 2 are in use and the other
            // three are empty.
            for (uint32_t i = 0; i < 6; ++i)
                EXPECT_EQ(lanes.GetLane(order[i])->inUse, i < k + 2u ? 1 : 0) << "seed " << seed << " lane " << order[i];
        }
    }
}

struct PackMember {
    const char* path;
    CaptureDesc desc;
};

void FeedPack(CLaneManager& lanes, const std::vector<PackMember>& members) {
    // Members add to those fed earlier, so a pack can be completed over several calls. The bytes
    // last for one turn of the loop, so TakeMember has to be done with them when it returns.
    for (const PackMember& m : members) {
        const std::string bytes = zelk_test::write_bowling_capture(m.desc);
        lanes.files->archive->TakeMember(m.path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

// The whole rack stands at the start and nothing at the end, but only pin 0 has a track; the other
// pins have no recorded movement.
CaptureDesc Strike() {
    CaptureDesc d = Throw(20, 5);
    d.startMask = kFullRack;
    d.endMask = 0;
    return d;
}

int32_t BusyLanes(CLaneManager& lanes) {
    int32_t n = 0;
    // A lane is busy while its idle flag is 0. Lane 7 is counted too, so comparing with a sum that
    // leaves it out also shows that it has not started.
    for (int32_t i = 0; i < kLaneCount; ++i) n += lanes.GetLane(i)->play.idle == 0 ? 1 : 0;
    return n;
}

TEST(BowlingLanes, NoLaneStartsUntilThePackIsCompleteAndAStrikeFrameEndsAfterItsFirstBall) {
    CMtRandom random;
    CLaneManager lanes;
    lanes.Create(random);
    // All members are the same strike, so whichever capture a lane draws, the frame runs alike.
    // Fourteen are one short of a full pack, and five updates start nothing.
    std::vector<PackMember> members(14, {"p/strike_fst.bin", Strike()});
    FeedPack(lanes, members);
    for (int f = 0; f < 5; ++f) lanes.UpdateOtherLanes(random);
    EXPECT_EQ(BusyLanes(lanes), 0);

    FeedPack(lanes, {{"p/strike_fst.bin", Strike()}});
    lanes.UpdateOtherLanes(random);
    int32_t inUse = 0;
    // Lane 7 is in use but is not run by UpdateOtherLanes, so it is left out of the expected
    // number.
    for (int32_t i = 0; i < kLaneCount; ++i) inUse += i != 7 && lanes.GetLane(i)->inUse != 0 ? 1 : 0;
    EXPECT_EQ(BusyLanes(lanes), inUse);
    EXPECT_EQ(lanes.GetLane(7)->play.idle, 1);
    CLane* busy = nullptr;
    for (int32_t i = 0; i < kLaneCount && busy == nullptr; ++i)
        if (lanes.GetLane(i)->play.idle == 0) busy = lanes.GetLane(i);
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->play.oneBall, 1);
    // Counting begins at 1 because the update that started the lane was already its first. The
    // bound of 100 ends the loop if the lane never goes idle.
    int32_t frames = 1;
    while (busy->play.idle == 0 && frames < 100) {
        lanes.UpdateOtherLanes(random);
        ++frames;
    }
    // The phase moves on to 1 even though a strike has no second ball; it is the idle flag that
    // tells the frame is over.
    EXPECT_EQ(busy->play.phase, 1);
    EXPECT_EQ(busy->recorder.status, capture::kHalted);
    EXPECT_LT(frames, 25);
    lanes.UpdateOtherLanes(random);  // the lane picks a new frame on the next update
    EXPECT_EQ(busy->play.idle, 0);
    EXPECT_EQ(busy->play.phase, 0);
}

TEST(BowlingLanes, ATwoBallFrameWorksTheDeckWithTheFirstBallsEndMaskThenPlaysTheSecond) {
    CMtRandom random;
    CLaneManager lanes;
    lanes.Create(random);
    CaptureDesc first = Strike();
    // Bits 0 and 4 are set, so pins 0 and 4 are left standing. The second capture starts from the
    // same mask, which makes it a fitting second ball.
    first.endMask = 0x011;
    CaptureDesc second = Throw(20, 5);
    second.startMask = 0x011;
    std::vector<PackMember> members(14, {"p/a_fst.bin", first});
    members.push_back({"p/b_sec.bin", second});
    FeedPack(lanes, members);
    lanes.UpdateOtherLanes(random);
    CLane* lane = nullptr;
    for (int32_t i = 0; i < kLaneCount && lane == nullptr; ++i)
        if (lanes.GetLane(i)->play.idle == 0) lane = lanes.GetLane(i);
    ASSERT_NE(lane, nullptr);
    // The pack holds a single second-ball capture, at index 14, so the draw can give no other.
    EXPECT_EQ(lane->play.second, lanes.files->GetCapture(14));
    bool sawPhase1 = false;
    for (int f = 0; f < 100 && lane->play.idle == 0; ++f) {
        lanes.UpdateOtherLanes(random);
        if (lane->play.phase == 0 && lane->play.settled == 1) { EXPECT_EQ(lane->pinSet.standingMask, 0x011u); }
        // Phase 1 alone is not enough, since a frame that has ended shows it too. A lane not yet
        // idle proves the second ball is being played.
        sawPhase1 |= lane->play.phase == 1 && lane->play.idle == 0;
    }
    EXPECT_TRUE(sawPhase1);
    EXPECT_EQ(lane->play.idle, 1);
}

// The second ball's pins stand where the setter left them: preparing its capture makes the standing pins
// active and hides the fallen ones, but moves none. A standing pin the capture has no track for keeps that pose
// for the whole ball.
TEST(BowlingLanes, TheSecondBallsStandingPinsKeepTheSettersPose) {
    CMtRandom random;
    CLaneManager lanes;
    lanes.Create(random);
    // A first ball long enough for the setter to lift the two pins left standing and set them down again.
    CaptureDesc first = Strike();
    // Only the length and the ball's frames grow; the pins' track keeps its 15 frames. The pins
    // have long stopped when the setter works, and the ball's phase lasts until it is done.
    first.frameCount = first.ballFrames = 400;
    first.endMask = 0x011;
    CaptureDesc second = Throw(20, 5);  // only pin 0 has a track
    second.startMask = 0x011;
    std::vector<PackMember> members(14, {"p/a_fst.bin", first});
    members.push_back({"p/b_sec.bin", second});
    FeedPack(lanes, members);
    lanes.UpdateOtherLanes(random);
    CLane* lane = nullptr;
    for (int32_t i = 0; i < kLaneCount && lane == nullptr; ++i)
        if (lanes.GetLane(i)->play.idle == 0) lane = lanes.GetLane(i);
    ASSERT_NE(lane, nullptr);
    CBowlingPin* pin4 = lane->pinSet.pins[4];
    Float4 before{};
    for (int f = 0; f < 500 && lane->play.phase == 0; ++f) {
        // The position is taken before each update, so when the loop ends it is the one from just
        // before the update that prepared the second ball.
        before = pin4->position;
        lanes.UpdateOtherLanes(random);
    }
    ASSERT_EQ(lane->play.phase, 1);
    EXPECT_EQ(lane->setter.deckMode, 0) << "the setter has finished with the standing pins";
    EXPECT_EQ(lane->pinSet.standingMask, 0x011u);
    EXPECT_EQ(pin4->IsActive(), 1);
    EXPECT_EQ(lane->pinSet.pins[1]->IsActive(), 0) << "a fallen pin is put away";
    const Float4 d = pin4->position - before;
    EXPECT_LT(std::sqrt(Dot3(d, d)), 1e-4f) << "the standing pin is not moved when the second ball is prepared";
    // From here on the pin is compared relative to its lane, with the place it had once the second
    // ball was prepared.
    const Float4 spot = pin4->position - GetLanePosition(lane->laneIndex);
    for (int k = 0; k < 3 && lane->play.idle == 0; ++k) {
        lanes.UpdateOtherLanes(random);  // the second ball plays: pin 4 has no track and stays put
        const Float4 e = pin4->position - GetLanePosition(lane->laneIndex) - spot;
        EXPECT_LT(std::sqrt(Dot3(e, e)), 1e-4f) << "frame " << k;
    }
    // Staying still would also hold for a pin dropped at zero, so its distance from the world
    // origin is checked as well.
    EXPECT_GT(std::sqrt(Dot3(pin4->position, pin4->position)), 1.0f) << "not at the world origin";
}

}  // namespace

namespace {

using mng_bowling::CBowlingAimGuide;

TEST(BowlingAimGuide, DotsAreLaidOutAlongTheDirectionAndTheirAlphasCycle) {
    CBowlingAimGuide guide;
    guide.AimGuideSetup(8.0f, 0.05f, 0.15f);
    // The spacing is a share of the length, not a distance: 1 / 0.05 gives 20 dots whatever the 8
    // is. The dot step is then 8 / 20 x 0.5 x 0.15 = 0.03.
    EXPECT_EQ(guide.dotCount, 20);
    EXPECT_FLOAT_EQ(guide.dotStep, 8.0f / 20 * 0.5f * 0.15f);
    EXPECT_FLOAT_EQ(guide.alpha[0], 1.0f);
    EXPECT_FLOAT_EQ(guide.alpha[19], 1.0f - 19 * mng_bowling::kAimGuideAlphaStep);
    // The length is taken from x, y and z alone: 3 and -4 give 5, hence 0.6 and -0.8. The 9 in w
    // takes no part and is cleared.
    guide.AimGuideSetDirection(mng_bowling::Float4{3.0f, 0.0f, -4.0f, 9.0f});
    EXPECT_NEAR(guide.direction.x, 0.6f, 1e-6f);
    EXPECT_NEAR(guide.direction.z, -0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(guide.direction.w, 0.0f);
    EXPECT_TRUE(guide.Segments().empty());  // hidden
    guide.visible = 1;
    guide.start = mng_bowling::Float4{1.0f, 0.05f, -13.0f, 0};
    const auto segments = guide.Segments();
    // There is one segment more than there are dots, because both ends are drawn: segment 20
    // starts at the full length, at x = 1 + 8 x 0.6 = 5.8. The first has a colour of its own.
    ASSERT_EQ(segments.size(), 21u);
    EXPECT_EQ(segments[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(segments[1].colour, 0xFFCC6600u);
    EXPECT_NEAR(segments[20].start.x, 1.0f + 8.0f * 0.6f, 1e-5f);
    // A step adds kAimGuideAlphaStep to the alphas. Dot 1 was one step below 1 and lands on 1,
    // which is still allowed; dot 0 goes beyond and falls to 0.45.
    guide.AimGuideStep();
    EXPECT_FLOAT_EQ(guide.alpha[0], 0.45f);  // past 1: wraps
    EXPECT_FLOAT_EQ(guide.alpha[1], 1.0f);

    CBowlingAimGuide empty;
    for (float spacing : {0.0f, 0.001f}) {
        // A zero length gives no dots for either spacing. With a length of 8, a spacing of 0 must
        // not be divided by, and 0.001 would ask for 1000 dots.
        empty.AimGuideSetup(0.0f, spacing, 1.0f);
        EXPECT_EQ(empty.dotCount, 0);
        empty.AimGuideSetup(8.0f, spacing, 1.0f);  // no spacing, or more dots than the guide holds
        EXPECT_EQ(empty.dotCount, 0);
    }
}

}  // namespace

namespace {

// Recorded vertices are copied into this as raw bytes, so the order and size of its fields must
// match what the guide draws: three floats, then the colour.
struct GuideVertex {
    float x, y, z;
    uint32_t colour;
};

TEST(BowlingAimGuide, EachSegmentIsALineOnATurnedCopyAndTheDrawColourComesBack) {
    mng_bowling::CBowlingAimGuide guide;
    guide.AimGuideSetup(2.0f, 0.25f, 1.0f);  // four dots: five segments
    guide.AimGuideSetDirection(mng_bowling::Float4{0.0f, 0.0f, 1.0f, 0.0f});
    guide.start = mng_bowling::Float4{1.0f, 0.0f, 0.0f, 0.0f};
    guide.visible = 1;
    // A camera looking down the guide turns the segments by the bias alone; a quarter turn adds it.
    EXPECT_EQ(guide.DrawTurn(mng_bowling::Float4{0.0f, -1.0f, 2.0f, 0.0f}), -640);
    EXPECT_EQ(guide.DrawTurn(mng_bowling::Float4{1.0f, 0.0f, 0.0f, 0.0f}),
              vqd::math_atan2_angle16(0.0f, 1.0f) - vqd::math_atan2_angle16(1.0f, 0.0f) - 640);

    zelk_test::recording_context rc;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    const uint32_t depth = stack->depth;
    vqd::gs_set_draw_color(0x12345678u);
    guide.AimGuideDraw(mng_bowling::Float4{0.0f, 0.0f, 1.0f, 0.0f});
    EXPECT_EQ(stack->depth, depth) << "every pushed copy is popped";
    // Setting a colour returns the one it replaces, so this call is how the current colour is
    // read; the new value does not matter.
    EXPECT_EQ(vqd::gs_set_draw_color(0xFFA0A0A0u), 0x12345678u) << "the caller's draw colour is restored";
    const std::vector<zelk_test::recorded_draw> draws = rc.draws();
    ASSERT_EQ(draws.size(), 5u);
    for (size_t k = 0; k < draws.size(); ++k) {
        EXPECT_EQ(draws[k].kind, 2u);
        // The count must be known to be two before two vertices are copied out.
        ASSERT_EQ(draws[k].count, 2u);
        GuideVertex v[2];
        std::memcpy(v, draws[k].vertices.data(), sizeof v);
        EXPECT_EQ(v[0].colour, k == 0 ? 0xFFFFFFFFu : 0xFFCC6600u);
        // The five segments start at 0, 0.5, 1, 1.5 and 2. The vertices are recorded unturned,
        // since the turn is in the pushed matrix, so they can be compared with the guide's own
        // line.
        EXPECT_FLOAT_EQ(v[0].z, float(k) * 0.5f);  // k x L / n along the direction
        EXPECT_FLOAT_EQ(v[1].z - v[0].z, guide.dotStep);
    }
    rc.clear();
    guide.visible = 0;
    guide.AimGuideDraw(mng_bowling::Float4{0.0f, 0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(rc.draws().empty());
}

TEST(MatrixStackAxisTurn, AboutYMatchesTheOwnTurnAndTheReversedAxisTurnsBack) {
    const int32_t angles[] = {0, 640, 0x2000, -0x3000};
    for (int32_t a : angles) {
        vqd::t_matrix_stack<4> own, general;
        // The rows are neither unit length nor at right angles, so a turn applied on the wrong
        // side of the matrix gives a different result.
        const float start[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9.5f, 0, 1, 1, 1, 1};
        own.load(start);
        general.load(start);
        own.rotate_y16(a);
        vqd::MatrixStackRotateAxis(&general, 0.0f, 1.0f, 0.0f, a);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(general.top[i], own.top[i], 1e-4f) << a << " " << i;
        // The turned matrix is not loaded again: this turn by the same angle about the opposite
        // axis has to undo the first and bring back the start.
        vqd::MatrixStackRotateAxis(&general, 0.0f, -1.0f, 0.0f, a);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(general.top[i], start[i], 1e-4f) << a << " " << i;
    }
    vqd::MatrixStackRotateAxis(nullptr, 0.0f, 1.0f, 0.0f, 640);  // nothing without a stack
}

}  // namespace
