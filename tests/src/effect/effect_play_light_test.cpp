// Light elements: the scene lighting of either record layout reaches the light manager; point and placed
// lights live exactly as long as their window (or the element); the switch, the light-file set and the
// blend value follow their windows.
#include "src/effect/effect_play_light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/effect/effect_play_parent.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "tests/src/light_manager/light_manager_fixture.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/scene_light_writer.h"

namespace {
namespace effect_play_light_test {

using zelk_test::effect_cmn_element;
using zelk_test::effect_f32;

// Owns both the record bytes and the player built from them. The buffer is declared first, so it
// is filled before CreateEffectPlay reads it, and it outlives the player because the destructor
// body runs before the members go. Keep that order.
struct Made {
    std::vector<uint8_t> bytes;
    CEffectPlayBase* player = nullptr;
    explicit Made(const zelk_test::effect_element& e)
        : bytes(zelk_test::write_effect_elements({e})), player(CreateEffectPlay(bytes.data())) {}
    ~Made() {
        if (player != nullptr) DestroyEffectPlay(player);
    }
    // Plays one frame and returns what IsActive said, so a test can tell a skipped frame from a
    // played one. IsActive runs even when the time lies outside the window, and the tests count on
    // that: Frame(25.0f) on a window from 10 to 20 never reaches Update, yet the light must be
    // gone afterwards.
    bool Frame(float t, CEffectPlayParentBase* parent = nullptr) const {
        const bool active = player->IsActive(t);
        if (active) player->Update(t, nullptr, nullptr, 0, parent, 1);
        return active;
    }
    // Null when the player is not a light element, so call it only on records made with a light
    // type id.
    CEffectPlayLight* light() const { return dynamic_cast<CEffectPlayLight*>(player); }
};

// The indices are set, light, then component. All the values set here differ from each other, so a
// field that lands in the wrong place shows up as a wrong number. The two directions are
// deliberately not of unit length.
zelk_test::scene_light_spec Scene() {
    zelk_test::scene_light_spec s;
    s.direction[0][0][1] = -2.0f;
    s.direction[1][1][0] = 3.0f;
    s.intensity[0][1] = 0.75f;
    s.intensity[1][0] = 1.5f;
    s.rgb[0][0][0] = 10;
    s.rgb[0][0][2] = 30;
    s.rgb[1][1][1] = 200;
    s.ambient[1][0] = 7;
    s.ambient[1][2] = 9;
    s.value_a[1] = 0.25f;
    s.value_c = 0.5f;
    s.colour_d[0] = 1;
    s.colour_e[2] = 2;
    s.byte_f = 66;
    s.vector_g[2] = 4.0f;
    s.value_h = 8.0f;
    s.value_i = 0.125f;
    s.value_j = 9.5f;
    return s;
}

class LightElement : public light_manager_test::LightManagerTest {
protected:
    // The base fixture goes first because the lines after it use what it provides. The global
    // mission pointer is saved before it is pointed at this fixture's own mission.
    void SetUp() override {
        LightManagerTest::SetUp();
        savedMission = CurrentMissionStandIn;
        mission.m_kind = 129;  // no areas to wait for
        CurrentMissionStandIn = &mission;
        missions->m_mainMission = &mission;
    }
    void TearDown() override {
        // The mission is a member of the fixture and dies with it, so the global must stop
        // pointing at it before the test object goes.
        CurrentMissionStandIn = savedMission;
        LightManagerTest::TearDown();
    }
    CMission mission;
    CMission* savedMission = nullptr;
};

TEST_F(LightElement, BothSceneLightLayoutsSetTheSameLighting) {
    for (bool tagged : {true, false}) {
        SCOPED_TRACE(tagged ? "v01" : "older");
        // Both passes share one light manager, and the tagged pass leaves 9.5 in this field.
        // Without the reset the older layout would fail its check for 0 at the end of the loop.
        lights->lightValueJ = 0.0f;
        Made e(effect_cmn_element(1014, 0.0f, 10.0f, zelk_test::scene_light_words(Scene(), tagged)));
        EXPECT_TRUE(e.Frame(1.0f));
        float d[4] = {}, d2[4] = {};
        lights->GetDirLightDir(0, 0, d, d2);
        EXPECT_NEAR(d[1], -1.0f, 1e-6f);  // normalised by the manager
        lights->GetDirLightDir(1, 1, d, d2);
        EXPECT_NEAR(d[0], 1.0f, 1e-6f);
        EXPECT_FLOAT_EQ(lights->GetDirLightIntensity(0, 1), 0.75f);
        EXPECT_FLOAT_EQ(lights->GetDirLightIntensity(1, 0), 1.5f);
        // Colours come back packed with 0xFF on top and the first component in the lowest byte:
        // 10, 0, 30 gives 0x0A low, 0x00 in the middle and 0x1E above it.
        EXPECT_EQ(lights->GetDirLightColor(0, 0), 0xFF1E000Au);
        EXPECT_EQ(lights->GetDirLightColor(1, 1), 0xFF00C800u);
        EXPECT_EQ(lights->GetAmbientColor(1), 0xFF090007u);
        EXPECT_FLOAT_EQ(lights->timelineValueA[1], 0.25f);
        EXPECT_FLOAT_EQ(lights->timelineValueC, 0.5f);
        EXPECT_EQ(lights->timelineColourD, 0xFF000001u);
        EXPECT_EQ(lights->timelineColourE, 0xFF020000u);
        EXPECT_EQ(lights->timelineByteF, 66);
        EXPECT_FLOAT_EQ(lights->timelineVectorG[2], 4.0f);
        EXPECT_FLOAT_EQ(lights->timelineValueH, 8.0f);
        EXPECT_FLOAT_EQ(lights->timelineValueI, 0.125f);
        EXPECT_FLOAT_EQ(lights->lightValueJ, tagged ? 9.5f : 0.0f);  // the older layout has no value J
    }
}

TEST_F(LightElement, ASceneLightRecordCutShortIsNotRead) {
    for (bool tagged : {true, false}) {
        SCOPED_TRACE(tagged ? "v01" : "older");
        std::vector<uint32_t> words = zelk_test::scene_light_words(Scene(), tagged);
        words.resize(40);  // 160 bytes: short of either layout (216 and 192 bytes)
        Made e(effect_cmn_element(1014, 0.0f, 10.0f, words));
        EXPECT_TRUE(e.Frame(1.0f));
        // 1.5 is the value the full record carries for this light, so finding it here would mean
        // the short record had been read. The element still counts as active but never reports
        // itself done.
        EXPECT_NE(lights->GetDirLightIntensity(1, 0), 1.5f);
        EXPECT_EQ(e.light()->Done(), 0);
    }
    // Kind data shorter than its type id holds no record at all.
    const uint8_t block[18] = {0, 0, 0, 0, 0, 0, 0x20, 0x41, 2, 0, 0, 0, 0, 0, 0, 0, 0xF6, 0x03};
    // Built straight from a type id and a block, so no Made owns this player and the test destroys
    // it by hand. The assertion below ends the test before a null player could be used.
    CEffectPlayBase* tiny = CreateEffectPlayByType(1014, block, sizeof block, nullptr);
    ASSERT_NE(tiny, nullptr);
    EXPECT_TRUE(tiny->IsActive(1.0f));
    tiny->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
    EXPECT_EQ(dynamic_cast<CEffectPlayLight*>(tiny)->Done(), 0);
    DestroyEffectPlay(tiny);
}

// A point-light record tagged "v00": position, radius, colour, intensity, flags and a name.
std::vector<uint32_t> PointKind(float x, uint32_t flags = 0) {
    // Word n of this list sits at byte 4 + 4n of the kind data: word 4 is byte 20, word 14 is byte
    // 60. Everything not set below stays zero, including the name.
    std::vector<uint32_t> w(27, 0);
    // The literal spells the tag with its first letter in the top byte; the swap moves that letter
    // to the lowest byte of the word.
    w[0] = __builtin_bswap32(0x76303000u);
    w[1] = effect_f32(x);
    w[4] = effect_f32(5.0f);  // value 20: the radius
    w[5] = 255;
    w[8] = effect_f32(2.0f);  // intensity
    w[11] = flags;
    return w;
}

// A parent that supplies a node id: it fills all 16 bytes and returns 1. With it the test expects
// the light to take a key slot, without any heat action running.
class NodeParent final : public CEffectPlayParentBase {
public:
    int32_t GetNodeId(uint8_t* out16) override {
        std::memset(out16, 0x5A, 16);
        return 1;
    }
};

TEST_F(LightElement, APointLightLivesForItsWindowAndGoesWithTheElement) {
    Made e(effect_cmn_element(1015, 10.0f, 20.0f, PointKind(1.0f)));
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    // The push makes a copy to work on, so the identity and the translations below never touch the
    // caller's matrix. The pop further down must match it.
    stack->push();
    stack->load_identity();
    stack->top[12] = 100.0f;
    NodeParent parent;
    EXPECT_TRUE(e.Frame(11.0f, &parent));
    const int32_t first = e.light()->LightId();
    // An assertion rather than an expectation, because the id is used as an index into the bank
    // table right after.
    ASSERT_GE(first, 0);
    ASSERT_NE(lights->bankTable[first], nullptr);
    EXPECT_FLOAT_EQ(lights->bankTable[first]->desc.light.position[0], 101.0f);  // moved by the current matrix
    EXPECT_FLOAT_EQ(lights->bankTable[first]->desc.light.radius, 5.0f);
    EXPECT_EQ(lights->effectLights[0], first);
    EXPECT_EQ(lights->lightKeys[0].active, 1u);
    EXPECT_EQ(lights->lightKeys[0].index, uint32_t(first));
    // Moving the matrix between frames must move the same light: x is 1 from the record plus 200,
    // giving 201, while the id stays what it was.
    stack->top[12] = 200.0f;
    EXPECT_TRUE(e.Frame(12.0f, &parent));
    EXPECT_EQ(e.light()->LightId(), first);
    EXPECT_FLOAT_EQ(lights->bankTable[first]->desc.light.position[0], 201.0f);
    stack->pop();
    // Leaving the window takes the light and its binding away; re-entering adds a new one.
    EXPECT_FALSE(e.Frame(25.0f, &parent));
    EXPECT_EQ(lights->bankTable[first], nullptr);
    EXPECT_EQ(lights->lightKeys[0].active, 0u);
    EXPECT_EQ(e.light()->LightId(), -1);
    EXPECT_TRUE(e.Frame(15.0f, &parent));
    const int32_t second = e.light()->LightId();
    ASSERT_GE(second, 0);
    // Stopping inside the window leaves no light behind.
    e.player->Stop();
    EXPECT_EQ(lights->bankTable[second], nullptr);
    EXPECT_EQ(lights->lightKeys[0].active, 0u);
}

TEST_F(LightElement, AnAnimatedPointLightWithoutAnAnimationFileStillLightsUnanimated) {
    std::vector<uint32_t> kind = PointKind(1.0f, 1u << 29);
    const char name[] = "lamp";  // no ".anm": nothing to load
    uint32_t word = 0;
    // Copies the four letters without their terminator. The name still ends properly because the
    // next word of the kind data is zero from PointKind.
    std::memcpy(&word, name, 4);
    kind[14] = __builtin_bswap32(word);  // the name at byte 60, stored as big-endian words
    Made e(effect_cmn_element(1015, 0.0f, 20.0f, kind));
    EXPECT_TRUE(e.Frame(1.0f));
    const int32_t id = e.light()->LightId();
    ASSERT_GE(id, 0);
    EXPECT_EQ(e.light()->AnimationId(), -1);
    EXPECT_STREQ(lights->bankTable[id]->desc.name, "lamp");
    EXPECT_EQ(lights->bankTable[id]->desc.animId, -1);
    EXPECT_TRUE(e.Frame(2.0f));  // later frames update the light in place
    EXPECT_EQ(e.light()->LightId(), id);
}

TEST_F(LightElement, PointLightsWaitForTheStageAreas) {
    mission.m_kind = 0;  // no stage action: its areas are not ready
    Made e(effect_cmn_element(1015, 0.0f, 20.0f, PointKind(1.0f)));
    EXPECT_TRUE(e.Frame(1.0f));
    // The frame counts as played although no light was made. The id stays -1, and that lets the
    // next frame try again once the mission kind allows it.
    EXPECT_EQ(e.light()->LightId(), -1);
    mission.m_kind = 129;
    EXPECT_TRUE(e.Frame(2.0f));
    EXPECT_GE(e.light()->LightId(), 0);
}

// Uses the same byte rule as PointKind, with word n at byte 4 + 4n, but carries no tag: word 0
// stays zero.
std::vector<uint32_t> PlacedKind() {
    std::vector<uint32_t> w(16, 0);
    w[1] = effect_f32(1.0f);   // position x
    w[4] = effect_f32(3.0f);   // target x
    w[7] = effect_f32(2.0f);   // value 32
    w[8] = 255;                // red
    w[11] = effect_f32(4.0f);  // value 48
    w[14] = 1;                 // value 60
    return w;
}

TEST_F(LightElement, APlacedLightRetriesUntilAddedAndIsTakenAwayOnLeavingOrStopping) {
    mission.m_kind = 0;
    Made e(effect_cmn_element(1039, 0.0f, 10.0f, PlacedKind()));
    EXPECT_TRUE(e.Frame(1.0f));
    EXPECT_EQ(lights->capsuleCount, 0u);
    mission.m_kind = 129;
    EXPECT_TRUE(e.Frame(2.0f));  // not ready before: it tries again
    EXPECT_EQ(lights->capsuleCount, 1u);
    const int32_t id = e.light()->LightId();
    ASSERT_GE(id, 0);
    EXPECT_FLOAT_EQ(lights->capsuleTable[id]->desc.endB[0], 3.0f);
    // Time 3 is well inside the window, yet the element is no longer active: once its light is in,
    // a placed light needs no further updates, unlike a point light that follows the matrix.
    EXPECT_FALSE(e.Frame(3.0f));  // added once
    EXPECT_EQ(lights->capsuleCount, 1u);
    // Leaving the window removes the light although Update is not called, and it also clears the
    // added state, so going back to time 4 adds it again.
    EXPECT_FALSE(e.Frame(12.0f));
    EXPECT_EQ(lights->capsuleCount, 0u);
    EXPECT_TRUE(e.Frame(4.0f));
    EXPECT_EQ(lights->capsuleCount, 1u);
    e.player->Stop();
    EXPECT_EQ(lights->capsuleCount, 0u);
}

// The switch is event lighting: while it holds, characters are lit only by lights flagged for events.
TEST_F(LightElement, TheSwitchLeavesCharactersToEventLightsForTheWindowOnlyAndStopEndsIt) {
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(1, 0, 0, -5, 10, 1)), 1);
    const float at[4] = {0, 0, -5, 0};
    // Counts the character lights bound at the light's own position. PostUpdate comes before the
    // bind each time, so the count is taken after the frame just played. The expected run is 1, 0,
    // 1, 0, 1: made, inside, left, entered again, stopped.
    const auto charaLightsBound = [&] {
        lights->PostUpdate();
        lights->BindCharaLightsAt(at);
        return lights->lastBinding[0].count;
    };
    // No kind words are given; the window alone drives this element. Creating it must not change
    // anything yet, as the first count shows.
    Made e(effect_cmn_element(1040, 0.0f, 10.0f));
    EXPECT_EQ(charaLightsBound(), 1);
    EXPECT_TRUE(e.Frame(1.0f));
    EXPECT_EQ(charaLightsBound(), 0);
    EXPECT_FALSE(e.Frame(11.0f));
    EXPECT_EQ(charaLightsBound(), 1);
    EXPECT_TRUE(e.Frame(2.0f));
    EXPECT_EQ(charaLightsBound(), 0);
    e.player->Stop();
    EXPECT_EQ(charaLightsBound(), 1);
}

