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

// ---- 2-D pictures and the fade

class LoadedFiles : public CEffectFileManager {
public:
    bool IsLoaded(int32_t row, int32_t column) const override { return row == 18 && loaded.count(column) != 0; }
    std::set<int32_t> loaded;
};

class ScreenEffectDraws : public ScreenEffects {
protected:
    void SetUp() override {
        ScreenEffects::SetUp();
        savedFiles = EffectFileManagerSlot();
        EffectFileManagerSlot() = &files;
        savedPass = SceneCameras.currentPass;
    }
    void TearDown() override {
        SceneCameras.currentPass = savedPass;
        EffectFileManagerSlot() = savedFiles;
        ScreenEffects::TearDown();
    }
    LoadedFiles files;
    CEffectFileManager* savedFiles = nullptr;
    int32_t savedPass = -1;
    zelk_test::ScopedBatchList batch;  // a 16:9 display: layout positions reach the screen unmapped
};

TEST_F(ScreenEffectDraws, LowPictureColumnsDrawInPassTwentyTwoAndHighOnesInPassTwentyOne) {
    for (int32_t column : {3, 20}) {
        DispParams p;
        p.texture = column;
        files.loaded.insert(column);
        ASSERT_GE(manager.RequestStatic(kScreenEffect2dDisp, &p), 0);
    }
    manager.Update();
    manager.LateUpdate();  // asks for the pictures
    struct Case {
        int32_t pass;
        uint32_t quads;
    };
    for (const Case& c : {Case{22, 1}, Case{21, 1}, Case{13, 1}}) {
        zelk_test::recording_context rec;
        SceneCameras.currentPass = c.pass;
        manager.Draw2dDisp();
        const auto quads = zelk_test::immediate_quads(rec);
        ASSERT_EQ(quads.size(), c.quads) << c.pass;
        EXPECT_NEAR(quads[0].width(), 1600.0f, 0.5f) << c.pass;  // 1280 x 1.25
        EXPECT_EQ(quads[0].colour[0] >> 24, 255u);
    }
}

// Outside the three Asian languages the pictures numbered 0 to 14 by their texture's name (from its third
// character on) take the fixed caption placement whatever their record says.
TEST_F(ScreenEffectDraws, NumberedCaptionPicturesTakeTheCaptionPlacementByTheirTexturesName) {
    zelk_test::ScopedGraphics graphics;
    CEffectFileManager named;
    EffectFileManagerSlot() = &named;
    const int savedLanguage = GetLanguageIndex();
    SetLanguageIndex(3);
    struct Case {
        const char* path;
        float width;
    };
    const Case cases[] = {
        {"data/effect/2d_en/2d05.dds", 1024.0f},  // 819.2 x 1.25
        {"data/effect/2d_en/2d14.dds", 1024.0f},
        {"data/effect/2d_en/2d15.dds", 1600.0f},  // the record's own 1280
        {"data/effect/2d_en/2dxx.dds", 1600.0f},  // no number
    };
    const std::string dds = zelk_test::small_dds(3);
    int32_t column = 1;
    for (const Case& c : cases) {
        named.StoreData(18, column, dds.data(), uint32_t(dds.size()), c.path, false);
        ASSERT_TRUE(named.IsLoaded(18, column)) << c.path;
        DispParams p;
        p.texture = column;
        ASSERT_GE(manager.RequestStatic(kScreenEffect2dDisp, &p), 0);
        manager.Update();
        manager.LateUpdate();
        zelk_test::recording_context rec;
        SceneCameras.currentPass = 22;
        manager.Draw2dDisp();
        const auto quads = zelk_test::immediate_quads(rec);
        ASSERT_EQ(quads.size(), 1u) << c.path;
        EXPECT_NEAR(quads[0].width(), c.width, 0.5f) << c.path;
        manager.StopAll(kScreenEffect2dDisp);
        manager.Update();
        ++column;
    }
    SetLanguageIndex(savedLanguage);
    EffectFileManagerSlot() = &files;
}

TEST_F(ScreenEffectDraws, PictureAlphaFollowsTheWeightAndOnlyLoadedPicturesDraw) {
    DispParams p;
    p.texture = 2;
    ScreenEffectTiming t;
    t.fadeIn = 2;
    ASSERT_EQ(manager.RequestTimed(kScreenEffect2dDisp, t, &p, 0.0f, 100.0f, 0), 0);
    manager.Update();  // weight 0.5
    manager.LateUpdate();
    SceneCameras.currentPass = 22;
    {
        zelk_test::recording_context rec;
        manager.Draw2dDisp();
        EXPECT_TRUE(zelk_test::immediate_quads(rec).empty());  // still loading
    }
    files.loaded.insert(2);
    zelk_test::recording_context rec;
    manager.Draw2dDisp();
    const auto quads = zelk_test::immediate_quads(rec);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].colour[0] >> 24, 127u);
}

