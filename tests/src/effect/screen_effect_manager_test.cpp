#include "src/effect/screen_effect_manager.h"

#include <gtest/gtest.h>

#include "src/camera/camera_area_ranges.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "port/ao_composite.h"
#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "src/action/framework_actions.h"
#include "src/camera/camera_first_person.h"
#include "src/file/file_stage_area.h"
#include "src/hact/hact_manager.h"
#include "src/stage/stage_area.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/effect_haze.h"
#include "src/effect/weather_managers.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/mission/mission_flags.h"
#include "src/scene/scene_coverage.h"
#include "src/render_target/render_target.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"
#include "tests/support/ccr_block_writer.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/stage_area_writer.h"
#include "tests/support/empty_stage_area_io.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/recording_context.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/screen_effect_entry_writer.h"
#include "src/effect/effect_play.h"
#include "tests/src/effect/screen_effect_fixture.h"

namespace {

using screen_effect_fixture::ScreenEffects;

const FadeParams kBlack;  // the animation default: opaque black

TEST_F(ScreenEffects, AThirtyThirdRequestIsRefusedAndAFreedSlotIsTakenFirst) {
    for (int32_t n = 0; n < kScreenEffectSlots; ++n)
        ASSERT_EQ(manager.Request(kScreenEffectFade, ScreenEffectTiming(), &kBlack, 0.0f, 10.0f), n);
    EXPECT_EQ(manager.Request(kScreenEffectFade, ScreenEffectTiming(), &kBlack, 0.0f, 10.0f), -1);
    EXPECT_EQ(manager.RequestStatic(kScreenEffectFade, &kBlack), -1);
    manager.StopRequest(kScreenEffectFade, 5);
    EXPECT_EQ(manager.Effect(kScreenEffectFade)->Slot(5), nullptr);
    EXPECT_EQ(manager.Request(kScreenEffectFade, ScreenEffectTiming(), &kBlack, 0.0f, 10.0f), 5);
}

TEST_F(ScreenEffects, KindsAndSlotsOutsideTheirTablesAreLeftAlone) {
    ASSERT_EQ(manager.Request(kScreenEffectFade, ScreenEffectTiming(), &kBlack, 0.0f, 10.0f), 0);
    for (int32_t k : {-1, 12, 100}) {
        EXPECT_EQ(manager.CreateEffect(k), nullptr) << k;
        EXPECT_EQ(manager.Request(k, ScreenEffectTiming(), &kBlack, 0.0f, 1.0f), -1) << k;
        manager.ResetEffect(k);
        manager.StopRequest(k, 0);
        EXPECT_EQ(manager.GetWeight(k, 0), 0.0f) << k;
    }
    const ScreenEffectTiming t{5, 5, 0, 0, 0};
    for (int32_t n : {-1, 32, 1000}) {
        manager.UpdateRequest(kScreenEffectFade, n, t, &kBlack, 0.0f, 1.0f);
        manager.SetParam(kScreenEffectFade, n, 1.0f);
        manager.FadeOut(kScreenEffectFade, n, 3.0f);
        manager.SetCurveAndMask(kScreenEffectFade, n, nullptr, nullptr);
        manager.StopRequest(kScreenEffectFade, n);
        EXPECT_EQ(manager.GetWeight(kScreenEffectFade, n), 0.0f) << n;
    }
    EXPECT_NE(manager.Effect(kScreenEffectFade)->Slot(0), nullptr);  // the one real slot is untouched
}

TEST_F(ScreenEffects, FadeLengthsReadFromDataAreTruncatedWithoutOverflow) {
    struct Case {
        float fade;
        uint32_t frames;
    };
    const Case cases[] = {{std::nanf(""), 0}, {-5.0f, 0}, {2.9f, 2}, {1e30f, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        const int32_t n = manager.Transition(kScreenEffectFade, &kBlack, 0.0f, c.fade);
        ASSERT_GE(n, 0) << c.fade;
        EXPECT_EQ(manager.Effect(kScreenEffectFade)->Slot(n)->timing.fadeIn, c.frames) << c.fade;
        manager.FadeOut(kScreenEffectFade, n, c.fade);
        EXPECT_EQ(manager.Effect(kScreenEffectFade)->Slot(n)->timing.fadeOut, c.frames) << c.fade;
        manager.StopAll(kScreenEffectFade);
    }
}

TEST_F(ScreenEffects, FadeInHoldsAtFullWeightAndFadeOutLetsItFallAndFree) {
    const int32_t n = manager.FadeIn(kScreenEffectFade, &kBlack, 0.0f, 4.0f, 0);
    ASSERT_EQ(n, 0);
    std::vector<float> weights;
    for (int i = 0; i < 6; ++i) weights.push_back(FadeAlphaAfterUpdate());
    EXPECT_EQ(weights, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(manager.Effect(kScreenEffectFade)->Slot(n)->time, 4.0f);  // frozen at the fade-in's end
    manager.FadeOut(kScreenEffectFade, n, 3.0f);
    EXPECT_FLOAT_EQ(manager.Effect(kScreenEffectFade)->Slot(n)->end, 8.0f);
    weights.clear();
    for (int i = 0; i < 4; ++i) weights.push_back(FadeAlphaAfterUpdate());
    EXPECT_FLOAT_EQ(weights[0], 1.0f);
    EXPECT_NEAR(weights[1], 2.0f / 3.0f, 1e-6);
    EXPECT_NEAR(weights[2], 1.0f / 3.0f, 1e-6);
    EXPECT_FLOAT_EQ(weights[3], 0.0f);
    manager.Update();
    EXPECT_EQ(manager.Effect(kScreenEffectFade)->Slot(n), nullptr);
}

TEST_F(ScreenEffects, ATransitionRampsAndThenBecomesTheKindsRestingLook) {
    manager.ResetEffect(kScreenEffectClip);
    const ClipParams to{0.5f, 200.0f};
    const int32_t n = manager.Transition(kScreenEffectClip, &to, 0.0f, 3.0f);
    ASSERT_EQ(n, 0);
    EXPECT_FLOAT_EQ(manager.Effect(kScreenEffectClip)->Slot(n)->end, 103.0f);
    manager.Update();
    manager.Update();
    EXPECT_NE(manager.Effect(kScreenEffectClip)->Slot(n), nullptr);
    manager.Update();  // the counter reaches start + fade
    EXPECT_EQ(manager.Effect(kScreenEffectClip)->Slot(n), nullptr);
    ClipParams rest;
    manager.Effect(kScreenEffectClip)->GetParams(&rest);
    EXPECT_FLOAT_EQ(rest.nearClip, 0.5f);
    EXPECT_FLOAT_EQ(rest.farClip, 200.0f);
}

TEST_F(ScreenEffects, AStaticAnimationHasFullWeightForeverAndLocksOutDrivenPositions) {
    const int32_t driven = manager.Request(kScreenEffectFade, ScreenEffectTiming(), &kBlack, 0.0f, 10.0f);
    const int32_t fixed = manager.RequestStatic(kScreenEffectFade, &kBlack);
    for (int i = 0; i < 300; ++i) manager.Update();
    EXPECT_FLOAT_EQ(manager.GetWeight(kScreenEffectFade, fixed), 1.0f);
    manager.SetParam(kScreenEffectFade, driven, 5.0f);
    EXPECT_FLOAT_EQ(manager.GetWeight(kScreenEffectFade, driven), 0.0f);
    manager.StopRequest(kScreenEffectFade, fixed);
    manager.Update();
    manager.SetParam(kScreenEffectFade, driven, 5.0f);
    EXPECT_FLOAT_EQ(manager.GetWeight(kScreenEffectFade, driven), 1.0f);
}

TEST(ScreenEffectAnimation, EvaluateFollowsTheFadesOrTheCurve) {
    static const uint8_t kCurve[3] = {0, 255, 51};
    static const uint8_t kOne[1] = {102};
    struct Case {
        ScreenEffectTiming timing;
        const uint8_t* curve;
        float start, end, x;
        float weight;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, nullptr, 0, 10, 0.0f, 1.0f},       // no fade-in: full at once, no division
        {{4, 0, 0, 0, 0}, nullptr, 0, 10, 1.0f, 0.25f},
        {{0, 4, 0, 0, 0}, nullptr, 0, 10, 9.0f, 0.25f},
        {{6, 6, 0, 0, 0}, nullptr, 0, 10, 5.0f, 5.0f / 6.0f},  // overlapping fades: the fade-in decides
        {{0, 0, 0, 0, 0}, nullptr, 0, 10, 11.0f, 0.0f},
        {{0, 0, 1, 3, 0}, kCurve, 0, 10, 5.0f, 1.0f},          // index 1 of 0..2
        {{0, 0, 1, 3, 0}, kCurve, 0, 10, 10.0f, 0.2f},
        {{0, 0, 1, 3, 0}, kCurve, 0, 10, 11.0f, 0.0f},         // outside the window the curve is not read
        {{0, 0, 1, 1, 0}, kOne, 0, 10, 7.0f, 0.4f},            // a one-entry curve always reads its entry
        {{0, 0, 1, 0, 0}, kCurve, 0, 10, 5.0f, 0.0f},          // an empty curve gives nothing
        {{0, 0, 1, 3, 0}, kCurve, 4, 4, 4.0f, 0.0f},           // a window of no length gives nothing
    };
    for (const Case& c : cases) {
        CScreenEffectAnimationOf<FadeParams> a;
        a.SetTiming(c.timing, c.start, c.end);
        a.SetCurveAndMask(c.curve, nullptr);
        a.Evaluate(c.x);
        EXPECT_NEAR(a.weight, c.weight, 1e-6) << c.x << " " << c.timing.fadeIn << " " << c.timing.curveLength;
    }
}

TEST_F(ScreenEffects, AStopOnAFrozenFrameWaitsForTheNextTickingFrame) {
    const int32_t n = manager.Request(kScreenEffectFade, ScreenEffectTiming(), &kBlack, 0.0f, 10.0f);
    actions.m_gameSpeed = 0;
    manager.StopRequest(kScreenEffectFade, n);
    ASSERT_NE(manager.Effect(kScreenEffectFade)->Slot(n), nullptr);
    EXPECT_EQ(manager.Effect(kScreenEffectFade)->Slot(n)->stopRequested, 1);
    actions.m_gameSpeed = 1;
    manager.Update();
    EXPECT_EQ(manager.Effect(kScreenEffectFade)->Slot(n), nullptr);
    // On a ticking frame the stop is at once.
    const int32_t m = manager.Request(kScreenEffectFade, ScreenEffectTiming(), &kBlack, 0.0f, 10.0f);
    manager.StopRequest(kScreenEffectFade, m);
    EXPECT_EQ(manager.Effect(kScreenEffectFade)->Slot(m), nullptr);
}

// With a heat-action manager that is not playing anything, a stop is at once even on a frozen frame; while a
// heat action plays, a frozen frame only flags the slot, and a ticking one removes it at once.
TEST_F(ScreenEffects, AStopWithAnIdleHeatActionManagerIsAtOnceEvenOnAFrozenFrame) {
    auto* hacts = new CActionHActManager(kHActManagerAction, 24, 2, kActionNoParent);
    ASSERT_EQ(GetHActManager(), hacts);
    struct Case {
        int32_t state;
        int32_t gameSpeed;
        bool removedAtOnce;
    };
    const Case cases[] = {
        {eHActNotStarted, 0, true},
        {eHActIdle, 0, true},
        {eHActPlay, 0, false},
        {eHActPlay, 1, true},
    };
    for (const Case& c : cases) {
        hacts->m_state = c.state;
        actions.m_gameSpeed = 1;
        const int32_t n = manager.Request(kScreenEffectFade, ScreenEffectTiming(), &kBlack, 0.0f, 10.0f);
        ASSERT_GE(n, 0);
        actions.m_gameSpeed = c.gameSpeed;
        manager.StopRequest(kScreenEffectFade, n);
        const CScreenEffectAnimation* slot = manager.Effect(kScreenEffectFade)->Slot(n);
        EXPECT_EQ(slot == nullptr, c.removedAtOnce) << c.state << " " << c.gameSpeed;
        if (slot != nullptr) {
            EXPECT_EQ(slot->stopRequested, 1) << c.state;
        }
        actions.m_gameSpeed = 1;
        hacts->m_state = eHActIdle;
        manager.Update();  // a flagged slot goes on the next ticking frame
        EXPECT_EQ(manager.Effect(kScreenEffectFade)->Slot(n), nullptr) << c.state;
    }
}

TEST_F(ScreenEffects, AtTheFixedHalfRateOnlyBlurAndClipAdvanceOnTheUnpacedFrames) {
    Brix::graphics_settings::instance().set_fps_mode(0, false);
    ASSERT_TRUE(ScreenEffectFixedRateFrame());
    ASSERT_FALSE(ScreenEffectPacedFrame());
    const BlurParams blur;
    const ClipParams clip;
    const ScreenEffectTiming t{10, 0, 0, 0, 0};
    for (int32_t k : {kScreenEffectBlur, kScreenEffectClip, kScreenEffectFade}) {
        const void* record = k == kScreenEffectBlur ? static_cast<const void*>(&blur)
                             : k == kScreenEffectClip ? static_cast<const void*>(&clip)
                                                      : static_cast<const void*>(&kBlack);
        ASSERT_EQ(manager.RequestTimed(k, t, record, 0.0f, 100.0f, 0), 0) << k;
    }
    manager.Update();
    EXPECT_FLOAT_EQ(manager.Effect(kScreenEffectBlur)->Slot(0)->time, 1.0f);
    EXPECT_FLOAT_EQ(manager.Effect(kScreenEffectClip)->Slot(0)->time, 1.0f);
    EXPECT_FLOAT_EQ(manager.Effect(kScreenEffectFade)->Slot(0)->time, 0.0f);
}

TEST_F(ScreenEffects, AResetOfTheSceneKeepsColourAndFocusAnimationsAndAFullResetDoesNot) {
    const ColorCorrectParams look;
    const FocusBlurParams focus;
    manager.RequestStatic(kScreenEffectColorCorrect, &look);
    manager.RequestStatic(kScreenEffectFocusBlur, &focus);
    manager.RequestStatic(kScreenEffectFade, &kBlack);
    manager.ccApplied = 1;
    manager.ResetScene();
    EXPECT_NE(manager.Effect(kScreenEffectColorCorrect)->Head(), nullptr);
    EXPECT_NE(manager.Effect(kScreenEffectFocusBlur)->Head(), nullptr);
    EXPECT_EQ(manager.Effect(kScreenEffectFade)->Head(), nullptr);
    EXPECT_EQ(manager.ccApplied, 0);
    manager.ResetAll();
    EXPECT_EQ(manager.Effect(kScreenEffectColorCorrect)->Head(), nullptr);
    EXPECT_EQ(manager.Effect(kScreenEffectFocusBlur)->Head(), nullptr);
    // The stage's look comes back once the stage is loaded.
    const int32_t stage = 0;
    (void)stage;
    ASSERT_NE(LoadedStage(), nullptr);
    manager.Update();
    EXPECT_EQ(manager.ccApplied, 1);
    EXPECT_EQ(manager.haveStageColorCorrect, 1);
}

// A colour-correction volume spans the box between its two corners on x and z, whichever corner is the larger,
// at any height; the first volume holding the player answers with its tag. Only tags 0 and 1 are kept, at
// most sixteen volumes, and the stage's clearing forgets them.
TEST_F(ScreenEffects, AColourVolumeAnswersItsTagForAPlayerBetweenItsCorners) {
    manager.EnsureEffect(kScreenEffectColorCorrect);
    CScreenEffectColorCorrect* cc = manager.ColorCorrect();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->FindVolume(), -1) << "no player";
    const float a0[3] = {10, 0, 20}, b0[3] = {6, 5, 12};    // x 6..10, z 12..20
    const float a1[3] = {-4, 0, -4}, b1[3] = {4, 0, 4};     // the corners the other way round
    const float a2[3] = {9, 0, 16}, b2[3] = {14, 0, 18};    // overlaps the first
    const float far0[3] = {100, 0, 100}, far1[3] = {110, 0, 110};
    cc->AddVolume(a0, b0, 1);
    cc->AddVolume(a1, b1, 0);
    cc->AddVolume(a2, b2, 0);
    cc->AddVolume(far0, far1, 2);  // not a tag the volumes keep
    EXPECT_EQ(cc->volumeCount, 3);
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    struct Case {
        float at[3];
        int32_t tag;
    };
    const Case cases[] = {
        {{8, 100, 16}, 1},     // the middle, far above
        {{10, 0, 20}, 1},      // a corner
        {{6, 0, 12}, 1},       // the other corner
        {{5.9f, 0, 16}, -1},
        {{8, 0, 20.1f}, -1},
        {{9.5f, 0, 17}, 1},    // in both: the first added
        {{12, 0, 17}, 0},
        {{0, 0, 0}, 0},
        {{-4.5f, 0, 0}, -1},
        {{105, 0, 105}, -1},   // the refused tag
    };
    for (const Case& c : cases) {
        player.SetPositionRaw(EntityVec4{c.at[0], c.at[1], c.at[2], 1.0f});
        EXPECT_EQ(cc->FindVolume(), c.tag) << c.at[0] << " " << c.at[1] << " " << c.at[2];
    }
    for (int32_t i = cc->volumeCount; i < CScreenEffectColorCorrect::kVolumes; ++i) cc->AddVolume(a1, b1, 0);
    cc->AddVolume(far0, far1, 1);  // a seventeenth
    EXPECT_EQ(cc->volumeCount, CScreenEffectColorCorrect::kVolumes);
    player.SetPositionRaw(EntityVec4{105, 0, 105, 1.0f});
    EXPECT_EQ(cc->FindVolume(), -1);
    player.SetPositionRaw(EntityVec4{8, 0, 16, 1.0f});
    cc->ClearRegions();
    EXPECT_EQ(cc->FindVolume(), -1);
    cc->AddVolume(far0, far1, 1);
    player.SetPositionRaw(EntityVec4{105, 0, 105, 1.0f});
    EXPECT_EQ(cc->FindVolume(), 1) << "room again after the clearing";
}

// ---- the stage's colour-correction blocks

TEST_F(ScreenEffects, BlocksRegisterByTheirVersionAndKeepOnlyTheWordsTheyCarry) {
    zelk_test::CcrBlock b;
    b.params.hlsShift = 0.25f;
    b.params.glowScale[2] = 3.0f;
    b.params.probeBlend = 0.5f;
    b.params.regionFade = 30.0f;
    b.params.coverageThreshold = 40.0f;
    struct Case {
        uint32_t version;
        float glowScale, probeBlend, threshold;
    };
    const Case cases[] = {{0, 1.0f, 0.0f, -1.0f}, {1, 1.0f, 0.0f, -1.0f}, {2, 3.0f, 0.5f, 40.0f}};
    for (const Case& c : cases) {
        std::vector<uint8_t> block = zelk_test::WriteCcrBlock(b, c.version);
        ASSERT_EQ(manager.SetColorCorrectData(0, block.data(), uint32_t(block.size())), 0) << c.version;
        const ColorCorrectParams& saved = manager.stageColorCorrect;
        EXPECT_EQ(saved.flags, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(saved.hlsShift, 0.25f) << c.version;
        EXPECT_FLOAT_EQ(saved.glowScale[2], c.glowScale) << c.version;
        EXPECT_FLOAT_EQ(saved.probeBlend, c.probeBlend) << c.version;
        EXPECT_FLOAT_EQ(saved.coverageThreshold, c.threshold) << c.version;
        EXPECT_EQ(manager.ColorCorrect()->regions[0], block.data() + (c.version == 0 ? 0 : 16));
        manager.ColorCorrect()->ClearRegions();
    }
}

TEST_F(ScreenEffects, ASecondRegistrationOfTheSameBlockDoesNotSwapItBack) {
    zelk_test::CcrBlock b;
    b.params.scAmount = 0.75f;
    b.headerWords[3] = 77;  // what a header read in the wrong order would answer with
    std::vector<uint8_t> block = zelk_test::WriteCcrBlock(b, 2);
    ASSERT_EQ(manager.SetColorCorrectData(4, block.data(), uint32_t(block.size())), 0);
    ASSERT_EQ(manager.SetColorCorrectData(4, block.data(), uint32_t(block.size())), 0);
    ColorCorrectParams r;
    ASSERT_TRUE(manager.ColorCorrect()->RegionRecord(4, r, 0xFFFFFFFFu));
    EXPECT_FLOAT_EQ(r.scAmount, 0.75f);
    EXPECT_FLOAT_EQ(r.glowSigma, 12.0f);
    // The block already converted serves another region too.
    ASSERT_EQ(manager.SetColorCorrectData(5, block.data(), uint32_t(block.size())), 0);
    ASSERT_TRUE(manager.ColorCorrect()->RegionRecord(5, r, 0xFFFFFFFFu));
    EXPECT_FLOAT_EQ(r.scAmount, 0.75f);
}

TEST_F(ScreenEffects, BadBlocksAndRegionsAreRefused) {
    zelk_test::CcrBlock b;
    b.headerWords[3] = 77;
    std::vector<uint8_t> other = zelk_test::WriteCcrBlock(b, 3);
    EXPECT_EQ(manager.SetColorCorrectData(1, other.data(), uint32_t(other.size())), 77);  // unknown version
    std::vector<uint8_t> v2 = zelk_test::WriteCcrBlock(b, 2);
    EXPECT_EQ(manager.SetColorCorrectData(1, v2.data(), 100), 77);  // the body would leave the block
    EXPECT_EQ(manager.SetColorCorrectData(1, v2.data(), 8), -1);    // no room for a header
    EXPECT_EQ(manager.SetColorCorrectData(16, v2.data(), uint32_t(v2.size())), -1);
    EXPECT_EQ(manager.SetColorCorrectData(-1, v2.data(), uint32_t(v2.size())), -1);
    EXPECT_EQ(manager.SetColorCorrectData(1, nullptr, 284), -1);
    for (const uint8_t* r : manager.ColorCorrect()->regions) EXPECT_EQ(r, nullptr);
    EXPECT_EQ(manager.haveStageColorCorrect, 0);
}

// The stage's area records from the parsed file, an empty area of each name, and a camera manager whose current
// camera is a static camera, which is returned (null when the manager could not be made).
CCameraStatic* StageAreasAndCamera(CActionStage* stage, CFileStageArea& file, std::initializer_list<const char*> names) {
    stage->streaming.areaFile = &file;
    for (const char* name : names) {
        stage::StageProfileEntry entry;
        entry.name = name;
        stage->streaming.AddArea(std::make_unique<stage::CStageArea>(
            &stage->streaming, "ST_TEST", entry, nullptr, std::make_unique<zelk_test::EmptyStageAreaIo>(), "STID_ST_TEST"));
    }
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(116, nullptr));
    if (cameras == nullptr) return nullptr;
    auto* camera = new CCameraStatic();
    cameras->SetCurrentCamera(int32_t(cameras->AddCamera(camera)), 0);
    return cameras->GetCurrentCamera() == camera ? camera : nullptr;
}

// The look follows the stage area the camera is in: moving from area 3 into area 5 lands the transition
// still under way and starts one toward block 5 over its own fade, from the look now on screen.
TEST_F(ScreenEffects, TheLookFollowsTheCameraFromOneRegionIntoTheNext) {
    CActionStage* stage = LoadedStage();
    ASSERT_NE(stage, nullptr);
    const std::string image = zelk_test::StageAreaFile({zelk_test::AreaSetSpec{
        {zelk_test::AreaRecordSpec::Box(3, 0, 10, 0, 10), zelk_test::AreaRecordSpec::Box(5, 10, 20, 0, 10)}}});
    CFileStageArea file(nullptr, 2, 0, 0);
    ASSERT_TRUE(file.Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    CCameraStatic* camera = StageAreasAndCamera(stage, file, {"AR03/ar03.txt", "AR05/ar05.txt"});
    ASSERT_NE(camera, nullptr);
    std::vector<uint8_t> blocks[3];
    const int32_t regions[3] = {0, 3, 5};
    for (int i = 0; i < 3; ++i) {
        zelk_test::CcrBlock b;
        b.params.scAmount = 0.1f * float(regions[i]);
        b.params.regionFade = 10.0f * float(regions[i]);
        blocks[i] = zelk_test::WriteCcrBlock(b, 2);
        ASSERT_EQ(manager.SetColorCorrectData(regions[i], blocks[i].data(), uint32_t(blocks[i].size())), 0);
    }
    CScreenEffectColorCorrect* cc = manager.ColorCorrect();
    auto slots = [&] {
        int32_t n = 0;
        for (const CScreenEffectAnimation* a = cc->head; a != nullptr; a = a->next) ++n;
        return n;
    };
    const float inThree[3] = {5.0f, 1.0f, 5.0f};
    camera->SetEye(inThree);
    manager.LateUpdate();
    EXPECT_EQ(cc->GetCurrentRegion(), 3);
    ASSERT_EQ(slots(), 1);
    EXPECT_EQ(cc->head->timing.fadeIn, 30u);
    for (int i = 0; i < 10; ++i) manager.Update();  // a third of the way to block 3
    const float halfway = cc->working.scAmount;
    EXPECT_GT(halfway, 0.0f);
    EXPECT_LT(halfway, 0.3f);
    manager.LateUpdate();  // still in area 3: nothing new
    EXPECT_EQ(slots(), 1);
    const float inFive[3] = {15.0f, 1.0f, 5.0f};
    camera->SetEye(inFive);
    manager.LateUpdate();
    EXPECT_EQ(cc->GetCurrentRegion(), 5);
    ASSERT_EQ(slots(), 1);  // the unfinished transition landed and gave its slot up
    EXPECT_EQ(cc->head->timing.fadeIn, 50u);
    EXPECT_FLOAT_EQ(cc->base.scAmount, halfway) << "the new transition starts from the look on screen";
    EXPECT_FLOAT_EQ(manager.stageColorCorrect.scAmount, 0.3f) << "the landed look is the stage's to come back to";
    EXPECT_FLOAT_EQ(static_cast<const CScreenEffectAnimationOf<ColorCorrectParams>*>(cc->head)->params.scAmount, 0.5f);
    stage->streaming.areaFile = nullptr;
}

// A stage whose area records are gone cannot place the camera: the look of the region it was last in stays,
// and no transition back to the stage's default look is asked for.
TEST_F(ScreenEffects, AStageWithoutAreaRecordsKeepsTheCurrentRegion) {
    CActionStage* stage = LoadedStage();
    ASSERT_NE(stage, nullptr);
    const std::string image =
        zelk_test::StageAreaFile({zelk_test::AreaSetSpec{{zelk_test::AreaRecordSpec::Box(3, 0, 10, 0, 10)}}});
    CFileStageArea file(nullptr, 2, 0, 0);
    ASSERT_TRUE(file.Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    CCameraStatic* camera = StageAreasAndCamera(stage, file, {"AR03/ar03.txt"});
    ASSERT_NE(camera, nullptr);
    std::vector<uint8_t> blocks[2];
    const int32_t regions[2] = {0, 3};
    for (int i = 0; i < 2; ++i) {
        zelk_test::CcrBlock b;
        b.params.scAmount = 0.1f * float(regions[i]);
        b.params.regionFade = 4.0f;
        blocks[i] = zelk_test::WriteCcrBlock(b, 2);
        ASSERT_EQ(manager.SetColorCorrectData(regions[i], blocks[i].data(), uint32_t(blocks[i].size())), 0);
    }
    CScreenEffectColorCorrect* cc = manager.ColorCorrect();
    const float inThree[3] = {5.0f, 1.0f, 5.0f};
    camera->SetEye(inThree);
    manager.LateUpdate();
    ASSERT_EQ(cc->GetCurrentRegion(), 3);
    for (int i = 0; i < 8; ++i) manager.Update();  // the transition lands
    ASSERT_EQ(cc->head, nullptr);
    ASSERT_FLOAT_EQ(cc->base.scAmount, 0.3f);
    stage->streaming.areaFile = nullptr;
    manager.LateUpdate();
    EXPECT_EQ(cc->GetCurrentRegion(), 3);
    EXPECT_EQ(cc->head, nullptr) << "no transition toward block 0";
    manager.Update();
    EXPECT_FLOAT_EQ(cc->working.scAmount, 0.3f);
}

TEST_F(ScreenEffects, CoverageAboveTheThresholdShowsBlockTwelveUntilItFallsTwentyBelow) {
    ASSERT_NE(LoadedStage(), nullptr);
    zelk_test::CcrBlock base;
    std::vector<uint8_t> block0 = zelk_test::WriteCcrBlock(base, 2);
    zelk_test::CcrBlock covered;
    covered.params.scAmount = 0.5f;
    covered.params.coverageThreshold = 40.0f;
    covered.params.coverageFade = 6.0f;
    std::vector<uint8_t> block12 = zelk_test::WriteCcrBlock(covered, 2);
    ASSERT_EQ(manager.SetColorCorrectData(0, block0.data(), uint32_t(block0.size())), 0);
    ASSERT_EQ(manager.SetColorCorrectData(12, block12.data(), uint32_t(block12.size())), 0);
    CScreenEffectColorCorrect* cc = manager.ColorCorrect();
    struct Step {
        float coverage;
        int32_t active;
        float target;  // scAmount of the newest animation, -1 when none was added
    };
    const Step steps[] = {{41.0f, 1, 0.5f}, {30.0f, 1, -1.0f}, {21.0f, 1, -1.0f}, {19.0f, 0, 0.0f}};
    for (const Step& s : steps) {
        const CScreenEffectAnimation* before = cc->tail;
        SetCoverage(s.coverage);
        manager.LateUpdate();
        EXPECT_EQ(cc->IsCoverageActive(), s.active) << s.coverage;
        if (s.target < 0.0f) {
            EXPECT_EQ(cc->tail, before) << s.coverage;
        } else {
            ASSERT_NE(cc->tail, before) << s.coverage;
            ColorCorrectParams r;
            cc->tail->GetParams(&r);
            EXPECT_FLOAT_EQ(r.scAmount, s.target) << s.coverage;
            EXPECT_EQ(r.flags, CScreenEffectColorCorrect::kRegionFlags);
            EXPECT_EQ(cc->tail->timing.fadeIn, 6u);
            EXPECT_EQ(cc->tail->mode & kScreenEffectAutoCommit, kScreenEffectAutoCommit);
        }
    }
}

// Memory about to be freed takes exactly the regions whose blocks lie in it; a neighbouring file's stay, and
// the look already on screen is kept.
TEST_F(ScreenEffects, ForgettingFreedMemoryEmptiesOnlyTheRegionsInsideIt) {
    std::vector<uint8_t> memory(4096);
    uint8_t* freed = memory.data() + 1024;
    constexpr uint32_t kFreedBytes = 1024;
    struct Case {
        int32_t region;
        const uint8_t* at;
        bool forgotten;
    };
    const Case cases[] = {
        {1, freed, true},                        // the first byte
        {2, freed + kFreedBytes - 1, true},      // the last byte
        {3, freed + kFreedBytes, false},         // the next file
        {4, freed - 1, false},                   // the file before
        {5, nullptr, false},                     // an empty slot stays empty
    };
    CScreenEffectColorCorrect* cc = manager.ColorCorrect();
    ASSERT_NE(cc, nullptr);
    for (const Case& c : cases) {
        cc->SetRegion(c.region, c.at);
        if (c.at != nullptr) cc->regionBytes[c.region] = 316;
    }
    cc->working.scAmount = 0.25f;
    EXPECT_EQ(manager.ForgetColorCorrectData(freed, kFreedBytes), 2);
    for (const Case& c : cases) {
        EXPECT_EQ(cc->regions[c.region], c.forgotten ? nullptr : c.at) << c.region;
        EXPECT_EQ(cc->regionBytes[c.region], c.forgotten || c.at == nullptr ? 0u : 316u) << c.region;
    }
    EXPECT_FLOAT_EQ(cc->working.scAmount, 0.25f);
}

TEST_F(ScreenEffects, WithoutBlockZeroCoverageReturnsToTheStagesOwnLook) {
    ASSERT_NE(LoadedStage(), nullptr);
    zelk_test::CcrBlock covered;
    covered.params.coverageThreshold = 40.0f;
    std::vector<uint8_t> block12 = zelk_test::WriteCcrBlock(covered, 2);
    ASSERT_EQ(manager.SetColorCorrectData(12, block12.data(), uint32_t(block12.size())), 0);
    manager.haveStageColorCorrect = 1;
    manager.stageColorCorrect.hlsShift = 0.125f;
    CScreenEffectColorCorrect* cc = manager.ColorCorrect();
    SetCoverage(90.0f);
    manager.LateUpdate();
    SetCoverage(0.0f);
    manager.LateUpdate();
    ASSERT_NE(cc->tail, nullptr);
    ColorCorrectParams r;
    cc->tail->GetParams(&r);
    EXPECT_FLOAT_EQ(r.hlsShift, 0.125f);
}

// ---- grading

TEST(ColorGrading, TheVariantDropsTheStagesThatAreNeutral) {
    struct Case {
        void (*edit)(ColorCorrectParams&);
        uint32_t mask;
        const char* shader;
    };
    const Case cases[] = {
        {[](ColorCorrectParams&) {}, 0, "ps_ccr________________"},
        {[](ColorCorrectParams& p) { p.tone[0].gamma[1] = 0.8f; }, 4, "ps_ccr________gm______"},
        {[](ColorCorrectParams& p) { p.tone[0].gamma[1] = 1.2f; }, 0, "ps_ccr________________"},
        {[](ColorCorrectParams& p) { p.tone[0].gain[0] = p.tone[0].gain[1] = p.tone[0].gain[2] = p.tone[0].gain[3] = 0.5f; },
         0, "ps_ccr________________"},
        {[](ColorCorrectParams& p) { p.tone[2].gain[1] = 0.5f; }, 2, "ps_ccr___________gi___"},
        {[](ColorCorrectParams& p) { p.hlsShift = 0.25f; }, 16, "ps_ccr_hls____________"},
        {[](ColorCorrectParams& p) { p.scAmount = 1.0f; }, 8, "ps_ccr_____sc_________"},
        {[](ColorCorrectParams& p) {
             p.hlsShift = 0.25f;
             p.scAmount = 1.0f;
             p.tone[0].scA = 0.5f;
             p.tone[0].gamma[1] = 0.5f;
             p.tone[0].gain[1] = 2.0f;
             p.tone[3].offset[2] = 0.1f;
         },
         31, "ps_ccr_hls_sc_gm_gi_of"},
        {[](ColorCorrectParams& p) { p.tone[1].scB = 0.3f; }, 8, "ps_ccr_____sc_________"},
    };
    for (const Case& c : cases) {
        ColorCorrectParams p;
        p.Reset();
        c.edit(p);
        float k[16][4];
        EXPECT_EQ(ComputeColorGradingConstants(p, k), c.mask) << c.shader;
        char name[32];
        ColorGradingShaderName(c.mask, name);
        EXPECT_STREQ(name, c.shader);
    }
    ColorCorrectParams p;
    p.Reset();
    p.tone[0].gamma[1] = 0.8f;
    p.tone[0].gain[0] = 0.5f;
    p.tone[0].gain[1] = 0.5f;
    float k[16][4];
    ComputeColorGradingConstants(p, k);
    EXPECT_NEAR(k[1][0], 2.4f, 1e-6);
    EXPECT_NEAR(k[2][0], 0.25f, 1e-6);
    char name[32];
    ColorGradingShaderName(15, name);
    EXPECT_STREQ(name, "ps_ccr_____sc_gm_gi_of");
}

TEST(ColorCorrectApply, HlsDoesNotAnimateDuringAHeatActionButTheOtherGroupsDo) {
    CScreenEffectColorCorrect cc;
    ColorCorrectParams to;
    to.Reset();
    to.hlsShift = 1.0f;
    to.scAmount = 1.0f;
    to.glowThreshold[0] = 106;
    to.flags = 0x43;
    CScreenEffectAnimationOf<ColorCorrectParams> a(to);
    a.weight = 0.5f;
    cc.Apply(&a);
    EXPECT_FLOAT_EQ(cc.working.hlsShift, 0.5f);  // no heat action in this test
    EXPECT_FLOAT_EQ(cc.working.scAmount, 0.5f);
    EXPECT_EQ(cc.working.glowThreshold[0], 56);
    EXPECT_EQ(cc.glowActive, 1);
    EXPECT_FLOAT_EQ(cc.working.tone[0].gamma[0], 1.0f);  // tone groups were not selected
}

// The ambient-occlusion settings of one case, put back afterwards.
class AoComposite : public ::testing::Test {
protected:
    void TearDown() override { Set(0, 0, 0, 0); }
    static void Set(uint8_t available, int32_t quality, uint8_t wanted, int32_t glow) {
        Brix::AmbientOcclusionAvailable = available;
        Brix::graphics_settings::instance().set_ssao_quality(quality, false);
        Brix::SceneAmbientOcclusionSwitch = wanted;
        AoCompositeGlowFlag() = glow;
    }
};

TEST_F(AoComposite, TheGlowAndTheGradingReadTheKeptImageOnlyWhileOcclusionIsComposited) {
    struct Case {
        uint8_t available;
        int32_t quality;
        uint8_t wanted;
        int32_t glow;
        bool composite;
    };
    const Case cases[] = {
        {1, 1, 1, 1, true},
        {0, 1, 1, 1, false},  // the backend has no occlusion
        {1, 0, 1, 1, false},  // switched off in the settings
        {1, 1, 0, 1, false},  // the current screen effect does not want it
        {1, 1, 1, 0, false},  // the glow is quiet
    };
    for (const Case& c : cases) {
        Set(c.available, c.quality, c.wanted, c.glow);
        EXPECT_EQ(IsAoComposite(), c.composite) << int(c.available) << c.quality << int(c.wanted) << c.glow;
        EXPECT_EQ(CScreenEffectColorCorrect::GradingFallbackSource(), c.composite ? 6 : 40);
        CScreenEffectColorCorrect cc;
        cc.glowActive = c.glow;
        EXPECT_EQ(cc.GlowSource(), c.glow == 0 ? 12 : (c.composite ? 6 : 40));
    }
}

TEST_F(AoComposite, TheGlowPublishesWhetherItIsActive) {
    Set(1, 1, 1, 0);
    zelk_test::recording_context rec;
    CScreenEffectColorCorrect cc;
    cc.glowActive = 1;
    cc.DrawGlow();
    EXPECT_EQ(AoCompositeGlowFlag(), 1);
    EXPECT_TRUE(IsAoComposite());
    cc.glowActive = 0;
    cc.DrawGlow();
    EXPECT_EQ(AoCompositeGlowFlag(), 0);
    EXPECT_FALSE(IsAoComposite());
}

// The glow's second source is what scene pass 13 collected this frame, unless the tones switch the picture
// off; the pass's flag is taken by the glow, so a frame whose pass does not run adds nothing stale.
TEST_F(AoComposite, TheGlowAddsWhatPassThirteenCollectedOnlyOnFramesItRan) {
    CActionManager actions;
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = &actions;
    CScreenEffectManager effects;
    struct Case {
        uint32_t nodes;  // draw nodes in scene pass 13
        float scA;
        int32_t source;
    };
    const Case cases[] = {{1, 0.0f, 12}, {0, 0.0f, -1}, {1, -1.0f, -1}};  // -1: the four scA sum to -1
    for (const Case& c : cases) {
        CScreenEffectColorCorrect cc;
        cc.working.tone[0].scA = c.scA;
        zelk_test::recording_context rec;
        actions.m_framePassLists[13].count = c.nodes;
        if (effects.ScreenGlowPassBegin() != 0) effects.ScreenGlowPassEnd();
        EXPECT_EQ(cc.GlowCollectedSource(), c.source) << c.nodes << " " << c.scA;
        cc.DrawGlow();
        EXPECT_EQ(CurrentScreenGlowRecord().flag, 0);
        EXPECT_EQ(cc.GlowCollectedSource(), -1) << "the next frame starts with nothing collected";
    }
    actions.m_framePassLists[13].count = 0;
    g_pActionManager = savedActions;
}

TEST(ScreenMask, CoordinatesUndoTheMasksPlacementAndStayFiniteForAZeroScale) {
    struct Case {
        ScreenMask mask;
        bool layout;
        float x, y, u, v;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 1280, 0}, false, 0, 0, 0.0f, 0.21875f},
        {{0, 0, 0, 90, 1280, 0}, false, 0, 0, 0.21875f, 1.0f},   // a quarter turn
        {{0, 320, 0, 0, 1280, 0}, false, 960, 360, 0.5f, 0.5f},  // the mask's centre moved right
        {{0, 0, 0, 0, 1000, 0}, true, 640, 360, 0.5f, 0.5f},     // the target centre is the mask centre
        {{0, 0, 0, 0, 1280, 0}, true, 1280, 360, 0.5f + 640.0f / 1280.0f, 0.5f},
    };
    for (const Case& c : cases) {
        float u = 0, v = 0;
        ScreenMaskCoordinates(c.mask, 1280.0f, 720.0f, c.layout, c.x, c.y, u, v);
        EXPECT_NEAR(u, c.u, 1e-3) << c.mask.angle << " " << c.x;
        EXPECT_NEAR(v, c.v, 1e-3) << c.mask.angle << " " << c.x;
    }
    for (float scale : {0.0f, -5.0f, std::nanf("")}) {
        ScreenMask m;
        m.scale = scale;
        m.angle = std::nanf("");
        float u = 0, v = 0;
        ScreenMaskCoordinates(m, 1280.0f, 720.0f, true, 10.0f, 10.0f, u, v);
        EXPECT_TRUE(std::isfinite(u) && std::isfinite(v)) << scale;
    }
}

// ---- focus blur

TEST(FocusBlur, TheLayerPlanesFollowTheFocusDistance) {
    FocusBlurParams p;
    p.focusMode = 1;
    float c = 0.0f, b = 0.0f;
    FocusBlurFactors(p, 32.0f, c, b);
    EXPECT_NEAR(64.0f * c, 44.8f, 1e-4);
    EXPECT_NEAR(64.0f * b, 29.44f, 1e-4);
    FocusBlurFactors(p, 1000.0f, c, b);  // clamped to the far end
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    p.focusMode = 0;
    FocusBlurFactors(p, 32.0f, c, b);
    EXPECT_FLOAT_EQ(c, 0.2f);
    EXPECT_FLOAT_EQ(b, 0.04f);
}

TEST(FocusBlur, ASelfTimedAnimationShowsItsRecordWithOpacitiesScaledByItsWeight) {
    CScreenEffectFocusBlur focus;
    FocusBlurParams to;
    to.nearAlpha = 200;
    to.farAlpha = 100;
    to.nearStart = 0.6f;
    CScreenEffectAnimationOf<FocusBlurParams> a(to);
    a.weight = 0.5f;
    focus.Apply(&a);
    EXPECT_EQ(focus.working.nearAlpha, 100u);
    EXPECT_EQ(focus.working.farAlpha, 50u);
    EXPECT_FLOAT_EQ(focus.working.nearStart, 0.6f);
}

// The depth of field lays its near and far layers as planes at their view distances (64 C and 64 B), so
// that the depth test keeps each to its side of the focus; a layer at the screen's own depth would blur the
// whole picture.
TEST_F(ScreenEffects, FocusLayersLieAtTheirPlanesViewDepths) {
    FocusBlurParams p;  // fixed focus: C and B are the offsets themselves
    p.nearStart = 0.5f;
    p.farStart = 0.25f;
    p.nearAlpha = 215;
    p.farAlpha = 100;
    manager.Start(kScreenEffectFocusBlur, &p);
    manager.Update();
    zelk_test::recording_context rec;
    constexpr float kNear = 1.0f, kFar = 1000.0f;
    vqd::gs_set_perspective_radians(1.0f, kNear, kFar, 1.0f);
    manager.DrawEffect(kScreenEffectFocusBlur);
    // The depth a plane at view distance d gets from that projection (the backend's depth runs from 1 at the
    // near plane to 0 at the far one).
    auto depth = [](float d) { return 1.0f - kFar / (kFar - kNear) * (1.0f - kNear / d); };
    std::vector<float> depths;
    for (const auto& d : rec.draws()) {
        if (d.count != 3 || d.stride != 24) continue;
        float v[3][6];
        std::memcpy(v, d.vertices.data(), sizeof v);
        // One triangle over the whole target: (0, 0), (2W, 0) and (0, 2H), in the order the batch keeps.
        std::set<std::pair<bool, bool>> corners;
        for (const auto& q : v) corners.insert({q[0] > 0.0f, q[1] > 0.0f});
        EXPECT_EQ(corners, (std::set<std::pair<bool, bool>>{{false, false}, {true, false}, {false, true}}));
        EXPECT_FLOAT_EQ(v[0][2], v[1][2]);
        EXPECT_FLOAT_EQ(v[0][2], v[2][2]);
        depths.push_back(v[0][2]);
    }
    ASSERT_EQ(depths.size(), 3u);  // the down-sample, the near layer, the far layer
    EXPECT_FLOAT_EQ(depths[0], 0.5f);
    EXPECT_NEAR(depths[1], depth(64.0f * 0.5f), 1e-4);
    EXPECT_NEAR(depths[2], depth(64.0f * 0.25f), 1e-4);
}

// A grading drawn through a mask reads the grading constants and the mask's value side by side: the value
// must not take the place of the first constant.
// The grading's look-up texture and mask 0 have arrived.
class MaskFiles : public CEffectFileManager {
public:
    bool IsLoaded(int32_t row, int32_t column) const override { return (row == 9 || row == 22) && column == 0; }
};

TEST_F(ScreenEffects, AMaskedGradingGetsTheMasksValueBesideItsConstants) {
    MaskFiles files;
    CEffectFileManager* savedFiles = EffectFileManagerSlot();
    EffectFileManagerSlot() = &files;
    ColorCorrectParams look;
    look.Reset();
    look.hlsShift = 0.5f;
    ScreenEffectTiming timing;
    timing.flags = kScreenEffectTimingMask;
    const int32_t n = manager.Request(kScreenEffectColorCorrect, timing, &look, 0.0f, 10.0f);
    ASSERT_GE(n, 0);
    ScreenMask mask;
    mask.scale = 1.0f;
    mask.value = 0x40A00000u;  // 5.0f
    manager.SetCurveAndMask(kScreenEffectColorCorrect, n, nullptr, &mask);
    manager.Update();
    manager.SetParam(kScreenEffectColorCorrect, n, 5.0f);
    zelk_test::recording_context rec;
    manager.DrawColorGrading();
    const vqd::render_context* c = rec.context();
    EXPECT_FLOAT_EQ(c->ps_registers[208].v[0], 0.5f);  // c0: the hls shift
    for (int i = 0; i < 4; ++i) {
        uint32_t lane = 0;
        std::memcpy(&lane, &c->ps_registers[224].v[i], 4);
        EXPECT_EQ(lane, mask.value) << i;
    }
    ASSERT_EQ(rec.draws().size(), 1u);
    EXPECT_EQ(rec.draws()[0].stride, 32u);  // the masked quad carries the mask coordinates
    EffectFileManagerSlot() = savedFiles;
}

// A mask whose texture is still on its way does not hold the grading back: the look is drawn over the whole
// screen with the plain variant quad, and the mask's value reaches no shader.
class GradingOnlyFiles : public CEffectFileManager {
public:
    bool IsLoaded(int32_t row, int32_t column) const override { return row == 9 && column == 0; }
};

TEST_F(ScreenEffects, AGradingWhoseMaskIsStillLoadingIsDrawnWithoutTheMask) {
    GradingOnlyFiles files;
    CEffectFileManager* savedFiles = EffectFileManagerSlot();
    EffectFileManagerSlot() = &files;
    ColorCorrectParams look;
    look.Reset();
    look.hlsShift = 0.5f;
    ScreenEffectTiming timing;
    timing.flags = kScreenEffectTimingMask;
    const int32_t n = manager.Request(kScreenEffectColorCorrect, timing, &look, 0.0f, 10.0f);
    ASSERT_GE(n, 0);
    ScreenMask mask;
    mask.scale = 1.0f;
    mask.value = 0x40A00000u;
    manager.SetCurveAndMask(kScreenEffectColorCorrect, n, nullptr, &mask);
    manager.Update();
    manager.SetParam(kScreenEffectColorCorrect, n, 5.0f);
    zelk_test::recording_context rec;
    manager.DrawColorGrading();
    const vqd::render_context* c = rec.context();
    EXPECT_FLOAT_EQ(c->ps_registers[208].v[0], 0.5f);  // the grading still runs
    for (int i = 0; i < 4; ++i) {
        uint32_t lane = 0;
        std::memcpy(&lane, &c->ps_registers[224].v[i], 4);
        EXPECT_NE(lane, mask.value) << i;
    }
    ASSERT_EQ(rec.draws().size(), 1u);
    EXPECT_NE(rec.draws()[0].stride, 32u) << "no mask coordinates on the quad";
    EffectFileManagerSlot() = savedFiles;
}

// A blur restricted by a mask hands the shaders the mask's value and gives every vertex its place in the
// mask; a blur restricted by depth reads its range beside the blur vector and no mask.
TEST_F(ScreenEffects, ABlurIsRestrictedByItsMaskOrByDepth) {
    MaskFiles files;
    CEffectFileManager* savedFiles = EffectFileManagerSlot();
    EffectFileManagerSlot() = &files;
    ScreenMask mask;
    mask.scale = 1.0f;
    mask.value = 0x40A00000u;
    struct Case {
        uint32_t mode;
        int32_t zMask;
        bool masked;
        uint32_t stride;
        float range[2];  // the second effect constant
    };
    const Case cases[] = {
        {0, 0, true, 32, {0, 0}},          // the ghost through the mask
        {3, 1, false, 24, {0.5f, 0.25f}},  // the pan blur kept off what is nearer than its range
    };
    for (const Case& c : cases) {
        manager.DestroyEffect(kScreenEffectBlur);
        BlurParams p;
        p.mode = c.mode;
        p.alpha = 128;
        p.shiftX = 10.0f;
        p.zMask = c.zMask;
        p.zMaskA = 32.0f;
        p.zMaskB = 16.0f;
        if (c.masked) {
            ScreenEffectTiming timing;
            timing.flags = kScreenEffectTimingMask;
            const int32_t n = manager.Request(kScreenEffectBlur, timing, &p, 0.0f, 10.0f);
            ASSERT_GE(n, 0);
            manager.SetCurveAndMask(kScreenEffectBlur, n, nullptr, &mask);
            manager.Update();
            manager.SetParam(kScreenEffectBlur, n, 5.0f);
        } else {
            manager.Start(kScreenEffectBlur, &p);
            manager.Update();
        }
        zelk_test::recording_context rec;
        manager.DrawEffect(kScreenEffectBlur);
        const vqd::render_context* ctx = rec.context();
        const auto draws = rec.draws();
        ASSERT_EQ(draws.size(), 1u) << c.mode;
        EXPECT_EQ(draws[0].stride, c.stride) << c.mode;
        uint32_t lane = 0;
        std::memcpy(&lane, &ctx->ps_registers[224].v[0], 4);
        EXPECT_EQ(lane, c.masked ? mask.value : 0u) << c.mode;
        EXPECT_FLOAT_EQ(ctx->ps_registers[209].v[0], c.range[0]) << c.mode;
        EXPECT_FLOAT_EQ(ctx->ps_registers[209].v[1], c.range[1]) << c.mode;
    }
    EffectFileManagerSlot() = savedFiles;
}

// A dolly blur that follows the camera takes its strength from how far the look-at moved along the view
// since the last frame; one that does not keeps the fixed 0.01.
TEST_F(ScreenEffects, AFollowingDollyBlurStrengthensWithTheLookAtsMoveAlongTheView) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(116, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* camera = new CCameraStatic();
    cameras->SetCurrentCamera(int32_t(cameras->AddCamera(camera)), 0);
    ASSERT_EQ(cameras->GetCurrentCamera(), camera);
    struct Case {
        int32_t follow;
        float strength;
    };
    for (const Case& c : {Case{0, 0.01f}, Case{1, 0.03f}}) {
        manager.DestroyEffect(kScreenEffectBlur);
        BlurParams p;
        p.mode = 4;
        p.alpha = 128;
        p.followCamera = c.follow;
        manager.Start(kScreenEffectBlur, &p);
        const float eye[3] = {0.0f, 1.0f, 10.0f};
        const float near[3] = {0.0f, 1.0f, 0.0f};
        const float far[3] = {0.0f, 1.0f, -1.0f};  // one unit further along the view
        camera->SetEye(eye);
        camera->SetTarget(near);
        camera->UpdateView();
        manager.Update();
        {
            zelk_test::recording_context rec;
            manager.DrawEffect(kScreenEffectBlur);  // the first frame only remembers the camera
        }
        camera->SetTarget(far);
        camera->UpdateView();
        manager.Update();
        zelk_test::recording_context rec;
        manager.DrawEffect(kScreenEffectBlur);
        ASSERT_EQ(rec.draws().size(), 1u) << c.follow;
        EXPECT_NEAR(rec.context()->ps_registers[208].v[3], c.strength, 1e-5) << c.follow;
    }
}

// A pan blur that follows the camera blurs along the camera's own turn, seen through this frame's view; the
// first frame after a cut has no motion to follow and draws nothing. One that does not follow keeps its shift.
TEST_F(ScreenEffects, AFollowingPanBlurBlursAlongTheCamerasTurn) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(116, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* camera = new CCameraStatic();
    cameras->SetCurrentCamera(int32_t(cameras->AddCamera(camera)), 0);
    struct Case {
        int32_t follow;
        size_t firstDraws;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 0}}) {
        manager.DestroyEffect(kScreenEffectBlur);
        BlurParams p;
        p.mode = 3;
        p.alpha = 128;
        p.shiftX = 10.0f;
        p.followCamera = c.follow;
        manager.Start(kScreenEffectBlur, &p);
        const float eye[3] = {0.0f, 1.0f, 10.0f};
        const float ahead[3] = {0.0f, 1.0f, 0.0f};
        const float right[3] = {0.5f, 1.0f, 0.0f};  // the view turns a little to the right
        camera->SetEye(eye);
        camera->SetTarget(ahead);
        camera->UpdateView();
        manager.Update();
        {
            zelk_test::recording_context rec;
            manager.DrawEffect(kScreenEffectBlur);
            EXPECT_EQ(rec.draws().size(), c.firstDraws) << c.follow;
        }
        camera->SetTarget(right);
        camera->UpdateView();
        manager.Update();
        zelk_test::recording_context rec;
        manager.DrawEffect(kScreenEffectBlur);
        ASSERT_EQ(rec.draws().size(), 1u) << c.follow;
        const float* v = rec.context()->ps_registers[208].v;
        const auto* blur = static_cast<const CScreenEffectBlur*>(manager.Effect(kScreenEffectBlur));
        if (c.follow == 0) {
            const float width = CRenderTarget::GetWidth(2) > 0.0f ? CRenderTarget::GetWidth(2) : 1.0f;
            EXPECT_FLOAT_EQ(v[0] * width, 10.0f);  // the shift over target 2's width
            EXPECT_FLOAT_EQ(blur->previousEye[2], 10.0f);
        } else {
            EXPECT_LT(v[0], 0.0f) << "last frame's look-at lies left of the new view's centre";
            EXPECT_NEAR(v[1], 0.0f, 1e-5);
            // The next frame follows from a point a tenth of the way toward the look-at.
            EXPECT_NEAR(blur->previousEye[0], 0.05f, 1e-5);
            EXPECT_NEAR(blur->previousEye[2], 9.0f, 1e-5);
        }
    }
}

