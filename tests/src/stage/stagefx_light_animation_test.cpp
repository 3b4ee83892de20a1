/*
 * Drives the light animation action frame by frame and compares its key, phase and colour state
 * with worked values. The two record tests need no fixture: they check the reader's limits and the
 * byte-order conversion on raw bytes. The rest share a fixture that swaps in a hand-driven flip
 * counter, a fixed tick step and a fixed random seed, so a run repeats exactly. A light is added
 * from an encoded record, frames are stepped, and results are read both from the animation entity
 * and from the light manager's own record, which share one id.
 */
#include "src/stage/light_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/angle.h"
#include "platform/os/message_box.h"
#include "src/effect/light_anim_data.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"
#include "tests/src/light_manager/light_manager_fixture.h"
#include "tests/support/light_anim_writer.h"
#include "tests/support/scenario_state_writer.h"

namespace {
namespace stagefx_light_anim {

using light_manager_test::PointLight;
using zelk_test::LightAnimSpec;
using zelk_test::light_anim_record;

// Stands in for the real flip count. Its parity matters: at tick step 1 the key counters advance
// on odd flips only, so a test that counts frames has to know where this starts.
uint32_t g_flips = 0;
uint32_t TestFlips() { return g_flips; }

// Puts one value in all four bytes, so 200 (0xC8) becomes 0xC8C8C8C8. With equal bytes, channel
// order cannot affect a comparison.
uint32_t Pack(uint8_t a) { return uint32_t(a) * 0x01010101u; }

// A two-key colour record: key 0 black, key 1 grey 200, both keys of the given duration, stored phase.
LightAnimSpec TwoKeyColour(uint32_t duration) {
    LightAnimSpec s;
    s.colour_keys[0] = 0;
    s.colour_keys[1] = Pack(200);
    s.colour.durations[0] = s.colour.durations[1] = duration;
    s.colour.count = 2;
    s.colour.flags = kLightAnimStoredPhase;
    return s;
}

// Saves the flip source, tick step and random state in SetUp and puts them back in TearDown,
// because they outlive a single test and would otherwise leak into the next one.
class StageFxLightAnimationTest : public light_manager_test::LightManagerTest {
protected:
    void SetUp() override {
        // The base runs first because the lines below already use the manager it provides.
        LightManagerTest::SetUp();
        anim = new CActionLightAnimation(kLightAnimationActionId, 23, 4, kActionNoParent);
        savedSource = CActionLightAnimation::FlipCountSource;
        CActionLightAnimation::FlipCountSource = &TestFlips;
        g_flips = 0;
        savedSpeed = manager->m_gameSpeed;
        // Step 1 is the slow case, in which a key counter needs two flips to advance; tests that
        // want one count per frame set it to 2.
        manager->m_gameSpeed = 1;
        savedRandom = g_Random15State;
        // A fixed seed makes the random start phases and the flicker draws the same on each run.
        g_Random15State = 1;
    }
    void TearDown() override {
        CActionLightAnimation::FlipCountSource = savedSource;
        // Restored before the base TearDown, while the manager is still there to write to.
        manager->m_gameSpeed = savedSpeed;
        g_Random15State = savedRandom;
        LightManagerTest::TearDown();
    }
    // Encodes the spec in little-endian form and adds it on a fixed point light, returning the new
    // id. The encoded bytes die when this returns, so frames run later cannot rely on them.
    int32_t Add(const LightAnimSpec& spec, uint32_t mode) {
        const std::string bytes = light_anim_record(spec, false);
        SLightPointDesc d = PointLight(1, 0, 0, 0, 5);
        return anim->AddLight(&d, mode, bytes.data(), bytes.size());
    }
    void Frame() {
        // The flip moves before the update, so the first frame after SetUp is evaluated at flip 1,
        // an odd one.
        ++g_flips;
        anim->Update();
    }
    // Reads the colour the light manager holds, not the animation's own copy. An unknown id gives
    // 0, the same as black, so a test expecting black must check separately that the light exists.
    uint32_t RecordColour(int32_t id) const {
        const SLightPoint* l = lights->FindAnimLight(id);
        uint32_t c = 0;
        if (l != nullptr) std::memcpy(&c, l->desc.light.colour, 4);
        return c;
    }

