/*
 * Builds billiard scenes on small test worlds and checks what their constructor sets up, what
 * their destructor takes away, and what the helpers that look up the current scene answer in
 * between. Those helpers take no scene argument, so a test puts a scene on the stack or in its
 * fixture and then edits its match settings, flags or entities directly. Save data, the action
 * manager, the entity registry and the numbered story flags are process-wide. Fixtures therefore
 * install their own before the scene is made and restore the old ones after it is gone, and the
 * plain tests lower the story flags they raised. The result-screen tests step a task by hand, one
 * Update per frame, and look at the figures and the camera between steps.
 */
#include "src/minigame/05Billiard/billiard_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_context.h"
#include "src/minigame/05Billiard/billiard_entities.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_model.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"
#include "src/minigame/05Billiard/billiard_task_main.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/mission/mission_flags.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/mesh.h"
#include "src/stage/stage_block_part_mesh.h"
#include "tests/src/human_motion_fixture.h"
#include "tests/src/mesh_fixture.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"
#include "tests/src/motion/human_fixture.h"

namespace {

using BilliardScene = BilliardHallTest;

TEST_F(BilliardScene, IsTheCurrentSceneWhileItLivesAndClearsTheVisitFlagWhateverHappened) {
    Flag(103);  // a hostess visit: no free-play sheets to wait for
    // Raised by hand so that the check after the block can tell that the destructor lowered it.
    Flag(427);
    {
        CBilliardScene scene(7);
        EXPECT_EQ(GetCurrentBilliardScene(), &scene);
        EXPECT_EQ(scene.m_opponent, 7);
        EXPECT_EQ(scene.m_matchSettings.character[1], 7);
        EXPECT_EQ(scene.m_matchSettings.versus, 1);
        EXPECT_EQ(scene.m_ambientStream, -1);
        EXPECT_EQ(scene.m_freeModeSheets, nullptr);
        EXPECT_EQ(scene.m_tasks->Count(), 9u) << "three window sets of three windows";
        // The two pad numbers are not consecutive: player 1 reads pad 8, not pad 1.
        EXPECT_EQ(scene.m_pads[0]->padIndex, 0);
        EXPECT_EQ(scene.m_pads[1]->padIndex, 8);
        EXPECT_STREQ(scene.m_tutorialInputs[0]->path, "data/minigame/billiard/tutorial00.inp");
        EXPECT_STREQ(scene.m_tutorialInputs[1]->path, "data/minigame/billiard/tutorial01.inp");
        EXPECT_STREQ(scene.m_cpuFile->path, "data/minigame/billiard/cpu.bin");
        // No file manager here: every read fails, and a failed read still counts as loaded.
        EXPECT_TRUE(scene.IsLoaded());
        // An unreadable CPU table answers the fixed defaults, never a record past its end.
        const mng_billiard::CBilliardCpuParameters* cpu = GetCpuParameters(&scene.m_matchSettings, 1);
        // Must hold before the next line dereferences the answer; an expectation would carry on
        // with a null pointer.
        ASSERT_NE(cpu, nullptr);
        EXPECT_EQ(cpu->successRate, 1.0f) << "a plain player who plays true";
        EXPECT_TRUE(IsSet(427)) << "the flag stays while the visit runs";
    }
    // Helpers that look the scene up by this pointer depend on it being null again once the scene
    // is gone.
    EXPECT_EQ(GetCurrentBilliardScene(), nullptr);
    EXPECT_FALSE(IsSet(427));
    {
        // Flag 427 is already down here, so the check after the block shows that a scene destroyed
        // straight after construction does not leave it raised.
        CBilliardScene scene(0);  // torn down at once, before anything loaded
    }
    EXPECT_FALSE(IsSet(427));
}

// With graphics up: the scene loads the pocket-choice mark, and the marker draws it.
class BilliardSceneMark : public mesh_fixture::MeshGraphics {
protected:
    // The fresh save data and the action manager become the global ones here, before a test body
    // constructs its scene.
    void SetUp() override {
        MeshGraphics::SetUp();
        savedData = g_pSaveData;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        savedManager = g_pActionManager;
        g_pActionManager = &manager;
    }
    void TearDown() override {
        // Runs while this fixture's manager is still the global one, so whatever waits for
        // destruction ends before the old manager and save data return.
        manager.FlushDestroyQueue();
        g_pActionManager = savedManager;
        g_pSaveData = savedData;
        MeshGraphics::TearDown();
    }
    CActionManager manager;
    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    CActionManager* savedManager = nullptr;
};

TEST_F(BilliardSceneMark, TheMarkerDrawsThePocketChoiceModelLoadedWithTheScene) {
    mesh_fixture::ModelBuilder mark;
    mark.spec.name = "data/minigame/billiard/pocketchoice_mark.gmd";
    mark.Material("mark_shader");
    const int32_t handle = Build(mark.spec);  // already resident: the scene's load finds it by its path
    ASSERT_GT(handle, 0);
    {
        CBilliardScene scene(3);
        ASSERT_NE(scene.m_pocketChoiceModel, nullptr);
        // Equality with the handle's model proves that the scene found the resident one by path
        // and did not make a second copy.
        EXPECT_EQ(scene.m_pocketChoiceModel->model, vqd::gs_model_from_handle(uint32_t(handle)));
        ASSERT_NE(scene.m_entities, nullptr);
        // The geometry holds its mesh by a base pointer. The cast gives null if the marker draws
        // some other kind of mesh, which the assertion catches before Mesh() is called.
        auto* view = dynamic_cast<stage::CStageBlockPartMesh*>(scene.m_entities->marker->GetBilliardGeometry()->m_mesh);
        ASSERT_NE(view, nullptr) << "the marker draws the mark";
        EXPECT_EQ(view->Mesh(), scene.m_pocketChoiceModel);
    }
    // Released after the scene's block has closed, because the scene and its marker point at this
    // model for as long as they live.
    ReleaseModelHandle(handle);
}

// No flag is raised, which makes the visit free play (context 0); the other tests here raise 103
// and so get no sheet manager.
TEST_F(BilliardScene, FreePlayHoldsTheFourOpponentsSheetsOtherVisitsDoNot) {
    uint32_t sheets[8];
    // ListSheets fills the caller's buffer up to the given capacity and returns how many it wrote,
    // so the vector below is built from n entries and not from all eight. The comparison also
    // fixes their order.
    const int32_t n = mng_billiard::CFreeModeCuesheetManager::ListSheets(sheets, 8);
    EXPECT_EQ(std::vector<uint32_t>(sheets, sheets + n), (std::vector<uint32_t>{726, 722, 724, 723}));
    CBilliardScene scene(0);
    ASSERT_NE(scene.m_freeModeSheets, nullptr) << "free play";
    EXPECT_TRUE(scene.m_freeModeSheets->IsLoaded()) << "sheets the sound system does not know count as ready";

}

TEST_F(BilliardScene, VoiceSetsAndSheetsByOpponent) {
    struct Case {
        int32_t opponent, voiceSet;
        uint32_t first, second;
    };
    // The voice set is not always the opponent's number: 11 maps to set 15, 12 to 13 and 15 to 16.
    // Numbers without voices, such as 0, 20 and -1, give set 0, whose two sheets are 0. A set may
    // also have a first sheet and no second, as 10 does with 1375 and 0.
    constexpr Case kCases[] = {{0, 0, 0, 0},        {1, 1, 1207, 1442}, {4, 4, 1200, 1444}, {10, 10, 1375, 0},
                               {11, 15, 725, 0},     {12, 13, 723, 0},   {15, 16, 726, 0},   {19, 19, 729, 0},
                               {20, 0, 0, 0},        {-1, 0, 0, 0}};
    for (const Case& c : kCases) {
        const int32_t set = mng_billiard::BilliardVoiceSetOfOpponent(c.opponent);
        EXPECT_EQ(set, c.voiceSet) << c.opponent;
        EXPECT_EQ(mng_billiard::BilliardVoiceSheet(set, 0), c.first) << c.opponent;
        EXPECT_EQ(mng_billiard::BilliardVoiceSheet(set, 1), c.second) << c.opponent;
    }
}

TEST_F(BilliardScene, TheTableManagerShowsOneTableFlag) {
    mng_billiard::CBilliardTableManager tables;
    EXPECT_EQ(tables.GetTableKind(), 0);
    tables.SetTable(1);
    EXPECT_EQ(tables.GetTableKind(), 1);
}

// A plain test without a fixture: nothing resets the story flags around it, so it clears them
// before each case and once more at the end.
TEST(BilliardContext, PlayContextAndOpponentFromTheStoryFlags) {
    struct Case {
        std::vector<int32_t> flags;
        int32_t context, opponent;
    };
    // Rows with two flags show which one wins. 622 gives context 6 and opponent 0 although 426 is
    // up. 1250 turns a hostess visit (103) into context 4 with opponent 3. 423 beats 425 and gives
    // 13. With 103 alone the opponent is 0, since no hostess is active here.
    const Case kCases[] = {
        {{}, 0, 0},
        {{622, 426}, 6, 0},
        {{1248}, 4, 4},
        {{1361}, 1, 15},
        {{1362, 424}, 2, 14},
        {{103, 1250}, 4, 3},
        {{103}, 3, 0},
        {{425, 423}, 0, 13},
    };
    for (const Case& c : kCases) {
        // Clearing the whole list first keeps one row's flags from leaking into the next.
        for (int32_t n : BilliardHallTest::kHallFlags) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t n : c.flags) CScenarioState::SetNamedFlag(n, 1);
        EXPECT_EQ(mng_billiard::GetPlayContext(), c.context) << c.flags.size();
        EXPECT_EQ(mng_billiard::IsVersusMode(), c.context == 6);
        EXPECT_EQ(mng_billiard::GetOpponentNumber(), c.opponent) << c.context;
    }
    for (int32_t n : BilliardHallTest::kHallFlags) CScenarioState::SetNamedFlag(n, 0);
}

