// The camera-volume weather over a raining stage: the second and third rain show only the drops the stage's
// rain area leaves under open sky, the third rain's particles take each shown drop's place, flags, length
// and colour, the second rain's glare look takes its constants from its block, and the front rain's band
// starts at the generator's place, asks for the refraction copy and shows only where it rains.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/weather_common.h"
#include "src/effect/weather_managers.h"
#include "src/file/file_stage_flag.h"
#include "src/ptc/ptc_manager.h"
#include "src/render_target/render_target.h"
#include "src/shader_set/shader_set.h"
#include "src/stage/stage_rain.h"
#include "src/wanderer/random15.h"
#include "tests/src/stage/ranges_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/recording_context.h"
#include "tests/support/stage_flag_writer.h"
#include "tests/support/weather_record_writer.h"

namespace {
namespace weather_raining_stage_test {

using zelk_test::WeatherWord;

std::vector<uint32_t> BlockOf(const void* block, size_t bytes) {
    std::vector<uint32_t> w(bytes / 4);
    std::memcpy(w.data(), block, bytes);
    return w;
}

// A loaded stage whose flags let it rain above a floor far below, with cover where a test puts it, and the
// camera at (0, 1, 0) looking along +z.
class RainingStage : public ranges_test::RangesFixture {
protected:
    void SetUp() override {
        RangesFixture::SetUp();
        zelk_test::StageFlagSpec r;
        r.stageBits = 0x1000;  // the stage's rain bit
        r.floorHeight = -1000.0f;
        const std::string bytes = zelk_test::StageFlagFile({r});
        ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        stage->stageStateFlags |= CActionStage::kStageLoaded;
        ASSERT_NE(stage->rain, nullptr);
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        camera = cameras->GetCurrentCamera();
        ASSERT_NE(camera, nullptr);
        const float eye[4] = {0, 1, 0, 0}, target[4] = {0, 1, 10, 0};
        std::memcpy(camera->m_eye, eye, sizeof eye);
        std::memcpy(camera->m_target, target, sizeof target);
        savedRandom = g_Random15State;
        g_Random15State = 2468;
    }
    void TearDown() override {
        // A test that lends its own shader set gets the game's back even when it stops at a failed assertion.
        g_pShaderSet = savedShaderSet;
        g_Random15State = savedRandom;
        RangesFixture::TearDown();
    }
    // Cover over the box of that centre and half extents (none when `extents` is zero).
    void Cover(std::array<float, 3> centre, std::array<float, 3> extents) {
        ranges->UnloadRanges();
        if (extents[0] > 0.0f) {
            zelk_test::RangeFileSpec s;
            s.id = 1;
            s.centre = {centre[0], centre[1], centre[2], 1};
            s.extents = {extents[0], extents[1], extents[2], 0};
            s.items = {{uint16_t(stage::kRangeKindRainCover), 0}};
            s.groupBits = 1;
            Load({s});
        }
        stage->rain->BuildCoverBoxes();
    }
    template <class T>
    T* Make(int32_t id) {
        return dynamic_cast<T*>(CreateAction(id, nullptr));
    }

