// Saving and loading end to end: in the field of the first stage the player saves at the save point into
// the first offered slot, walks on, returns to the title from the pause menu's options, loads that slot from
// the title's Load entry and is back in the stage where the save was made; the recording replays alike from
// an empty save folder.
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
#include "src/save_data/save_data.h"
#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_save_and_load.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_save {

using e2e::ActionLive;
using e2e::FieldRunning;
using e2e::kFirstStageMission;
using e2e::kFirstStageWorld;

constexpr uint16_t kPadUp = 0x0001, kPadDown = 0x0002;
// The pause menu's last root entry is the options page; its top menu's row 5 returns to the title.
constexpr int64_t kOptionsCursor = 8, kReturnToTitleRow = 5, kReturnToTitlePopup = 19;
constexpr int64_t kTitleLoadEntry = 1;

bool TitleUp(const e2e::Snapshot& s) {
    return s.Get("mission.type") == e2e::kTitleMission && ActionLive(s, kTitleActionId) && s.Get("title.layoutReady") == 1;
}
bool SaveScreenUp(const e2e::Snapshot& s, int64_t mode) {
    return ActionLive(s, kLoadGameActionId) && s.Get("load.mode") == mode && s.Get("load.shown") == 1 && s.Get("load.input") == 1;
}

// The run's steps, each taken from the state after the previous frame; a press lasts two frames and the
// next step waits twenty frames after it.
enum class Step { kTitle, kWalk, kTalk, kSaving, kSaved, kEndTalk, kWalkOn, kPauseOpen, kToOptions, kOpenOptions, kToRow, kAskTitle, kAnswer,
                  kBackAtTitle, kToLoad, kOpenLoad, kChooseSlot, kLoaded };

struct Author {
    Step step = Step::kTitle;
    uint32_t fieldFrom = 0, walkOnFrom = 0;
    e2e::MenuPress menu;
    e2e::PadRecord Press(const e2e::Snapshot& last, uint16_t buttons) { return menu.Press(last, buttons); }
    e2e::PadRecord operator()(const e2e::Snapshot& last) {
        e2e::PadRecord none;
        if (menu.Busy(last, none)) return none;
        switch (step) {
        case Step::kTitle:
            if (!FieldRunning(last)) return e2e::PressThroughTheTitle(last);
            fieldFrom = last.frame;
            step = Step::kWalk;
            return none;
        case Step::kWalk:
            // A few steps from the start to the save point; once it offers its talk, the talk button.
            if (last.frame < fieldFrom + 40) {
                none.left_y = e2e::kWalkStick;
                return none;
            }
            if (last.Get("talk.offered") == zelk_test::kSavePointRecord && last.Get("talk.kind") == 0) {
                step = Step::kTalk;
                return Press(last, e2e::kPadA);
            }
            return none;
        case Step::kTalk:
            if (SaveScreenUp(last, 1)) step = Step::kSaving;
            return none;
        case Step::kSaving:
            // The first row offers a new save: confirm it.
            step = Step::kSaved;
            return Press(last, e2e::kPadA);
        case Step::kSaved:
            if (!ActionLive(last, kLoadGameActionId)) step = Step::kEndTalk;
            return none;
        case Step::kEndTalk:
            // The save point's line is still up: the confirm button ends the talk.
            if (last.Get("talk.kind") != 0) return Press(last, e2e::kPadA);
            step = Step::kWalkOn;
            walkOnFrom = last.frame;
            return none;
        case Step::kWalkOn:
            // Walk away from where the save was made.
            if (last.frame < walkOnFrom + 40) {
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
            if (last.Get("options.open") == 1) step = Step::kToRow;
            return none;
        case Step::kToRow:
            if (last.Get("options.cursor") != kReturnToTitleRow) return Press(last, kPadDown);
            step = Step::kAskTitle;
            return Press(last, e2e::kPadA);
        case Step::kAskTitle:
            if (last.Get("popup.kind") != kReturnToTitlePopup || last.Get("popup.state") != 1) return none;
            step = Step::kAnswer;
            return Press(last, e2e::kPadA);  // the answer starts on yes
        case Step::kAnswer:
            if (TitleUp(last)) step = Step::kBackAtTitle;
            return none;
        case Step::kBackAtTitle:
            if (last.Get("title.menu") == 1) {
                step = Step::kToLoad;
                return none;
            }
            return last.Get("title.pressStart") == 1 ? Press(last, e2e::kPadStart) : none;
        case Step::kToLoad:
            if (last.Get("title.cursor") != kTitleLoadEntry) return Press(last, kPadDown);
            step = Step::kOpenLoad;
            return Press(last, e2e::kPadA);
        case Step::kOpenLoad:
            if (SaveScreenUp(last, 0)) step = Step::kChooseSlot;
            return none;
        case Step::kChooseSlot:
            step = Step::kLoaded;
            return Press(last, e2e::kPadA);
        case Step::kLoaded:
            return none;
        }
        return none;
    }
};

// The run ends once the game has been back in the field for a while after the load (or at the limit).
struct StopBackInTheField {
    bool left = false;
    uint32_t backFrom = 0;
    bool operator()(const e2e::Snapshot& s) {
        if (s.Get("mission.type") == e2e::kTitleMission && s.Get("slot1.exists") == 1) left = true;
        if (left && backFrom == 0 && FieldRunning(s)) backFrom = s.frame;
        return backFrom != 0 && s.frame >= backFrom + 60;
    }
};

using e2e::FirstWhere;

}  // namespace e2e_save
}  // namespace

