// The end of a won chase: the shell, its manager with the chase music playing from a stream file, the game
// on its course pack, a heat-action manager with the finishing scene in its table, and boats whose hulls
// and wake come from a stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system/par_archive.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/minigame/32BoatChase/mgbc_boat_enemy.h"
#include "src/minigame/32BoatChase/mgbc_boat_man.h"
#include "src/minigame/32BoatChase/mgbc_boat_player.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"
#include "src/msg/scenario_state.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/support/boat_chase_course_writer.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/stream_fixture.h"

namespace {
namespace mgbc_finish_test {

// A hull or wake of one part of each group; it only counts its draws.
class CountingMesh : public IStagePartMesh {
public:
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return 1; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0xFF; }
    void DrawPartItems(uint32_t) override { ++draws; }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float c[4], float h[4]) const override {
        for (int i = 0; i < 4; ++i) c[i] = h[i] = 1.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    int32_t draws = 0;
};

class MgBcFinish : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        AddStream("data/snda2/stream/btlbgm_chase_boat.adx", 0);  // the chase music's file, endless
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        StartActions();
        CScenarioState::SetNamedFlag(kBcAltCourseFlag, 0);

        std::vector<zelk_test::BoatChaseParamSpec> entries(4);
        for (auto& e : entries) {
            e.playerMax2 = e.playerMin2 = e.playerAccel2 = e.enemyNear2 = e.enemyFar2 = 0.0f;
            e.playerDrift2 = 0;
        }
        zelk_test::BoatChaseRoutePointSpec start;
        start.position[2] = 100.0f;
        const std::string course = zelk_test::WriteBoatChaseCourse({start, zelk_test::BoatChaseRoutePointSpec{}}, 0);
        const std::string params = zelk_test::WriteBoatChaseParams(entries);
        pack = zelk_test::write_par({{"bc.par", zelk_test::write_par({{"00.bcd", course}, {"00.bin", params}})}});
        mount = vqd::archive_mount("data/minigame/bc", pack.data(), pack.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(mount, 0u);

        s_meshes[0] = &playerHull;
        s_meshes[1] = &enemyHull;
        s_meshes[2] = &wake;
        savedLookup = SetStageMeshLookup([](CActionStage*, uint16_t id, stage::CStageArea*) -> IStagePartMesh* {
            return id >= kBcPlayerBoatMesh && id <= kBcWakeMesh ? s_meshes[id - kBcPlayerBoatMesh] : nullptr;
        });
        ASSERT_NE(CreateAction(7, nullptr), nullptr);

        // The heat-action manager, idle and taking requests, with the finishing scene in its table.
        hact = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
        ASSERT_EQ(GetActionById(kHActManagerAction), hact);
        Pump();  // its own table load finds no file here: the test's table takes its place
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry finish;
        finish.name = kBcFinishHAct;
        finish.kind = 6;
        finish.archiveNo = kBcHActArchive;
        zelk_test::HActCsvActor actor;
        actor.AnyKind();
        actor.selector = 3;  // a slot without a fighter
        finish.actors.push_back(actor);
        spec.entries.push_back(finish);
        table = zelk_test::write_hact_table(spec);
        ASSERT_TRUE(zelk_test::InstallHActTable(hact, table));
        hact->ApplyStateChange();
        hact->m_flags |= kHActFlagEnabled;
    }
    void TearDown() override {
        if (manager_ != nullptr) manager_->DestroyAll();
        SetStageMeshLookup(savedLookup);
        if (mount != 0) vqd::archive_unmount(mount);
        CScenarioState::SetNamedFlag(kBcAltCourseFlag, 0);
        ScreenFadeReset();
        StreamTest::TearDown();
    }
    void Pump() {
        ASSERT_TRUE(zelk_test::eventually([this] {
            files_->Update();
            return !files_->HasPendingRequests();
        }));
    }
    // The shell makes the manager, whose music is prepared (buffered, held); the game begins at once (the
    // other shared resources never load here) and its course arrives.
    void Open() {
        ASSERT_NE(CreateAction(kActionIdMini32BoatChase, nullptr), nullptr);
        manager = dynamic_cast<CActionMgBcMan*>(GetActionById(kActionIdMgBcMan));
        game = dynamic_cast<CActionMgBcGame*>(GetActionById(kActionIdMgBcGame));
        ASSERT_TRUE(manager != nullptr && game != nullptr);
        StreamFrames(5);
        ASSERT_TRUE(snd_stream::IsPlaying(manager->GetMusic()));
    }
    void BeginGame() {
        manager->StartGame();
        Pump();
        // The finishing scene's archive, asked for by the game's start, has arrived.
        HActArchiveSlot* slot = hact->GetResources()->FindSlot(kBcHActArchive);
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(slot->loader, nullptr);
        slot->loader->loaded = true;
        slot->loader->result = 1;
    }
    // One frame: the manager, the game, then the stream system.
    void Frame() {
        manager->Update();
        game->Update();
        game->PostUpdate();
        StreamFrames(1);
    }
    void RunToRace() {
        for (int i = 0; i < 200 && game->GetState() != eBcGameRace; ++i) Frame();
        ASSERT_EQ(game->GetState(), eBcGameRace);
    }
    // The CPU boat's hit points reach 0: the win waits for the finishing scene it asked for.
    void Win() {
        game->GetBoatMan()->GetEnemy()->m_hp = 0;
        Frame();
        ASSERT_TRUE(game->IsWon());
        ASSERT_EQ(game->GetState(), eBcGameWonWait);
        ASSERT_TRUE(hact->IsActiveOrReserved()) << "the finishing scene was requested";
    }
    int32_t Drawn() const { return playerHull.draws + enemyHull.draws; }

