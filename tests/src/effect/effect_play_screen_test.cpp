// Screen-effect and shadow elements: one request per entry into the window, its head in whole frames, its
// curves where the extra data puts them, older gradation layouts converted, and the shadow switches held
// for their windows only.
#include "src/effect/effect_play_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_startup_data.h"
#include "src/effect/screen_effect_kinds.h"
#include "src/effect/screen_effect_manager.h"
#include "src/render_target/render_target.h"
#include "tests/support/ccr_block_writer.h"
#include "tests/support/recording_context.h"
#include "tests/support/recording_screen_effects.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "tests/support/effect_element_writer.h"

namespace {
namespace effect_play_screen_test {

using zelk_test::effect_cmn_element;
using zelk_test::effect_element;
using zelk_test::write_effect_elements;

struct Made {
    std::vector<uint8_t> bytes;
    CEffectPlayBase* player = nullptr;
    explicit Made(const effect_element& e) : bytes(write_effect_elements({e})), player(CreateEffectPlay(bytes.data())) {}
    ~Made() { DestroyEffectPlay(player); }
    void Frame(float t) const {
        if (player->IsActive(t)) player->Update(t, nullptr, nullptr, 0, nullptr, 1);
    }
    CEffectPlayScreenEffect* screen() const { return dynamic_cast<CEffectPlayScreenEffect*>(player); }
};

// Extra data: the 24-byte head, parameter words, then curve words.
std::vector<uint32_t> Extra(uint32_t fadeIn, uint32_t fadeOut, uint32_t flags, uint32_t curveBytes, uint32_t paramBytes,
                            uint32_t tailWords = 0, uint32_t sizeWord = 0) {
    std::vector<uint32_t> w = {fadeIn, fadeOut, flags, curveBytes, sizeWord, 0};
    for (uint32_t i = 0; i < paramBytes / 4; ++i) w.push_back(1000 + i);
    for (uint32_t i = 0; i < tailWords; ++i) w.push_back(0);
    return w;
}

class ScreenElement : public ::testing::Test {
protected:
    void SetUp() override { ScreenEffectManagerSlot() = &manager; }
    void TearDown() override { ScreenEffectManagerSlot() = nullptr; }
    zelk_test::RecordingScreenEffects manager;
};

TEST_F(ScreenElement, FadeTimesInTenthsReachTheManagerAsWholeFrames) {
    Made fade(effect_cmn_element(1008, 0.0f, 50.0f, {0}, Extra(25, 34, 0, 0, 16)));
    fade.Frame(1.0f);
    EXPECT_EQ(manager.m_requests, 1u);
    EXPECT_EQ(manager.m_lastRequest.kind, 7);
    EXPECT_EQ(manager.m_lastRequest.head[0], 2u);
    EXPECT_EQ(manager.m_lastRequest.head[1], 3u);
    EXPECT_EQ(manager.m_lastTime, 1.0f);
    uint32_t firstParam = 0;
    std::memcpy(&firstParam, fade.screen()->Params(), 4);
    EXPECT_EQ(firstParam, 1000u);
    fade.Frame(2.0f);  // refreshed, not requested again
    EXPECT_EQ(manager.m_requests, 1u);
    EXPECT_EQ(manager.m_refreshes, 1u);
}

TEST_F(ScreenElement, LeavingAndReEnteringTheWindowMakesASecondRequest) {
    Made blur(effect_cmn_element(1005, 10.0f, 20.0f, {0}, Extra(0, 0, 0, 0, 76)));
    blur.Frame(12.0f);
    const int32_t first = blur.screen()->RequestId();
    EXPECT_GE(first, 0);
    blur.Frame(25.0f);
    EXPECT_EQ(manager.m_stops, 1u);
    EXPECT_EQ(manager.m_lastStopKind, 1);
    EXPECT_EQ(manager.m_lastStopId, first);
    EXPECT_EQ(blur.screen()->RequestId(), -1);
    blur.Frame(15.0f);
    EXPECT_EQ(manager.m_requests, 2u);
    // The 2-D display keeps its request past its end until the element stops.
    Made display(effect_cmn_element(1011, 0.0f, 5.0f, {0}, Extra(0, 0, 0, 0, 76)));
    display.Frame(1.0f);
    display.Frame(9.0f);
    EXPECT_GE(display.screen()->RequestId(), 0);
    const uint32_t stops = manager.m_stops;
    display.player->Stop();
    EXPECT_EQ(manager.m_stops, stops + 1);
    EXPECT_EQ(manager.m_lastStopKind, 10);
}

TEST_F(ScreenElement, CurvesArePassedWhereTheExtraDataPutsThem) {
    struct Case {
        int32_t type;
        uint32_t paramBytes, flags, curveBytes;
        uint32_t tailWords;
        bool curve, mask;
    };
    const Case cases[] = {
        {1001, 320, 3, 0, 8, true, true},    // both flags, a curve of 0 bytes: the mask follows the record
        {1001, 320, 3, 8, 8, true, true},    // the mask follows the curve
        {1001, 320, 2, 8, 8, false, true},   // a mask without a curve lies right behind the record
        {1001, 320, 3, 8, 7, true, false},   // a mask that would leave the data is not taken
        {1005, 76, 1, 8, 8, true, false},    // only the curve
        {1008, 16, 3, 8, 8, true, false},    // a fade has no mask
        {1001, 320, 1, 40, 8, false, false}, // a curve longer than the data is not taken
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> words = Extra(0, 0, c.flags, c.curveBytes, c.paramBytes, c.tailWords);
        const uint32_t curveWords = (c.flags & 1) != 0 ? c.curveBytes / 4 : 0;
        const uint32_t maskWord = 6 + c.paramBytes / 4 + curveWords;
        // The mask's value, stored big-endian like the curve words the element brings to host order.
        if (maskWord + 5 < words.size()) words[maskWord + 5] = __builtin_bswap32(0xABCDu);
        manager.m_curve = nullptr;
        manager.m_hasMask = false;
        Made m(effect_cmn_element(c.type, 0.0f, 10.0f, {0}, words));
        ASSERT_NE(m.screen(), nullptr) << c.type;
        m.Frame(1.0f);
        const auto* extra = static_cast<const uint8_t*>(m.screen()->Data().extra);
        EXPECT_EQ(manager.m_curve, c.curve ? extra + 24 + c.paramBytes : nullptr) << c.type << " " << c.flags;
        EXPECT_EQ(manager.m_hasMask, c.mask) << c.type << " " << c.flags;
        if (c.mask) {
            EXPECT_EQ(manager.m_mask.value, 0xABCDu) << c.type;
        }
    }
}

TEST_F(ScreenElement, ParametersThatLeaveTheExtraDataMakeNoRequest) {
    Made cut(effect_cmn_element(1001, 0.0f, 10.0f, {0}, Extra(0, 0, 0, 0, 100)));  // 320 bytes announced by the kind
    cut.Frame(1.0f);
    EXPECT_EQ(manager.m_requests, 0u);
    Made none(effect_cmn_element(1006, 0.0f, 10.0f, {0}));
    none.Frame(1.0f);
    EXPECT_EQ(manager.m_requests, 0u);
}

TEST(Gradation, AnOlderLayoutShowsItsColourGroupThreeTimes) {
    struct Case {
        uint32_t bytes;
        uint32_t tailFrom;
    };
    for (const Case c : {Case{164, 160}, Case{172, 168}, Case{140, 0}}) {
        std::vector<uint8_t> old(c.bytes);
        for (uint32_t i = 0; i < c.bytes; ++i) old[i] = uint8_t(i * 7 + 1);
        uint8_t out[kGradationParamBytes];
        ASSERT_TRUE(ConvertGradationParams(old.data(), c.bytes, out)) << c.bytes;
        EXPECT_EQ(std::memcmp(out, old.data(), 92), 0) << c.bytes;
        EXPECT_EQ(std::memcmp(out + 96, old.data() + 92, 16), 0) << c.bytes;
        EXPECT_EQ(std::memcmp(out + 176, out + 92, 80), 0) << c.bytes;
        EXPECT_EQ(std::memcmp(out + 260, out + 92, 80), 0) << c.bytes;
        uint32_t tail = 0, expected = 0;
        std::memcpy(&tail, out + 256, 4);
        if (c.tailFrom != 0) std::memcpy(&expected, old.data() + c.tailFrom, 4);
        EXPECT_EQ(tail, expected) << c.bytes;
    }
    uint8_t out[kGradationParamBytes];
    EXPECT_FALSE(ConvertGradationParams(nullptr, 200, out));
    EXPECT_EQ(OldGradationBytes(344), 0u);
    // The defaults: the first word 1, a stop's first values 128 and 255, its two halves 0.5.
    std::memset(out, 0, sizeof out);
    ResetGradationParams(out);
    int32_t first = 0, stopA = 0, stopB = 0;
    float half = 0.0f;
    std::memcpy(&first, out, 4);
    std::memcpy(&stopA, out + 180, 4);
    std::memcpy(&stopB, out + 184, 4);
    std::memcpy(&half, out + 196, 4);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(stopA, 128);
    EXPECT_EQ(stopB, 255);
    EXPECT_EQ(half, 0.5f);
}

TEST_F(ScreenElement, AnOlderGradationBlockIsConvertedBeforeItIsRequested) {
    std::vector<uint32_t> extra = Extra(0, 0, 0, 0, 164, 0, 164);
    Made m(effect_cmn_element(1010, 0.0f, 10.0f, {0}, extra));
    m.Frame(1.0f);
    ASSERT_EQ(manager.m_requests, 1u);
    EXPECT_EQ(std::memcmp(m.screen()->Params() + 176, m.screen()->Params() + 92, 80), 0);
}

// A gradation's curve follows its parameters, whichever layout they have: right behind an older 140-, 164-
// or 172-byte block, behind 344 bytes otherwise. It is stored big-endian and reaches the manager in host order.
TEST_F(ScreenElement, AGradationsCurveFollowsItsOwnLayoutAndReachesTheManagerInHostOrder) {
    struct Case {
        uint32_t sizeWord, paramBytes;
    };
    const Case cases[] = {{140, 140}, {164, 164}, {172, 172}, {0, 344}};
    const uint32_t curve[3] = {0x11223344u, 7u, 0x3F800000u};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeWord);
        std::vector<uint32_t> extra = Extra(0, 0, 1, sizeof curve, c.paramBytes, 0, c.sizeWord);
        for (const uint32_t w : curve) extra.push_back(__builtin_bswap32(w));
        manager.m_curve = nullptr;
        Made m(effect_cmn_element(1010, 0.0f, 10.0f, {0}, extra));
        ASSERT_NE(m.screen(), nullptr);
        m.Frame(1.0f);
        ASSERT_EQ(manager.m_requests, 1u);
        manager.m_requests = 0;
        const auto* data = static_cast<const uint8_t*>(m.screen()->Data().extra);
        ASSERT_EQ(manager.m_curve, data + 24 + c.paramBytes);
        uint32_t got[3];
        std::memcpy(got, manager.m_curve, sizeof got);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], curve[k]) << k;
        // The parameters themselves are not byte-swapped with the curve.
        uint32_t first = 0;
        std::memcpy(&first, data + 24, 4);
        EXPECT_EQ(first, 1000u);
    }
}