// The story's game type: the first of flags 420, 421, 422 that is set, else the player chooses (4).
TEST(BilliardContext, TheGameTypeTheStoryAsksFor) {
    struct Case {
        std::vector<int32_t> flags;
        int32_t gameType;
    };
    // The last two rows raise the flag of lower rank first, so the answer has to come from the
    // rank of the flags and not from the order in which they were set: 421 then 420 still gives 2.
    const Case kCases[] = {{{}, 4}, {{420}, 2}, {{421}, 0}, {{422}, 1}, {{421, 420}, 2}, {{422, 421}, 0}};
    for (const Case& c : kCases) {
        for (int32_t n : BilliardHallTest::kHallFlags) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t n : c.flags) CScenarioState::SetNamedFlag(n, 1);
        EXPECT_EQ(mng_billiard::GetGameTypeFromStory(), c.gameType) << c.flags.size();
    }
    for (int32_t n : BilliardHallTest::kHallFlags) CScenarioState::SetNamedFlag(n, 0);
}

// An active hostess names the opponent only on a hostess visit; story matches and challengers keep theirs.
TEST(BilliardContext, TheActiveHostessDecidesOnlyOnAHostessVisit) {
    struct Case {
        std::vector<int32_t> flags;
        int32_t context, opponent;
    };
    // Hostess index 2 is active in each row, yet opponent 6 appears just where the context is 3.
    // Flag 426 names opponent 12 in free play but loses to the hostess when 103 is up as well.
    const Case kCases[] = {
        {{103}, 3, 6},        // the hostess's own opponent
        {{103, 426}, 3, 6},   // ahead of the challenger flags
        {{1248}, 4, 4},       // a story match with the hostess active
        {{426}, 0, 12},       // free play with a challenger flag
        {{}, 0, 0},
        {{622, 103}, 6, 0},
    };
    for (const Case& c : kCases) {
        for (int32_t n : BilliardHallTest::kHallFlags) CScenarioState::SetNamedFlag(n, 0);
        SetHostessStory(2, kStoryActive, 1);
        for (int32_t n : c.flags) CScenarioState::SetNamedFlag(n, 1);
        // Checked before the answers are compared, since a hostess that failed to become active
        // would make the first two rows fail for a reason that has nothing to do with the opponent
        // lookup.
        ASSERT_EQ(GetActiveHostessIndex(), 2);
        EXPECT_EQ(mng_billiard::GetPlayContext(), c.context) << c.flags.size();
        EXPECT_EQ(mng_billiard::GetOpponentNumber(), c.opponent) << c.context << " " << c.flags.size();
    }
    // The hostess's story state is not among the hall flags, so it has to be put back separately.
    SetHostessStory(2, kStoryActive, 0);
    for (int32_t n : BilliardHallTest::kHallFlags) CScenarioState::SetNamedFlag(n, 0);
}

