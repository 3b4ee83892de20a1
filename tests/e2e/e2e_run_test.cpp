// The whole game end to end: the real program boots headless on the generated data tree, an authored
// input is recorded with the input recorder while the game runs, and the recording is played back into
// fresh runs, which must pass through the same states frame for frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/action/action_pause.h"
#include "src/action/action_title.h"
#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_run {

using e2e::ActionLive;
using e2e::FieldRunning;
using e2e::kFirstStageMission;
using e2e::kFirstStageWorld;
using e2e::kPauseCloseAt;
using e2e::kPauseOpenAt;
using e2e::kTitleMission;
constexpr int64_t kNoPlayer = -999999999;

bool TitleUp(const e2e::Snapshot& s) {
    return s.Get("mission.type") == kTitleMission && ActionLive(s, kTitleActionId) && s.Get("title.layoutReady") == 1;
}

bool PressStartShown(const e2e::Snapshot& s) { return s.Get("title.pressStart") == 1; }
bool MenuShown(const e2e::Snapshot& s) { return s.Get("title.menu") == 1; }
bool DifficultyShown(const e2e::Snapshot& s) { return s.Get("title.difficulty") == 1; }
// The new game's bonus items bring their notices, common popups of messages 8 and 9, which hold the game
// in the popup mode until they are answered.
bool FirstNoticeShown(const e2e::Snapshot& s) { return s.Get("popup.kind") == 8 && s.Get("popup.state") == 1; }
bool SecondNoticeShown(const e2e::Snapshot& s) { return s.Get("popup.kind") == 9 && s.Get("popup.state") == 1; }
bool PopupMode(const e2e::Snapshot& s) { return s.Get("game.mode") == 3; }
bool OneSheetShown(const e2e::Snapshot& s) { return s.Get("oneSheet") == 1; }
bool GameStarting(const e2e::Snapshot& s) { return s.Get("title.startGame") == 1; }

using e2e::FirstWhere;

}  // namespace e2e_run
}  // namespace