TEST_F(LightElement, TheLightFileSetIsAppliedAgainWhenSomethingElseChangedIt) {
    Made e(effect_cmn_element(1063, 0.0f, 10.0f, {3, 3}));
    lights->lightFileLoaded = 1;
    EXPECT_TRUE(e.Frame(1.0f));
    EXPECT_EQ(lights->requestedFileNo, 3);
    EXPECT_EQ(lights->lightFileSet, 3);
    EXPECT_EQ(e.light()->Done(), 1);
    // Used as a marker: a new request would overwrite it with 3, so finding -1 after the next
    // frame shows that nothing was requested.
    lights->requestedFileNo = -1;
    EXPECT_TRUE(e.Frame(2.0f));  // done and still current: nothing is loaded again, the indicator drops
    EXPECT_EQ(lights->requestedFileNo, -1);
    EXPECT_EQ(lights->lightFileLoaded, 0);
    lights->lightFileSet = 8;  // someone else switched
    EXPECT_TRUE(e.Frame(3.0f));
    EXPECT_EQ(lights->requestedFileNo, 3);
    EXPECT_EQ(lights->lightFileSet, 3);
}

// The blend value scales every point light sent.
TEST_F(LightElement, TheBlendValueScalesPointLightsFromItsFirstToItsSecondValue) {
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(1, 0, 0, -5, 10)), 1);
    const float at[4] = {0, 0, -5, 0};
    // Reads back the intensity that was actually sent, by copying the raw cell bytes into a light
    // parameter struct, rather than the value stored in the bank.
    const auto sentIntensity = [&] {
        lights->PostUpdate();
        lights->BindStageLightsAt(at);
        SLightParam p;
        std::memcpy(&p, &Cell(2), sizeof p);
        return p.intensity;
    };
    EXPECT_FLOAT_EQ(sentIntensity(), 1.0f);
    Made e(effect_cmn_element(1075, 10.0f, 20.0f, {effect_f32(1.0f), effect_f32(3.0f)}));
    // Halfway through the window from 10 to 20 the scale is 1 + (3 - 1) * 0.5 = 2, and the light's
    // own intensity is 1.
    EXPECT_TRUE(e.Frame(15.0f));
    EXPECT_FLOAT_EQ(sentIntensity(), 2.0f);
    // Start equals end, so there is no length to divide by. Update is called directly to keep the
    // result independent of what IsActive says about such a window. The first element is still
    // alive, and the later update replaces its 2.0.
    Made flat(effect_cmn_element(1075, 10.0f, 10.0f, {effect_f32(0.5f), effect_f32(3.0f)}));
    flat.player->Update(10.0f, nullptr, nullptr, 0, nullptr, 1);  // an empty window takes the first value
    EXPECT_FLOAT_EQ(sentIntensity(), 0.5f);
}