TEST(ShadowSwitches, EachSwitchHoldsOnlyForItsWindow) {
    {
        Made far(effect_cmn_element(1062, 5.0f, 10.0f, {0}));
        far.Frame(6.0f);
        EXPECT_EQ(g_EffectFarShadowSwitch, 1);
        far.Frame(11.0f);
        EXPECT_EQ(g_EffectFarShadowSwitch, 0);
        far.Frame(7.0f);
        EXPECT_EQ(g_EffectFarShadowSwitch, 1);
    }
    EXPECT_EQ(g_EffectFarShadowSwitch, 0);  // destroyed: off
    Made off(effect_cmn_element(1022, 5.0f, 10.0f, {0}));
    off.Frame(6.0f);
    EXPECT_EQ(StageShadowOffSwitch, 1);
    off.Frame(12.0f);
    EXPECT_EQ(StageShadowOffSwitch, 0);
    off.Frame(7.0f);  // once left, it stays off for good
    EXPECT_EQ(StageShadowOffSwitch, 0);
}

TEST(Ripple, TheRippleElementOnlyOccupiesItsWindow) {
    Made ripple(effect_cmn_element(1034, 2.0f, 4.0f, {0}));
    ASSERT_NE(dynamic_cast<CEffectPlayRipple*>(ripple.player), nullptr);
    EXPECT_FALSE(ripple.player->IsActive(1.0f));
    EXPECT_TRUE(ripple.player->IsActive(2.0f));
    EXPECT_FALSE(ripple.player->IsActive(4.0f));
}