    CActionCameraManager* cameras = nullptr;
    CCameraBase* camera = nullptr;
    uint32_t savedRandom = 0;
    CShaderSet* savedShaderSet = g_pShaderSet;  // the game's, put back at the end
};

TEST_F(RainingStage, TheSecondRainShowsAndDrawsOnlyTheDropsUnderOpenSky) {
    struct Case {
        const char* what;
        std::array<float, 3> extents;  // of a cover centred on the rain's box
        bool loaded;
        int32_t shown;  // -1: some, not all
    };
    const Case cases[] = {
        {"open sky", {0, 0, 0}, true, 400},
        {"under cover", {100, 100, 100}, true, 0},
        {"half under cover", {3, 100, 100}, true, -1},
        {"a stage not loaded yet", {0, 0, 0}, false, 0},
    };
    for (const Case& c : cases) {
        // The cover of the half case runs from x = 0 to 6: the drops of the box's right half.
        Cover({c.extents[0] < 10 ? 3.0f : 0.0f, 3, 4}, c.extents);
        if (c.loaded) stage->stageStateFlags |= CActionStage::kStageLoaded;
        else stage->stageStateFlags &= ~CActionStage::kStageLoaded;
        auto* rain = Make<CActRain2Manager>(kActionIdRain2Manager);
        ASSERT_NE(rain, nullptr) << c.what;
        std::vector<uint32_t> w = BlockOf(&kRain2Defaults, sizeof kRain2Defaults);
        w[20] = 0;  // plain vertex colour
        for (int frame = 0; frame < 3; ++frame) {
            const std::vector<uint8_t> request = zelk_test::WeatherRequest(w, 0.0f, 10.0f);
            ASSERT_TRUE(rain->AddRequest(request.data(), uint32_t(request.size())));
            rain->PostUpdate();
        }
        if (c.shown >= 0) {
            EXPECT_EQ(rain->m_visibleCount, c.shown) << c.what;
        } else {
            EXPECT_GT(rain->m_visibleCount, 0) << c.what;
            EXPECT_LT(rain->m_visibleCount, rain->UsedDrops()) << c.what;
        }
        zelk_test::recording_context recording;
        rain->DrawStreaks();
        uint32_t vertices = 0;
        for (const auto& d : recording.draws()) vertices += d.count;
        EXPECT_EQ(vertices, uint32_t(rain->m_visibleCount) * 5) << c.what << ": five points a shown drop";
        rain->DestroyNow();
    }
}

TEST_F(RainingStage, TheThirdRainsParticlesTakeTheShownDropsPlacesAndLookAndTheRestStandAtTheOrigin) {
    auto* ptc = Make<CActionPtcMan>(kActionIdPtcMan);
    ASSERT_NE(ptc, nullptr);
    zelk_test::add_ptc_bodies(*ptc, {int32_t(kRain3ParticleBase) + 4});
    Cover({50, 0, 0}, {50, 100, 100});  // x from 0 on is under cover
    for (int32_t flagMode : {1, 0}) {
        auto* rain = Make<CActRain3Manager>(kActionIdRain3Manager);
        ASSERT_NE(rain, nullptr);
        std::vector<uint32_t> w = BlockOf(&kRain3Defaults, sizeof kRain3Defaults);
        w[13] = 51, w[14] = 102, w[15] = 204;
        w[18] = uint32_t(flagMode);
        w[19] = 4;
        for (int frame = 0; frame < 3; ++frame) {
            const std::vector<uint8_t> request = zelk_test::WeatherRequest(w, 0.0f, 10.0f);
            ASSERT_TRUE(rain->AddRequest(request.data(), uint32_t(request.size())));
            rain->PostUpdate();
        }
        int32_t shown = 0;
        for (int32_t i = 0; i < rain->UsedDrops(); ++i) {
            const Rain3Drop& d = rain->m_drops[i];
            const CPtcInstance* p = d.particle.get();
            ASSERT_NE(p, nullptr) << i;
            if (!weather::IsRainingAt(d.position)) {
                for (int k = 0; k < 16; ++k) EXPECT_EQ(p->m_matrix[k], k % 5 == 0 ? 1.0f : 0.0f) << "drop " << i;
                continue;
            }
            ++shown;
            for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(p->m_matrix[12 + k], d.position[k]) << "drop " << i;
            EXPECT_EQ((p->m_kindFlags & 0x200000u) != 0, flagMode == 1) << "drop " << i;
            EXPECT_EQ((p->m_kindFlags & 0x100000u) != 0, flagMode != 1) << "drop " << i;
            EXPECT_FLOAT_EQ(p->m_scale[0], 1.0f);
            EXPECT_FLOAT_EQ(p->m_scale[1], d.lengthFactor);
            EXPECT_FLOAT_EQ(p->m_scale[2], 1.0f);
            const float colour[4] = {0.2f, 0.4f, 0.8f, 0.0f};
            for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(p->m_colour[k], colour[k]) << "drop " << i;
        }
        EXPECT_EQ(shown, rain->m_visibleCount) << "flag mode " << flagMode;
        EXPECT_GT(shown, 0) << "flag mode " << flagMode;
        EXPECT_LT(shown, rain->UsedDrops()) << "flag mode " << flagMode;
        rain->DestroyNow();
    }
}

TEST_F(RainingStage, TheGlareLookTakesItsConstantsFromTheBlockAndTheViewDirection) {
    CShaderSet shaders;
    const int32_t slot = ShaderSetFindSlot(0, "fx_rain2_add_glare");
    ASSERT_GE(slot, 0);
    shaders.m_effects[slot] = (uint64_t(41) << 16) | 40;  // vertex stage 40, pixel stage 41
    g_pShaderSet = &shaders;
    const float target[4] = {3, 1, 4, 0};  // the view runs (3, 0, 4) across the ground
    std::memcpy(camera->m_target, target, sizeof target);
    auto* rain = Make<CActRain2Manager>(kActionIdRain2Manager);
    ASSERT_NE(rain, nullptr);
    std::vector<uint32_t> w = BlockOf(&kRain2Defaults, sizeof kRain2Defaults);
    const float glare[7] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f};  // words 22 to 28
    for (int k = 0; k < 7; ++k) w[size_t(22 + k)] = WeatherWord(glare[k]);
    const std::vector<uint8_t> request = zelk_test::WeatherRequest(w, 0.0f, 10.0f);
    ASSERT_TRUE(rain->AddRequest(request.data(), uint32_t(request.size())));
    rain->PostUpdate();
    ASSERT_GT(rain->m_visibleCount, 0);
    zelk_test::recording_context recording;
    rain->DrawStreaks();
    g_pShaderSet = savedShaderSet;
    const vqd::render_context* c = recording.context();
    EXPECT_EQ(c->vs_index, 40);
    EXPECT_EQ(c->ps_index, 41);
    const float want[5][4] = {
        {0.6f, 0.0f, 0.8f, 0.0f},  // vertex 224: the horizontal view direction
        {4.5f, 5.5f, 0, 0},        // vertex 226: words 25, 26
        {7.5f, 0, 0, 0},           // vertex 227: word 28
        {1.5f, 2.5f, 0, 0},        // pixel 209: words 22, 23
        {6.5f, 3.5f, 0, 0},        // pixel 210: words 27, 24
    };
    const float* got[5] = {c->vs_registers[224].v, c->vs_registers[226].v, c->vs_registers[227].v,
                           c->ps_registers[209].v, c->ps_registers[210].v};
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[r][k], want[r][k], 1e-5f) << "register " << r << " component " << k;
}