TEST_F(LightElement, ASceneBlendEasesEachChannelFromTheFirstRecordToTheSecond) {
    zelk_test::scene_light_spec from = Scene(), to = Scene();
    from.direction[0][0][0] = 1.0f, from.direction[0][0][1] = 0.0f;  // set 0 light 0: x, then y
    to.direction[0][0][0] = 0.0f, to.direction[0][0][1] = 1.0f;
    // Scene gives these two lights no direction. They need one here, because a zero direction
    // stops the whole blend, as the second part of this test shows.
    from.direction[0][1][2] = 1.0f, to.direction[0][1][2] = 1.0f;  // the other lights stay put
    from.direction[1][0][2] = 1.0f, to.direction[1][0][2] = 1.0f;
    to.direction[1][1][0] = 3.0f;
    from.intensity[1][0] = 1.0f, to.intensity[1][0] = 3.0f;
    from.rgb[0][0][0] = 0, to.rgb[0][0][0] = 200;
    from.value_c = 0.0f, to.value_c = 1.0f;
    // The kind data is the first record, the second record straight after it, then one ease code
    // per channel. Where the second starts therefore depends on the layout of the first.
    std::vector<uint32_t> kind = zelk_test::scene_light_words(from, true);
    const std::vector<uint32_t> second = zelk_test::scene_light_words(to, false);  // layouts may differ
    kind.insert(kind.end(), second.begin(), second.end());
    std::vector<uint32_t> codes(kSceneChannelCount, 0);
    // Intensity channels count as set * 2 + light, so set 1 light 0 is channel 2. Channels left at
    // code 0 run straight.
    codes[kSceneChannelIntensity + 2] = 1;  // set 1 light 0: u squared
    codes[kSceneChannelValueC] = 2;         // u to the fourth
    kind.insert(kind.end(), codes.begin(), codes.end());
    Made e(effect_cmn_element(1071, 10.0f, 20.0f, kind));
    // The end of the window is already outside it.
    EXPECT_FALSE(e.Frame(20.0f));
    ASSERT_TRUE(e.Frame(15.0f));  // u = 0.5
    float d[4] = {}, d2[4] = {};
    lights->GetDirLightDir(0, 0, d, d2);
    EXPECT_NEAR(d[0], 0.70710678f, 1e-4f) << "along the arc, not the chord";
    EXPECT_NEAR(d[1], 0.70710678f, 1e-4f);
    // u squared is 0.25, so the intensity is 1.5. The colour below has code 0 and lands on 100,
    // halfway from 0 to 200, and value C is 0.5 to the fourth, 0.0625.
    EXPECT_FLOAT_EQ(lights->GetDirLightIntensity(1, 0), 1.0f + 2.0f * 0.25f);
    EXPECT_EQ(lights->GetDirLightColor(0, 0) & 0xFFu, 100u);
    EXPECT_NEAR(lights->timelineValueC, 0.0625f, 1e-6f);
    // A zero direction leaves the lighting of the last frame as it was.
    to.direction[1][1][0] = 0.0f;
    std::vector<uint32_t> broken = zelk_test::scene_light_words(from, true);
    const std::vector<uint32_t> zero = zelk_test::scene_light_words(to, true);
    broken.insert(broken.end(), zero.begin(), zero.end());
    Made z(effect_cmn_element(1071, 10.0f, 20.0f, broken));
    // A blend of these records could only give something from 1 to 3, so 42 surviving the frame
    // shows that the intensity was not written, even though the frame was active.
    lights->SetDirLightIntensity(1, 0, 42.0f);
    ASSERT_TRUE(z.Frame(15.0f));
    EXPECT_FLOAT_EQ(lights->GetDirLightIntensity(1, 0), 42.0f);
    // Two records that fill the kind data without ease codes: every channel runs straight between them.
    to.direction[1][1][0] = 3.0f;
    std::vector<uint32_t> plain = zelk_test::scene_light_words(from, true);
    const std::vector<uint32_t> last = zelk_test::scene_light_words(to, true);
    plain.insert(plain.end(), last.begin(), last.end());
    Made s(effect_cmn_element(1071, 10.0f, 20.0f, plain));
    ASSERT_TRUE(s.Frame(15.0f));
    // Halfway from 1 to 3 on a straight line is 2, where the squared ease above gave 1.5.
    EXPECT_FLOAT_EQ(lights->GetDirLightIntensity(1, 0), 2.0f);
    EXPECT_NEAR(lights->timelineValueC, 0.5f, 1e-6f);
}