TEST(E2eRun, ARecordedRunGoesFromBootThroughTheTitlesNewGameIntoTheFieldAndItsPauseMenuAndEveryReplayPassesThroughTheSameStates) {
    using namespace e2e_run;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;

    e2e::RunPlan author;
    author.author = e2e::Author{};
    author.recordName = "e2e";
    author.stop = e2e::StopInTheField{};
    author.frameLimit = 1500;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_FALSE(recorded.snapshots.empty());
    const auto frameOf = [&](bool (*test)(const e2e::Snapshot&)) {
        const e2e::Snapshot* s = FirstWhere(recorded.snapshots, test);
        return s != nullptr ? int64_t(s->frame) : -1;
    };

    // Boot: the boot mission hands over to the title mission, which makes the title screen with its layouts
    // and music; a game never cleared offers six entries (new, load, special games, extras, options, quit).
    const e2e::Snapshot* up = FirstWhere(recorded.snapshots, &TitleUp);
    ASSERT_NE(up, nullptr) << "the title never came up; the last frame: " << recorded.snapshots.back().frame;
    EXPECT_EQ(up->Get("title.entries"), 6);
    EXPECT_EQ(up->Get("save.difficulty"), 1);
    EXPECT_EQ(up->Get("ptc.commonBody"), 1) << "the common particle archive's body";
    // Then, in order: the press-start prompt, Start, the main menu on New Game, the confirm, the difficulty
    // list, the confirm, the two bonus notices (each answered, the game back out of the popup mode), the
    // one-sheet notice, dismissed, and the start of the game.
    const int64_t pressStart = frameOf(&PressStartShown), menu = frameOf(&MenuShown),
                  difficulty = frameOf(&DifficultyShown), notice = frameOf(&FirstNoticeShown),
                  popupMode = frameOf(&PopupMode), secondNotice = frameOf(&SecondNoticeShown),
                  oneSheet = frameOf(&OneSheetShown), start = frameOf(&GameStarting);
    ASSERT_GT(pressStart, int64_t(up->frame));
    EXPECT_GT(menu, pressStart);
    EXPECT_GT(difficulty, menu);
    EXPECT_GT(notice, difficulty);
    EXPECT_GE(popupMode, notice);
    EXPECT_GT(secondNotice, notice);
    EXPECT_GT(oneSheet, secondNotice);
    EXPECT_GT(start, oneSheet);
    // The boot read the full string table and bound it: the menu shows the file's texts, every caption.
    const e2e::Snapshot* shownMenu = FirstWhere(recorded.snapshots, &MenuShown);
    EXPECT_EQ(shownMenu->Get("strings.bound"), 1);
    EXPECT_EQ(shownMenu->Get("title.fileCaptions"), 6);
    e2e::DumpWhenAsked(recorded);
    // The field: the title mission handed over to the first stage's mission, which runs; the title is gone.
    const e2e::Snapshot* field = FirstWhere(recorded.snapshots, &FieldRunning);
    ASSERT_NE(field, nullptr) << "the first stage's mission never ran; the last frame: " << recorded.snapshots.back().frame;
    EXPECT_GT(int64_t(field->frame), start);
    EXPECT_EQ(field->Get("missions.current"), kFirstStageMission);
    EXPECT_EQ(field->Get("missions.nextPhase"), -1) << "no mission waits to come in";
    EXPECT_FALSE(ActionLive(*field, kTitleActionId));
    EXPECT_EQ(field->Get("game.mode"), 0);
    EXPECT_EQ(field->Get("oneSheet"), 0);
    EXPECT_EQ(field->Get("fade.clear"), 1) << "the field is uncovered";
    // The first stage's player start put the mission on the world stage, which loaded, with the player on it.
    EXPECT_EQ(field->Get("stack.stage"), kFirstStageWorld);
    EXPECT_EQ(field->Get("stage.id"), kFirstStageWorld);
    EXPECT_EQ(field->Get("stage.loaded"), 1);
    // The world's three areas came through their profiles: the common area's boundaries hold the player
    // in the play area, whose block gave the stage its ground collision, and the player stands on its floor.
    EXPECT_EQ(field->Get("stage.areas"), 3);
    EXPECT_EQ(field->Get("stage.playerArea"), 1);
    EXPECT_EQ(field->Get("stage.collision"), 1);
    EXPECT_EQ(field->Get("lights.banks"), 1) << "the play area's point-light bank";
    EXPECT_EQ(field->Get("player.y_mm", kNoPlayer), 0) << "the player stands on the floor";
    // The area's wanderer placement came in through the conversation data's loader: the street may be peopled.
    // Two passers-by with their lines, an encounter point and its leader, the save point, and the street
    // graph the first stage's placement adds (a group, five nodes, eight edges).
    EXPECT_EQ(field->Get("ccc.records"), 19);
    EXPECT_EQ(field->Get("ccc.streetPopulation"), 1);
    // The stick reaches the player through its pad listener while it thinks in the field.
    const auto at = [&](uint32_t frame) -> const e2e::Snapshot& {
        for (const e2e::Snapshot& s : recorded.snapshots)
            if (s.frame >= frame) return s;
        return recorded.snapshots.back();
    };
    const e2e::Snapshot& walking = at(field->frame + e2e::kWalkFrom + 5);
    EXPECT_GT(walking.Get("player.stick_milli"), 500);
    EXPECT_EQ(walking.Get("player.frozen"), 0);
    // The stick part of the way walks the player on its walk motion, all the way runs it on its run motion;
    // the root motion of each carries it over the floor, the run three times as far a frame as the walk;
    // let go, the player stops where it is.
    const auto travelled = [&](uint32_t from, uint32_t to) {
        const e2e::Snapshot& a = at(field->frame + from);
        const e2e::Snapshot& b = at(field->frame + to);
        const double dx = double(b.Get("player.x_mm") - a.Get("player.x_mm"));
        const double dz = double(b.Get("player.z_mm") - a.Get("player.z_mm"));
        return std::sqrt(dx * dx + dz * dz);
    };
    using e2e::kRunFrom;
    using e2e::kWalkFrom;
    using e2e::kWalkTo;
    const e2e::Snapshot& walk = at(field->frame + kWalkFrom + 10);
    EXPECT_EQ(walk.Get("player.neutralMode"), e2e::kNeutralWalk);
    EXPECT_EQ(walk.Get("player.motion"), e2e::kWalkMotion);
    const e2e::Snapshot& run = at(field->frame + kRunFrom + 10);
    EXPECT_EQ(run.Get("player.neutralMode"), e2e::kNeutralRun);
    EXPECT_EQ(run.Get("player.motion"), e2e::kRunMotion);
    const double walked = travelled(kWalkFrom + 10, kRunFrom), ran = travelled(kRunFrom + 10, kWalkTo);
    EXPECT_NEAR(walked, 20 * 50.0, 100.0) << "1.5 m a second";
    EXPECT_NEAR(ran, 20 * 150.0, 300.0) << "4.5 m a second";
    EXPECT_GT(travelled(0, kWalkTo), 5000.0) << "the walk and the run take the player over five metres from the start";
    EXPECT_LT(travelled(kWalkTo + 15, kPauseOpenAt), 1.0) << "let go, the player stands";
    EXPECT_EQ(at(field->frame + kWalkTo).Get("player.y_mm", kNoPlayer), 0) << "on the floor all the way";
    EXPECT_EQ(at(field->frame + kWalkTo).Get("stage.playerArea"), 1);
    // The start raised the new game's start flag, which picked the first stage's scenario (group 1, entry 2).
    EXPECT_EQ(FirstWhere(recorded.snapshots, &PressStartShown)->Get("scenario"), int64_t(1 << 16 | 1));  // the title's
    EXPECT_EQ(field->Get("scenario"), int64_t(1 << 16 | 2));

    // The pause menu: Start opens the pause manager's root, which holds the world in the pause mode on its
    // root menu; a second Start closes it (the root stays, idle) and the field runs on.
    EXPECT_EQ(at(field->frame + kPauseOpenAt - 1).Get("pause.open"), 0);
    const e2e::Snapshot& paused = at(field->frame + kPauseOpenAt + 20);
    EXPECT_TRUE(ActionLive(paused, kPauseRootId));
    EXPECT_EQ(paused.Get("pause.open"), 1);
    EXPECT_EQ(paused.Get("pause.state"), 2) << "the root menu";
    EXPECT_EQ(paused.Get("game.mode"), 4);
    const e2e::Snapshot& resumed = at(field->frame + kPauseCloseAt + 20);
    EXPECT_EQ(resumed.Get("pause.open"), 0);
    EXPECT_EQ(resumed.Get("game.mode"), 0);
    EXPECT_EQ(resumed.Get("mission.type"), kFirstStageMission);
    const e2e::Snapshot& last = recorded.snapshots.back();
    EXPECT_LT(last.frame, author.frameLimit);
    ASSERT_EQ(recorded.recording, "save/record_data/e2e_00000000.rec");

    // The recording played back twice: each replay passes through the author's states, frame for frame.
    e2e::RunPlan replay = e2e::ReplayOf(recorded);
    const e2e::RunResult first = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_EQ(e2e::FirstDivergence(recorded.snapshots, first.snapshots), "") << first.log;
    const e2e::RunResult second = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_EQ(e2e::FirstDivergence(first.snapshots, second.snapshots), "") << second.log;
}