// A dolly blur given a world point centres on where that point is seen.
TEST_F(ScreenEffects, ADollyBlurCentresOnItsProjectedPoint) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(116, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* camera = new CCameraStatic();
    cameras->SetCurrentCamera(int32_t(cameras->AddCamera(camera)), 0);
    const float eye[3] = {0.0f, 1.0f, 10.0f};
    const float ahead[3] = {0.0f, 1.0f, 0.0f};
    camera->SetEye(eye);
    camera->SetTarget(ahead);
    camera->UpdateView();
    struct Case {
        float point[3];
        int sideU, sideV;  // -1 below 0.5, 0 at it, 1 above
    };
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f}, 0, 0},    // the look-at: the middle of the screen
        {{2.0f, 3.0f, 0.0f}, 1, -1},   // right and up: right of the middle and toward the top
        {{-2.0f, -1.0f, 0.0f}, -1, 1}, // left and down
    };
    auto side = [](float x) { return std::fabs(x - 0.5f) < 1e-4f ? 0 : (x > 0.5f ? 1 : -1); };
    for (const Case& c : cases) {
        manager.DestroyEffect(kScreenEffectBlur);
        BlurParams p;
        p.mode = 4;
        p.alpha = 128;
        p.centreU = p.centreV = 0.0f;  // not drawn unless the point gives a centre
        p.projectPoint = 1;
        std::memcpy(p.point, c.point, sizeof p.point);
        manager.Start(kScreenEffectBlur, &p);
        manager.Update();
        zelk_test::recording_context rec;
        manager.DrawEffect(kScreenEffectBlur);
        ASSERT_EQ(rec.draws().size(), 1u) << c.point[0];
        const float* v = rec.context()->ps_registers[208].v;
        EXPECT_EQ(side(v[0]), c.sideU) << c.point[0] << " " << v[0];
        EXPECT_EQ(side(v[1]), c.sideV) << c.point[0] << " " << v[1];
    }
}