TEST_F(LightElement, ARunningHeatActionBindsAPointLightByItsLightBinding) {
    // The element is never handed this manager, and the frames below pass no parent, so the
    // binding value can reach the light only through the running heat action.
    auto* hact = new CActionHActManager(kHActManagerAction, 24, 2, kActionNoParent);
    hact->m_lightBinding = 7;
    Made e(effect_cmn_element(1015, 0.0f, 20.0f, PointKind(1.0f)));
    ASSERT_TRUE(e.Frame(1.0f));
    const int32_t id = e.light()->LightId();
    ASSERT_GE(id, 0);
    ASSERT_EQ(lights->lightKeys[0].active, 1u);
    EXPECT_EQ(lights->lightKeys[0].index, uint32_t(id));
    uint32_t words[4];
    std::memcpy(words, lights->lightKeys[0].key, sizeof words);
    // The binding value is repeated in all four words of the 16-byte key.
    for (uint32_t w : words) EXPECT_EQ(w, 7u);
    // A light bound through the heat action is stored as not enabled with the spare field set; the
    // unbound one at the end of the test is enabled.
    EXPECT_EQ(lights->bankTable[id]->desc.enabled, 0u);
    EXPECT_EQ(lights->bankTable[id]->desc.spare, 1u);
    EXPECT_FALSE(e.Frame(25.0f));
    EXPECT_EQ(lights->lightKeys[0].active, 0u);
    // Without a binding value the light is not bound.
    hact->m_lightBinding = -1;
    // Entering the window again makes a new light, and that is when the changed binding value is
    // read.
    ASSERT_TRUE(e.Frame(2.0f));
    EXPECT_EQ(lights->lightKeys[0].active, 0u);
    EXPECT_EQ(lights->bankTable[e.light()->LightId()]->desc.enabled, 1u);
}

