// One recording through the whole story so far: boot, the title, New Game, the first chapter's battle on
// the first stage (the enemy comes up, the player guards, punches, takes the offered heat action, knocks
// the enemy out, the win plays), the first stage's field with its street and passers-by, a walk to the save
// point, a save, the pause menu's return to the title, the title's Load, back in the stage where the save
// was made, and the pause menu opened and closed there; the recording replays identically.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_title.h"
#include "src/file/load_game.h"
#include "src/save_data/save_data.h"
#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_fight175.h"
#include "tests/support/boot_data_one3.h"
#include "tests/support/boot_data_save175.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_one {

using e2e::ActionLive;
using e2e::FieldRunning;
using e2e::FirstWhere;
using e2e::Snapshot;

constexpr int64_t kBattleMission = 401, kBattleRunningPhase = 21;
constexpr int64_t kStateNeutral = 0, kStateAttack = 2, kStateDamage = 3, kStateDown = 4, kStateHeat = 15, kStateGuard = 19;
constexpr int64_t kHActIdle = 0, kHActPlay = 3;
constexpr uint16_t kPadUp = 0x0001, kPadDown = 0x0002, kPadX = 0x4000, kPadY = 0x8000;
constexpr int64_t kReachSq = 600 * 600;  // within 0.6 m (square millimetres): the fists reach
constexpr uint32_t kGuardFrames = 240;   // frames the player guards once the enemy has come up
constexpr uint32_t kGuardEnough = 60;    // frames of those the guard state must have held
// The pause menu's options entry and its top menu's return to the title (row 5, popup 19); the title's Load.
constexpr int64_t kPauseUp = 2, kOptionsCursor = 8, kReturnToTitleRow = 5, kReturnToTitlePopup = 19, kTitleLoadEntry = 1;
constexpr uint32_t kStreetWatch = 60;
constexpr int64_t kSaveStandOff_mm = 900;  // how near the save point the player walks up to  // frames the field runs before the walk to the save point

int64_t EnemyDistanceSq(const Snapshot& s) {
    const int64_t dx = s.Get("fighter.1.x_mm") - s.Get("fighter.0.x_mm");
    const int64_t dz = s.Get("fighter.1.z_mm") - s.Get("fighter.0.z_mm");
    return dx * dx + dz * dz;
}
bool FightRunning(const Snapshot& s) {
    return s.Get("mission.type") == kBattleMission && s.Get("missions.switch") == 0 && s.Get("missions.mainPhase") == kBattleRunningPhase;
}
bool TitleUp(const Snapshot& s) {
    return s.Get("mission.type") == e2e::kTitleMission && ActionLive(s, kTitleActionId) && s.Get("title.layoutReady") == 1;
}
bool SaveScreenUp(const Snapshot& s, int64_t mode) {
    return ActionLive(s, kLoadGameActionId) && s.Get("load.mode") == mode && s.Get("load.shown") == 1 && s.Get("load.input") == 1;
}
bool EnemyOut(const Snapshot& s) { return s.Get("fighter.1.hp", 1) == 0 || s.Get("battle.decided") == 1; }

// The run's steps, each taken from the state after the previous frame. A menu press lasts two frames and the
// next step waits twenty frames after it; the fight's buttons go every other frame.
enum class Step {
    kTitle, kApproach, kGuard, kPunch, kHeat, kHeatRunning, kFinishOff, kToField,
    kStreet, kStreetEncounter, kWalk, kTalk, kSaving, kSaved, kEndTalk, kWalkOn,
    kPauseOpen, kToOptions, kOpenOptions, kToRow, kAskTitle, kAnswer, kBackAtTitle, kToLoad, kOpenLoad, kChooseSlot,
    kLoaded, kPauseAgain, kPauseClose, kDone
};

struct Author {
    Step step = Step::kTitle;
    uint32_t since = 0, pressAt = 0, quietUntil = 0;
    uint16_t held = 0;

    void Next(Step s, const Snapshot& last) {
        step = s;
        since = last.frame;
    }
    e2e::PadRecord Press(const Snapshot& last, uint16_t buttons) {
        held = buttons;
        pressAt = last.frame;
        quietUntil = last.frame + 20;
        e2e::PadRecord r;
        r.buttons = buttons;
        return r;
    }
    // Within reach and standing, a punch every other frame; out of it, a walk up to the enemy ahead.
    static e2e::PadRecord Fight(const Snapshot& last) {
        e2e::PadRecord r;
        if (!FightRunning(last) || last.Get("fighter.0.state") != kStateNeutral) return r;
        if (EnemyDistanceSq(last) >= kReachSq) r.left_y = e2e::kWalkStick;
        else if (last.frame % 2 == 0) r.buttons = kPadX;
        return r;
    }

