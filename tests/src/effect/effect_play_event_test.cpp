// Elements that run other players: an effect-event element begins and ends its player with its window, and
// a nested event-play element plays the elements of its extra data on its own time base, letting them go
// once its window is left.
#include "src/effect/effect_play_event.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/effect/effect_event_players_weather.h"
#include "src/human_draw.h"
#include "src/shader_set/shader_set.h"
#include "src/wanderer/random15.h"
#include "tests/support/effect_element_writer.h"

namespace {
namespace effect_play_event_test {

using zelk_test::effect_cmn_element;
using zelk_test::effect_element;
using zelk_test::write_effect_elements;

constexpr int32_t kSeaTop = 1060;

struct Made {
    std::vector<uint8_t> bytes;
    CEffectPlayBase* player = nullptr;
    explicit Made(const effect_element& e) : bytes(write_effect_elements({e})), player(CreateEffectPlay(bytes.data())) {}
    ~Made() { DestroyEffectPlay(player); }
    // One frame as an owner runs it: Update only while the element is active.
    void Frame(float t) const {
        if (player->IsActive(t)) player->Update(t, nullptr, nullptr, 0, nullptr, 1);
    }
};

bool SeaTopInForce() { return EffectOverrideFront(g_EffectSeaTopOverrides) != nullptr; }

// The records as the words of an extra-data block.
std::vector<uint32_t> AsWords(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}

TEST(EffectEventElement, ThePlayerBeginsInsideTheWindowAndEndsWhenItIsLeft) {
    Made m(effect_cmn_element(kSeaTop, 10.0f, 20.0f, {0}));
    auto* element = dynamic_cast<CEffectPlayEffectEventPlayer*>(m.player);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->Player(), nullptr);
    m.Frame(5.0f);
    EXPECT_FALSE(SeaTopInForce());
    m.Frame(10.0f);
    EXPECT_TRUE(SeaTopInForce());
    m.Frame(20.0f);  // the end is outside
    EXPECT_FALSE(SeaTopInForce());
    m.Frame(15.0f);  // entered again: begins again
    EXPECT_TRUE(SeaTopInForce());
}

TEST(EffectEventElement, EveryEffectEventTypeMakesItsElementAndAPlayer) {
    for (int32_t type : {1016, 1017, 1032, 1044, 1045, 1051, 1052, 1054, 1057, 1060, 1065, 1069, 1072, 1073, 1076,
                         1078, 1079, 1080, 1081, 1082, 1089}) {
        Made m(effect_cmn_element(type, 0.0f, 1.0f, {0}));
        auto* element = dynamic_cast<CEffectPlayEffectEventPlayer*>(m.player);
        ASSERT_NE(element, nullptr) << type;
        EXPECT_NE(element->Player(), nullptr) << type;
    }
}

TEST(NestedEventPlay, NestedElementsRunOnTheElementsOwnTimeBase) {
    const std::vector<uint8_t> nested = write_effect_elements({effect_cmn_element(kSeaTop, 0.0f, 5.0f, {0})});
    Made m(effect_cmn_element(1050, 10.0f, 30.0f, {0}, AsWords(nested)));
    auto* element = dynamic_cast<CEffectPlayEventPlay*>(m.player);
    ASSERT_NE(element, nullptr);
    m.Frame(9.0f);
    EXPECT_FALSE(SeaTopInForce());
    m.Frame(12.0f);  // nested time 2
    ASSERT_NE(element->Nested(), nullptr);
    EXPECT_EQ(element->Nested()->GetCount(), 1u);
    EXPECT_TRUE(SeaTopInForce());
    m.Frame(16.0f);  // nested time 6: past the nested window
    EXPECT_FALSE(SeaTopInForce());
    m.Frame(11.0f);  // the same nested list plays again from its own time
    EXPECT_TRUE(SeaTopInForce());
    EXPECT_EQ(element->Nested()->GetCount(), 1u);  // read once, not added again
}

TEST(NestedEventPlay, LeavingTheWindowLetsTheNestedElementsGoOnce) {
    const std::vector<uint8_t> nested = write_effect_elements({effect_cmn_element(kSeaTop, 0.0f, 100.0f, {0})});
    Made m(effect_cmn_element(1050, 10.0f, 13.0f, {0}, AsWords(nested)));
    m.Frame(11.0f);
    EXPECT_TRUE(SeaTopInForce());
    m.Frame(14.0f);  // not updated by its owner any more, yet the nested sea top ends
    EXPECT_FALSE(SeaTopInForce());
    m.Frame(12.0f);
    EXPECT_TRUE(SeaTopInForce());
    DestroyEffectPlay(m.player);  // destroying the element ends what its nested players hold
    m.player = nullptr;
    EXPECT_FALSE(SeaTopInForce());
}

TEST(NestedEventPlay, NestedRecordsThatLeaveTheExtraDataAreDropped) {
    std::vector<uint8_t> nested = write_effect_elements({effect_cmn_element(kSeaTop, 0.0f, 100.0f, {0})});
    const uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(nested.data() + 20, &huge, 4);  // a parameter block past the extra data
    Made m(effect_cmn_element(1050, 0.0f, 10.0f, {0}, AsWords(nested)));
    m.Frame(1.0f);
    auto* element = dynamic_cast<CEffectPlayEventPlay*>(m.player);
    ASSERT_NE(element->Nested(), nullptr);
    EXPECT_EQ(element->Nested()->GetCount(), 0u);
    EXPECT_FALSE(SeaTopInForce());
}

// ---- face blood and shadow-map blur, played through their elements

TEST(FaceBlood, WaitsForADrawThenShowsAnAllowedPatternOrThePlainOne) {
    CHumanDraw draw;
    Made e(effect_cmn_element(1073, 0.0f, 10.0f, {0, (1u << 2) | (1u << 5), 0}));
    auto* element = dynamic_cast<CEffectPlayEffectEventPlayer*>(e.player);
    ASSERT_NE(element, nullptr);
    e.Frame(1.0f);  // no draw yet: it stays waiting
    EXPECT_EQ(element->Player()->state, kEffectEventArmed);
    element->SetHumanDraw(&draw);
    struct Case {
        uint32_t caps;
        uint32_t seed;
        int32_t pattern;
    } cases[] = {
        {CHumanDraw::kFaceBloodCapable, 0, 5},  // x = 127: odd picks the second allowed pattern
        {CHumanDraw::kFaceBloodCapable, 1, 2},  // x = 212: even picks the first
        {0, 0, CHumanDraw::kFaceBloodPlainPattern},
    };
    for (const Case& c : cases) {
        draw.m_faceBloodCaps = c.caps;
        draw.m_faceBloodOn = 0;
        g_Random15State = c.seed;
        element->Player()->state = kEffectEventArmed;
        e.Frame(2.0f + float(c.seed) + (c.caps != 0 ? 0.0f : 0.5f));
        EXPECT_EQ(draw.m_faceBloodPattern, c.pattern) << c.seed;
        EXPECT_EQ(draw.m_faceBloodOn, 1);
    }
    // A mask of 0 changes neither the pattern nor the switch.
    CHumanDraw untouched;
    untouched.m_faceBloodPattern = 7;
    Made none(effect_cmn_element(1073, 0.0f, 10.0f, {0, 0, 0}));
    dynamic_cast<CEffectPlayEffectEventPlayer*>(none.player)->SetHumanDraw(&untouched);
    none.Frame(1.0f);
    EXPECT_EQ(dynamic_cast<CEffectPlayEffectEventPlayer*>(none.player)->Player()->state, kEffectEventRunning);
    EXPECT_EQ(untouched.m_faceBloodPattern, 7);
    EXPECT_EQ(untouched.m_faceBloodOn, 0);
}

TEST(FaceBlood, TheGlassesBitPutsGlassesOnOnlyWhenItIsSet) {
    // Glasses clear the draw flags 0x30080 of a character who can wear them; the part itself needs the
    // element table, which the human draw's own tests cover.
    for (const uint32_t word : {0u, 1u}) {
        CHumanDraw draw;
        draw.m_bodyClass = 41;
        draw.m_flags = 0x30080u | 0x4u;
        Made e(effect_cmn_element(1073, 0.0f, 10.0f, {0, 0, word}));
        dynamic_cast<CEffectPlayEffectEventPlayer*>(e.player)->SetHumanDraw(&draw);
        e.Frame(1.0f);
        EXPECT_EQ(draw.m_flags, word != 0 ? 0x4u : 0x30084u) << word;
    }
}

TEST(ShadowmapBlur, TheLaterValueHoldsUntilItEndsThenTheEarlierOneComesBack) {
    CShaderSet shaders;
    CShaderSet* saved = g_pShaderSet;
    g_pShaderSet = &shaders;
    {
        Made first(effect_cmn_element(1069, 0.0f, 100.0f, {0, 3}));
        Made second(effect_cmn_element(1069, 10.0f, 20.0f, {0, 8}));
        first.Frame(1.0f);
        EXPECT_FLOAT_EQ(shaders.ShadowmapBlur(-1.0f), 3.0f);
        second.Frame(11.0f);
        EXPECT_FLOAT_EQ(shaders.ShadowmapBlur(-1.0f), 8.0f);
        second.Frame(25.0f);  // the later one's window is left
        EXPECT_FLOAT_EQ(shaders.ShadowmapBlur(-1.0f), 3.0f);
        second.Frame(12.0f);
        EXPECT_FLOAT_EQ(shaders.ShadowmapBlur(-1.0f), 8.0f);
    }  // destroying both takes their values off the stack
    EXPECT_FLOAT_EQ(shaders.ShadowmapBlur(-1.0f), -1.0f);
    g_pShaderSet = saved;
}

}  // namespace effect_play_event_test
}  // namespace