TEST_F(BilliardScene, RecordBitsOnlyForOpponentsZeroToNineteen) {
    uint8_t* record = GetBilliardRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, data->Record() + 60160);
    uint8_t before[kBilliardRecordBytes];
    // The copy covers the whole record, so a write for a rejected opponent is noticed wherever in
    // the record it lands. By the layout checked at the end, -1 would hit byte 3, just ahead of
    // the opponents' bytes.
    std::memcpy(before, record, sizeof before);
    SetBilliardRecordBit(20, 1);
    SetBilliardRecordBit(-1, 1);
    EXPECT_EQ(std::memcmp(before, record, sizeof before), 0);
    SetBilliardRecordBit(19, 6);
    // Opponent n has byte 4 + n, and the second argument is a bit number: opponent 19 with bit 6
    // sets 1 << 6 = 0x40 in byte 23. The whole byte is compared, so no other bit may be set.
    EXPECT_EQ(record[4 + 19], 0x40);
}

}  // namespace

namespace {

using BilliardSceneParts = BilliardHallTest;

// The scene keeps direct pointers to the geometries its entities own. The loop proves they are the
// same objects, which is why a layer count set through the scene can be read back from the entity.
TEST_F(BilliardSceneParts, TheEntitiesLayeredGeometriesFollowTheSceneLayerCounts) {
    Flag(103);
    CBilliardScene scene(7);
    ASSERT_NE(scene.m_entities, nullptr);
    for (int32_t i = 0; i < 16; ++i) {
        ASSERT_NE(scene.m_entityGeometries.balls[i], nullptr) << i;
        EXPECT_EQ(scene.m_entityGeometries.balls[i], scene.m_entities->balls[i]->GetBilliardGeometry());
    }
    ASSERT_NE(scene.m_entityGeometries.cues[1], nullptr);
    scene.SetBallLayerCounts(3);
    // The count passed in is one less than the count read back: 3 gives 4 layers. The reset below
    // returns the ball to 2.
    EXPECT_EQ(scene.m_entities->balls[5]->GetBilliardGeometry()->GetLayerCount(), 4);
    EXPECT_EQ(scene.m_entities->cues[0]->GetBilliardGeometry()->GetLayerCount(), 1) << "the cues keep theirs";
    scene.ResetEntityLayerCounts();
    EXPECT_EQ(scene.m_entities->balls[5]->GetBilliardGeometry()->GetLayerCount(), 2);
}

TEST_F(BilliardSceneParts, EachPlayerReadsTheInputOfItsSideAndBothTheRecordingWhileItPlays) {
    Flag(103);
    CBilliardScene scene(7);
    // The settings are changed after construction and take effect at once, because the input
    // lookup reads them from the current scene on each call.
    scene.m_matchSettings.isCpu[0] = 0;
    scene.m_matchSettings.isCpu[1] = 1;
    EXPECT_EQ(mng_billiard::GetPlayerInput(0), scene.m_pads[0]);
    EXPECT_EQ(mng_billiard::GetPlayerInput(1), scene.m_nullInput) << "a CPU reads no pad";
    // 255 is the answer for a player without a pad, so it must not be used as an index into the
    // pads.
    EXPECT_EQ(mng_billiard::GetPlayerPadNumber(1), 255);
    // The recording flag comes ahead of the controller kind: player 0 loses its pad and the CPU
    // its null input, and both get the same recorded source.
    scene.m_sceneFlags |= mng_billiard::kBilliardSceneRecordedInput;
    EXPECT_EQ(mng_billiard::GetPlayerInput(0), scene.m_recordedInput);
    EXPECT_EQ(mng_billiard::GetPlayerInput(1), scene.m_recordedInput) << "whatever the controller kind";
    EXPECT_TRUE(mng_billiard::IsRecordedInputActive());
}

}  // namespace