TEST_F(ScreenEffectDraws, PicturesAreRequestedWhileUsedAndAThirtyThirdIsNeverRequested) {
    for (int32_t column = 0; column < 32; ++column) {
        DispParams p;
        p.texture = column;
        ASSERT_GE(manager.Request(kScreenEffect2dDisp, ScreenEffectTiming(), &p, 0.0f, 10.0f), 0) << column;
    }
    manager.LateUpdate();
    auto* disp = static_cast<CScreenEffect2dDisp*>(manager.Effect(kScreenEffect2dDisp));
    EXPECT_EQ(disp->requestedCount, 32);
    for (int32_t column = 0; column < 32; ++column) EXPECT_TRUE(files.Exists(18, column)) << column;
    // Slot 31 now shows column 40: a 33rd picture while all 32 entries are in use. It is not asked for
    // (nothing could release it) until column 31, no longer used, has given its entry back.
    DispParams extra;
    extra.texture = 40;
    manager.Effect(kScreenEffect2dDisp)->Slot(31)->SetParams(&extra);
    manager.LateUpdate();
    EXPECT_FALSE(files.Exists(18, 40));
    EXPECT_EQ(disp->requestedCount, 31);
    manager.LateUpdate();
    EXPECT_TRUE(files.Exists(18, 40));
    EXPECT_EQ(disp->requestedCount, 32);
    // Every picture stopped: every entry is given back.
    manager.StopAll(kScreenEffect2dDisp);
    manager.LateUpdate();
    EXPECT_EQ(disp->requestedCount, 0);
    for (int32_t r : disp->requested) EXPECT_EQ(r, -1);
}

// A picture no animation shows any more gives its file up whether it had arrived or was still on its way;
// a picture still shown by another animation keeps its file.
TEST_F(ScreenEffectDraws, APictureNoLongerShownLetsGoOfItsFileLoadedOrStillLoading) {
    files.loaded = {3};  // column 3 has arrived; 5 and 7 are still loading
    int32_t slots[3];
    const int32_t columns[3] = {3, 5, 7};
    for (int i = 0; i < 3; ++i) {
        DispParams p;
        p.texture = columns[i];
        slots[i] = manager.Request(kScreenEffect2dDisp, ScreenEffectTiming(), &p, 0.0f, 10.0f);
        ASSERT_GE(slots[i], 0) << columns[i];
    }
    manager.LateUpdate();
    for (int32_t c : columns) ASSERT_TRUE(files.Exists(18, c)) << c;
    auto* disp = static_cast<CScreenEffect2dDisp*>(manager.Effect(kScreenEffect2dDisp));
    disp->Stop(slots[0]);
    disp->Stop(slots[1]);
    manager.LateUpdate();
    EXPECT_FALSE(files.Exists(18, 3)) << "loaded";
    EXPECT_FALSE(files.Exists(18, 5)) << "still loading";
    EXPECT_TRUE(files.Exists(18, 7)) << "still shown";
    EXPECT_EQ(disp->requestedCount, 1);
}

TEST_F(ScreenEffectDraws, AFadeDrawsItsColourWhereItsWeightIsLow) {
    manager.ResetEffect(kScreenEffectFade);
    const FadeParams red{255, 0, 0, 255};
    const int32_t n = manager.Request(kScreenEffectFade, ScreenEffectTiming(), &red, 0.0f, 10.0f);
    struct Case {
        float x;
        uint32_t colour;
    };
    for (const Case& c : {Case{11.0f, 0xFFFF0000u}, Case{5.0f, 0x00FF0000u}}) {
        manager.Update();
        manager.SetParam(kScreenEffectFade, n, c.x);
        zelk_test::recording_context rec;
        manager.Draw2dEffects();
        const auto quads = zelk_test::immediate_quads(rec);
        ASSERT_EQ(quads.size(), 1u) << c.x;
        EXPECT_EQ(quads[0].colour[0], c.colour) << c.x;
    }
}

// A frozen game draws pass 21 without updating the effects: every such frame shows the same fade.
TEST_F(ScreenEffectDraws, AFrozenFadeDrawsTheSameColourEveryFrame) {
    manager.ResetEffect(kScreenEffectFade);
    const FadeParams red{255, 0, 0, 255};
    ASSERT_EQ(manager.FadeIn(kScreenEffectFade, &red, 0.0f, 4.0f, 0), 0);
    manager.Update();
    manager.Update();
    ASSERT_FLOAT_EQ(manager.GetWeight(kScreenEffectFade, 0), 0.5f);
    for (int frame = 0; frame < 3; ++frame) {
        zelk_test::recording_context rec;
        manager.Draw2dEffects();
        const auto quads = zelk_test::immediate_quads(rec);
        ASSERT_EQ(quads.size(), 1u) << frame;
        EXPECT_EQ(quads[0].colour[0], 0x7FFF0000u) << frame;
    }
}

