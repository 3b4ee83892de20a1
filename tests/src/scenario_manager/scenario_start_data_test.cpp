// The mission stack's start data taken from a scenario (start place, stage, mission type) and the time of day
// a scenario leads to.
#include "src/scenario_manager/scenario_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "src/action/screen_fade.h"
#include "src/file/file_environment.h"
#include "src/file/file_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "engine/system/debug_output.h"
#include "tests/src/scenario_manager/scenario_fixture.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/temp_dir.h"

namespace {
namespace scenario_start_data_test {

using scenario_test::Entry;
using scenario_test::Group;
using zelk_test::scenario_item;
using zelk_test::scenario_list;
using zelk_test::ScenarioEntrySpec;
using zelk_test::ScenarioFileSpec;

constexpr int32_t kStartStage = 12;  // the stage of player_pos.bin entry 0
constexpr int32_t kOwnStage = 33;    // parameter kind 11 of the entries below
// Put on the mission stack before a call. It differs from 12, 33, 44 and 61, the other stages used
// here, so reading 7 afterwards means no stage was written.
constexpr int32_t kUntouched = 7;
constexpr int32_t kPierStage = 44;   // the stage of player_pos.bin entry 2

class ScenarioStartData : public scenario_test::ScenarioManagerTest {
protected:
    void SetUp() override {
        ScenarioManagerTest::SetUp();
        zelk_test::PlayerPosSpec gate;
        gate.name = "gate";
        gate.position[0] = 5.0f;
        gate.valueB = kStartStage;
        zelk_test::PlayerPosSpec pier = gate;
        pier.name = "pier";
        pier.valueB = kPierStage;
        // Entries 0 and 1 both lead to stage 12 and only entry 2 to 44, so a lookup that ignores
        // the index or is off by one cannot give the pier's stage by chance.
        PlayerPositions({gate, gate, pier});
        // The stack is static state shared between tests, so each test begins from a known stage
        // and type.
        CMissionStack::SetStageId(kUntouched);
        CMissionStack::SetMissionType(0);
    }
    void TearDown() override {
        // The pointer may refer to a mission local to the test body, which is already destroyed
        // when TearDown runs, so it is cleared before anything else.
        CurrentMissionStandIn = nullptr;
        ScenarioManagerTest::TearDown();
    }
};

// Takes the defaults of Entry and replaces its whole parameter list; nothing Entry may have put in
// params is kept.
ScenarioEntrySpec WithParams(int32_t kind, int32_t missionType, std::vector<zelk_test::ScenarioWord> params) {
    ScenarioEntrySpec e = Entry(kind, missionType);
    e.params = std::move(params);
    return e;
}

TEST_F(ScenarioStartData, TheStageFollowsTheScenarioKindItsStartPlaceAndKind28) {
    const auto start = scenario_item(0, {0});
    const auto stage = scenario_item(11, {kOwnStage});
    struct Case {
        const char* label;
        ScenarioEntrySpec entry;
        int32_t stage;
    };
    // Rows holding both items tell the two sources apart: 12 can only come from the start place
    // and 33 only from kind 11. The third row has a stage of its own and still expects 7, and the
    // last expects -1 although kind 11 says 33.
    const std::vector<Case> cases = {
        {"adventure with a start place keeps the place's stage", WithParams(0, 110, scenario_list({start, stage})), kStartStage},
        {"adventure without a start place takes its own", WithParams(0, 110, scenario_list({stage})), kOwnStage},
        {"battle without kind 28 keeps the stack's", WithParams(1, 120, scenario_list({stage})), kUntouched},
        {"battle of mission type 414 takes its own", WithParams(1, 414, scenario_list({stage})), kOwnStage},
        {"battle with kind 28 = 1 takes its own", WithParams(1, 120, scenario_list({start, stage, scenario_item(28, {1})})), kOwnStage},
        {"battle with kind 28 = 2 stays where it starts", WithParams(1, 120, scenario_list({start, stage, scenario_item(28, {2})})), kStartStage},
        {"cut-scene takes its own", WithParams(2, 130, scenario_list({start, stage})), kOwnStage},
        {"cut-scene with a file text has none", WithParams(2, 130, scenario_list({stage, scenario_item(27, {"movie"})})), -1},
    };
    for (const Case& c : cases) {
        ScenarioFileSpec s;
        // Each row becomes the only entry of group 0x0200, so the id asked for is 0x02000000 every
        // time; a second entry would be 0x02000001.
        s.groups = {Group(0x0200, 2, {c.entry})};
        Scenarios(s);
        // Needed in every round: the second row leaves 33 on the stack, and the third passes only
        // if it finds 7 there again.
        CMissionStack::SetStageId(kUntouched);
        // Neighbouring rows share a mission type, such as 110 in the first two, so without this
        // reset a missing write would go unnoticed.
        CMissionStack::SetMissionType(0);
        manager->SetMissionParamsFromScenario(0x02000000);
        EXPECT_EQ(CMissionStack::GetStageId(), c.stage) << c.label;
        EXPECT_EQ(CMissionStack::GetMissionType(), c.entry.missionType) << c.label;
    }
}

// The cut-scene has neither a start place nor a stage of its own. The way to the answer is its
// flag (3, 2), the entry conditioned on that flag, that entry's start place 2, and then stage 44.
// The mission type is not taken along: it stays the cut-scene's 130, not the 140 of the triggered
// entry.
TEST_F(ScenarioStartData, ACutSceneWithKind39StartsWhereTheScenarioItsFlagTriggersStarts) {
    // Entry 1 names flag (3, 2), which triggers entry 2; the first kind-18 flag (3, 1) triggers nothing.
    ScenarioEntrySpec movie = WithParams(2, 130, scenario_list({scenario_item(27, {"movie"}), scenario_item(39, {1}),
                                                                scenario_item(18, {3, 1, 1}), scenario_item(18, {3, 2, 1})}));
    ScenarioEntrySpec after = WithParams(0, 140, scenario_item(0, {2}));  // player_pos.bin entry 2: "pier"
    after.conditions = scenario_item(16, {3, 2, 1});
    ScenarioFileSpec s;
    // The leading entry only moves the cut-scene to position 1, which makes its id 0x02000001.
    s.groups = {Group(0x0200, 2, {Entry(0, 102), movie, after})};
    s.triggerGroups = {3};
    Scenarios(s);
    manager->SetMissionParamsFromScenario(0x02000001);
    EXPECT_EQ(CMissionStack::GetStageId(), kPierStage) << "the triggered scenario's start place";
    EXPECT_EQ(CMissionStack::GetMissionType(), 130);
}

TEST_F(ScenarioStartData, MissionType403KeepsTheMissionsStageAndACompletedSideReturnIsDropped) {
    CMission mission;
    // Differs from the entry's own 33, so the result shows that the running mission's stage wins
    // for type 403.
    mission.m_desc.stageId = 61;
    CurrentMissionStandIn = &mission;
    ScenarioEntrySpec story = Entry(0, 150);
    story.category = 2;
    ScenarioFileSpec s;
    s.groups = {Group(0x0200, 2, {WithParams(0, 403, scenario_item(11, {kOwnStage})), story})};
    Scenarios(s);
    // The stack's scenario is the category 2 entry, while the parameters are asked for entry 0.
    // The second id starts non-zero, so finding 0 later means it was really cleared.
    CMissionStack::SetScenarioId(0x02000001);
    CMissionStack::SetSecondScenarioId(0x02000000);
    manager->SetMissionParamsFromScenario(0x02000000);
    EXPECT_EQ(CMissionStack::GetStageId(), 61);
    EXPECT_EQ(CMissionStack::GetMissionType(), 403);
    EXPECT_EQ(CMissionStack::GetSecondScenarioId(), 0) << "the stacked scenario's category is 2";
}

TEST_F(ScenarioStartData, NothingChangesWhileTheEventReplaysContinueMissionRuns) {
    CMission mission;
    // With a current mission of this type the call must leave the stack alone; otherwise stage 33
    // and type 110 would appear in place of 7 and 0.
    mission.m_desc.type = 127;
    CurrentMissionStandIn = &mission;
    ScenarioFileSpec s;
    s.groups = {Group(0x0200, 2, {WithParams(0, 110, scenario_item(11, {kOwnStage}))})};
    Scenarios(s);
    manager->SetMissionParamsFromScenario(0x02000000);
    EXPECT_EQ(CMissionStack::GetStageId(), kUntouched);
    EXPECT_EQ(CMissionStack::GetMissionType(), 0);
}

TEST_F(ScenarioStartData, SelectingAScenarioHandsTheStackItsStartDataFirst) {
    ScenarioFileSpec s;
    s.groups = {Group(0x0200, 2, {Entry(0, 102), WithParams(0, 160, scenario_item(11, {kOwnStage}))})};
    Scenarios(s);
    // SetMissionParamsFromScenario is not called here, so 33 and 160 can only have arrived through
    // the selection itself.
    manager->SelectScenario(0x02000001);
    EXPECT_EQ(CMissionStack::GetStageId(), kOwnStage);
    EXPECT_EQ(CMissionStack::GetMissionType(), 160);
}

// The environment file: day unless flag (3, 2) is set, then evening.
class ScenarioEnvironment : public ScenarioStartData {
protected:
    void SetUp() override {
        ScenarioStartData::SetUp();
        std::vector<zelk_test::BinColumn> columns = zelk_test::bin_text_grid({{"", "", "昼"}, {"", "", "夕"}}, 3);
        // Row 0 wants flag (3, 7) clear, and no test here sets it, so that row holds throughout.
        // Once (3, 2) is set both rows hold and evening is expected, so the later matching row has
        // to win.
        columns[0] = zelk_test::bin_conditions({{zelk_test::bin_term(3, 7, false)}, {zelk_test::bin_term(3, 2, true)}});
        bytes = zelk_test::write_bin_table(columns, 2);
        file = std::make_unique<CFileEnvironment>("environment.bin", 2, 0);
        file->externalBuffer = true;
        // The buffer points into the string member, so bytes must not be changed or reassigned
        // while file exists.
        file->buffer = bytes.data();
        // Calls the load callback by hand with the size of the built table, so no file is read
        // from disk.
        CFileBase::OnLoadComplete(file.get(), static_cast<uint32_t>(bytes.size()), 1, 0);
        ASSERT_NE(file->table, nullptr);
        // ApplyEnvironmentFile receives only the indices, so the global has to point at the table
        // before it is called.
        g_pFileEnvironment = file.get();
        env = CreateEnvironmentIndices();
        ApplyEnvironmentFile(env);
    }
    void TearDown() override {
        // Cleared before file is reset, so the global never points at a destroyed object.
        g_pFileEnvironment = nullptr;
        FreeEnvironmentIndices();
        file.reset();
        ScenarioStartData::TearDown();
    }
    std::string bytes;
    std::unique_ptr<CFileEnvironment> file;
    EnvironmentIndices* env = nullptr;
};

// Flag (3, 1) comes first but no entry is conditioned on it, so the probe has to go on to (3, 2),
// which the second entry waits for. With that flag set the table gives evening; afterwards flag,
// time of day and scenario ids must read as before.
TEST_F(ScenarioEnvironment, TheProbeAnswersTheTimeOfDayTheScenariosFlagLeadsToAndPutsEverythingBack) {
    ScenarioEntrySpec here = WithParams(0, 110, scenario_list({scenario_item(18, {3, 1, 1}), scenario_item(18, {3, 2, 1})}));
    ScenarioEntrySpec evening = Entry(0, 120);
    evening.conditions = scenario_item(16, {3, 2, 1});
    ScenarioFileSpec s;
    s.groups = {Group(0x0200, 2, {here, evening})};
    s.triggerGroups = {3};
    Scenarios(s);
    CMissionStack::SetScenarioId(0x02000000);
    manager->SetCurrentScenario(0x02000000);
    // Starting from day makes sure that the evening below comes from the probe.
    ASSERT_EQ(env->timeOfDay, uint32_t(eTimeDay));
    EXPECT_EQ(manager->ProbeEnvironment(), int32_t(eTimeEvening));
    EXPECT_EQ(env->timeOfDay, uint32_t(eTimeDay)) << "recomputed once the flag is back";
    EXPECT_EQ(Flag(3, 2), 0);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000000u);
    // Had the flag change been handled as a real trigger, the override would have moved on to the
    // second entry, 0x02000001.
    EXPECT_EQ(manager->GetOverride(), 0x02000000) << "the trigger reaction stayed off";
    // A flag that was already set stays set.
    CScenarioState::SetFlag(3, 2, 1);
    // Setting a trigger flag directly may move the current scenario, so both ids are put back to
    // entry 0 before the second probe.
    manager->SetCurrentScenario(0x02000000);
    CMissionStack::SetScenarioId(0x02000000);
    EXPECT_EQ(manager->ProbeEnvironment(), int32_t(eTimeEvening));
    // The probe must restore the former value, not simply clear the flag.
    EXPECT_EQ(Flag(3, 2), 1);
}

TEST_F(ScenarioEnvironment, WithoutAFlagThatTriggersAScenarioThePresentTimeOfDayIsTheAnswer) {
    ScenarioFileSpec s;
    s.groups = {Group(0x0200, 2, {WithParams(0, 110, scenario_item(18, {3, 2, 1}))})};
    s.triggerGroups = {3};  // no scenario has (3, 2) among its conditions
    Scenarios(s);
    CMissionStack::SetScenarioId(0x02000000);
    // Neither row of the table yields this value, so it survives only if the probe returns the
    // present time without recomputing it.
    env->timeOfDay = eTimeSpecial;
    EXPECT_EQ(manager->ProbeEnvironment(), int32_t(eTimeSpecial));
    EXPECT_EQ(Flag(3, 2), 0);
}

}  // namespace scenario_start_data_test
}  // namespace