// Scene pass 13 draws its glow source black (its materials add their own light), and its end hook puts the
// colour back, hands the shaders the colour words in register 10 and down-samples with a one-row step.
TEST_F(ScreenEffects, TheGlowPassDrawsBlackAndItsEndRestoresTheColourAndStepsOneRow) {
    zelk_test::recording_context rec;
    vqd::render_context* c = rec.context();
    actions.m_framePassLists[13].count = 1;  // something to glow
    g_pShadowMap->m_screenShadowActive[0] = 1;
    ASSERT_EQ(manager.ScreenGlowPassBegin(), 1);
    EXPECT_EQ(g_pShadowMap->m_screenShadowActive[0], 0u) << "the glow source takes no screen shadow";
    EXPECT_EQ(c->colour.color_rgb_key, 0xFF000000u);
    EXPECT_EQ(c->colour.color_rgb[0] + c->colour.color_rgb[1] + c->colour.color_rgb[2], 0.0f);
    manager.ScreenGlowPassEnd();
    actions.m_framePassLists[13].count = 0;
    EXPECT_EQ(c->colour.color_rgb_key, 0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(c->ps_registers[10].v[i], 1.0f) << i;
    EXPECT_FLOAT_EQ(c->ps_registers[208].v[0], 0.0f);
    EXPECT_FLOAT_EQ(c->ps_registers[208].v[1], 1.0f / 100.0f);  // the fixture's render height
    EXPECT_EQ(CurrentScreenGlowRecord().active, 0);
}

// Of the post effects' draws, the glow's thresholding draw (512 x 256, the first) carries the render state's
// glow bit, and only while a colour animation turns the glow on; the combine draw, which adds the five levels
// back onto the scene, is the one draw made in the additive state, and the state does not outlive it.
TEST_F(ScreenEffects, TheGlowMarksItsThresholdDrawAndAddsItsLevelsBackInTheAdditiveState) {
    constexpr uint32_t kGlowDraws = 10;  // threshold, four levels of two blurs, combine
    for (bool glowing : {true, false}) {
        manager.ResetAll();
        if (glowing) {
            ColorCorrectParams look;
            look.flags = 0x40;  // the glow group
            ASSERT_GE(manager.RequestStatic(kScreenEffectColorCorrect, &look), 0);
        }
        manager.Update();
        zelk_test::recording_context rec;
        manager.DrawPostEffects();
        const std::vector<zelk_test::recorded_draw> draws = rec.draws();
        ASSERT_GE(draws.size(), kGlowDraws) << glowing;
        const auto quads = zelk_test::immediate_quads(rec);
        ASSERT_FALSE(quads.empty());
        EXPECT_FLOAT_EQ(quads[0].width(), 512.0f);
        EXPECT_FLOAT_EQ(quads[0].height(), 256.0f);
        for (uint32_t i = 0; i < draws.size(); ++i) {
            const bool glowBit = (draws[i].flags & vqd::kDrawFlagGlow) != 0;
            const bool additive = (draws[i].flags & vqd::kDrawFlagAdditive) != 0;
            EXPECT_EQ(glowBit, glowing && i == 0) << glowing << " draw " << i;
            EXPECT_EQ(additive, i == kGlowDraws - 1) << glowing << " draw " << i;
        }
        EXPECT_EQ(rec.context()->glow_bit, 0);
        EXPECT_EQ(rec.context()->additive_state, 0);
    }
}

// Without a rain action the post effects are the glow's draws and then the effects' own, the blur last: nothing
// is drawn between or after them.
TEST_F(ScreenEffects, WithoutRainThePostEffectsAreTheGlowAndThenTheBlur) {
    constexpr uint32_t kGlowDraws = 10;
    ASSERT_EQ(GetActionById(kActionIdRain2Manager), nullptr);
    BlurParams p;
    p.mode = 1;  // the zoom trail's fan: one draw of six vertices
    p.alpha = 128;
    manager.Start(kScreenEffectBlur, &p);
    manager.Update();
    zelk_test::recording_context rec;
    manager.DrawPostEffects();
    const auto draws = rec.draws();
    ASSERT_EQ(draws.size(), kGlowDraws + 1);
    EXPECT_NE(draws[kGlowDraws - 1].flags & vqd::kDrawFlagAdditive, 0) << "the glow's combine comes first";
    EXPECT_EQ(draws[kGlowDraws].count, 6u);
    uint32_t colour = 0;
    std::memcpy(&colour, draws[kGlowDraws].vertices.data() + 12, 4);
    EXPECT_EQ(colour, 0x80FFFFFFu);
}

// A rain action's streaks come into the post effects at the place its filter position names: before the
// focus blur (2) or before the lens flare (1), both ahead of the blur here, or after everything (0).
TEST_F(ScreenEffects, TheRainStreaksTakeThePlaceTheirFilterPositionNames) {
    constexpr uint32_t kGlowDraws = 10;
    BlurParams p;
    p.mode = 1;
    p.alpha = 128;
    manager.Start(kScreenEffectBlur, &p);
    manager.Update();
    auto* rain = dynamic_cast<CActRain2Manager*>(CreateAction(kActionIdRain2Manager, nullptr));
    ASSERT_NE(rain, nullptr);
    rain->m_visibleCount = 1;  // one drop's line strip
    for (int32_t position : {2, 1, 0, 3}) {
        rain->m_params.drawStage = position;
        zelk_test::recording_context rec;
        manager.DrawPostEffects();
        const auto draws = rec.draws();
        const bool drawn = position <= 2;
        ASSERT_EQ(draws.size(), kGlowDraws + 1 + (drawn ? 1 : 0)) << position;
        if (!drawn) continue;
        const uint32_t rainAt = position == 0 ? kGlowDraws + 1 : kGlowDraws;
        EXPECT_EQ(draws[rainAt].stride, CActRain2Manager::kStreakVertexBytes) << position;
        EXPECT_EQ(draws[rainAt].count, 5u) << position;
        EXPECT_EQ(draws[position == 0 ? kGlowDraws : kGlowDraws + 1].count, 6u) << position << ": the blur";
    }
}

// In the first-person view's free look the blur and the focus blur follow the view with masks of their own,
// which narrow while the conversation asks the view to zoom in; the look-back views have none.
TEST_F(ScreenEffects, TheFirstPersonFreeLookNarrowsItsMasksWhileTheTalkAsksForTheZoom) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(116, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    auto* first = new CCameraFirstPerson();  // the camera manager owns its cameras
    cameras->SetCurrentCamera(int32_t(cameras->AddCamera(first)), 0);
    ASSERT_EQ(cameras->GetCurrentCamera(), first);
    CCameraFirstPerson& camera = *first;
    struct Case {
        int32_t lookMode, zoom;
        int32_t subjective;
        float blurScale, swing, focusScale;
    };
    const Case cases[] = {
        {0, 0, 1, 1270.0f, 0.0f, 1540.0f},   // toward 1900 by a tenth
        {0, 1, 1, 1200.0f, -0.03f, 1470.0f},  // toward 1200; the swing leans to -0.3
        {1, 1, 0, 1200.0f, 0.0f, 1500.0f},    // looking back: no mask of its own
    };
    for (const Case& c : cases) {
        manager.DestroyEffect(kScreenEffectBlur);
        manager.DestroyEffect(kScreenEffectFocusBlur);
        manager.EnsureEffect(kScreenEffectBlur);
        manager.EnsureEffect(kScreenEffectFocusBlur);
        camera.m_lookMode = c.lookMode;
        talk->m_lookZoomRequest = c.zoom;
        manager.LateUpdate();
        const auto* blur = static_cast<const CScreenEffectBlur*>(manager.Effect(kScreenEffectBlur));
        const auto* focus = static_cast<const CScreenEffectFocusBlur*>(manager.Effect(kScreenEffectFocusBlur));
        EXPECT_EQ(blur->subjectiveCamera, c.subjective) << c.lookMode << c.zoom;
        EXPECT_EQ(focus->subjectiveCamera, c.subjective) << c.lookMode << c.zoom;
        EXPECT_FLOAT_EQ(blur->subjectiveMask.scale, c.blurScale) << c.lookMode << c.zoom;
        EXPECT_FLOAT_EQ(blur->swing, c.swing) << c.lookMode << c.zoom;
        EXPECT_FLOAT_EQ(focus->ownMask.scale, c.focusScale) << c.lookMode << c.zoom;
    }
}

TEST_F(ScreenEffects, ARainNumberLastsUntilTheNextLateUpdate) {
    const SwitchParams rain{3};
    manager.RequestStatic(kScreenEffectRain, &rain);
    manager.Update();
    auto* kind = static_cast<CScreenEffectRain*>(manager.Effect(kScreenEffectRain));
    EXPECT_EQ(kind->working.number, 3);
    ASSERT_NE(CreateAction(47, nullptr), nullptr);  // the weather's rain action
    manager.LateUpdate();
    EXPECT_EQ(kind->working.number, -1);
    EXPECT_EQ(GetActionById(47), nullptr) << "the late update takes the rain action down";
}

// The haze switch brings the haze action up once and hands it the number on every late update; off, the
// action goes.
TEST_F(ScreenEffects, AHazeNumberReachesTheHazeActionAndOffRemovesIt) {
    const SwitchParams haze{2};
    const int32_t n = manager.RequestStatic(kScreenEffectHaze, &haze);
    ASSERT_GE(n, 0);
    manager.Update();
    manager.LateUpdate();
    auto* action = dynamic_cast<CActHazeManager*>(GetActionById(52));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->m_hazeType, 2);
    manager.Update();
    manager.LateUpdate();
    EXPECT_EQ(GetActionById(52), action) << "made once";
    EXPECT_EQ(action->m_hazeType, 2);
    manager.DestroyEffect(kScreenEffectHaze);
    EXPECT_EQ(GetActionById(52), nullptr);
}