TEST(E2eDivergence, NamesTheFirstFrameAndFieldThatDiffer) {
    const auto run = [](std::vector<std::vector<int64_t>> frames) {
        std::vector<e2e::Snapshot> out;
        uint32_t frame = 1;
        for (const auto& values : frames) {
            e2e::Snapshot s;
            s.frame = frame++;
            for (size_t i = 0; i < values.size(); ++i) s.fields.push_back(e2e::Field{"f" + std::to_string(i), values[i]});
            out.push_back(s);
        }
        return out;
    };
    struct Case {
        std::vector<std::vector<int64_t>> a, b;
        const char* want;
    };
    const Case kCases[] = {
        {{{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}, ""},
        {{{1, 2}, {3, 4}}, {{1, 2}, {3, 5}}, "frame 2, field f1: 4 against 5"},
        {{{1, 2}, {3, 4}}, {{1, 9}, {7, 5}}, "frame 1, field f1: 2 against 9"},  // the first frame wins
        {{{1, 2}}, {{1, 2}, {3, 4}}, "frame 2: one run ended there (1 against 2 frames)"},
        {{{1}}, {{1, 2}}, "frame 1, field (none)/f1: 0 against 2"},
    };
    for (const Case& c : kCases) EXPECT_EQ(e2e::FirstDivergence(run(c.a), run(c.b)), c.want) << c.want;
}
