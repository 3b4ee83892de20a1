// Saving end to end: in the field of the first stage the player saves at the save point into the first
// offered slot, walks on, and opens the pause menu's options page, whose top menu leads back to the title;
// the recording replays alike from an empty save folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "src/action/action_pause.h"
#include "src/action/action_title.h"
#include "src/file/load_game.h"
#include "src/msg/msg_play_script.h"
#include "src/msg/talk_event.h"
#include "src/save_data/save_data.h"
#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_save {

using e2e::ActionLive;
using e2e::FieldRunning;
using e2e::kFirstStageMission;
using e2e::kFirstStageWorld;

constexpr uint16_t kPadUp = 0x0001;
// The save point's talk reaches its save event this many frames after the field first runs.
constexpr uint32_t kSavePointAt = 60;
constexpr int32_t kSaveEventCode = 57;
// The pause menu's last root entry is the options page; its top menu's row 5 returns to the title.
constexpr int64_t kOptionsCursor = 8, kReturnToTitleRow = 5;

bool SaveScreenUp(const e2e::Snapshot& s, int64_t mode) {
    return ActionLive(s, kLoadGameActionId) && s.Get("load.mode") == mode && s.Get("load.shown") == 1 && s.Get("load.input") == 1;
}

// The save point: its talk's save event, as the message player hands it on, once in the run.
struct SavePoint {
    uint32_t fieldFrom = 0;
    bool done = false;
    void operator()(const e2e::Snapshot& last) {
        if (fieldFrom == 0 && FieldRunning(last)) fieldFrom = last.frame;
        if (done || fieldFrom == 0 || last.frame < fieldFrom + kSavePointAt) return;
        done = true;
        SMsgInstr event{};
        event.code = uint8_t(kSaveEventCode);
        DispatchTalkEvent(&event);
    }
};

// The run's steps, each taken from the state after the previous frame; a press lasts two frames and the
// next step waits twenty frames after it.
enum class Step { kTitle, kWalk, kSaving, kSaved, kWalkOn, kPauseOpen, kToOptions, kOpenOptions, kInOptions };

struct Author {
    Step step = Step::kTitle;
    uint32_t fieldFrom = 0, pressAt = 0, quietUntil = 0;
    uint16_t held = 0;
    e2e::PadRecord Press(const e2e::Snapshot& last, uint16_t buttons) {
        held = buttons;
        pressAt = last.frame;
        quietUntil = last.frame + 20;
        e2e::PadRecord r;
        r.buttons = buttons;
        return r;
    }
    e2e::PadRecord operator()(const e2e::Snapshot& last) {
        e2e::PadRecord none;
        if (held != 0 && last.frame < pressAt + 2) {
            none.buttons = held;
            return none;
        }
        held = 0;
        if (last.frame < quietUntil) return none;
        switch (step) {
        case Step::kTitle:
            if (!FieldRunning(last)) return e2e::PressThroughTheTitle(last);
            fieldFrom = last.frame;
            step = Step::kWalk;
            return none;
        case Step::kWalk:
            // A few steps from the start, then stand at the save point.
            if (last.frame < fieldFrom + 40) {
                none.left_y = e2e::kWalkStick;
                return none;
            }
            if (SaveScreenUp(last, 1)) step = Step::kSaving;
            return none;
        case Step::kSaving:
            // The first row offers a new save: confirm it.
            step = Step::kSaved;
            return Press(last, e2e::kPadA);
        case Step::kSaved:
            if (!ActionLive(last, kLoadGameActionId)) {
                step = Step::kWalkOn;
                pressAt = last.frame;
            }
            return none;
        case Step::kWalkOn:
            // Walk away from where the save was made.
            if (last.frame < pressAt + 40) {
                none.left_y = e2e::kRunStick;
                return none;
            }
            step = Step::kPauseOpen;
            return Press(last, e2e::kPadStart);
        case Step::kPauseOpen:
            if (last.Get("pause.state") != 2) return none;
            step = Step::kToOptions;
            return Press(last, kPadUp);
        case Step::kToOptions:
            if (last.Get("pause.cursor") != kOptionsCursor) return Press(last, kPadUp);
            step = Step::kOpenOptions;
            return Press(last, e2e::kPadA);
        case Step::kOpenOptions:
            if (last.Get("options.open") == 1) step = Step::kInOptions;
            return none;
        case Step::kInOptions:
            return none;
        }
        return none;
    }
};

// The run ends once the options page has stood open for a while (or at the limit).
struct StopInTheOptions {
    uint32_t openFrom = 0;
    bool operator()(const e2e::Snapshot& s) {
        if (openFrom == 0 && s.Get("options.open") == 1) openFrom = s.frame;
        return openFrom != 0 && s.frame >= openFrom + 30;
    }
};