// The colour correction while a mission's heat action plays: every frame's copy is adapted for the heat
// action, and on the two stages with their own heat-action grading a block that does not ask to stay
// (first word bit 9) is not requested at all.
class ScreenElementInHeatAction : public ScreenElement {
protected:
    void SetUp() override {
        ScreenElement::SetUp();
        saved = g_pActionManager;
        g_pActionManager = &actions;
        savedMission = MissionAttributeStandIn;
        MissionAttributeStandIn = 1u << 30;
        hact = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
        ASSERT_NE(hact, nullptr);
        hact->m_state = eHActPlay;
        stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
        ASSERT_NE(stage, nullptr);
    }
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = saved;
        MissionAttributeStandIn = savedMission;
        ScreenElement::TearDown();
    }
    static std::vector<uint32_t> Correction(uint32_t firstWord) {
        std::vector<uint32_t> w = Extra(0, 0, 0, 0, 320);
        w[6] = firstWord;
        return w;
    }
    CActionManager actions;
    CActionManager* saved = nullptr;
    uint32_t savedMission = 0;
    CActionHActManager* hact = nullptr;
    CActionStage* stage = nullptr;
};

TEST_F(ScreenElementInHeatAction, OwnGradingStagesSkipACorrectionThatDoesNotAskToStay) {
    struct Case {
        int32_t stageId;
        uint32_t firstWord;
        bool requested;
    } cases[] = {{34, 0, false}, {68, 0x100, false}, {34, 0x200, true}, {68, 0x200, true}, {35, 0, true}};
    for (const Case& c : cases) {
        stage->m_stageId = c.stageId;
        const uint32_t requests = manager.m_requests;
        Made e(effect_cmn_element(1001, 0.0f, 10.0f, {0}, Correction(c.firstWord)));
        e.Frame(1.0f);
        EXPECT_EQ(manager.m_requests - requests, c.requested ? 1u : 0u) << c.stageId << " " << c.firstWord;
    }
}