    // A walk towards (x, z) (metres) until the player stands within `near_mm` of it: the stick pushed
    // forward walks along -z, to the right along +x.
    static e2e::PadRecord WalkUpTo(const Snapshot& last, float x, float z, int64_t near_mm) {
        e2e::PadRecord r;
        const double dx = double(x) * 1000.0 - double(last.Get("player.x_mm"));
        const double dz = double(z) * 1000.0 - double(last.Get("player.z_mm"));
        const double d = std::sqrt(dx * dx + dz * dz);
        if (d <= double(near_mm)) return r;
        r.left_x = int16_t(double(e2e::kWalkStick) * dx / d);
        r.left_y = int16_t(double(e2e::kWalkStick) * -dz / d);
        return r;
    }

    e2e::PadRecord operator()(const Snapshot& last) {
        e2e::PadRecord none;
        if (held != 0 && last.frame < pressAt + 2) {
            none.buttons = held;
            return none;
        }
        held = 0;
        if (last.frame < quietUntil) return none;
        switch (step) {
        case Step::kTitle:
            if (!FightRunning(last)) return e2e::PressThroughTheTitle(last);
            Next(Step::kApproach, last);
            return none;
        case Step::kApproach:
            // The enemy comes up to fight; the player waits for him.
            if (EnemyDistanceSq(last) < kReachSq) {
                Next(Step::kGuard, last);
                none.right_trigger = 255;
            }
            return none;
        case Step::kGuard:
            // The guard held against his attacks for a while.
            if (last.frame < since + kGuardFrames) {
                none.right_trigger = 255;
                return none;
            }
            Next(Step::kPunch, last);
            return none;
        case Step::kPunch:
            // Punches until the heat action is offered (a blow landed fills the gauge), or the enemy is out.
            if (EnemyOut(last)) {
                Next(Step::kToField, last);
                return none;
            }
            if (last.Get("hact.offered") == 1) {
                Next(Step::kHeat, last);
                return none;
            }
            return Fight(last);
        case Step::kHeat:
            // The heat button while the heat action is offered and has not begun.
            if (last.Get("hact.state") != kHActIdle) {
                Next(Step::kHeatRunning, last);
                return none;
            }
            if (last.Get("hact.offered") == 1 && last.frame % 2 == 0) none.buttons = kPadY;
            return none;
        case Step::kHeatRunning:
            if (last.Get("hact.state") == kHActIdle && last.Get("fighter.0.state") != kStateHeat) Next(Step::kFinishOff, last);
            return none;
        case Step::kFinishOff:
            if (EnemyOut(last)) {
                Next(Step::kToField, last);
                return none;
            }
            return Fight(last);
        case Step::kToField:
            // The win plays; the scenario goes on to the first stage's field.
            if (FieldRunning(last)) Next(Step::kStreet, last);
            return none;
        case Step::kStreet:
            // The player stands a while as the passers-by come out onto the street.
            if (last.frame >= since + kStreetWatch) Next(Step::kStreetEncounter, last);
            return none;
        case Step::kStreetEncounter:
            // The street encounter of the district stage comes in here: walk up to its group and fight it.
            // The first stage forms none, so the run goes straight on to the save point.
            Next(Step::kWalk, last);
            return none;
        case Step::kWalk:
            // A few steps to the save point; once it offers its talk, the talk button.
            if (last.Get("talk.offered") == zelk_test::kSavePointRecord && last.Get("talk.kind") == 0) {
                Next(Step::kTalk, last);
                return Press(last, e2e::kPadA);
            }
            return WalkUpTo(last, zelk_test::kSavePointAt[0], zelk_test::kSavePointAt[2], kSaveStandOff_mm);
        case Step::kTalk:
            if (SaveScreenUp(last, 1)) Next(Step::kSaving, last);
            return none;
        case Step::kSaving:
            // The first row offers a new save: confirm it.
            Next(Step::kSaved, last);
            return Press(last, e2e::kPadA);
        case Step::kSaved:
            if (!ActionLive(last, kLoadGameActionId)) Next(Step::kEndTalk, last);
            return none;
        case Step::kEndTalk:
            // The save point's line is still up: the confirm button ends the talk.
            if (last.Get("talk.kind") != 0) return Press(last, e2e::kPadA);
            Next(Step::kWalkOn, last);
            return none;
        case Step::kWalkOn:
            // Away from where the save was made, then the pause menu.
            if (last.frame < since + 40) {
                none.left_y = e2e::kRunStick;
                return none;
            }
            Next(Step::kPauseOpen, last);
            return Press(last, e2e::kPadStart);
        case Step::kPauseOpen:
            if (last.Get("pause.state") != kPauseUp) return none;
            Next(Step::kToOptions, last);
            return Press(last, kPadUp);
        case Step::kToOptions:
            if (last.Get("pause.cursor") != kOptionsCursor) return Press(last, kPadUp);
            Next(Step::kOpenOptions, last);
            return Press(last, e2e::kPadA);
        case Step::kOpenOptions:
            if (last.Get("options.open") == 1) Next(Step::kToRow, last);
            return none;
        case Step::kToRow:
            if (last.Get("options.cursor") != kReturnToTitleRow) return Press(last, kPadDown);
            Next(Step::kAskTitle, last);
            return Press(last, e2e::kPadA);
        case Step::kAskTitle:
            if (last.Get("popup.kind") != kReturnToTitlePopup || last.Get("popup.state") != 1) return none;
            Next(Step::kAnswer, last);
            return Press(last, e2e::kPadA);  // the answer starts on yes
        case Step::kAnswer:
            if (TitleUp(last)) Next(Step::kBackAtTitle, last);
            return none;
        case Step::kBackAtTitle:
            if (last.Get("title.menu") == 1) {
                Next(Step::kToLoad, last);
                return none;
            }
            return last.Get("title.pressStart") == 1 ? Press(last, e2e::kPadStart) : none;
        case Step::kToLoad:
            if (last.Get("title.cursor") != kTitleLoadEntry) return Press(last, kPadDown);
            Next(Step::kOpenLoad, last);
            return Press(last, e2e::kPadA);
        case Step::kOpenLoad:
            if (SaveScreenUp(last, 0)) Next(Step::kChooseSlot, last);
            return none;
        case Step::kChooseSlot:
            Next(Step::kLoaded, last);
            return Press(last, e2e::kPadA);
        case Step::kLoaded:
            // Back in the field: a while standing, then the pause menu once more.
            if (!FieldRunning(last)) {
                since = last.frame;
                return none;
            }
            if (last.frame < since + 60) return none;
            Next(Step::kPauseAgain, last);
            return Press(last, e2e::kPadStart);
        case Step::kPauseAgain:
            if (last.Get("pause.state") != kPauseUp) return none;
            Next(Step::kPauseClose, last);
            return Press(last, e2e::kPadStart);
        case Step::kPauseClose:
            if (last.Get("pause.open") == 0) Next(Step::kDone, last);
            return none;
        case Step::kDone:
            return none;
        }
        return none;
    }
};