namespace {

using BilliardSceneCutIns = BilliardHallTest;

// For a human the character number is ignored, so number 7 still gives row 0. A CPU numbered 1 to
// 10 keeps its number, and the numbers just outside that range, 0 and 11, give 21, the row for no
// cut-in.
TEST_F(BilliardSceneCutIns, AHumanGetsRowZeroACpuItsNumberAndOthersNoneWhichPlaysNothing) {
    Flag(103);
    CBilliardScene scene(7);
    struct Case {
        uint8_t isCpu;
        uint8_t number;
        int32_t index;
    };
    for (const Case c : {Case{0, 7, 0}, Case{1, 1, 1}, Case{1, 10, 10}, Case{1, 11, 21}, Case{1, 0, 21}, Case{1, 20, 21}}) {
        scene.m_matchSettings.isCpu[1] = c.isCpu;
        scene.m_matchSettings.character[1] = c.number;
        EXPECT_EQ(mng_billiard::GetCutInIndex(1), c.index) << int(c.number);
    }
    EXPECT_STREQ(mng_billiard::GetCutInName(0), "MGM_23190");
    EXPECT_STREQ(mng_billiard::GetCutInName(4), "MGM_23230");
    // Row 5 is a valid answer of GetCutInIndex, yet it has no name. A caller has to expect null
    // for indices inside the range too, not just for 21 and beyond.
    EXPECT_EQ(mng_billiard::GetCutInName(5), nullptr);
    for (int32_t none : {21, 22, -1, 1000}) EXPECT_EQ(mng_billiard::GetCutInName(none), nullptr) << none;
}

}  // namespace

namespace {

using BilliardScenePresentation = BilliardHallTest;

TEST_F(BilliardScenePresentation, BallModelsShowTheBallsInPlayAtTheirRoomPositions) {
    Flag(103);
    CBilliardScene scene(7);
    mng_billiard::CBilliardModel model(0);
    // Model and table are locals declared after the scene, so they are destroyed before it and the
    // table never outlives the task list it was attached to.
    mng_billiard::CBilliardTaskTable table;
    table.Attach(&model, scene.m_tasks);
    for (uint32_t i : {1u, 3u}) {
        mng_billiard::CBilliardBall& b = table.GetBall(i);
        b.Number = uint8_t(i);
        // Ball 3 gets x = 0.1 * 3 = 0.3 at height 0.769, in table coordinates.
        b.position = {0.1f * float(i), 0.769f, -0.2f, 0.0f};
        b.Set(mng_billiard::CBilliardBall::kInPlay);
    }
    table.GetBall(1).Set(mng_billiard::CBilliardBall::kCueBall);  // the lag: ball 1 is a shooter's ball
    // Made visible beforehand, so the later check proves that presenting hides a ball out of play
    // and does not merely leave it as it was.
    scene.m_entities->balls[4]->GetBilliardGeometry()->ActiveLayer().visible = 1;
    table.PresentBalls();
    const auto& three = scene.m_entities->balls[3]->GetBilliardGeometry()->ActiveLayer();
    EXPECT_EQ(three.visible, 1);
    // The step from table to room adds 0.769 to x, 0.01 to y and -6.675 to z. That 0.769 is the
    // room offset; the equal number in the next check is the ball's height.
    EXPECT_FLOAT_EQ(three.position[0], 0.3f + 0.769f);
    EXPECT_FLOAT_EQ(three.position[1], 0.769f + 0.01f);
    EXPECT_FLOAT_EQ(three.position[2], -0.2f - 6.675f);
    EXPECT_EQ(scene.m_entities->balls[4]->GetBilliardGeometry()->ActiveLayer().visible, 0) << "not in play";
    // Ball 1 is in play but also marked as a cue ball, so its numbered model stays hidden and the
    // extra model takes its place.
    EXPECT_EQ(scene.m_entities->balls[1]->GetBilliardGeometry()->ActiveLayer().visible, 0);
    EXPECT_EQ(scene.m_entities->extraBall->GetBilliardGeometry()->ActiveLayer().visible, 1)
        << "ball 1 as a shooter's ball shows the other cue-ball model";
}

}  // namespace