TEST_F(ScreenElementInHeatAction, ACorrectionNamingAPresetTakesThePresetsLookOnlyDuringTheHeatAction) {
    // Preset 1 is region 13: a stage block whose scAmount is 0.5.
    zelk_test::CcrBlock preset;
    preset.params.scAmount = 0.5f;
    std::vector<uint8_t> block = zelk_test::WriteCcrBlock(preset, 2);
    ASSERT_EQ(manager.SetColorCorrectData(13, block.data(), uint32_t(block.size())), 0);
    std::vector<uint32_t> words = Correction(0x200 | 0x2);  // stays on its stage; blends scAmount
    words[6 + 2] = 0;          // scAmount 0 as stored
    words[6 + 76] = 1;         // the preset number in the probe-blend word
    for (bool during : {true, false}) {
        hact->m_state = during ? eHActPlay : eHActIdle;
        Made e(effect_cmn_element(1001, 0.0f, 10.0f, {0}, words));
        e.Frame(1.0f);
        ASSERT_FALSE(manager.m_lastRequest.record.empty());
        ColorCorrectParams asked;
        std::memcpy(&asked, manager.m_lastRequest.record.data(), sizeof asked);
        EXPECT_FLOAT_EQ(asked.scAmount, during ? 0.5f : 0.0f) << during;
        EXPECT_GE(e.screen()->RequestId(), 0);
    }
}