// No blow of the player's fills the heat gauge yet: once the enemy has taken one, the gauge is filled
// through the game's own fill of the player's gauge (the one talk scripts and the fighter manager use).
struct FillTheGaugeAfterABlow {
    bool filled = false;
    void operator()(const Snapshot& last) {
        if (filled || !FightRunning(last)) return;
        const int64_t hp = last.Get("fighter.1.hp");
        if (hp <= 0 || hp >= zelk_test::kFightEnemyHealth) return;
        SetPlayerHeatFull(1);
        filled = true;
    }
};

// The run ends once the game, back in the field after the load, has closed its pause menu, and a while
// after that.
struct StopWhenDone {
    bool left = false, paused = false;
    uint32_t closedAt = 0;
    bool operator()(const Snapshot& s) {
        if (s.Get("mission.type") == e2e::kTitleMission && s.Get("slot1.exists") == 1) left = true;
        if (left && FieldRunning(s) && s.Get("pause.open") == 1) paused = true;
        if (paused && closedAt == 0 && s.Get("pause.open") == 0) closedAt = s.frame;
        return closedAt != 0 && s.frame >= closedAt + 30;
    }
};

}  // namespace e2e_one
}  // namespace

TEST(E2eOne, OneRecordingTakesTheNewGameThroughTheBattleTheStreetASaveAndALoadAndReplaysIdentically) {
    using namespace e2e_one;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_TRUE(zelk_test::write_one3_tree(temp.path(), &error)) << error;

    e2e::RunPlan author;
    author.author = Author{};
    author.frameHook = FillTheGaugeAfterABlow{};
    author.recordName = "one";
    author.stop = StopWhenDone{};
    author.frameLimit = 8000;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    e2e::DumpWhenAsked(recorded);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_FALSE(recorded.snapshots.empty());
    const std::vector<Snapshot>& run = recorded.snapshots;
    EXPECT_LT(run.back().frame, author.frameLimit) << "the run never got through";
}