const e2e::Snapshot* FirstWhere(const std::vector<e2e::Snapshot>& run, const std::function<bool(const e2e::Snapshot&)>& test,
                                uint32_t after = 0) {
    for (const e2e::Snapshot& s : run)
        if (s.frame > after && test(s)) return &s;
    return nullptr;
}

void Dump(const e2e::RunResult& r) {
    if (std::getenv("E2E_DUMP") == nullptr) return;
    for (const e2e::Snapshot& x : r.snapshots) {
        std::printf("F %u", x.frame);
        for (const e2e::Field& f : x.fields)
            if (f.name.rfind("actions.", 0) != 0) std::printf(" %s=%lld", f.name.c_str(), (long long)f.value);
        std::printf("\n");
    }
    std::printf("LOG %s\n", r.log.c_str());
}

}  // namespace e2e_save
}  // namespace

TEST(E2eSave, TheGameSavesAtTheSavePointIntoTheFirstSlotWithItsResumePointAndThePauseMenuOpensTheOptionsAfterwards) {
    using namespace e2e_save;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;

    e2e::RunPlan author;
    author.author = Author{};
    author.frameHook = SavePoint{};
    author.recordName = "e2e_save";
    author.stop = StopInTheOptions{};
    author.frameLimit = 2000;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    Dump(recorded);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_FALSE(recorded.snapshots.empty());
    const auto& run = recorded.snapshots;

    // The save point opened the save screen in its save mode over the field: one row, the new save.
    const e2e::Snapshot* field = FirstWhere(run, &FieldRunning);
    ASSERT_NE(field, nullptr) << "the first stage's mission never ran";
    const e2e::Snapshot* saving = FirstWhere(run, [](const e2e::Snapshot& s) { return SaveScreenUp(s, 1); });
    ASSERT_NE(saving, nullptr) << "the save screen never came up";
    EXPECT_EQ(saving->Get("load.rows"), 1);
    EXPECT_EQ(saving->Get("slot1.exists"), 0);
    // The resume point the save carries is the player's place in the stage at the save point.
    EXPECT_EQ(saving->Get("resume.missionType"), kFirstStageMission);
    EXPECT_EQ(saving->Get("resume.stage"), kFirstStageWorld);
    const int64_t savedX = saving->Get("resume.x_mm"), savedZ = saving->Get("resume.z_mm");
    EXPECT_EQ(savedX, saving->Get("player.x_mm"));
    EXPECT_EQ(savedZ, saving->Get("player.z_mm"));
    const e2e::Snapshot* saved = FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("slot1.exists") == 1; });
    ASSERT_NE(saved, nullptr) << "the first slot was never written";
    EXPECT_EQ(saved->Get("mission.type"), kFirstStageMission);

    // The field runs on after the save; the pause menu's last entry opens the options page on its top
    // menu, whose rows include the return to the title.
    const e2e::Snapshot* options = FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("options.open") == 1; }, saved->frame);
    ASSERT_NE(options, nullptr) << "the options page never opened";
    EXPECT_EQ(options->Get("pause.cursor"), kOptionsCursor);
    EXPECT_EQ(options->Get("options.page"), 1);
    EXPECT_GT(options->Get("options.rows"), kReturnToTitleRow);
    EXPECT_EQ(options->Get("mission.type"), kFirstStageMission);
    EXPECT_EQ(options->Get("slot1.exists"), 1);
    ASSERT_EQ(recorded.recording, "save/record_data/e2e_save_00000000.rec");

    // Played back twice from an empty save folder, as the author began: the same states frame for frame.
    e2e::RunPlan replay;
    replay.frameHook = SavePoint{};
    replay.playback = recorded.recording;
    replay.playbackFrames = uint32_t(run.size());
    replay.frameLimit = uint32_t(run.size());
    for (int pass = 0; pass < 2; ++pass) {
        char name[32];
        ASSERT_TRUE(CSaveData::SlotFileName(0, 1, name, sizeof name));
        // The store keeps its files in a folder of its own below the run's home.
        int removed = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path()))
            if (entry.is_regular_file() && entry.path().filename() == name) removed += std::filesystem::remove(entry.path()) ? 1 : 0;
        ASSERT_EQ(removed, 1) << "the slot file the author wrote";
        const e2e::RunResult again = e2e::RunGame(temp.path(), replay);
        ASSERT_EQ(again.exitCode, 0) << again.log;
        EXPECT_EQ(e2e::FirstDivergence(run, again.snapshots), "") << "pass " << pass << "\n" << again.log;
    }
}