// The hall's two figures and its cue prop: the models chosen for the visit, the figures as the scene makes
// them, and the helpers that reset and hide them around a game.
namespace {

using mng_billiard::BilliardFigureModels;

// Turns names into strings so that contents are compared and not addresses. Building a std::string
// from null is undefined, so a missing name becomes readable text and the check fails with a
// message.
std::string Text(const char* s) { return s != nullptr ? s : "(null)"; }

TEST(BilliardFigureModels, TheProtagonistFacesTheOpponentsHostessOrTheFirstHostess) {
    struct Case {
        int32_t opponent;
        const char* opponentModel;
    };
    // Opponents 1 to 10 have a hostess model of their own. For 0, 11 and -1 the name lookup has
    // nothing to give, as the null checks below show for 0 and 11, and the figure chooser falls
    // back to the first hostess.
    const Case cases[] = {
        {1, "c_at_hostess01"}, {3, "c_at_hostess03"}, {10, "c_at_hostess10"},
        {0, "c_at_hostess01"}, {11, "c_at_hostess01"}, {-1, "c_at_hostess01"},
    };
    for (const Case& c : cases) {
        const char* models[2] = {};
        BilliardFigureModels(c.opponent, false, models);
        EXPECT_EQ(Text(models[0]), "PLAYER_AUTH") << c.opponent;
        EXPECT_EQ(Text(models[1]), c.opponentModel) << c.opponent;
    }
    EXPECT_EQ(GetBilliardHostessModelName(0), nullptr);
    EXPECT_EQ(GetBilliardHostessModelName(11), nullptr);
    // Two players stand as the characters of their slots, whoever the opponent id names.
    const char* models[2] = {};
    BilliardFigureModels(4, true, models);
    EXPECT_EQ(Text(models[0]), Text(GetPlayerModelName(0)));
    EXPECT_EQ(Text(models[1]), Text(GetPlayerModelName(1)));
}

// A visit on the small motion world: the figures' motions play on the test skeleton's bank, the entity
// registry takes the scene's entities in.
class BilliardFigures : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        // A failed assertion in the base set-up returns from that function alone, so this one has
        // to stop by itself before it builds on a broken world.
        if (HasFatalFailure()) return;
        // A copy of the whole service table, taken before the next two lines change it, so that
        // TearDown can put everything back in one assignment.
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        // Set after the install, which could otherwise overwrite it. Motions for the figures now
        // come from the test bank.
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        savedRegistry_ = g_pEntityManager;
        g_pEntityManager = &registry;
        savedData_ = g_pSaveData;
        data_ = std::make_unique<CSaveData>();
        data_->ResetGameData();
        g_pSaveData = data_.get();
        savedManager_ = g_pActionManager;
        g_pActionManager = &manager;
        CScenarioState::SetNamedFlag(103, 1);  // a hostess visit
        // Made last: the globals and flag 103 are in place by now, and the constructor already
        // depends on them.
        scene = std::make_unique<CBilliardScene>(3);
    }
    void TearDown() override {
        // The scene goes first, while the registry its figures are listed in is still the global
        // one. The destroy queue is flushed after that and before the old manager returns.
        scene.reset();
        CScenarioState::SetNamedFlag(103, 0);
        CScenarioState::SetNamedFlag(427, 0);
        manager.FlushDestroyQueue();
        g_pActionManager = savedManager_;
        g_pSaveData = savedData_;
        g_pEntityManager = savedRegistry_;
        g_HumanMotionServices = saved_;
        HumanWorld::TearDown();
    }
    // The small world holds no billiards motions: a pose it lacks falls back to the still motion.
    static int32_t StandingPose() {
        const MotionManager* m = MotionManager::Get();
        return m != nullptr && m->IsMotionSetResident(kBilliardFigurePose) != 0 ? kBilliardFigurePose : Motion::kMotionFallback;
    }
    static bool Hidden(const Entity* e) { return (e->GetFlags() & kEntityFlagHidden) != 0; }
    bool Registered(const Entity* e) const {
        // Compares addresses and never looks inside the entity.
        for (uint32_t i = 0; i < registry.ActiveCount(); ++i)
            if (registry.ActiveAt(i) == e) return true;
        return false;
    }

    HumanMotionServices saved_;
    CActEntityManager registry;
    CActEntityManager* savedRegistry_ = nullptr;
    std::unique_ptr<CSaveData> data_;
    CSaveData* savedData_ = nullptr;
    CActionManager manager;
    CActionManager* savedManager_ = nullptr;
    std::unique_ptr<CBilliardScene> scene;
};

