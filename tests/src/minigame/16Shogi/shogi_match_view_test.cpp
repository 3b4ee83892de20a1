// What the manager's draw and match preparation leave on the screen and in the sound: the stage light of the
// board, the veil's draw state, the take-back glyphs of the heads-up display and the ambience's fade.
#include "tests/src/minigame/16Shogi/shogi_flow_fixture.h"

#include <array>
#include <cmath>
#include <cstring>

#include "engine/gs/gs_render.h"
#include "engine/gs/render_context.h"
#include "engine/system/thread_block.h"
#include "src/cse/font.h"
#include "src/light_manager/light_manager.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/support/recording_context.h"
#include "tests/support/stream_fixture.h"

using namespace mng_shogi;
using shogi_test::ShogiFlow;

namespace {

using CpuSetup = CActionShogiSetCpuData;

std::vector<uint8_t> ViewPositionBytes() {
    zelk_test::ShogiPositionSpec spec;
    spec.texts[3] = "takeback";
    return zelk_test::WriteShogiPosition(spec);
}

// A board mesh that notes the calling thread's blend key and additive state at each of its draws.
class ViewStateMesh final : public IStagePartMesh {
public:
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return 0; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0; }
    void DrawPartItems(uint32_t) override {}
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float c[4], float h[4]) const override {
        for (int i = 0; i < 4; ++i) c[i] = h[i] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override {
        const vqd::render_context* c = vqd::gs_current_render_context();
        seen.push_back({c->blend_key, c->additive_state != 0});
    }
    void DrawLuminanceQueueTranslucent() override {}
    struct Seen {
        uint64_t blendKey;
        bool additive;
    };
    std::vector<Seen> seen;
};

class ShogiView : public ShogiFlow {
protected:
    void StartGame() {
        MountFiles({{"Kyokumen0020.bin", ViewPositionBytes()}});
        shogi = new CActionShogiManager;
        for (int i = 0; i < kBoardMeshes; ++i) shogi->boardMeshes[i] = &meshes[size_t(i)];
    }
    void DrawPass(int32_t pass) {
        SceneCameras.currentPass = pass;
        shogi->Draw();
        SceneCameras.currentPass = 0;
    }
    std::array<ViewStateMesh, kBoardMeshes> meshes;
};

// The veil darkens the board in the overlay state (blend mode 1 with the additive draw flag; leaving the
// custom mode 14 resets its per-target bytes), both under the options window and in the match; the board is
// drawn in the state it was given, and that state comes back after the veil.
TEST_F(ShogiView, TheVeilIsDrawnInTheOverlayStateAndTheBoardIsNot) {
    zelk_test::recording_context recording;
    vqd::render_context* c = recording.context();
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return InPhase(&CpuSetup::OptionsPhase); }));
    struct Case { bool match; uint64_t blendKey; uint64_t veilKey; };
    const Case kCases[] = {
        {false, 0x0000000000000000ull, 0x0000000000000001ull},
        {false, 0x00123456789ABC0Eull, 0x00F0F0F0F0F0F001ull},
        {true, 0x0000000000000000ull, 0x0000000000000001ull},
        {true, 0x00123456789ABC0Eull, 0x00F0F0F0F0F0F001ull},
    };
    for (const Case& k : kCases) {
        if (k.match) {
            shogi->StartMatch();
            shogi->match->veil = 1;
        }
        for (ViewStateMesh& m : meshes) m.seen.clear();
        c->blend_key = k.blendKey;
        c->additive_state = 0;
        DrawPass(kShogiPass3D);
        SCOPED_TRACE(testing::Message() << "match " << k.match << " key " << std::hex << k.blendKey);
        ASSERT_EQ(meshes[size_t(kMeshBoard)].seen.size(), 1u);
        EXPECT_EQ(meshes[size_t(kMeshBoard)].seen[0].blendKey, k.blendKey);
        EXPECT_FALSE(meshes[size_t(kMeshBoard)].seen[0].additive);
        ASSERT_EQ(meshes[size_t(kMeshShade)].seen.size(), 1u);
        EXPECT_EQ(meshes[size_t(kMeshShade)].seen[0].blendKey, k.veilKey);
        EXPECT_TRUE(meshes[size_t(kMeshShade)].seen[0].additive);
        EXPECT_EQ(c->blend_key & 0xF, k.blendKey & 0xF);
        EXPECT_EQ(c->additive_state, 0);
    }
}