// A clip animation gives the current camera its distances and the render state the camera's new projection
// at once, not at the camera manager's next update.
TEST_F(ScreenEffects, AClipAnimationSetsTheCamerasDistancesAndItsProjectionAtOnce) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(116, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* camera = new CCameraStatic();
    cameras->SetCurrentCamera(int32_t(cameras->AddCamera(camera)), 0);
    ASSERT_EQ(cameras->GetCurrentCamera(), camera);
    const float eye[3] = {0.0f, 1.0f, 10.0f};
    const float ahead[3] = {0.0f, 1.0f, 0.0f};
    camera->SetEye(eye);
    camera->SetTarget(ahead);
    camera->UpdateView();
    float before[16];
    std::memcpy(before, camera->m_projection, sizeof before);
    const ClipParams clip{0.5f, 50.0f};
    const int32_t n = manager.Request(kScreenEffectClip, ScreenEffectTiming(), &clip, 0.0f, 10.0f);
    ASSERT_GE(n, 0);
    zelk_test::recording_context rec;
    manager.Update();
    StageCameraCutFlag = 0;
    manager.SetParam(kScreenEffectClip, n, 5.0f);
    EXPECT_EQ(StageCameraCutFlag, 1) << "new distances count as a camera change";
    StageCameraCutFlag = 0;
    EXPECT_FLOAT_EQ(camera->m_near, 0.5f);
    EXPECT_FLOAT_EQ(camera->m_far, 50.0f);
    EXPECT_NE(std::memcmp(before, camera->m_projection, sizeof before), 0) << "the camera rebuilt its projection";
    const vqd::render_context* c = rec.context();
    EXPECT_EQ(std::memcmp(&c->transform.projection, camera->m_projection, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&c->transform.view, camera->m_view, sizeof before), 0);
}