    CActionLightAnimation* anim = nullptr;
    uint32_t (*savedSource)() = nullptr;
    uint32_t savedSpeed = 1;
    uint32_t savedRandom = 0;
};

// Oversized values are repaired rather than refused: a count above 8 becomes 8, while an index of
// 8 or more falls back to 0, not to the last key. In the third case, count 12 with indices 9 and 8
// reads as 8, 0, 0. Only a null pointer or too few bytes makes the read fail.
TEST(StageFxLightAnimRecord, ReaderRefusesShortDataAndClampsKeys) {
    struct Case {
        uint32_t count, current, next;
        uint32_t wantCount, wantCurrent, wantNext;
    };
    const Case cases[] = {
        {2, 1, 0, 2, 1, 0},
        {8, 7, 7, 8, 7, 7},
        {12, 9, 8, 8, 0, 0},
        {0xFFFFFFFFu, 0x80000000u, 200, 8, 0, 0},
    };
    for (const Case& c : cases) {
        LightAnimSpec s;
        s.colour.count = s.intensity.count = c.count;
        s.colour.current = s.intensity.current = c.current;
        s.colour.next = s.intensity.next = c.next;
        const std::string bytes = light_anim_record(s, false);
        SLightAnimRecord r;
        ASSERT_TRUE(ReadLightAnimRecord(bytes.data(), bytes.size(), &r));
        for (const SLightAnimTiming* t : {&r.colour, &r.intensity}) {
            EXPECT_EQ(t->count, c.wantCount) << c.count;
            EXPECT_EQ(t->current, c.wantCurrent) << c.current;
            EXPECT_EQ(t->next, c.wantNext) << c.next;
        }
    }
    const std::string bytes = light_anim_record(LightAnimSpec{}, false);
    SLightAnimRecord r;
    // One byte short of a full record is already refused.
    EXPECT_FALSE(ReadLightAnimRecord(bytes.data(), bytes.size() - 1, &r));
    // The size is right here, so it is the null pointer alone that causes the refusal.
    EXPECT_FALSE(ReadLightAnimRecord(nullptr, 264, &r));
    EXPECT_FALSE(ReadLightAnimRecord(bytes.data(), 0, &r));
}

// Conversion reverses each 32-bit word in place, so the big-endian bytes must end up identical to
// the little-endian encoding. The colour key has four different bytes, which shows up any wrong
// order, and the floats prove that they are swapped as plain words too.
TEST(StageFxLightAnimRecord, BigEndianFileBecomesTheNativeRecord) {
    LightAnimSpec s = TwoKeyColour(30);
    s.colour_keys[2] = 0x11223344u;
    s.intensity_keys[3] = 2.5f;
    s.intensity.flags = kLightAnimFlicker;
    s.set_flicker_drop(0.125f);
    s.pulse_flags = kLightAnimPulseFlag;
    std::string big = light_anim_record(s, true);
    const std::string little = light_anim_record(s, false);
    ASSERT_EQ(big.size(), 264u);
    EXPECT_NE(big, little);
    PrepareLightAnimData(big.data(), uint32_t(big.size()));
    EXPECT_EQ(big, little);
    SLightAnimRecord r;
    ASSERT_TRUE(ReadLightAnimRecord(big.data(), big.size(), &r));
    EXPECT_EQ(r.colourKeys[2], 0x11223344u);
    EXPECT_EQ(r.intensityKeys[3], 2.5f);
    EXPECT_EQ(r.colour.durations[1], 30u);
    EXPECT_EQ(r.pulseFlags, kLightAnimPulseFlag);
    // The flicker drop sits as raw float bits in an integer slot, so it is copied out by bytes
    // rather than converted as a number.
    float drop;
    std::memcpy(&drop, &r.intensity.extra[0], 4);
    EXPECT_EQ(drop, 0.125f);
    // A trailing part word is left alone, and nothing past the size is touched.
    std::string odd = "\x01\x02\x03\x04\x05\x06";
    PrepareLightAnimData(odd.data(), 6);
    EXPECT_EQ(odd, std::string("\x04\x03\x02\x01\x05\x06"));
}

// With no stored-phase flag, two lights made from the same record start at different counters, so
// neighbouring lights do not move in step. With the flag, both keep the counters from the record.
TEST_F(StageFxLightAnimationTest, LightsStartAtTheirOwnPhaseUnlessTheRecordKeepsItsStoredPhase) {
    LightAnimSpec free = TwoKeyColour(1000);
    free.colour.flags = 0;
    free.colour.counter = 5;
    // Long keys leave a wide range of start counters, which makes two equal draws unlikely.
    free.intensity.durations[0] = 1000;
    free.intensity.count = 2;
    const int32_t a = Add(free, kLightAnimColourRuns);
    const int32_t b = Add(free, kLightAnimColourRuns);
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    EXPECT_NE(a, b);
    EXPECT_NE(anim->Find(a)->State().colour.counter, anim->Find(b)->State().colour.counter);
    EXPECT_NE(anim->Find(a)->State().intensity.counter, anim->Find(b)->State().intensity.counter);

    LightAnimSpec stored = free;
    // The flag is set on the colour channel only, yet the intensity counter is expected to stay at
    // 7 as well: this one flag decides the phase of both channels.
    stored.colour.flags = kLightAnimStoredPhase;
    stored.intensity.counter = 7;
    const int32_t c = Add(stored, kLightAnimColourRuns);
    const int32_t d = Add(stored, kLightAnimColourRuns);
    // The first evaluation does not count on an even flip.
    EXPECT_EQ(anim->Find(c)->State().colour.counter, 5u);
    EXPECT_EQ(anim->Find(d)->State().colour.counter, 5u);
    EXPECT_EQ(anim->Find(c)->State().intensity.counter, 7u);
    EXPECT_EQ(anim->EntityCount(), 4u);
}

// A new light's first intensity segment runs towards the next key the record names (not key 1), whether
// it starts at its stored phase or at a random one; the key after it is that next key.
TEST_F(StageFxLightAnimationTest, TheFirstIntensitySegmentRunsTowardsTheRecordsNextKey) {
    struct Case {
        uint32_t flags;
        uint32_t next;
    };
    for (const Case c : {Case{kLightAnimStoredPhase, 3}, Case{0, 2}, Case{kLightAnimStoredPhase, 1}}) {
        LightAnimSpec s;
        s.intensity_keys[0] = 1.0f;
        s.intensity_keys[1] = c.next == 1 ? 3.0f : 9.0f;  // key 1 is far off unless it is the next key
        s.intensity_keys[2] = s.intensity_keys[3] = 3.0f;
        s.intensity.durations[0] = s.intensity.durations[1] = 10;
        s.intensity.durations[2] = s.intensity.durations[3] = 10;
        s.intensity.count = 4;
        s.intensity.next = c.next;
        s.intensity.counter = 5;
        // Halfway from key 0 (1.0) to the next key (3.0) gives 1 + 2 * 0.5 = 2.0, the value
        // checked below for the stored-phase cases.
        s.intensity.fraction = 0.5f;
        s.colour.flags = c.flags;
        const int32_t id = Add(s, kLightAnimIntensityRuns);
        const CAnimLightEntity* e = anim->Find(id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->State().intensityTarget, 3.0f) << c.next;
        if (c.flags != 0) {
            EXPECT_FLOAT_EQ(lights->FindAnimLight(id)->desc.light.intensity, 2.0f);  // halfway
        }
        // Frame by frame the light stays on the segment from key 0 to the next key until the key changes.
        for (int f = 0; f < 40 && e->State().intensity.current == 0; ++f) {
            const float shown = lights->FindAnimLight(id)->desc.light.intensity;
            EXPECT_GE(shown, 1.0f) << c.next << " frame " << f;
            EXPECT_LE(shown, 3.0f) << c.next << " frame " << f;
            Frame();
        }
        EXPECT_EQ(e->State().intensity.current, c.next);
        anim->RemoveAll();
    }
}

// Each case is evaluated once, inside AddLight, between black and grey 200 at fraction 0.5. Kind 0
// gives 200 * 0.5 = 100, kind 1 squares the fraction for 50, and kind 2 matches the fourth power,
// 12.5 cut to 12. Kind 3 follows a sine of the counter, and the unlisted kind 7 stays on the first
// key. Apart from kind 0, a counter of 0 gives black whatever the fraction says.
TEST_F(StageFxLightAnimationTest, InterpolationKindsShapeTheColour) {
    struct Case {
        uint32_t kind;
        uint32_t counter;
        float fraction;
        uint8_t want;
    };
    // The integer division comes first and must stay so: 0x4000 / 10 is 1638, and five steps make
    // 8190, just under an eighth of a turn. The sine is about 0.707, so the expected grey is 141.
    const float quarter = vqd::angle16_sin(5 * (0x4000 / 10));
    const Case cases[] = {
        {0, 5, 0.5f, 100},
        {0, 0, 0.5f, 100},  // linear runs from the fraction even at count 0
        {1, 5, 0.5f, 50},
        {1, 0, 0.5f, 0},
        {2, 5, 0.5f, 12},
        {2, 0, 0.5f, 0},
        {3, 5, 0.5f, uint8_t(int32_t(200.0f * quarter))},
        {3, 0, 0.5f, 0},
        {7, 5, 0.5f, 0},
    };
    for (const Case& c : cases) {
        LightAnimSpec s = TwoKeyColour(10);
        s.colour.kinds[0] = c.kind;
        s.colour.counter = c.counter;
        s.colour.fraction = c.fraction;
        const int32_t id = Add(s, kLightAnimColourRuns);
        ASSERT_NE(id, -1);
        EXPECT_EQ(RecordColour(id), Pack(c.want)) << "kind " << c.kind << " counter " << c.counter;
        EXPECT_EQ(anim->Find(id)->State().currentColour, Pack(c.want));
        anim->RemoveLight(id);
    }
    EXPECT_EQ(anim->EntityCount(), 0u);
}

// Both tick steps take the same real time: 60 frames at step 1 or 30 at step 2, when a step stands
// for two sixtieths of a second.
TEST_F(StageFxLightAnimationTest, AKeyOfThirtyLastsOneSecondAtSixtyFramesPerSecond) {
    struct Case {
        uint32_t tickStep;
        int framesToChange;
    };
    for (const Case c : {Case{1, 60}, Case{2, 30}}) {
        manager->m_gameSpeed = c.tickStep;
        g_flips = 0;
        const int32_t id = Add(TwoKeyColour(30), kLightAnimColourRuns);
        const CAnimLightEntity* e = anim->Find(id);
        ASSERT_NE(e, nullptr);
        // Stops one frame early, so the checks pin the change to one exact frame.
        for (int f = 1; f < c.framesToChange; ++f) Frame();
        EXPECT_EQ(e->State().colour.current, 0u) << "tick step " << c.tickStep;
        Frame();
        EXPECT_EQ(e->State().colour.current, 1u) << "tick step " << c.tickStep;
        EXPECT_EQ(e->State().colour.next, 0u);
        // At step 2 the frame that changes the key also counts, leaving 1. At step 1 the change
        // falls on flip 60, which is even and does not count, leaving 0.
        EXPECT_EQ(e->State().colour.counter, c.tickStep > 1 ? 1u : 0u);
        anim->RemoveAll();
    }
}

// Two lights with zero-length keys run for 20 frames, yet one message box is expected in total, so
// the report is not made per light or per frame.
TEST_F(StageFxLightAnimationTest, ZeroDurationIsReportedOnceAndRunsAsOne) {
    LightAnimSpec s = TwoKeyColour(0);
    s.colour.durations[1] = 0;
    manager->m_gameSpeed = 2;
    const int32_t a = Add(s, kLightAnimColourRuns);
    const int32_t b = Add(s, kLightAnimColourRuns);
    for (int f = 0; f < 20; ++f) Frame();
    const auto calls = plat::os::message_box_control().calls();
    ASSERT_EQ(calls.size(), 1u);
    // The text says that the animation frame is 0 and will be set to 1.
    EXPECT_EQ(calls[0].text, "アニメーションフレームが０\n１にします。");
    // Run as 1: the keys keep turning over.
    EXPECT_LE(anim->Find(a)->State().colour.counter, 1u);
    EXPECT_LE(anim->Find(b)->State().colour.counter, 1u);
}

// The record's pulse flag overrides the requested mode: colour and intensity runs are asked for,
// but the state holds the pulse mode alone. The intensity keys then serve as wave settings instead
// of keys.
TEST_F(StageFxLightAnimationTest, PulseRecordShowsKeyZeroAndASine) {
    LightAnimSpec s = TwoKeyColour(10);
    s.colour_keys[0] = 0x12345678u;
    s.intensity_keys[0] = 1.0f;   // minimum
    s.intensity_keys[1] = 3.0f;   // maximum
    s.intensity_keys[2] = 1.0f;   // speed
    s.intensity_keys[3] = 0.25f;  // phase: a quarter turn on top of the cosine start gives the sine's zero
    s.intensity.count = 2;
    s.intensity.durations[0] = 10;
    s.pulse_flags = kLightAnimPulseFlag;
    const int32_t id = Add(s, kLightAnimColourRuns | kLightAnimIntensityRuns);
    const CAnimLightEntity* e = anim->Find(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->State().mode, kLightAnimPulseRuns);
    EXPECT_EQ(RecordColour(id), 0x12345678u);
    // At the sine's zero the light sits midway between minimum and maximum: (1 + 3) / 2 = 2.
    EXPECT_NEAR(lights->FindAnimLight(id)->desc.light.intensity, 2.0f, 1e-3f);
    for (int f = 0; f < 40; ++f) Frame();
    EXPECT_EQ(RecordColour(id), 0x12345678u);  // the colour keys never run
    EXPECT_EQ(e->State().colour.current, 0u);
}

// The light alternates between 1.0 and 0.5, and a falling segment may aim lower by the drop, at
// 0.5 - 0.2 = 0.3. The share of lowered segments is checked within 10 to 30 percent, since the
// draws are random.
TEST_F(StageFxLightAnimationTest, FlickerLowersAboutOneFallingSegmentInFive) {
    LightAnimSpec s;
    s.colour.flags = kLightAnimStoredPhase;
    s.intensity_keys[0] = 1.0f;
    s.intensity_keys[1] = 0.5f;
    s.intensity.durations[0] = s.intensity.durations[1] = 1;
    s.intensity.count = 2;
    s.intensity.flags = kLightAnimFlicker;
    s.set_flicker_drop(0.2f);
    manager->m_gameSpeed = 2;
    const int32_t id = Add(s, kLightAnimIntensityRuns);
    const CAnimLightEntity* e = anim->Find(id);
    ASSERT_NE(e, nullptr);
    int falling = 0, lowered = 0;
    uint32_t lastCurrent = e->State().intensity.current;
    for (int f = 0; f < 4000; ++f) {
        Frame();
        const SLightAnimState& st = e->State();
        // Looks at a segment only when the key changes, so one that lasts several frames is
        // counted once.
        if (st.intensity.current == lastCurrent) continue;
        lastCurrent = st.intensity.current;
        // A current key other than 0 means the light is climbing from key 1 back to key 0.
        if (st.intensity.current != 0) {
            EXPECT_EQ(st.intensityTarget, 1.0f);  // a rising segment is never lowered
            continue;
        }
        ++falling;
        if (std::fabs(st.intensityTarget - 0.3f) < 1e-6f) ++lowered;
        else EXPECT_EQ(st.intensityTarget, 0.5f);
        EXPECT_GE(st.currentIntensity, 0.0f);
    }
    // Guards the ratio checks below, which would mean little with few segments.
    ASSERT_GT(falling, 200);
    EXPECT_GT(lowered, falling / 10);
    EXPECT_LT(lowered, falling * 3 / 10);
}

// The time wraps at the sum of the durations, here 10 + 20 + 30 = 60. Time 75 becomes 15, which is
// 5 into key 1, so the fraction is 5 / 20 = 0.25 and the target is key 2's 3.0. Time 59 is 29 into
// the last key, whose next key wraps to 0.
TEST_F(StageFxLightAnimationTest, SyncToTimeSetsThePhaseOfBothChannels) {
    LightAnimSpec s;
    s.colour.flags = kLightAnimStoredPhase;
    const uint32_t durations[3] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
        s.colour.durations[i] = s.intensity.durations[i] = durations[i];
        s.intensity_keys[i] = float(i + 1);
    }
    s.colour.count = s.intensity.count = 3;
    const int32_t id = Add(s, kLightAnimColourRuns | kLightAnimIntensityRuns);
    struct Case {
        uint32_t time, current, next, counter;
        float fraction, target;
    };
    const Case cases[] = {
        {75, 1, 2, 5, 0.25f, 3.0f},
        {60, 0, 1, 0, 0.0f, 2.0f},
        {59, 2, 0, 29, 29.0f / 30.0f, 1.0f},
        {9, 0, 1, 9, 0.9f, 2.0f},
    };
    // The same light is synced repeatedly, forwards and backwards, so the result must depend on
    // the given time alone and not on the previous phase.
    for (const Case& c : cases) {
        anim->SyncToTime(id, c.time);
        const SLightAnimState& st = anim->Find(id)->State();
        for (const SLightAnimTiming* t : {&st.colour, &st.intensity}) {
            EXPECT_EQ(t->current, c.current) << c.time;
            EXPECT_EQ(t->next, c.next) << c.time;
            EXPECT_EQ(t->counter, c.counter) << c.time;
            EXPECT_NEAR(t->fraction, c.fraction, 1e-6f) << c.time;
        }
        EXPECT_EQ(st.intensityTarget, c.target) << c.time;
    }
    anim->SyncToTime(id + 999, 5);  // an unknown id is ignored
    anim->RemoveLight(id + 999);
    EXPECT_EQ(anim->EntityCount(), 1u);
}

TEST_F(StageFxLightAnimationTest, PausedLightsWaitUntilResumed) {
    manager->m_gameSpeed = 2;
    const int32_t id = Add(TwoKeyColour(100), kLightAnimColourRuns);
    CAnimLightEntity* e = anim->Find(id);
    e->State().mode |= kLightAnimPaused;
    // Read after adding, because at tick step 2 the evaluation made while adding may already have
    // counted.
    const uint32_t before = e->State().colour.counter;
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(e->State().colour.counter, before);
    anim->ResumeAll();
    for (int f = 0; f < 5; ++f) Frame();
    // Five frames at step 2 add exactly five counts; the frames spent paused are not made up
    // afterwards.
    EXPECT_EQ(e->State().colour.counter, before + 5);
}

// The story flag that lights the lamps again resumes every paused light when it is set.
TEST_F(StageFxLightAnimationTest, TheLampsStoryFlagResumesPausedLights) {
    const int32_t id = Add(TwoKeyColour(100), kLightAnimColourRuns);
    CAnimLightEntity* e = anim->Find(id);
    ASSERT_NE(e, nullptr);
    e->State().mode |= kLightAnimPaused;
    CSaveData save;
    // The story state and the game data go back however the test ends.
    struct Restore {
        CSaveData* data = g_pSaveData;
        ~Restore() {
            CScenarioState::Destroy();
            g_pSaveData = data;
        }
    } restore;
    g_pSaveData = &save;
    zelk_test::ScenarioStateDesc d;
    d.groups = {{"LAMPS", {"START", "LIT"}}};
    d.namedFlags.assign(1300, {0, 0});
    // Ties named flag 1277 to group 0, flag 1 ("LIT"). The other entries point to flag 0, so
    // setting flag 1 matches this name only.
    d.namedFlags[1277] = {0, 1};
    std::vector<uint8_t> image = zelk_test::write_scenario_state(d);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    // No light function is called here; the resume has to come from setting the flag itself.
    CScenarioState::SetFlag(0, 1, 1);
    EXPECT_EQ(e->State().mode & kLightAnimPaused, 0u);
}

// A record that cannot be read does not stop the light from being added. It gets mode 0 despite
// the requested colour run, and keeps the colour and intensity of its description. Only a missing
// description makes the add fail, with -1.
TEST_F(StageFxLightAnimationTest, ShortOrMissingRecordsGiveAStillLight) {
    const std::string full = light_anim_record(TwoKeyColour(10), false);
    SLightPointDesc d = PointLight(1, 0, 0, 0, 5);
    d.light.colour[0] = 7;
    d.light.intensity = 4.0f;
    for (size_t size : {size_t(0), size_t(100), size_t(263)}) {
        const int32_t id = anim->AddLight(&d, kLightAnimColourRuns, size == 0 ? nullptr : full.data(), size);
        ASSERT_NE(id, -1);
        EXPECT_EQ(anim->Find(id)->State().mode, 0u);
        for (int f = 0; f < 3; ++f) Frame();
        const SLightPoint* l = lights->FindAnimLight(id);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->desc.light.colour[0], 7);
        EXPECT_EQ(l->desc.light.intensity, 4.0f);
    }
    EXPECT_EQ(anim->AddLight(nullptr, 0, nullptr, 0), -1);
}