TEST_F(ScreenEffectDraws, TheBlurDrawsOnlyWhatItsModeAndAlphaLetItShow) {
    struct Case {
        uint32_t mode, alpha;
        float centreU, centreV;
        uint32_t draws, vertices;
    };
    const Case cases[] = {
        {0, 255, 0.5f, 0.5f, 0, 0},  // a full-alpha ghost is the frame itself: nothing
        {0, 128, 0.5f, 0.5f, 1, 4},  // the previous frame at that alpha
        {1, 128, 0.5f, 0.5f, 1, 6},  // the zoom trail's fan
        {2, 128, 0.5f, 0.5f, 0, 0},
        {4, 128, 0.0f, 0.0f, 0, 0},  // a dolly blur about no centre
        {4, 128, 0.5f, 0.5f, 1, 6},
    };
    for (const Case& c : cases) {
        BlurParams p;
        p.mode = c.mode;
        p.alpha = c.alpha;
        p.centreU = c.centreU;
        p.centreV = c.centreV;
        manager.Start(kScreenEffectBlur, &p);
        manager.Update();
        zelk_test::recording_context rec;
        manager.DrawEffect(kScreenEffectBlur);
        const auto draws = rec.draws();
        ASSERT_EQ(draws.size(), c.draws) << c.mode << " " << c.alpha;
        if (c.draws != 0) {
            EXPECT_EQ(draws[0].count, c.vertices) << c.mode;
            uint32_t colour = 0;
            std::memcpy(&colour, draws[0].vertices.data() + 12, 4);
            EXPECT_EQ(colour, 0x80FFFFFFu) << c.mode;
        }
    }
}

TEST_F(ScreenEffectDraws, GradationBandsStartInvisibleAndFramesLeaveTheirCentreClear) {
    // The reset record's bands have no alpha: nothing shows even while an animation of them runs.
    const GradationParams rest = GradationResetDefaults();
    ASSERT_GE(manager.RequestStatic(kScreenEffectGradation, &rest), 0);
    manager.Update();
    {
        zelk_test::recording_context rec;
        manager.DrawEffect(kScreenEffectGradation);
        const auto quads = zelk_test::immediate_quads(rec);
        ASSERT_EQ(quads.size(), 2u);
        for (const auto& q : quads)
            for (uint32_t c : q.colour) EXPECT_EQ(c >> 24, 0u);
    }
    manager.StopAll(kScreenEffectGradation);
    GradationParams frame;
    frame.flags = 0x10 | 0x200;  // three vignette layers
    ASSERT_GE(manager.RequestStatic(kScreenEffectGradation, &frame), 0);
    manager.Update();
    zelk_test::recording_context rec;
    manager.DrawEffect(kScreenEffectGradation);
    const auto draws = rec.draws();
    ASSERT_EQ(draws.size(), 6u);
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].count, i % 2 == 0 ? 26u : 10u) << i;
        uint32_t first = 0, second = 0;
        std::memcpy(&first, draws[i].vertices.data() + 12, 4);
        std::memcpy(&second, draws[i].vertices.data() + 24 + 12, 4);
        EXPECT_EQ(first >> 24, 128u) << i;  // the ring and the far corners take the layer colour
        if (i % 2 == 0) { EXPECT_EQ(second >> 24, 0u) << i; }  // the inner ellipse is clear
    }
}

// The 2-D effects choose their own shaders instead of drawing with whatever the pass's last node left bound:
// the fade and the gradation the vertex colour alone, the pictures their texture times it.
TEST_F(ScreenEffectDraws, TheTwoDEffectsDrawWithTheirOwnShaders) {
    constexpr uint16_t kLeftOver = 99;
    const FadeParams fade;
    GradationParams frames;
    frames.flags = 0x10 | 0x200;
    frames.layers[0].layerFlags = 0x8;  // a modulated first layer: the later ones still draw plain colour
    DispParams picture;
    picture.texture = 20;
    files.loaded.insert(20);
    struct Case {
        int32_t kind;
        const void* record;
        uint16_t pixel;
    };
    const Case cases[] = {{kScreenEffectFade, &fade, 3}, {kScreenEffectGradation, &frames, 3}, {kScreenEffect2dDisp, &picture, 1}};
    SceneCameras.currentPass = 21;
    for (const Case& c : cases) {
        ASSERT_GE(manager.RequestStatic(c.kind, c.record), 0) << c.kind;
        manager.Update();
        zelk_test::recording_context rec;
        rec.context()->ps_index = kLeftOver;
        manager.DrawEffect(c.kind);
        EXPECT_FALSE(rec.draws().empty()) << c.kind;
        EXPECT_EQ(rec.context()->ps_index, c.pixel) << c.kind;
        EXPECT_EQ(rec.context()->vs_index, vqd::kSys2dVertexShader) << c.kind;
    }
}

// ---- weather switches and the driving actions

}  // namespace