TEST_F(BilliardFigures, TheVisitsFiguresStandHiddenInTheirPoseAndAGameReplacesThem) {
    EXPECT_EQ(scene->m_humans[0], nullptr) << "no figure before a visit is prepared";
    // Arrow and marker are hidden before the figures are made; the checks after the loop show that
    // preparing a visit does not bring them back into view.
    scene->m_entities->arrow->SetHidden(1);
    scene->m_entities->marker->SetHidden(1);
    scene->CreateHumans();
    for (Human* human : scene->m_humans) {
        ASSERT_NE(human, nullptr);
        EXPECT_STREQ(human->GetName(), "Human");
        EXPECT_TRUE(Registered(human));
        EXPECT_TRUE(Hidden(human));
        // Headings count 65536 units to a full turn, so 0x8000 is half a turn. The mask drops
        // whole turns and the sign before the comparison.
        EXPECT_EQ(human->CurrentHeading() & 0xFFFF, 0x8000);
        ASSERT_NE(human->m_motion, nullptr);
        EXPECT_EQ(human->m_motion->GetMotionId(), StandingPose());
        EXPECT_TRUE(human->m_motion->groundCollision);
    }
    EXPECT_TRUE(Hidden(scene->m_entities->arrow));
    EXPECT_TRUE(Hidden(scene->m_entities->marker));
    // Preparing the next game makes new figures; the old ones leave the registry.
    scene->CreateHumans();
    // Counts figures over the whole registry after the second preparation. Two, not four, means
    // that the first pair was taken out during the call and not at some later flush.
    uint32_t humans = 0;
    for (uint32_t i = 0; i < registry.ActiveCount(); ++i)
        if (dynamic_cast<Human*>(registry.ActiveAt(i)) != nullptr) ++humans;
    EXPECT_EQ(humans, 2u);
    scene.reset();
    for (uint32_t i = 0; i < registry.ActiveCount(); ++i)
        EXPECT_EQ(dynamic_cast<Human*>(registry.ActiveAt(i)), nullptr) << "the scene takes its figures with it";
}

TEST_F(BilliardFigures, ResettingAndHidingTheFiguresPutsThemBackOutOfSight) {
    scene->CreateHumans();
    for (Human* human : scene->m_humans) {
        human->SetHidden(1);
        // Moves the figures off the standing pose, so the check after the reset cannot pass just
        // because nothing had changed.
        human->m_motion->SetMotionId(motion_test::kForward);
    }
    mng_billiard::ResetBilliardFigures();
    for (Human* human : scene->m_humans) {
        EXPECT_TRUE(Hidden(human));
        EXPECT_EQ(human->m_motion->GetMotionId(), StandingPose()) << "back in the standing pose";
    }
    for (Human* human : scene->m_humans) human->SetHidden(1);
    mng_billiard::HideCharacters();
    for (Human* human : scene->m_humans) EXPECT_TRUE(Hidden(human));
    // Without a scene the helpers touch nothing.
    scene.reset();
    mng_billiard::ResetBilliardFigures();
    mng_billiard::HideCharacters();
}

}  // namespace