    std::string pack, table;
    uint32_t mount = 0;
    CountingMesh playerHull, enemyHull, wake;
    static inline IStagePartMesh* s_meshes[3] = {};
    StageMeshLookup savedLookup = nullptr;
    CActionHActManager* hact = nullptr;
    CActionMgBcMan* manager = nullptr;
    CActionMgBcGame* game = nullptr;
};

TEST_F(MgBcFinish, TheWinWaitsForTheSceneStopsTheMusicOnceAtItsFrame249AndEndsWithIt) {
    Open();
    BeginGame();
    RunToRace();
    Win();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(game->GetState(), eBcGameWonWait) << "no time limit while the scene is on its way";

    hact->m_state = eHActPlay;  // the scene plays
    hact->m_wholeFrame = 1;     // in whole frames
    hact->m_clockCurrent = 0.0f;
    Frame();
    ASSERT_EQ(game->GetState(), eBcGameWon);
    const uint32_t music = manager->GetMusic();
    // 248.7 still reads as frame 248; 248.8 reads as 249.
    for (float clock : {100.0f, 248.0f, 248.7f}) {
        hact->m_clockCurrent = clock;
        Frame();
        EXPECT_FALSE(snd_stream::IsStopping(music)) << clock;
        EXPECT_TRUE(snd_stream::IsActive(music)) << clock;
    }
    hact->m_clockCurrent = 248.8f;
    Frame();
    EXPECT_TRUE(snd_stream::IsStopping(music));
    // The scene plays on; the music's fade is not begun again, so it ends.
    for (int i = 0; i < 200 && snd_stream::IsActive(music); ++i) {
        hact->m_clockCurrent += 1.0f;
        Frame();
    }
    EXPECT_FALSE(snd_stream::IsActive(music));
    EXPECT_EQ(game->GetState(), eBcGameWon) << "the chase ends with the scene, not with the music";

    hact->m_state = eHActIdle;  // the scene is over
    Frame();
    EXPECT_TRUE(game->IsFinished());
    EXPECT_TRUE(game->IsWon());
}

TEST_F(MgBcFinish, WithoutWholeFramesTheMusicStopsOnlyFromFrame249Itself) {
    Open();
    BeginGame();
    RunToRace();
    Win();
    hact->m_state = eHActPlay;
    hact->m_wholeFrame = 0;
    hact->m_clockCurrent = 248.8f;
    Frame();
    Frame();
    EXPECT_FALSE(snd_stream::IsStopping(manager->GetMusic()));
    hact->m_clockCurrent = 249.0f;
    Frame();
    EXPECT_TRUE(snd_stream::IsStopping(manager->GetMusic()));
}

TEST_F(MgBcFinish, BothBoatsShowWhileTheSceneIsAwaitedAndNoneWhileItPlays) {
    Open();
    BeginGame();
    game->BindModels();
    RunToRace();
    Win();
    game->DrawClipSetup();
    EXPECT_TRUE(game->GetBoatMan()->GetPlayer()->IsVisible());
    EXPECT_TRUE(game->GetBoatMan()->GetEnemy()->IsVisible());
    EXPECT_TRUE(game->IsInRace()) << "the obstacles are still shown";

    hact->m_state = eHActPlay;
    Frame();
    ASSERT_EQ(game->GetState(), eBcGameWon);
    game->DrawClipSetup();
    EXPECT_FALSE(game->GetBoatMan()->GetPlayer()->IsVisible());
    EXPECT_FALSE(game->GetBoatMan()->GetEnemy()->IsVisible());
    EXPECT_FALSE(game->IsInRace()) << "nor the obstacles";
    const int32_t drawn = Drawn();
    game->DrawOpaque();
    game->DrawSorted();
    EXPECT_EQ(Drawn(), drawn);
}