TEST_F(ScreenElement, TheScreenPointIsTheProjectedPositionLessAHalf) {
    auto context = std::make_unique<vqd::render_context>();
    std::memset(&context->transform.view_projection, 0, sizeof context->transform.view_projection);
    for (int i = 0; i < 4; ++i) context->transform.view_projection.m[i][i] = 1.0f;
    vqd::render_context* previous = vqd::gs_current_render_context();
    vqd::gs_set_current_render_context(context.get());
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    stack->push();
    stack->load_identity();
    stack->top[12] = 0.2f;
    stack->top[13] = 0.4f;
    Made point(effect_cmn_element(1028, 0.0f, 10.0f, {0}));
    point.Frame(1.0f);
    stack->pop();
    vqd::gs_set_current_render_context(previous);
    EXPECT_NEAR(EffectScreenAnchor()[0], 0.1f, 1e-6f);
    EXPECT_NEAR(EffectScreenAnchor()[1], -0.2f, 1e-6f);
    EXPECT_EQ(manager.m_requests, 0u);
    std::memset(EffectScreenAnchor(), 0, 4 * sizeof(float));
}

// A gradation with its shift flag moves its vignette by the start-up screen anchor, scaled to half the
// target: the anchor the screen-point element writes.
TEST(ScreenAnchor, TheGradationShiftsByTheStartupAnchor) {
    CScreenEffectManager screens;
    CScreenEffectManager*& slot = ScreenEffectManagerSlot();
    CScreenEffectManager* previous = slot;
    slot = &screens;
    GradationParams frame;
    frame.flags = 0x10 | 0x80;  // one vignette layer, shifted by the anchor
    ASSERT_GE(screens.RequestStatic(kScreenEffectGradation, &frame), 0);
    screens.Update();
    auto firstX = [&](float ax, float ay) {
        float* anchor = EffectScreenAnchor();
        anchor[0] = ax, anchor[1] = ay;
        zelk_test::recording_context recording;
        screens.DrawEffect(kScreenEffectGradation);
        const std::vector<zelk_test::recorded_draw> draws = recording.draws();
        float xy[2] = {};
        if (!draws.empty() && draws[0].vertices.size() >= 8) std::memcpy(xy, draws[0].vertices.data(), sizeof xy);
        return std::pair<float, float>(xy[0], xy[1]);
    };
    const std::pair<float, float> still = firstX(0.0f, 0.0f);
    const std::pair<float, float> moved = firstX(0.1f, -0.2f);
    std::memset(EffectScreenAnchor(), 0, 4 * sizeof(float));
    const float w = CRenderTarget::GetCurrentWidth(), h = CRenderTarget::GetCurrentHeight();
    ASSERT_GT(w, 0.0f);
    EXPECT_FLOAT_EQ(moved.first - still.first, 0.5f * w * 0.1f);
    EXPECT_FLOAT_EQ(moved.second - still.second, 0.5f * h * -0.2f);
    screens.StopAll(kScreenEffectGradation);
    slot = previous;
}

}  // namespace effect_play_screen_test
}  // namespace