// The boot action's shutdown takes the weather actions the screen effects drive down with the manager.
TEST_F(ScreenEffects, ShuttingTheManagerDownEndsEveryWeatherAction) {
    constexpr int32_t kWeatherActions[] = {47, 48, 52, 54};
    ScreenEffectManagerSlot() = nullptr;
    CreateScreenEffectManager();
    ASSERT_NE(GetScreenEffectManager(), nullptr);
    for (int32_t id : kWeatherActions) ASSERT_NE(CreateAction(id, nullptr), nullptr) << id;
    DestroyScreenEffectManager();
    EXPECT_EQ(GetScreenEffectManager(), nullptr);
    for (int32_t id : kWeatherActions) EXPECT_EQ(GetActionById(id), nullptr) << id;
}

TEST_F(ScreenEffects, TheTopActionAdvancesTheEffectsOnlyOnTickingFrames) {
    auto* top = CreateAction(185, nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(manager.FadeIn(kScreenEffectFade, &kBlack, 0.0f, 10.0f, 0), 0);
    actions.m_gameSpeed = 0;
    top->Update();
    EXPECT_FLOAT_EQ(manager.Effect(kScreenEffectFade)->Slot(0)->time, 0.0f);
    actions.m_gameSpeed = 1;
    top->Update();
    EXPECT_FLOAT_EQ(manager.Effect(kScreenEffectFade)->Slot(0)->time, 1.0f);
}

// ---- timeline entries

TEST_F(ScreenEffects, ATimelineEntryDrivesItsSlotWithItsCurveAndMask) {
    zelk_test::ScreenEffectEntry entry;
    entry.timing.fadeIn = 2;
    ColorCorrectParams look;
    look.Reset();
    look.scAmount = 1.0f;
    entry.record = zelk_test::screen_effect_record(look);
    entry.curve = {0, 51, 102, 153, 204, 255};
    entry.hasMask = true;
    entry.mask.texture = 3;
    entry.mask.scale = 900.0f;
    const std::vector<uint8_t> bytes = zelk_test::write_effect_elements(
        {zelk_test::effect_cmn_element(1001, 0.0f, 10.0f, {0}, zelk_test::write_screen_effect_entry(entry))});
    CEffectPlayBase* player = CreateEffectPlay(bytes.data());
    ASSERT_NE(player, nullptr);
    manager.Update();
    ASSERT_TRUE(player->IsActive(6.0f));
    player->Update(6.0f, nullptr, nullptr, 0, nullptr, 1);
    CScreenEffectAnimation* a = manager.Effect(kScreenEffectColorCorrect)->Slot(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->externallyDriven, 1);
    EXPECT_EQ(a->timing.fadeIn, 2u);  // stored as 20 tenths
    EXPECT_EQ(a->timing.curveLength, 8u);
    // Position 6 of 0..10 reads entry trunc(0.6 x 7) = 4 of the curve.
    EXPECT_NEAR(a->weight, 204.0f / 255.0f, 1e-6);
    ASSERT_NE(a->mask, nullptr);
    EXPECT_EQ(a->mask->texture, 3u);
    EXPECT_FLOAT_EQ(a->mask->scale, 900.0f);
    auto* cc = manager.ColorCorrect();
    EXPECT_NEAR(cc->working.scAmount, 204.0f / 255.0f, 1e-6);
    player->Stop();
    EXPECT_EQ(manager.Effect(kScreenEffectColorCorrect)->Slot(0), nullptr);
    DestroyEffectPlay(player);
}

}  // namespace

namespace {

// The side activities hand over a record they only partly fill: a new one already holds the defaults with
// every group selected, exactly as a reset one does.
TEST(ColorCorrectRecord, ANewRecordSelectsEveryGroupAndHoldsTheResetDefaults) {
    const ColorCorrectParams fresh;
    EXPECT_EQ(fresh.flags, 0xFFFFFFFFu);
    ColorCorrectParams reset;
    std::memset(static_cast<void*>(&reset), 0x5A, sizeof reset);
    reset.Reset();
    EXPECT_EQ(std::memcmp(&fresh, &reset, sizeof fresh), 0);
    EXPECT_FLOAT_EQ(fresh.glowSigma, 12.0f);
    EXPECT_FLOAT_EQ(fresh.coverageThreshold, -1.0f);
    EXPECT_EQ(fresh.glowThreshold[3], 6);
    EXPECT_FLOAT_EQ(fresh.tone[3].gain[0], 1.0f);
}

}  // namespace