// One button glyph per take-back left, at most three, and none while the minigame pause screen is up.
TEST_F(ShogiView, TheTakeBacksLeftShowAsButtonGlyphs) {
    CFont font;
    g_pFont = &font;
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return shogi->layout1->IsBuilt() && shogi->layout2->IsBuilt(); }));
    shogi->StartMatch();
    struct Case { int32_t takeBacks; bool pauseOpen; int32_t glyphs; };
    const Case kCases[] = {{3, false, 3}, {2, false, 2}, {1, false, 1}, {0, false, 0}, {7, false, 3}, {3, true, 0}};
    for (const Case& k : kCases) {
        if (k.pauseOpen) {
            ASSERT_NE(CreateAction(kPauseRootMinigameId, nullptr), nullptr);
        }
        shogi->match->takeBacks = k.takeBacks;
        const int32_t before = font.m_prints;
        DrawPass(kShogiPass2D);
        ASSERT_LE(font.m_prints - before, 8);
        int32_t glyphs = 0;
        for (int32_t n = before; n < font.m_prints; ++n)
            if (std::strcmp(font.m_recent[n % 8].text, "<Action:Button_Square,Shogi>") == 0) ++glyphs;
        EXPECT_EQ(glyphs, k.glyphs) << k.takeBacks << (k.pauseOpen ? " paused" : "");
    }
    delete shogi;
    shogi = nullptr;
    g_pFont = nullptr;
}

// The drawing thread is switched to the stage's light set, and the light bound for the board is this
// frame's: straight above the board's centre at intensity 0.8, not what the light held before.
TEST_F(ShogiView, TheBoardIsLitByTheStageLightOfThisFrame) {
    zelk_test::recording_context recording;
    const uint32_t slotBefore = vqd::current_thread_block().worker_number;
    vqd::current_thread_block().worker_number = 0;
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    ASSERT_EQ(GetLightManager(), lights);
    lights->lightSet[0] = 0;
    lights->SetDirLightEnabled(1, 0, 1);
    const float before[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    lights->SetDirLightDir(1, 0, before);
    lights->SetDirLightIntensity(1, 0, 0.3f);
    StartGame();
    DrawPass(kShogiPass3D);
    EXPECT_EQ(lights->lightSet[0], 1);
    SLightParam bound;
    std::memcpy(&bound, &recording.context()->light.lightCache[0], sizeof bound);
    const float length = std::sqrt(0.25f + 49.0f + 0.54f * 0.54f);
    EXPECT_FLOAT_EQ(bound.intensity, 0.8f);
    EXPECT_NEAR(bound.position[0], -0.5f / length, 1e-5f);
    EXPECT_NEAR(bound.position[1], -7.0f / length, 1e-5f);
    EXPECT_NEAR(bound.position[2], 0.54f / length, 1e-5f);
    delete shogi;
    shogi = nullptr;
    lights->DestroyNow();
    vqd::current_thread_block().worker_number = slotBefore;
}

// With the stream system running, the ambience plays from the start and fades out over 100 frames once the
// board is ready for the match; then it stops.
class ShogiAmbience : public shogi_test::ShogiFlowOn<zelk_test::StreamTest> {
protected:
    // The level the stream plays at now (per cent).
    static float Level(uint32_t handle) {
        for (int32_t i = 0; i < snd_stream::State().aixCount; ++i)
            if (snd_stream::GetAixPortHandle(i) == handle) return snd_stream::State().aix[i]->GetCurrentVolume();
        return -1.0f;
    }
    void StreamFrame() {
        StreamFrames(1);
        Frame();
    }
};

TEST_F(ShogiAmbience, TheAmbienceFadesOutOverAHundredFramesWhenTheMatchIsPrepared) {
    AddStream("data/snda2/stream/amb_shogi.adx", 0);  // what the kit reads for "data/sound/stream/amb_shogi.aix"
    snd_stream::Start(snd_stream::kConfigNormal);
    MountFiles({{"Kyokumen0020.bin", ViewPositionBytes()}});
    shogi = new CActionShogiManager;
    ASSERT_NE(shogi->ambience, -1);
    const uint32_t handle = uint32_t(shogi->ambience);
    int frames = 0;
    while (!InPhase(&CpuSetup::OptionsPhase) && frames < 400) {
        EXPECT_FALSE(snd_stream::IsStopping(handle)) << frames;
        StreamFrame();
        ++frames;
    }
    ASSERT_TRUE(InPhase(&CpuSetup::OptionsPhase));
    EXPECT_EQ(shogi->match->ambience, shogi->ambience);
    EXPECT_TRUE(snd_stream::IsStopping(handle));
    for (int i = 0; i < 50; ++i) StreamFrame();
    const float halfway = Level(handle);
    EXPECT_GT(halfway, 40.0f);
    EXPECT_LT(halfway, 60.0f);
    EXPECT_TRUE(snd_stream::IsActive(handle));
    for (int i = 0; i < 60; ++i) StreamFrame();
    EXPECT_FALSE(snd_stream::IsActive(handle));
}

}  // namespace