namespace {
namespace scenario_files {

// A language folder without the scenario files: each one the manager asked for is told in the log once,
// and the manager does not count as ready.
class ScenarioFilesMissing : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        files = new CFileManager(64);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        // The tests count debug texts, so the output has to be switched on.
        vqd::debug_set_enabled(1);
        SetLanguageIndex(3);
    }
    void TearDown() override {
        delete files;
        g_pFileManager = nullptr;
        FileSystemTest::TearDown();
    }
    CFileManager* files = nullptr;
};

TEST_F(ScenarioFilesMissing, EachMissingFileIsToldOnceAndTheFilesAreNotReady) {
    zelk_test::TempDir temp;
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // The files are looked up by relative path, so an empty working directory makes all of them
    // missing.
    ASSERT_EQ(chdir(temp.path().c_str()), 0);
    {
        CScenarioManager manager;
        manager.RequestFiles();
        files->WaitAll();
        // Taken after the loads have finished, so the five texts counted next come from
        // AreFilesReady and not from loading.
        const uint64_t before = vqd::debug_texts_written();
        EXPECT_FALSE(manager.AreFilesReady());
        EXPECT_EQ(vqd::debug_texts_written() - before, 5u) << "the five scenario tables";
        // Asking again must add nothing: the total stays 5 and does not become 10.
        EXPECT_FALSE(manager.AreFilesReady());
        EXPECT_EQ(vqd::debug_texts_written() - before, 5u) << "each told once";
    }
    // Here the count starts before the object is built, because the text is expected from the load
    // itself and no readiness check follows.
    const uint64_t before = vqd::debug_texts_written();
    CFileScenarioState state("data/scenario_en/scenario_state.bin", nullptr);
    state.WaitLoaded();
    EXPECT_EQ(vqd::debug_texts_written() - before, 1u) << "the story flags' file";
    // Goes back before temp leaves scope, so the process is not left standing in the temporary
    // directory.
    ASSERT_EQ(chdir(saved), 0);
}

// The story state whose file is missing is told once and is not ready: nothing may start on a state that
// keeps no flags in the game data.
TEST_F(ScenarioFilesMissing, TheStoryStateWithoutItsFileIsNotReady) {
    zelk_test::TempDir temp;
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(temp.path().c_str()), 0);
    const uint64_t before = vqd::debug_texts_written();
    CScenarioState::Create();
    ASSERT_NE(CScenarioState::Get(), nullptr);
    CScenarioState::Get()->file->WaitLoaded();
    // Loaded only means that the attempt is over; it is true for a missing file as well. Whether
    // the state can be used is told by IsReady, which stays false.
    EXPECT_TRUE(CScenarioState::Get()->file->IsLoaded());
    EXPECT_EQ(vqd::debug_texts_written() - before, 1u);
    EXPECT_FALSE(CScenarioState::IsReady());
    // The state is global and is destroyed here, while the file manager still exists; TearDown
    // deletes that one.
    CScenarioState::Destroy();
    ASSERT_EQ(chdir(saved), 0);
}

}  // namespace scenario_files
}  // namespace