// A win whose finishing scene cannot start waits a short while in the won state, boats still shown, then
// ends the chase as won without passing through the finishing state.
struct UnplayedFinish {
    const char* name;
    bool managerGone;  // else the manager is there but refuses the request
};

class MgBcUnplayedFinish : public MgBcFinish, public ::testing::WithParamInterface<UnplayedFinish> {};

TEST_P(MgBcUnplayedFinish, TheWonStateTimesOutIntoTheExitAndTheManagerReportsAWin) {
    Open();
    BeginGame();
    game->BindModels();
    RunToRace();
    if (GetParam().managerGone) {
        hact->DestroyNow();
        hact = nullptr;
        ASSERT_EQ(GetActionById(kHActManagerAction), nullptr);
    } else {
        hact->m_flags &= ~kHActFlagEnabled;  // it takes no request now
    }
    game->GetBoatMan()->GetEnemy()->m_hp = 0;
    Frame();
    ASSERT_TRUE(game->IsWon());
    ASSERT_EQ(game->GetState(), eBcGameWonWait);
    if (hact != nullptr) {
        EXPECT_FALSE(hact->IsActiveOrReserved()) << "the request was refused";
    }

    for (int i = 1; i < kBcUnplayedFinishFrames; ++i) {
        Frame();
        ASSERT_EQ(game->GetState(), eBcGameWonWait) << "frame " << i << " of the wait";
        game->DrawClipSetup();
        EXPECT_TRUE(game->GetBoatMan()->GetPlayer()->IsVisible()) << i;
        EXPECT_TRUE(game->GetBoatMan()->GetEnemy()->IsVisible()) << i;
    }
    Frame();
    EXPECT_EQ(game->GetState(), eBcGameExit);
    EXPECT_TRUE(game->IsWon());
    EXPECT_EQ(manager->GetState(), eBcManRunning);
    Frame();  // the manager sees the exit and reports
    EXPECT_EQ(manager->GetState(), eBcManDone);
}

INSTANTIATE_TEST_SUITE_P(Cases, MgBcUnplayedFinish,
                         ::testing::Values(UnplayedFinish{"NoHeatActionManager", true},
                                           UnplayedFinish{"RequestRefused", false}),
                         [](const ::testing::TestParamInfo<UnplayedFinish>& info) { return info.param.name; });

TEST_F(MgBcFinish, TheIntroBringsBackMusicThatWasPausedWhileLoading) {
    Open();
    const uint32_t music = manager->GetMusic();
    snd_stream::Pause(music, 1, 0);  // the window lost the focus
    StreamFrames(2);
    ASSERT_TRUE(snd_stream::IsPaused(music));
    BeginGame();
    for (int i = 0; i < 10 && game->GetState() != eBcGameIntro; ++i) Frame();
    ASSERT_EQ(game->GetState(), eBcGameIntro);
    StreamFrames(2);
    EXPECT_FALSE(snd_stream::IsPaused(music));
    EXPECT_EQ(snd_stream::GetVolume(music), 100);
}

TEST_F(MgBcFinish, TheMusicIsHeldThroughTheLoadingAndStartsAtFullVolumeWithTheIntro) {
    Open();
    const uint32_t music = manager->GetMusic();
    for (int i = 0; i < 5; ++i) Frame();  // the manager loads, the game is idle
    EXPECT_TRUE(snd_stream::IsPlaying(music)) << "buffered and ready";
    EXPECT_FALSE(snd_stream::IsStarted(music)) << "not heard over the loading";
    EXPECT_EQ(snd_stream::GetTimeSamples(music), 0);
    BeginGame();
    for (int i = 0; i < 10 && game->GetState() != eBcGameIntro; ++i) {
        EXPECT_FALSE(snd_stream::IsStarted(music)) << "the game is loading its course";
        Frame();
    }
    ASSERT_EQ(game->GetState(), eBcGameIntro);
    StreamFrames(2);
    EXPECT_TRUE(snd_stream::IsStarted(music));
    EXPECT_FALSE(snd_stream::IsPaused(music));
    EXPECT_EQ(snd_stream::GetVolume(music), 100);
    EXPECT_GT(snd_stream::GetTimeSamples(music), 0);
}

}  // namespace mgbc_finish_test
}  // namespace