TEST_F(LightElement, AnUntaggedPointLightIsReadFromTheSamePlaces) {
    std::vector<uint32_t> kind = PointKind(3.0f, 1u << 25);
    // Only the tag is cleared; every other word keeps its place, so the position, radius and
    // intensity must come out as for a tagged record.
    kind[0] = 0;  // no "v00"
    Made e(effect_cmn_element(1015, 0.0f, 20.0f, kind));
    ASSERT_TRUE(e.Frame(1.0f));
    const int32_t id = e.light()->LightId();
    ASSERT_GE(id, 0);
    EXPECT_FLOAT_EQ(lights->bankTable[id]->desc.light.position[0], 3.0f);
    EXPECT_FLOAT_EQ(lights->bankTable[id]->desc.light.radius, 5.0f);
    EXPECT_FLOAT_EQ(lights->bankTable[id]->desc.light.intensity, 2.0f);
}

TEST(LightEase, CodesShapeTheFraction) {
    struct Case {
        int32_t code;
        float u, want;
    } cases[] = {{1, 0.5f, 0.25f}, {2, 0.5f, 0.0625f}, {3, 0.5f, 0.70710678f}, {4, 0.5f, 1.0f}, {0, 0.5f, 0.5f}, {9, 0.3f, 0.3f}};
    // Codes 1 and 2 are u squared and u to the fourth. Code 4 already gives 1 at the middle of the
    // window, so a shaped fraction of 1 does not mean the window has ended. Code 0 and the
    // unlisted code 9 return u unchanged. The code is printed to name the failing row.
    for (const Case& c : cases) EXPECT_NEAR(EffectLightEase(c.code, c.u), c.want, 1e-3f) << c.code;
}

}  // namespace effect_play_light_test
}  // namespace
