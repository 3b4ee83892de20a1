// The one recording through the whole story so far, shared by its end-to-end test and its benchmark: the
// author that plays it on the tree `zelk_test::write_whole_story_tree` writes (boot, the title, New Game, the first
// chapter's battle, the field and its street, the street encounter's fight with a guard, punches and the heat
// action, a save, the pause menu's return to the title, the title's Load, back in the stage), the rule that
// ends it, and the states and predicates both read.
#pragma once

#include <cstdint>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"

namespace e2e_one {

using e2e::Snapshot;

constexpr int64_t kBattleMission = 401, kBattleRunningPhase = 21;
constexpr int64_t kStateNeutral = 0, kStateAttack = 2, kStateDamage = 3, kStateDown = 4, kStateHeat = 15, kStateGuard = 19;
constexpr int64_t kHActIdle = 0, kHActPlay = 3;
constexpr uint16_t kPadUp = 0x0001, kPadDown = 0x0002, kPadX = 0x4000, kPadY = 0x8000;
constexpr int64_t kReachSq = 800 * 800;  // within 0.8 m (square millimetres): the fists reach over the bodies
constexpr uint32_t kGuardFrames = 240;   // frames the player guards once the enemy has come up
// The pause menu's options entry and its top menu's return to the title (row 5, popup 19); the title's Load.
constexpr int64_t kPauseUp = 2, kOptionsCursor = 8, kReturnToTitleRow = 5, kReturnToTitlePopup = 19, kTitleLoadEntry = 1;
constexpr uint32_t kStreetWatch = 60;      // frames the field runs before the walk to the save point
constexpr int64_t kSaveStandOff_mm = 900;  // how near the save point the player walks up to
// How near the waiting leader the player walks up to, then waits there for his offer. The fight his talk opens
// starts with the two where they stood (the player where he pressed the button, the leader on his spot), and
// an enemy walks up to his foe only from beyond his engage range (3.2 m): nearer, he steps and sways about,
// which the fight's data has no motions for. So the player waits beyond that range and inside the leader's
// talk area (3.6 m). He waits rather than walks on because the nearest person in range offers his talk: a
// passer-by with lines walking beside the player holds the offer until he has gone by.
constexpr int64_t kLeaderStandOff_mm = 3400;
// Frames the street encounter's fight runs, the player punching, before his blows must have taken some of
// the leader's health.
constexpr uint32_t kBlowsLandWithin = 600;
constexpr uint32_t kLeaderComesUpWithin = 600;  // frames the street fight waits for the leader to come up
constexpr uint32_t kBlockWithin = 600;          // frames the player guards against the leader at the most
constexpr uint32_t kFieldBackFrames = 60;  // frames the field runs again after the encounter's win
constexpr uint32_t kLoadedWalkFrames = 40;  // frames the player walks in the loaded field
// The frames the recording may take at the most: a run that reaches them never got through.
constexpr uint32_t kFrameLimit = 8000;
// A walk that has come no nearer its goal for this many frames is blocked and sidesteps for the next.
constexpr uint32_t kBlockedFrames = 40;
constexpr uint32_t kSidestepFrames = 30;

// The player's distance to the enemy in fighter slot `enemy` (square millimetres).
int64_t EnemyDistanceSq(const Snapshot& s, int64_t enemy = 1);
// A battle's fight runs: the battle mission in its running phase, the switch over.
bool FightRunning(const Snapshot& s);
// The street encounter's fight runs: the battle mission of the encounter's scenario.
bool EncounterFightRunning(const Snapshot& s);
// The leader's fighter is down or the encounter's battle is decided.
bool LeaderOut(const Snapshot& s);
// The title shows, its layout ready.
bool TitleUp(const Snapshot& s);
// The save screen shows in `mode` (0 load, 1 save) and takes input.
bool SaveScreenUp(const Snapshot& s, int64_t mode);
// The story battle's enemy is down or the battle is decided.
bool EnemyOut(const Snapshot& s);

// The run's steps, each taken from the state after the previous frame. A menu press lasts two frames and the
// next step waits twenty frames after it; the fight's buttons go every other frame.
enum class Step {
    kTitle, kApproach, kGuard, kPunch, kHeat, kHeatRunning, kFinishOff, kToField,
    kStreet, kStreetEncounter, kToLeader, kLeaderTalk, kEncounterBattle,
    kLeaderUp, kLeaderGuard, kLeaderPunch, kLeaderHeat, kLeaderHeatRunning, kPunchDown, kEncounterWon, kFieldBack,
    kWalk, kTalk, kSaving, kSaved, kEndTalk, kWalkOn,
    kPauseOpen, kToOptions, kOpenOptions, kToRow, kAskTitle, kAnswer, kBackAtTitle, kToLoad, kOpenLoad, kChooseSlot,
    kLoaded, kLoadedWalk, kPauseAgain, kPauseClose, kBlowsDoNotLand, kDone
};

// Chooses each frame's pad from the state after the previous frame (for `e2e::RunPlan::author`).
struct Author {
    Step step = Step::kTitle;
    uint32_t since = 0;
    e2e::MenuPress menu;
    int64_t leaderHp = 0;  // the leader's health as the street encounter's fight began
    int64_t guarded = 0;   // what the player's guard had stopped as the street encounter's fight began
    // The walk to a goal: the best distance so far and when it was reached; while blocked (people standing
    // in the way), a sidestep to one side until `sidestepUntil`, the side turning each time.
    double bestDistance = 0;
    uint32_t bestSince = 0, sidestepUntil = 0;
    int32_t side = 1;
    e2e::PadRecord WalkAround(const Snapshot& last, float x, float z, int64_t near_mm);

    e2e::PadRecord operator()(const Snapshot& last);

private:
    void Next(Step s, const Snapshot& last);
    e2e::PadRecord Press(const Snapshot& last, uint16_t buttons);
};

// The run ends a while after the pause menu has closed in the field loaded after the street encounter's win;
// or, while the player's blows do not land in that fight yet, once it has run long enough to show it
// (for `e2e::RunPlan::stop`).
struct StopWhenDone {
    uint32_t fightFrom = 0, backFrom = 0, titleFrom = 0, loadedFrom = 0, pausedFrom = 0, closedFrom = 0;
    int64_t leaderHp = 0;
    bool operator()(const Snapshot& s);
};

// The plan that records the one recording under the name `recordName` with the author and its stop.
e2e::RunPlan AuthorPlan(const char* recordName = "one");

}  // namespace e2e_one