// The front rain's band over the raining stage, with the graphics layer and the render-target table that
// its refraction copy asks.
class FrontRainOverStage : public RainingStage {
protected:
    void SetUp() override {
        RainingStage::SetUp();
        graphics = std::make_unique<zelk_test::ScopedGraphics>();
        RenderTargetCreate();
        ASSERT_NE(g_pRenderTarget, nullptr);
        const float eye[3] = {0, 1, 0}, at[3] = {0, 1, 10}, up[3] = {0, 1, 0};
        vqd::gs_set_perspective_radians(0.9f, 0.1f, 200.0f, 16.0f / 9.0f);
        vqd::gs_set_view_look_at(eye, at, up);
    }
    void TearDown() override {
        RenderTargetDestroy();
        graphics.reset();
        RainingStage::TearDown();
    }
    std::unique_ptr<zelk_test::ScopedGraphics> graphics;
};

TEST_F(FrontRainOverStage, ABandStartsAtTheGeneratorsPlaceAsksForTheCopyAndShowsOnlyWhereItRains) {
    struct Case {
        const char* what;
        bool coverTheEye;
        bool firstPerson;
        float freeStrip;  // word 2, the screen share kept free with a first-person camera
        bool shows;
    };
    const Case cases[] = {
        {"open sky", false, false, 0.4f, true},
        {"under cover", true, false, 0.4f, false},
        {"a first-person camera keeping the whole screen free", false, true, 1.0f, false},
        {"a first-person camera keeping no strip free", false, true, 0.0f, true},
    };
    for (const Case& c : cases) {
        Cover({0, 1, 0}, c.coverTheEye ? std::array<float, 3>{5, 5, 5} : std::array<float, 3>{0, 0, 0});
        camera->m_kind = c.firstPerson ? kCameraKindFirstPerson : kCameraKindStatic;
        auto* front = Make<CActFrontRainManager>(kActionIdFrontRainManager);
        ASSERT_NE(front, nullptr) << c.what;
        std::vector<uint32_t> w = BlockOf(&kFrontRainDefaults, sizeof kFrontRainDefaults);
        w[2] = WeatherWord(c.freeStrip);
        bool started = false;
        for (int frame = 0; frame < 2000 && !started; ++frame) {
            const std::vector<uint8_t> request = zelk_test::WeatherRequest(w, 0.0f, 10.0f);
            ASSERT_TRUE(front->AddRequest(request.data(), uint32_t(request.size())));
            g_pRenderTarget->m_refractionCopy = 0;
            const float x = weather::Peek(2);  // the band's place, should it start this frame
            front->Advance(1.0f);
            if (g_pRenderTarget->m_refractionCopy == 0) {
                EXPECT_EQ(front->m_hidden, 1) << c.what;
                continue;
            }
            started = true;
            EXPECT_FLOAT_EQ(front->m_x, x) << c.what;
            EXPECT_EQ(front->m_accumulator, 0.0f) << c.what << ": the chance is spent";
            EXPECT_EQ(front->m_hidden, c.shows ? 0 : 1) << c.what;
            zelk_test::recording_context recording;
            front->Draw();
            EXPECT_EQ(recording.draws().size(), c.shows ? 1u : 0u) << c.what << ": a shown band is drawn";
            if (c.shows && !recording.draws().empty()) {
                EXPECT_EQ(recording.draws()[0].count, 6u) << c.what;
            }
        }
        EXPECT_TRUE(started) << c.what;
        front->Advance(1.0f);
        if (front->m_accumulator > 0.0f) {
            EXPECT_EQ(front->m_hidden, 1) << c.what << ": a band lives one frame";
        }
        front->DestroyNow();
    }
}

}  // namespace weather_raining_stage_test
}  // namespace
