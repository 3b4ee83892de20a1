// The shogi set-up as the player sees it: the options window's colours, the board meshes the action binds
// from the stage, the mode and toss banners, and the sheets a visit gives back.
#include "tests/src/minigame/16Shogi/shogi_bound_texts.h"
#include "tests/src/minigame/16Shogi/shogi_flow_fixture.h"

#include <array>
#include <map>
#include <string>
#include <utility>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/stage/stage_area.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/support/stream_fixture.h"

using namespace mng_shogi;
using shogi_test::ShogiFlow;
using zelk_test::ShogiPositionSpec;
using zelk_test::WriteShogiPosition;

namespace {

using OptionsStep = CActionShogiSetCpuData;

constexpr const char* kTakeBackName = "\xe5\xbe\x85\xe3\x81\xa3\xe3\x81\x9f";                  // 待った
constexpr const char* kClockName = "\xe6\x8c\x81\xe3\x81\xa1\xe6\x99\x82\xe9\x96\x93";        // 持ち時間
constexpr uint32_t kBannerPaused = 2;  // the play flag that holds a banner still
constexpr uint32_t kWhite = 0xffffffffu, kGrey = 0xff9b9b9bu, kSelected = 0xff888888u;

std::vector<uint8_t> SetupPositionBytes(const char* takeBack) {
    ShogiPositionSpec spec;
    spec.texts[3] = takeBack;
    return WriteShogiPosition(spec);
}

class ShogiOptionsColours : public ShogiFlow {
protected:
    void SetUp() override {
        ShogiFlow::SetUp();
        saved = g_pFont;
        g_pFont = &font;
    }
    void TearDown() override {
        g_pFont = saved;
        ShogiFlow::TearDown();
    }
    // The colour each of the three items was printed in by one 2-D draw of the game (0: not printed).
    std::array<uint32_t, 3> ItemColours() {
        const int32_t before = font.m_prints;
        SceneCameras.currentPass = kShogiPass2D;
        shogi->Draw();
        SceneCameras.currentPass = 0;
        std::array<uint32_t, 3> out{};
        const char* const names[3] = {kTakeBackName, kClockName, " "};
        for (int32_t i = std::max(before, font.m_prints - 8); i < font.m_prints; ++i) {
            const CFont::PrintRecord& r = font.m_recent[i % 8];
            for (size_t k = 0; k < 3; ++k)
                if (std::string(r.text) == names[k]) out[k] = r.colour;
        }
        return out;
    }
    CFont font;
    CFont* saved = nullptr;
};

// The item under the cursor is printed in the selected grey; of the others only the take-back item greys, and
// only while the file forbids take-backs: the clock and the start item stay white.
TEST_F(ShogiOptionsColours, OnlyTheLockedTakeBackItemIsGreyedAndTheCursorsItemIsSelectedGrey) {
    struct Case { const char* takeBack; int32_t lock; };
    for (const Case c : {Case{"no_takeback", 1}, Case{"takeback", 0}}) {
        MountFiles({{"Kyokumen0020.bin", SetupPositionBytes(c.takeBack)}});
        shogi = new CActionShogiManager;
        ASSERT_TRUE(RunUntil([&] { return InPhase(&OptionsStep::OptionsPhase); })) << c.takeBack;
        ASSERT_EQ(shogi->cpuSetup->takeBackLock, c.lock);
        Frame();  // the window's cursor follows the step's from the first options update on
        for (int32_t at = 0; at < 3; ++at) {
            ASSERT_EQ(shogi->cpuSetup->cursor, at) << c.takeBack;
            const std::array<uint32_t, 3> colours = ItemColours();
            for (int32_t k = 0; k < 3; ++k) {
                const uint32_t want = k == at ? kSelected : (k == 0 && c.lock != 0 ? kGrey : kWhite);
                EXPECT_EQ(colours[size_t(k)], want) << c.takeBack << ": item " << k << ", cursor on " << at;
            }
            Frame(kPadMenuDown);
        }
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
}

// The options window's two option names come from the bound string table's set-up label table.
TEST_F(ShogiOptionsColours, TheOptionNamesPrintTheBoundStringTablesTexts) {
    const shogi_test::BoundShogiTexts bound({{304, 0, "Take-backs"}, {304, 1, "Clock"}});
    ASSERT_TRUE(bound.Bound());
    MountFiles({{"Kyokumen0020.bin", SetupPositionBytes("takeback")}});
    shogi = new CActionShogiManager;
    ASSERT_TRUE(RunUntil([&] { return InPhase(&OptionsStep::OptionsPhase); }));
    const int32_t before = font.m_prints;
    SceneCameras.currentPass = kShogiPass2D;
    shogi->Draw();
    SceneCameras.currentPass = 0;
    const std::vector<std::string> printed = shogi_test::PrintedSince(font, before);
    for (const char* t : {"Take-backs", "Clock"}) EXPECT_TRUE(shogi_test::Printed(printed, t)) << t;
}

// A mesh that stands for one of the stage's meshes and counts its draws.
class StandInMesh final : public IStagePartMesh {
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
    void DrawOpaqueQueueTranslucent() override { ++draws; }
    void DrawLuminanceQueueTranslucent() override {}
    int draws = 0;
};

// The stage's meshes by area and id, as the installed look-up answers them.
std::map<std::pair<const stage::CStageArea*, uint16_t>, IStagePartMesh*>& StageMeshes() {
    static std::map<std::pair<const stage::CStageArea*, uint16_t>, IStagePartMesh*> meshes;
    return meshes;
}
IStagePartMesh* LookUpStageMesh(CActionStage*, uint16_t id, stage::CStageArea* area) {
    const auto it = StageMeshes().find({area, id});
    return it != StageMeshes().end() ? it->second : nullptr;
}

// Once the stage is in, the action binds the twelve meshes of the stage's current area by their ids: the
// board, its pieces and shades come from that area, not from another one with the same ids.
TEST_F(ShogiFlow, TheActionBindsTheBoardMeshesOfTheStagesCurrentArea) {
    // Two areas of the stage; only their addresses are used, as the keys of the look-up.
    alignas(stage::CStageArea) static unsigned char areaBytes[2][sizeof(stage::CStageArea)];
    const auto* current = reinterpret_cast<stage::CStageArea*>(areaBytes[0]);
    const auto* other = reinterpret_cast<stage::CStageArea*>(areaBytes[1]);
    std::array<StandInMesh, kBoardMeshes> mine, theirs;
    for (uint16_t i = 0; i < kBoardMeshes; ++i) {
        StageMeshes()[{current, i}] = &mine[i];
        StageMeshes()[{other, i}] = &theirs[i];
    }
    const StageMeshLookup previous = SetStageMeshLookup(&LookUpStageMesh);
    MountFiles({{"Kyokumen0020.bin", SetupPositionBytes("takeback")}});
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stage, nullptr);
    stage->streaming.currentArea = const_cast<stage::CStageArea*>(current);
    game = dynamic_cast<CActionMini16Shogi*>(CreateAction(kMini16ShogiActionId, nullptr));
    ASSERT_NE(game, nullptr);
    stage->stageStateFlags |= CActionStage::kStageLoaded;
    for (int i = 0; i < 200 && !game->IsRunning(); ++i) Frame();
    ASSERT_TRUE(game->IsRunning());
    CActionShogiManager* running = game->GetManager();
    for (int i = 0; i < kBoardMeshes; ++i) EXPECT_EQ(running->boardMeshes[i], &mine[size_t(i)]) << i;
    // The match draws the board from them: the board mesh once, none of the other area's.
    SceneCameras.currentPass = kShogiPass3D;
    running->match->DrawBoard3D();
    SceneCameras.currentPass = 0;
    EXPECT_EQ(mine[0].draws, 1);
    for (const StandInMesh& m : theirs) EXPECT_EQ(m.draws, 0);
    CActionMini16Shogi* action = game;
    game = nullptr;
    action->DestroyNow();
    SetStageMeshLookup(previous);
    StageMeshes().clear();
}

// The toss shows its banner (object 6 of the second layout in a puzzle, 7 otherwise) at half speed and
// playing; once the match is current the mode banner shows: object 9 in a match, 8 in a puzzle, none without
// a mode.
TEST_F(ShogiFlow, TheTossAndModeBannersFollowTheModeFlags) {
    struct Case { std::vector<int32_t> flags; int32_t toss, mode; };
    const Case kCases[] = {
        {{393}, 7, 9}, {{394}, 6, 8}, {{393, 394}, 7, 9}, {{}, 7, -1},
    };
    for (const Case& c : kCases) {
        for (int32_t n : shogi_test::ShogiFlags()) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t n : c.flags) CScenarioState::SetNamedFlag(n, 1);
        const std::string what = "flags " + std::to_string(c.flags.size()) + " toss " + std::to_string(c.toss);
        MountFiles({{"Kyokumen0020.bin", SetupPositionBytes("takeback")}, {"touha0000.bin", SetupPositionBytes("takeback")}});
        shogi = new CActionShogiManager;
        ASSERT_TRUE(RunUntil([&] { return InPhase(&OptionsStep::OptionsPhase); })) << what;
        CSEObj* tossBanner = shogi->layout2->GetObj(c.toss);
        CSEObj* otherToss = shogi->layout2->GetObj(c.toss == 6 ? 7 : 6);
        ASSERT_NE(tossBanner, nullptr);
        ASSERT_NE(otherToss, nullptr);
        for (CSEObj* o : {tossBanner, otherToss}) {
            o->SetHidden(1);
            o->m_flags |= kCseRunPaused | kBannerPaused;
        }
        Frame(kPadMenuUp);  // to the start item
        Frame(1u << ConfirmButtonIndex);
        ASSERT_TRUE(RunUntil([&] { return shogi->current == shogi->toss; }, 60)) << what;
        Frame();
        EXPECT_FALSE(tossBanner->IsHidden()) << what;
        EXPECT_FLOAT_EQ(tossBanner->m_speed, 0.5f) << what;
        EXPECT_EQ(tossBanner->m_flags & (kCseRunPaused | kBannerPaused), 0u) << what;
        EXPECT_TRUE(otherToss->IsHidden()) << what;
        EXPECT_NE(otherToss->m_flags & kBannerPaused, 0u) << what;

        for (int32_t n : {8, 9}) {
            shogi->layout2->GetObj(n)->SetHidden(1);
            shogi->layout2->GetObj(n)->m_speed = 0.25f;
        }
        ASSERT_TRUE(PlayToss()) << what;
        ASSERT_TRUE(RunUntil([&] { return shogi->current == shogi->match; }, 10)) << what;
        Frame();
        for (int32_t n : {8, 9}) {
            CSEObj* banner = shogi->layout2->GetObj(n);
            EXPECT_EQ(banner->IsHidden(), n != c.mode) << what << ": object " << n;
            EXPECT_FLOAT_EQ(banner->m_speed, n == c.mode ? 1.0f : 0.25f) << what << ": object " << n;
        }
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
}

// With the sound layer's loads queued, every hold of a sheet is counted.
class ShogiVisitSheets : public shogi_test::ShogiFlowOn<zelk_test::StreamTest> {
protected:
    void SetUp() override {
        shogi_test::ShogiFlowOn<zelk_test::StreamTest>::SetUp();
        // The table lists its sheets by id.
        InstallTable({{1, "common"}, {148, "shogi_game"}, {151, "shogi_voice_a"}, {657, "shogi_opponent"},
                      {1245, "shogi_voice_b"}});
        snd_cue::SetDeferredLoading(1);
    }
    void TearDown() override {
        snd_cue::ResetDeferredQueue();
        shogi_test::ShogiFlowOn<zelk_test::StreamTest>::TearDown();
    }
    static uint32_t Holds(uint32_t sheet) {
        for (int32_t i = 0; i < snd_cue::GetDeferredCount(); ++i)
            if (snd_cue::GetDeferredEntries()[i].sheetId == sheet) return snd_cue::GetDeferredEntries()[i].count;
        return 0;
    }
};

// A visit ended while it is still loading gives back each sheet it took, once: a sheet someone else also
// holds keeps that other hold. No manager is made or touched.
TEST_F(ShogiVisitSheets, DestroyedWhileLoadingItGivesBackEachOfItsSheetsOnce) {
    CScenarioState::SetNamedFlag(340, 1);
    ASSERT_EQ(snd_cue::LoadSheet(148, nullptr, 1, 0), 1);  // the game's sheet is held elsewhere too
    auto* action = dynamic_cast<CActionMini16Shogi*>(CreateAction(kMini16ShogiActionId, nullptr));
    ASSERT_NE(action, nullptr);
    const std::pair<uint32_t, uint32_t> held[] = {{148, 2}, {151, 1}, {1245, 1}, {1, 1}, {657, 1}};
    for (const auto& [sheet, count] : held) EXPECT_EQ(Holds(sheet), count) << sheet;
    for (int i = 0; i < 3; ++i) action->PostUpdate();
    EXPECT_EQ(action->GetManager(), nullptr);
    action->DestroyNow();
    EXPECT_EQ(Holds(148), 1u);
    for (uint32_t sheet : {151u, 1245u, 1u, 657u}) EXPECT_EQ(Holds(sheet), 0u) << sheet;
    EXPECT_EQ(CScenarioState::TestNamedFlag(612, 1), 1);
    snd_cue::ReleaseSheet(148, 0, 1);
}

// The player's clock starts a frame short of the file's time; choosing the clock sets the CPU's to the whole
// time. A move-limited puzzle skips the options, so both clocks keep the frame-short value.
TEST_F(ShogiFlow, ThePlayersClockStartsAFrameShortOfTheChosenTime) {
    struct Case { bool puzzle; float player, cpu; };
    const float full = 600.0f, short1 = 600.0f - 1.0f / 60.0f;
    for (const Case c : {Case{false, short1, full}, Case{true, short1, short1}}) {
        for (int32_t n : shogi_test::ShogiFlags()) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::SetNamedFlag(c.puzzle ? 394 : 393, 1);
        if (c.puzzle) CScenarioState::SetNamedFlag(384, 1);
        ShogiPositionSpec spec;
        spec.firstMover = 1;  // the player moves first: no roll
        MountFiles({{"Kyokumen0020.bin", WriteShogiPosition(spec)}, {"touha0002.bin", WriteShogiPosition(spec)}});
        shogi = new CActionShogiManager;
        if (!c.puzzle) {
            ASSERT_TRUE(RunUntil([&] { return InPhase(&OptionsStep::OptionsPhase); }));
            Frame(kPadMenuDown);
            Frame(kPadMenuLeft);  // on the clock
            ASSERT_EQ(shogi->cpuSetup->clockChoice, 0);
            Frame(kPadMenuDown);
            Frame(1u << ConfirmButtonIndex);
        }
        ASSERT_TRUE(RunUntil([&] { return shogi->current == shogi->toss; })) << c.puzzle;
        ASSERT_TRUE(PlayToss()) << c.puzzle;
        ASSERT_TRUE(RunUntil([&] { return shogi->current == shogi->match; }, 10)) << c.puzzle;
        EXPECT_FLOAT_EQ(shogi->match->controller.mainTime, c.player) << c.puzzle;
        EXPECT_FLOAT_EQ(shogi->match->thinking.timeLeft, c.cpu) << c.puzzle;
        EXPECT_EQ(shogi->match->controller.clockOn, 1) << c.puzzle;
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
}

}  // namespace