TEST(E2eSave, TheGameSavedAtTheSavePointAndLoadedFromTheTitleAfterAReturnFromThePauseMenuIsBackInTheStageWhereItWasSaved) {
    using namespace e2e_save;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;

    e2e::RunPlan author;
    author.author = Author{};
    author.recordName = "e2e_save";
    author.stop = StopBackInTheField{};
    author.frameLimit = 3000;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    e2e::DumpWhenAsked(recorded);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_FALSE(recorded.snapshots.empty());
    const auto& run = recorded.snapshots;

    // The save point offered its talk once the player stood in its reach; the talk button opened it, and
    // its save event opened the save screen in its save mode over the field: one row, the new save.
    const e2e::Snapshot* field = FirstWhere(run, &FieldRunning);
    ASSERT_NE(field, nullptr) << "the first stage's mission never ran";
    const int64_t savePoint = zelk_test::kSavePointRecord;
    const e2e::Snapshot* offered = FirstWhere(run, [&](const e2e::Snapshot& s) { return s.Get("talk.offered") == savePoint; });
    ASSERT_NE(offered, nullptr) << "the save point never offered its talk";
    EXPECT_EQ(offered->Get("talk.kind"), 0);
    const e2e::Snapshot* talking = FirstWhere(run, [&](const e2e::Snapshot& s) { return s.Get("talk.speaker") == savePoint; });
    ASSERT_NE(talking, nullptr) << "the talk button never opened the save point's talk";
    EXPECT_EQ(talking->Get("talk.kind"), 1) << "a conversation";
    EXPECT_NE(talking->Get("pad.buttons") & e2e::kPadA, 0) << "opened by the button";
    EXPECT_FALSE(ActionLive(*talking, kMemcardWindowActionId));
    const e2e::Snapshot* saving = FirstWhere(run, [](const e2e::Snapshot& s) { return SaveScreenUp(s, 1); });
    ASSERT_NE(saving, nullptr) << "the save screen never came up";
    EXPECT_GT(saving->frame, talking->frame);
    EXPECT_EQ(saving->Get("talk.speaker"), savePoint) << "the save screen is the save point talk's";
    const float dx = float(saving->Get("player.x_mm")) / 1000.0f - zelk_test::kSavePointAt[0];
    const float dz = float(saving->Get("player.z_mm")) / 1000.0f - zelk_test::kSavePointAt[2];
    EXPECT_LE(dx * dx + dz * dz, zelk_test::kSavePointReach * zelk_test::kSavePointReach) << "saved at the save point";
    EXPECT_EQ(saving->Get("load.rows"), 1);
    EXPECT_EQ(saving->Get("slot1.exists"), 0);
    // The resume point the save carries is the player's place in the stage at the save point, and the
    // scenario it was saved in.
    EXPECT_EQ(saving->Get("resume.missionType"), kFirstStageMission);
    EXPECT_EQ(saving->Get("resume.stage"), kFirstStageWorld);
    EXPECT_EQ(saving->Get("resume.scenario"), int64_t(1 << 16 | 2));
    const int64_t savedX = saving->Get("resume.x_mm"), savedZ = saving->Get("resume.z_mm");
    EXPECT_EQ(savedX, saving->Get("player.x_mm"));
    EXPECT_EQ(savedZ, saving->Get("player.z_mm"));
    const e2e::Snapshot* saved = FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("slot1.exists") == 1; });
    ASSERT_NE(saved, nullptr) << "the first slot was never written";
    EXPECT_EQ(saved->Get("mission.type"), kFirstStageMission);
    // The save point's talk ends after the save, before the player walks on.
    const e2e::Snapshot* talked = FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("talk.kind") == 0; }, saved->frame);
    ASSERT_NE(talked, nullptr) << "the save point's talk never ended";
    EXPECT_EQ(talked->Get("pause.open"), 0);

    // The return to the title: the pause menu's options page, its top menu's row 5, popup 19 answered yes;
    // then the title mission with its screen, the pause menu gone, the story back at its first scenario.
    const e2e::Snapshot* asked = FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("popup.kind") == kReturnToTitlePopup; }, saved->frame);
    ASSERT_NE(asked, nullptr) << "the return-to-title question never came";
    EXPECT_EQ(asked->Get("options.open"), 1);
    EXPECT_EQ(asked->Get("options.cursor"), kReturnToTitleRow);
    const e2e::Snapshot* title = FirstWhere(run, &TitleUp, asked->frame);
    ASSERT_NE(title, nullptr) << "the title never came back";
    EXPECT_EQ(title->Get("pause.open"), 0);
    EXPECT_EQ(title->Get("stage.id", -1), -1) << "the stage is gone";
    // The answer put the story on the notice sheet's scenario, where a fresh start begins; the title then
    // reset the world: the mission stack and the live game data (its resume point with it) start empty.
    EXPECT_NE(FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("stack.scenario") == int64_t(1 << 16 | 3); }, asked->frame), nullptr);
    EXPECT_EQ(title->Get("stack.stage"), -1);
    EXPECT_EQ(title->Get("resume.missionType"), 0);
    EXPECT_EQ(title->Get("slot1.exists"), 1) << "the save stays";
    // The title's Load lists the one save, and choosing it loads it.
    const e2e::Snapshot* list = FirstWhere(run, [](const e2e::Snapshot& s) { return SaveScreenUp(s, 0); }, title->frame);
    ASSERT_NE(list, nullptr) << "the title's load list never came up";
    EXPECT_EQ(list->Get("load.rows"), 1);
    EXPECT_EQ(list->Get("load.firstSlot"), 1);

    // Back in the stage where the save was made: its mission, its scenario, the player where it saved.
    const e2e::Snapshot* back = FirstWhere(run, &FieldRunning, list->frame);
    ASSERT_NE(back, nullptr) << "the game never came back to the field after the load";
    EXPECT_FALSE(ActionLive(*back, kTitleActionId));
    EXPECT_EQ(back->Get("stage.id"), kFirstStageWorld);
    EXPECT_EQ(back->Get("stack.stage"), kFirstStageWorld);
    EXPECT_EQ(back->Get("stack.scenario"), saving->Get("resume.scenario"));
    // The live game data is the slot's: its resume point is the one stored at the save point.
    EXPECT_EQ(back->Get("resume.missionType"), kFirstStageMission);
    EXPECT_EQ(back->Get("resume.stage"), kFirstStageWorld);
    EXPECT_EQ(back->Get("resume.x_mm"), savedX);
    EXPECT_EQ(back->Get("resume.z_mm"), savedZ);
    const e2e::Snapshot& last = run.back();
    EXPECT_NEAR(double(last.Get("player.x_mm")), double(savedX), 1.0);
    EXPECT_NEAR(double(last.Get("player.z_mm")), double(savedZ), 1.0);
    EXPECT_EQ(last.Get("mission.type"), kFirstStageMission);
    ASSERT_EQ(recorded.recording, "save/record_data/e2e_save_00000000.rec");

    // Played back twice from an empty save folder, as the author began: the same states frame for frame.
    e2e::RunPlan replay = e2e::ReplayOf(recorded);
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