namespace {

// Even sides lie at the -x end and odd sides at the +x end. The stance is the offset from the
// figure to the middle of the table's end as the figure itself sees it, and it differs between the
// two players, so the standing place and the heading do too.
TEST(BilliardResultPose, TheShownFigureStandsOnTheEndWalkwayFacingTheTable) {
    struct Case {
        int32_t side, player;
        float endX, outwardX;
        float stanceX, stanceZ;
        float x, z;  // where the figure stands, table coordinates
        float faceX; // the figure faces along x this way, the table's end before it
    };
    const Case cases[] = {
        {0, 0, -0.8060675f, -1.0f, -0.1666667f, 1.2999995f, -2.0743f, -0.3306f, 1.0f},
        {2, 1, -0.8060675f, -1.0f, -0.0555556f, 1.6111081f, -2.4143f, -0.1110f, 1.0f},
        {1, 0, 0.8060675f, 1.0f, -0.1666667f, 1.2999995f, 2.0743f, 0.3306f, -1.0f},
        {3, 1, 0.8060675f, 1.0f, -0.0555556f, 1.6111081f, 2.4143f, 0.1110f, -1.0f},
    };
    for (const Case& c : cases) {
        const mng_billiard::BilliardResultPose pose = mng_billiard::BilliardResultEndPose(c.side, c.player);
        EXPECT_FLOAT_EQ(pose.outward[0], c.outwardX) << c.side;
        EXPECT_FLOAT_EQ(pose.outward[2], 0.0f) << c.side;
        EXPECT_NEAR(pose.position[0], c.x, 1e-3f) << c.side << " " << c.player;
        EXPECT_NEAR(pose.position[2], c.z, 1e-3f) << c.side << " " << c.player;
        EXPECT_FLOAT_EQ(pose.position[1], 0.0f);
        // A figure at angle a faces (sin a, cos a): towards the table, a little off the long axis.
        const float h = float(pose.heading) / 10430.378f;
        // Multiplying by faceX folds both ends into one test. For side 0, 15054 / 10430.378 =
        // 1.4433 radians with a sine of 0.992; for side 1 the sine is -0.992 and faceX is -1. The
        // cosine, 0.127 in size for player 0, stays just under the limit below.
        EXPECT_GT(std::sin(h) * c.faceX, 0.99f) << c.side << " " << c.player;
        EXPECT_LT(std::fabs(std::cos(h)), 0.13f) << c.side << " " << c.player;
        // The stance turned by the heading leads from the figure to the end point.
        const float x = c.stanceX * std::cos(h) + c.stanceZ * std::sin(h);
        const float z = c.stanceZ * std::cos(h) - c.stanceX * std::sin(h);
        // First row, with sine 0.9919 and cosine 0.1272: x = -0.1667 * 0.1272 + 1.3 * 0.9919 =
        // 1.268, and -2.0743 + 1.268 = -0.806, the table's end. In the same way z = 0.1654 +
        // 0.1653 = 0.331, which cancels the -0.3306 of the position.
        EXPECT_NEAR(pose.position[0] + x, c.endX, 1e-3f) << c.side << " " << c.player;
        EXPECT_NEAR(pose.position[2] + z, 0.0f, 1e-3f) << c.side << " " << c.player;
    }
    // The exact integers are fixed here, since the checks in the loop allow a small error. 15054
    // units are about 82.7 degrees and 48792 about 268.
    EXPECT_EQ(mng_billiard::BilliardResultEndPose(0, 0).heading, 15054);
    EXPECT_EQ(mng_billiard::BilliardResultEndPose(1, 1).heading, 48792);
    // The two ends face opposite ways.
    EXPECT_EQ((mng_billiard::BilliardResultEndPose(0, 0).heading - mng_billiard::BilliardResultEndPose(1, 0).heading) & 0xFFFF,
              0x8000);
}

TEST_F(BilliardFigures, TheResultPosesTheShownPlayerAtTheTableEndUnderAMovingCamera) {
    scene->CreateHumans();
    // The result task is never handed this camera. It has to reach it through the scene, so the
    // camera joins the task list before the result starts.
    auto* camera = new mng_billiard::CBilliardTaskCamera(nullptr);
    ASSERT_TRUE(scene->m_tasks->Add(camera));
    auto* result = new mng_billiard::CBilliardTaskResult;
    ASSERT_TRUE(scene->m_tasks->Add(result));
    // Value-initialised, so the fields the test leaves alone hold no garbage when Start reads
    // them.
    mng_billiard::BilliardResultStart start{};
    start.heading = 0.0f;  // the deciding shot ran towards +x: walkway side 2
    start.shownPlayer = 0;
    result->Start(start);
    result->Update();  // HideHud
    result->Update();  // PlaceShownPlayer
    ASSERT_TRUE(result->IsInState(&mng_billiard::CBilliardTaskResult::PoseCamera));
    Human* figure = scene->m_humans[0];
    // On the walkway behind the -x end, facing the table along +x.
    const EntityVec4 at = figure->CurrentPosition();
    // The figure stands in room coordinates, so the table's origin is added to the table position.
    // The numbers are those of side 0 for player 0: sides 0 and 2 share the -x end.
    EXPECT_NEAR(at.x, -2.0743f + mng_billiard::kBilliardTableOrigin[0], 1e-3f);
    EXPECT_NEAR(at.z, -0.3306f + mng_billiard::kBilliardTableOrigin[2], 1e-3f);
    const float facing = float(figure->GetAngle() & 0xFFFF) / 10430.378f;
    EXPECT_GT(std::sin(facing), 0.99f) << "the figure faces the table";
    EXPECT_TRUE(Hidden(figure)) << "shown on the camera's first frame";
    result->Update();
    EXPECT_FALSE(Hidden(figure));
    // The camera starts in front of the figure, between it and the table, and so sees it from the front.
    const float eyeX = camera->m_blend.from.eye[0] + mng_billiard::kBilliardTableOrigin[0];
    const float eyeZ = camera->m_blend.from.eye[2] + mng_billiard::kBilliardTableOrigin[2];
    EXPECT_NEAR(eyeX - at.x, 1.75f, 1e-3f);
    // Projects the step from figure to eye onto the direction the figure faces. With 1.75 along x
    // and a sine of 0.992 the first term alone is about 1.736; a camera behind the figure would
    // make the sum negative.
    EXPECT_GT((eyeX - at.x) * std::sin(facing) + (eyeZ - at.z) * std::cos(facing), 1.7f);
    EXPECT_TRUE(Hidden(scene->m_humans[1])) << "only the shown player is posed";
    // Fields of view are in radians: the shot narrows from 50 degrees to 35 while the eye climbs
    // to 1.65 times its starting height.
    EXPECT_FLOAT_EQ(camera->m_blend.from.fov, 0.87266463f);
    EXPECT_FLOAT_EQ(camera->m_blend.to.fov, 0.61086524f);
    EXPECT_EQ(camera->m_blend.length, 180u);
    EXPECT_EQ(camera->m_blend.curve, 1) << "a slow ease-out view";
    EXPECT_NEAR(camera->m_blend.to.eye[1], camera->m_blend.from.eye[1] * 1.65f, 1e-5f);
    // The statistics wait for the camera's 180 frames (90 at double speed) and the switch to the standing pose.
    manager.m_gameSpeed = 2;
    // These 88 updates and the next one add 178 frames at double speed. Even with the single
    // update at normal speed above that is 179, one short of 180, and the update after that goes
    // past it.
    for (int32_t f = 0; f < 88; ++f) result->Update();
    // Set before the time is up, so at the next check the frame count is the one condition still
    // holding the state.
    figure->m_motion->mainStatus |= 0x8000;
    result->Update();
    EXPECT_TRUE(result->IsInState(&mng_billiard::CBilliardTaskResult::PoseCamera)) << "90 frames have not passed";
    result->Update();
    EXPECT_FALSE(result->IsInState(&mng_billiard::CBilliardTaskResult::PoseCamera));
    manager.m_gameSpeed = 1;
    start.shownPlayer = 1;
    // Starting the same task again begins a new run from its first state, so two updates bring it
    // back to the camera pose, now with player 1.
    result->Start(start);
    result->Update();
    result->Update();
    ASSERT_TRUE(result->IsInState(&mng_billiard::CBilliardTaskResult::PoseCamera));
    figure = scene->m_humans[1];
    // The opposite case: 200 frames are more than the 180 needed, so what holds the state is the
    // motion bit that the next lines set. Both conditions must be met, in either order.
    for (int32_t f = 0; f < 200; ++f) result->Update();
    EXPECT_TRUE(result->IsInState(&mng_billiard::CBilliardTaskResult::PoseCamera)) << "the placing motion has not ended";
    figure->m_motion->mainStatus |= 0x8000;
    result->Update();
    EXPECT_FALSE(result->IsInState(&mng_billiard::CBilliardTaskResult::PoseCamera));
    scene->m_tasks->Remove(result);
    scene->m_tasks->Remove(camera);
}

}  // namespace