// Removal must reach both sides, the entity and the light manager's record, and must leave the
// other light alone.
TEST_F(StageFxLightAnimationTest, RemovingALightRemovesItsRecordFromTheLightManager) {
    const int32_t a = Add(TwoKeyColour(10), kLightAnimColourRuns);
    const int32_t b = Add(TwoKeyColour(10), kLightAnimColourRuns);
    ASSERT_NE(lights->FindAnimLight(a), nullptr);
    anim->RemoveLight(a);
    EXPECT_EQ(lights->FindAnimLight(a), nullptr);
    EXPECT_NE(lights->FindAnimLight(b), nullptr);
    EXPECT_EQ(anim->EntityCount(), 1u);
    anim->RemoveAll();
    EXPECT_EQ(lights->FindAnimLight(b), nullptr);
    EXPECT_EQ(anim->EntityCount(), 0u);
}

// For a directional light the position is a direction: (3, 0, 4) has length 5 and becomes (0.6, 0,
// 0.8), with the fourth component forced to 0. A point light keeps the values as given, including
// the 1.
TEST_F(StageFxLightAnimationTest, DirectionalLightPositionsAreNormalised) {
    SLightPointDesc d = PointLight(1, 0, 0, 0, 5);
    d.light.kind = kLightKindDirectional;
    const int32_t dir = anim->AddLight(&d, 0, nullptr, 0);
    const SLightPointDesc pd = PointLight(2, 0, 0, 0, 5);
    const int32_t point = anim->AddLight(&pd, 0, nullptr, 0);
    anim->Find(dir)->SetPosition(EntityVec4{3, 0, 4, 1});
    anim->Find(point)->SetPosition(EntityVec4{3, 0, 4, 1});
    const float* p = lights->FindAnimLight(dir)->desc.light.position;
    EXPECT_FLOAT_EQ(p[0], 0.6f);
    EXPECT_FLOAT_EQ(p[2], 0.8f);
    EXPECT_EQ(p[3], 0.0f);
    const float* q = lights->FindAnimLight(point)->desc.light.position;
    EXPECT_EQ(q[0], 3.0f);
    EXPECT_EQ(q[3], 1.0f);
}

}  // namespace stagefx_light_anim
}  // namespace
