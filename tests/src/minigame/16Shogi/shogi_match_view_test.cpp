// What the manager's draw and match preparation leave on the screen and in the sound: the stage light of the
// board, the veil's draw state, the take-back glyphs of the heads-up display and the ambience's fade.
#include "tests/src/minigame/16Shogi/shogi_bound_texts.h"
#include "tests/src/minigame/16Shogi/shogi_flow_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/gs/gs_render.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_cache.h"
#include "engine/system/thread_block.h"
#include "src/cse/font.h"
#include "src/light_manager/light_manager.h"
#include "src/mission/mission_flags.h"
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

// What the render target holds after a draw in the blend state of `key`: the renderer's own blend word
// for that key, evaluated on one channel with the platform's factors and operations.
float BlendedChannel(uint64_t key, float source, float sourceAlpha, float destination) {
    uint32_t words[8] = {};
    if (vqd::gs_blend_word_targets((key & ~(uint64_t{7} << 59)) | uint64_t{1} << 59, words) != 1) return -1.0f;
    const uint32_t w = words[0];
    if ((w & 1) == 0) return source;
    auto factor = [&](uint32_t f) {
        switch (f) {
            case 1: return 0.0f;
            case 2: return 1.0f;
            case 3: return source;
            case 4: return 1.0f - source;
            case 5: return sourceAlpha;
            case 6: return 1.0f - sourceAlpha;
            case 9: return destination;
            case 10: return 1.0f - destination;
            default: return -100.0f;  // a factor the veil has no business with
        }
    };
    const float s = source * factor((w >> 1) & 31), d = destination * factor((w >> 6) & 31);
    float r = -100.0f;
    switch ((w >> 11) & 7) {
        case 1: r = s + d; break;
        case 2: r = s - d; break;
        case 3: r = d - s; break;
        case 4: r = std::min(source, destination); break;
        case 5: r = std::max(source, destination); break;
    }
    return std::clamp(r, 0.0f, 1.0f);
}

// The veil is laid over the board in the premultiplied-alpha overlay: its black shade dims the board by its
// cover. It is not an additive draw, leaving the
// custom mode 14 puts the six per-target bytes back to 0xF0, the board itself is drawn in the state it was
// given and that state comes back after the veil: under the options window, in the match, and in the
// match's dialog.
TEST_F(ShogiView, TheVeilOnlyDarkensTheBoardAndTheBoardKeepsItsOwnState) {
    zelk_test::recording_context recording;
    vqd::render_context* c = recording.context();
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return InPhase(&CpuSetup::OptionsPhase); }));
    enum Where { kOptions, kMatchVeil, kMatchDialog };
    struct Case { Where where; uint64_t blendKey; };
    const Case kCases[] = {
        {kOptions, 0x0000000000000000ull}, {kOptions, 0x00123456789ABC0Eull},
        {kMatchVeil, 0x0000000000000000ull}, {kMatchVeil, 0x00123456789ABC0Eull},
        {kMatchDialog, 0x0000000000000001ull}, {kMatchDialog, 0x00123456789ABC0Eull},
    };
    for (const Case& k : kCases) {
        if (k.where != kOptions && shogi->current != shogi->match) shogi->StartMatch();
        if (k.where == kMatchVeil) {
            shogi->match->ResumeTurn();
            shogi->match->veil = 1;
        } else if (k.where == kMatchDialog) {
            shogi->match->veil = 0;
            shogi->match->OpenRules();
            ASSERT_EQ(shogi->match->drawPhase, &CActionShogiTaikyoku::DrawDialogPhase);
        }
        for (ViewStateMesh& m : meshes) m.seen.clear();
        c->blend_key = k.blendKey;
        c->additive_state = 0;
        DrawPass(kShogiPass3D);
        SCOPED_TRACE(testing::Message() << "case " << int(k.where) << " key " << std::hex << k.blendKey);
        ASSERT_EQ(meshes[size_t(kMeshBoard)].seen.size(), 1u);
        EXPECT_EQ(meshes[size_t(kMeshBoard)].seen[0].blendKey, k.blendKey);
        EXPECT_FALSE(meshes[size_t(kMeshBoard)].seen[0].additive);
        ASSERT_EQ(meshes[size_t(kMeshShade)].seen.size(), 1u);
        const ViewStateMesh::Seen veil = meshes[size_t(kMeshShade)].seen[0];
        EXPECT_FALSE(veil.additive);
        EXPECT_EQ(veil.blendKey & ~uint64_t{0xF}, (k.blendKey & 0xF) == 14 ? 0x00F0F0F0F0F0F000ull : k.blendKey & ~uint64_t{0xF});
        // The premultiplied-alpha overlay: the black shade dims the board by its cover and hides nothing
        // where it has none.
        EXPECT_EQ(veil.blendKey & 0xF, 8u);
        for (float board : {0.1f, 0.5f, 1.0f})
            for (float cover : {0.0f, 0.5f, 1.0f}) {
                const float out = BlendedChannel(veil.blendKey, 0.0f, cover, board);
                EXPECT_NEAR(out, board * (1.0f - cover), 1e-5f) << "board " << board << " cover " << cover;
            }
        EXPECT_EQ(c->blend_key & 0xF, k.blendKey & 0xF);
        EXPECT_EQ(c->additive_state, 0);
    }
}

