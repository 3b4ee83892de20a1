// The one recording's author and its stop: the pad of each frame from the state after the previous one.
#include "tests/e2e/one_recording.h"

#include <cmath>
#include <string>

#include "src/action/action_title.h"
#include "src/file/load_game.h"
#include "tests/support/boot_data_street_encounter.h"
#include "tests/support/boot_data_whole_story.h"
#include "tests/support/boot_data_save_and_load.h"

namespace e2e_one {

using e2e::ActionLive;
using e2e::FieldRunning;

int64_t EnemyDistanceSq(const Snapshot& s, int64_t enemy) {
    const std::string at = "fighter." + std::to_string(enemy) + ".";
    const int64_t dx = s.Get(at + "x_mm") - s.Get("fighter.0.x_mm");
    const int64_t dz = s.Get(at + "z_mm") - s.Get("fighter.0.z_mm");
    return dx * dx + dz * dz;
}
bool FightRunning(const Snapshot& s) {
    return s.Get("mission.type") == kBattleMission && s.Get("missions.switch") == 0 && s.Get("missions.mainPhase") == kBattleRunningPhase;
}
bool EncounterFightRunning(const Snapshot& s) {
    return FightRunning(s) && s.Get("scenario") == int64_t(zelk_test::kWholeStoryEncounterScenario);
}
bool LeaderOut(const Snapshot& s) { return s.Get("encount.leaderHp", 1) == 0 || s.Get("battle.decided") == 1; }
bool TitleUp(const Snapshot& s) {
    return s.Get("mission.type") == e2e::kTitleMission && ActionLive(s, kTitleActionId) && s.Get("title.layoutReady") == 1;
}
bool SaveScreenUp(const Snapshot& s, int64_t mode) {
    return ActionLive(s, kLoadGameActionId) && s.Get("load.mode") == mode && s.Get("load.shown") == 1 && s.Get("load.input") == 1;
}
bool EnemyOut(const Snapshot& s) { return s.Get("fighter.1.hp", 1) == 0 || s.Get("battle.decided") == 1; }

namespace {

// The guard button held.
e2e::PadRecord Guard() {
    e2e::PadRecord r;
    r.right_trigger = 255;
    return r;
}
// Within reach and standing, a punch every other frame; out of it, a walk up to the enemy ahead.
e2e::PadRecord Fight(const Snapshot& last) {
    e2e::PadRecord r;
    if (!FightRunning(last) || last.Get("fighter.0.state") != kStateNeutral) return r;
    if (EnemyDistanceSq(last) >= kReachSq) r.left_y = e2e::kWalkStick;
    else if (last.frame % 2 == 0) r.buttons = kPadX;
    return r;
}
// A walk towards (x, z) (metres) until the player stands within `near_mm` of it: the stick pushed
// forward walks along -z, to the right along +x.
e2e::PadRecord WalkUpTo(const Snapshot& last, float x, float z, int64_t near_mm) {
    e2e::PadRecord r;
    const double dx = double(x) * 1000.0 - double(last.Get("player.x_mm"));
    const double dz = double(z) * 1000.0 - double(last.Get("player.z_mm"));
    const double d = std::sqrt(dx * dx + dz * dz);
    if (d <= double(near_mm)) return r;
    r.left_x = int16_t(double(e2e::kWalkStick) * dx / d);
    r.left_y = int16_t(double(e2e::kWalkStick) * -dz / d);
    return r;
}

// The same against the leader's fighter, wherever he stands: within reach a punch every other frame,
// out of it a walk towards him.
e2e::PadRecord FightTheLeader(const Snapshot& last) {
    e2e::PadRecord r;
    const int64_t leader = last.Get("encount.leaderFighter");
    if (!FightRunning(last) || leader < 0 || last.Get("fighter.0.state") != kStateNeutral) return r;
    if (EnemyDistanceSq(last, leader) < kReachSq) {
        if (last.frame % 2 == 0) r.buttons = kPadX;
        return r;
    }
    const std::string at = "fighter." + std::to_string(leader) + ".";
    return WalkUpTo(last, float(last.Get(at + "x_mm")) / 1000.0f, float(last.Get(at + "z_mm")) / 1000.0f, 0);
}

}  // namespace

void Author::Next(Step s, const Snapshot& last) {
    step = s;
    since = last.frame;
    bestDistance = 0;
    bestSince = last.frame;
    sidestepUntil = 0;
}

// The walk to (x, z) that gets round people standing in its way: when it has come no nearer for a while it
// steps aside, square to the goal, then aims at the goal again.
e2e::PadRecord Author::WalkAround(const Snapshot& last, float x, float z, int64_t near_mm) {
    const double dx = double(x) * 1000.0 - double(last.Get("player.x_mm"));
    const double dz = double(z) * 1000.0 - double(last.Get("player.z_mm"));
    const double d = std::sqrt(dx * dx + dz * dz);
    if (bestDistance == 0 || d < bestDistance - 50.0) {
        bestDistance = d;
        bestSince = last.frame;
    }
    if (d > double(near_mm) && sidestepUntil == 0 && last.frame >= bestSince + kBlockedFrames) {
        sidestepUntil = last.frame + kSidestepFrames;
        side = -side;
    }
    if (sidestepUntil != 0 && last.frame < sidestepUntil && d > double(near_mm)) {
        e2e::PadRecord r;
        r.left_x = int16_t(double(e2e::kWalkStick) * -dz / d * side);
        r.left_y = int16_t(double(e2e::kWalkStick) * -dx / d * side);
        return r;
    }
    if (sidestepUntil != 0) {
        sidestepUntil = 0;
        bestDistance = 0;
        bestSince = last.frame;
    }
    return WalkUpTo(last, x, z, near_mm);
}

e2e::PadRecord Author::Press(const Snapshot& last, uint16_t buttons) { return menu.Press(last, buttons); }

e2e::PadRecord Author::operator()(const Snapshot& last) {
    e2e::PadRecord none;
    if (menu.Busy(last, none)) return none;
    switch (step) {
    case Step::kTitle:
        if (!FightRunning(last)) return e2e::PressThroughTheTitle(last);
        Next(Step::kApproach, last);
        return none;
    case Step::kApproach:
        // The enemy comes up to fight; the player waits for him.
        if (EnemyDistanceSq(last) < kReachSq) {
            Next(Step::kGuard, last);
            return Guard();
        }
        return none;
    case Step::kGuard:
        // The guard held against his attacks for a while.
        if (last.frame < since + kGuardFrames) return Guard();
        Next(Step::kPunch, last);
        return none;
    case Step::kPunch:
        // Punches until the heat action is offered (five landed punches fill the gauge), or the enemy is out.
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
        // The win plays; the scenario goes on to the field.
        if (FieldRunning(last)) Next(Step::kStreet, last);
        return none;
    case Step::kStreet:
        // The player stands a while as the passers-by come out onto the street.
        if (last.frame >= since + kStreetWatch) Next(Step::kStreetEncounter, last);
        return none;
    case Step::kStreetEncounter:
        // A street gang waits at its leader further down the street: the run meets him first.
        Next(Step::kToLeader, last);
        return none;
    case Step::kToLeader:
        // Up to the waiting gang's leader, to beyond his engage range; once he offers his talk, the talk button.
        if (last.Get("talk.offered") == int64_t(zelk_test::kBootEncounterLeader) && last.Get("talk.kind") == 0) {
            Next(Step::kLeaderTalk, last);
            return Press(last, e2e::kPadA);
        }
        return WalkAround(last, zelk_test::kBootEncounterLeaderAt[0], zelk_test::kBootEncounterLeaderAt[2], kLeaderStandOff_mm);
    case Step::kLeaderTalk:
        // His line stays up until the confirm button ends it, into the battle.
        if (last.Get("mission.type") == kBattleMission) {
            Next(Step::kEncounterBattle, last);
            return none;
        }
        return last.Get("talk.kind") != 0 ? Press(last, e2e::kPadA) : none;
    case Step::kEncounterBattle:
        // The pre-battle camera plays while his line is still up: the confirm button ends it; the fight runs.
        if (last.Get("talk.kind") != 0) return Press(last, e2e::kPadA);
        if (EncounterFightRunning(last)) {
            Next(Step::kLeaderUp, last);
            leaderHp = last.Get("encount.leaderHp");
            guarded = last.Get("fighter.0.guarded");
        }
        return none;
    case Step::kLeaderUp:
        // The leader comes up to fight; the player waits for him (or, should he not come, fights on).
        if (last.frame >= since + kLeaderComesUpWithin ||
            EnemyDistanceSq(last, last.Get("encount.leaderFighter")) < kReachSq) {
            Next(Step::kLeaderGuard, last);
            return Guard();
        }
        return none;
    case Step::kLeaderGuard:
        // The guard held until it has stopped one of his blows.
        if (last.Get("fighter.0.guarded") == guarded && last.frame < since + kBlockWithin) return Guard();
        Next(Step::kLeaderPunch, last);
        return none;
    case Step::kLeaderPunch:
        // Punches until one lands, then the heat action.
        if (LeaderOut(last) || last.Get("encount.leaderHp") < leaderHp) {
            Next(Step::kLeaderHeat, last);
            return none;
        }
        if (last.frame >= since + kBlowsLandWithin) {
            Next(Step::kBlowsDoNotLand, last);
            return none;
        }
        return FightTheLeader(last);
    case Step::kLeaderHeat:
        // The heat button while the heat action is offered and has not begun; should it not begin, the
        // punches go on.
        if (last.Get("hact.state") != kHActIdle) {
            Next(Step::kLeaderHeatRunning, last);
            return none;
        }
        if (LeaderOut(last) || last.frame >= since + kBlowsLandWithin) {
            Next(Step::kPunchDown, last);
            return none;
        }
        if (last.Get("hact.offered") == 1 && last.frame % 2 == 0) none.buttons = kPadY;
        return none;
    case Step::kLeaderHeatRunning:
        if (last.Get("hact.state") == kHActIdle && last.Get("fighter.0.state") != kStateHeat) Next(Step::kPunchDown, last);
        return none;
    case Step::kPunchDown:
        // Punches until the leader is down. Should the blows stop landing, the run ends here once the
        // fight has run a while with the leader's health untouched (or no fighter of his), and the
        // checks below name what went wrong.
        if (LeaderOut(last)) {
            Next(Step::kEncounterWon, last);
            return none;
        }
        if (last.frame >= since + kBlowsLandWithin && last.Get("encount.leaderHp") == leaderHp) {
            Next(Step::kBlowsDoNotLand, last);
            return none;
        }
        return FightTheLeader(last);
    case Step::kEncounterWon:
        // The win plays; the field's mission comes back after the detour.
        if (FieldRunning(last)) Next(Step::kFieldBack, last);
        return none;
    case Step::kFieldBack:
        // The field runs a while, then the walk to the save point.
        if (last.frame >= since + kFieldBackFrames) Next(Step::kWalk, last);
        return none;
    case Step::kWalk:
        // A few steps to the save point; once it offers its talk, the talk button.
        if (last.Get("talk.offered") == zelk_test::kSavePointRecord && last.Get("talk.kind") == 0) {
            Next(Step::kTalk, last);
            return Press(last, e2e::kPadA);
        }
        return WalkAround(last, zelk_test::kSavePointAt[0], zelk_test::kSavePointAt[2], kSaveStandOff_mm);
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
        // Back in the field: a while standing, a short walk, then the pause menu once more.
        if (!FieldRunning(last)) {
            since = last.frame;
            return none;
        }
        if (last.frame >= since + 60) Next(Step::kLoadedWalk, last);
        return none;
    case Step::kLoadedWalk:
        if (last.frame < since + kLoadedWalkFrames) {
            none.left_y = e2e::kWalkStick;
            return none;
        }
        Next(Step::kPauseAgain, last);
        return Press(last, e2e::kPadStart);
    case Step::kPauseAgain:
        if (last.Get("pause.state") != kPauseUp) return none;
        Next(Step::kPauseClose, last);
        return Press(last, e2e::kPadStart);
    case Step::kPauseClose:
        if (last.Get("pause.open") == 0) Next(Step::kDone, last);
        return none;
    case Step::kBlowsDoNotLand:
    case Step::kDone:
        return none;
    }
    return none;
}

bool StopWhenDone::operator()(const Snapshot& s) {
    if (fightFrom == 0 && EncounterFightRunning(s)) {
        fightFrom = s.frame;
        leaderHp = s.Get("encount.leaderHp");
    }
    if (fightFrom == 0) return false;
    if (backFrom == 0 && FieldRunning(s)) backFrom = s.frame;
    if (backFrom == 0)
        return s.frame >= fightFrom + kLeaderComesUpWithin + kBlockWithin + kBlowsLandWithin + 30 && s.Get("encount.leaderHp") == leaderHp;
    if (titleFrom == 0 && TitleUp(s)) titleFrom = s.frame;
    if (titleFrom == 0) return false;
    if (loadedFrom == 0 && FieldRunning(s)) loadedFrom = s.frame;
    if (loadedFrom == 0) return false;
    if (pausedFrom == 0 && s.Get("pause.state") == kPauseUp) pausedFrom = s.frame;
    if (pausedFrom == 0) return false;
    if (closedFrom == 0 && s.Get("pause.open") == 0) closedFrom = s.frame;
    return closedFrom != 0 && s.frame >= closedFrom + 30;
}

e2e::RunPlan AuthorPlan(const char* recordName) {
    e2e::RunPlan plan;
    plan.author = Author{};
    plan.recordName = recordName;
    plan.stop = StopWhenDone{};
    plan.frameLimit = kFrameLimit;
    return plan;
}

}  // namespace e2e_one
