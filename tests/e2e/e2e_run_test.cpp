// The whole game end to end: the real program boots headless on the generated data tree, an authored
// input is recorded with the input recorder while the game runs, and the recording is played back into
// fresh runs, which must pass through the same states frame for frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/action/action_title.h"
#include "tests/e2e/game_driver.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_run {

constexpr int64_t kTitleMission = 104;
constexpr int64_t kFirstStageMission = 300;
constexpr int64_t kFirstStageWorld = 150;
constexpr uint16_t kPadStart = 0x0010;
constexpr uint16_t kPadA = 0x1000;
// Frames the run goes on once the first stage's mission has taken over, for the replays to have something
// to agree on.
constexpr uint32_t kFramesAtTitle = 30;

bool ActionLive(const e2e::Snapshot& s, int32_t id) {
    const int64_t bits = s.Get("actions." + std::to_string(id / 32), 0);
    return ((uint64_t(bits) >> (id % 32)) & 1u) != 0;
}

bool TitleUp(const e2e::Snapshot& s) {
    return s.Get("mission.type") == kTitleMission && ActionLive(s, kTitleActionId) && s.Get("title.layoutReady") == 1;
}

// The author's pad, a press every twenty frames: Start while the title shows its press-start prompt, the
// confirm button (A) anywhere else.
e2e::PadRecord PressThroughTheTitle(const e2e::Snapshot& last) {
    e2e::PadRecord r;
    if (last.frame % 20 < 2) r.buttons = last.Get("title.pressStart") == 1 ? kPadStart : kPadA;
    return r;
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

// Stops kFramesAtTitle frames after the title's start of the game has brought in the first stage's mission.
struct StopAfterTheStart {
    bool started = false;
    uint32_t doneAt = 0;
    bool operator()(const e2e::Snapshot& s) {
        started = started || GameStarting(s);
        if (started && doneAt == 0 && s.Get("mission.type") == kFirstStageMission) doneAt = s.frame;
        return doneAt != 0 && s.frame >= doneAt + kFramesAtTitle;
    }
};

const e2e::Snapshot* FirstWhere(const std::vector<e2e::Snapshot>& run, bool (*test)(const e2e::Snapshot&)) {
    for (const e2e::Snapshot& s : run)
        if (test(s)) return &s;
    return nullptr;
}

}  // namespace e2e_run
}  // namespace

TEST(E2eRun, ARecordedRunGoesFromBootThroughTheTitlesNewGameIntoTheFirstStagesMissionAndEveryReplayPassesThroughTheSameStates) {
    using namespace e2e_run;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;

    e2e::RunPlan author;
    author.author = &PressThroughTheTitle;
    author.recordName = "e2e";
    author.stop = StopAfterTheStart{};
    author.frameLimit = 900;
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
    const e2e::Snapshot& last = recorded.snapshots.back();
    EXPECT_EQ(last.Get("game.mode"), 0);
    EXPECT_EQ(last.Get("oneSheet"), 0);
    // The start requested the first stage's mission; the title mission handed over to it and the title is gone.
    EXPECT_EQ(last.Get("missions.requested"), kFirstStageMission);
    EXPECT_EQ(last.Get("mission.type"), kFirstStageMission);
    EXPECT_FALSE(ActionLive(last, kTitleActionId));
    EXPECT_EQ(last.Get("missions.mainPhase"), 0) << "the title mission has stopped";
    // The first stage's player start put the mission on the world stage, which loaded.
    EXPECT_EQ(last.Get("stack.stage"), kFirstStageWorld);
    EXPECT_EQ(last.Get("stage.id"), kFirstStageWorld);
    EXPECT_EQ(last.Get("stage.loaded"), 1);
    EXPECT_EQ(last.Get("caption.ready"), 1);
    EXPECT_GE(last.Get("missions.nextPhase"), 13) << "the mission has placed the player";
    // The start raised the new game's start flag, which picked the first stage's scenario (group 1, entry 2).
    EXPECT_EQ(FirstWhere(recorded.snapshots, &PressStartShown)->Get("scenario"), int64_t(1 << 16 | 1));  // the title's
    EXPECT_EQ(last.Get("scenario"), int64_t(1 << 16 | 2));
    EXPECT_LT(last.frame, author.frameLimit);
    ASSERT_EQ(recorded.recording, "save/record_data/e2e_00000000.rec");

    // The recording played back twice: each replay passes through the author's states, frame for frame.
    e2e::RunPlan replay;
    replay.playback = recorded.recording;
    replay.playbackFrames = uint32_t(recorded.snapshots.size());
    replay.frameLimit = uint32_t(recorded.snapshots.size());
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