// While the rule pictures are shown the heads-up display is hidden, objects 0 to 10 and the cursor's
// object 2, and the board stays drawn under the veil; any other dialog keeps the display up.
TEST_F(ShogiView, TheRulePicturesHideTheDisplayButNotTheBoard) {
    zelk_test::recording_context recording;
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return shogi->layout1->IsBuilt() && shogi->layout2->IsBuilt(); }));
    shogi->StartMatch();
    CActionShogiTaikyoku* match = shogi->match;
    struct Case { const char* what; bool rules; };
    for (const Case c : {Case{"promotion question", false}, Case{"rule pictures", true}}) {
        SCOPED_TRACE(c.what);
        match->ResumeTurn();
        for (int32_t n = 0; n <= 10; ++n)
            if (CSEObj* o = shogi->layout1->GetObj(n)) o->SetHidden(0);
        if (c.rules) match->OpenRules();
        else match->AskPromotion();
        ASSERT_EQ(match->drawPhase, &CActionShogiTaikyoku::DrawDialogPhase);
        ASSERT_EQ(match->dialog.InRulePictures(), c.rules);
        for (ViewStateMesh& m : meshes) m.seen.clear();
        DrawPass(kShogiPass3D);
        DrawPass(kShogiPass2D);
        EXPECT_EQ(meshes[size_t(kMeshBoard)].seen.size(), 1u);
        EXPECT_EQ(meshes[size_t(kMeshShade)].seen.size(), 1u) << "the veil";
        EXPECT_TRUE(shogi->layout1->GetObj(2)->IsHidden());
        for (int32_t n : {0, 1, 3, 4, 5, 6, 8, 10}) {
            if (n == 10 && !c.rules) continue;  // the moves-left line shows only in move-limited games
            EXPECT_EQ(shogi->layout1->GetObj(n)->IsHidden(), c.rules) << n;
        }
        EXPECT_TRUE(shogi->layout1->GetObj(7)->IsHidden());
        EXPECT_TRUE(shogi->layout1->GetObj(9)->IsHidden());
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

// The match display's name lines, move count and moves left are printed through the bound string table's
// move-format table.
TEST_F(ShogiView, TheDisplayLinesPrintThroughTheBoundStringTablesFormats) {
    const shogi_test::BoundShogiTexts bound({{307, 0, "<%s>"}, {307, 1, "%s / %s"}, {307, 2, "Move %3d"},
                                             {307, 4, "Left %d"}});
    ASSERT_TRUE(bound.Bound());
    CFont font;
    g_pFont = &font;
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return shogi->layout1->IsBuilt() && shogi->layout2->IsBuilt(); }));
    shogi->StartMatch();
    CActionShogiTaikyoku* match = shogi->match;
    std::snprintf(match->title, sizeof(match->title), "%s", "T");
    match->takeBacks = 0;
    match->movesLimited = 1;
    match->movesLeft = 5;
    const int32_t before = font.m_prints;
    DrawPass(kShogiPass2D);
    ASSERT_LE(font.m_prints - before, 8);
    const std::vector<std::string> printed = shogi_test::PrintedSince(font, before);
    const std::string player = (std::string(GetCurrentProtagonistName()) + "<T>").substr(0, 31);
    const std::string cpu = (std::string(RecordText(match->record, kRecordNameText)) + " / " +
                             RecordText(match->record, kRecordRankText)).substr(0, 31);
    for (const std::string& t : {player, cpu, std::string("Move   1"), std::string("Left 5")})
        EXPECT_TRUE(shogi_test::Printed(printed, t.c_str())) << t;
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

// An ambience that can never play does not hold the board back: neither a missing file (its port goes idle
// again) nor a start that finds every stream port taken (no handle). The options open all the same.
TEST_F(ShogiAmbience, AnAmbienceThatCannotPlayDoesNotHoldTheMatchBack) {
    AddStream("data/snda2/stream/amb_other.adx", 0);
    snd_stream::Start(snd_stream::kConfigNormal);
    ASSERT_GT(snd_stream::State().aixCount, 0) << "stream ports exist";
    MountFiles({{"Kyokumen0020.bin", ViewPositionBytes()}});
    struct Case {
        const char* reason;
        bool portsTaken;
        bool handle;
    };
    const Case kCases[] = {{"the file is missing", false, true}, {"no free port", true, false}};
    for (const Case& c : kCases) {
        if (c.portsTaken) {
            for (int32_t i = 0; i < snd_stream::State().aixCount; ++i)
                ASSERT_NE(snd_stream::PlayAix("data/sound/stream/amb_other.aix", 1, 0, 0, 0), snd_stream::kNoHandle);
        }
        shogi = new CActionShogiManager;
        EXPECT_EQ(shogi->ambience != -1, c.handle) << c.reason;
        for (int frames = 0; frames < 400 && !InPhase(&CpuSetup::OptionsPhase); ++frames) StreamFrame();
        EXPECT_TRUE(InPhase(&CpuSetup::OptionsPhase)) << c.reason;
        EXPECT_EQ(shogi->match->ambience, shogi->ambience) << c.reason;
        delete shogi;
        shogi = nullptr;
    }
}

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