namespace {

TEST_F(BilliardFigures, TheCelebrationStandsBothPlayersBesideTheTableFacingTheCamera) {
    scene->m_matchSettings.versus = 1;
    scene->m_matchSettings.isCpu[1] = 1;
    scene->m_matchSettings.character[1] = 3;  // a numbered opponent
    scene->CreateHumans();
    auto* camera = new mng_billiard::CBilliardTaskCamera(nullptr);
    ASSERT_TRUE(scene->m_tasks->Add(camera));
    auto* result = new mng_billiard::CBilliardTaskResult;
    ASSERT_TRUE(scene->m_tasks->Add(result));
    mng_billiard::BilliardResultStart start{};
    start.outcome.winner = 0;
    result->Start(start);
    // Called directly to enter the celebration without stepping through the states before it.
    result->CountPlayers();
    ASSERT_TRUE(result->IsInState(&mng_billiard::CBilliardTaskResult::Celebrate));
    EXPECT_EQ(result->m_playersShown, 2);
    result->Update();
    result->Update();
    // Player 0 stands on the +x side and player 1 on the -x side, 1.2 apart at the same depth.
    const float xs[2] = {0.6f, -0.6f};
    for (int32_t p = 0; p < 2; ++p) {
        Human* figure = scene->m_humans[p];
        const EntityVec4 at = figure->CurrentPosition();
        EXPECT_NEAR(at.x - mng_billiard::kBilliardTableOrigin[0], xs[p], 1e-4f) << p;
        EXPECT_NEAR(at.z - mng_billiard::kBilliardTableOrigin[2], 1.11f, 1e-4f) << p;
        // Half a turn faces (sin, cos) = (0, -1), so both look along -z and stand parallel, not
        // turned towards each other.
        EXPECT_EQ(figure->CurrentHeading() & 0xFFFF, 0x8000) << p;
        EXPECT_TRUE(Hidden(figure)) << "placed before they are shown";
    }
    // The first two updates placed the figures while hidden, and this third one shows them, so
    // neither is seen jumping into place.
    result->Update();
    for (Human* figure : scene->m_humans) EXPECT_FALSE(Hidden(figure));
    // The view of the winners is set up to ease out, held at its start.
    EXPECT_EQ(camera->m_blend.curve, 1);
    EXPECT_EQ(camera->m_blend.running, 0);
    scene->m_tasks->Remove(result);
    scene->m_tasks->Remove(camera);
}

}  // namespace
