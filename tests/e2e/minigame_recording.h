// The recording from the field into the minigames and back, shared by its end-to-end test and its
// benchmark: the author that plays it on the tree `zelk_test::write_minigame_tree` writes (through the
// title into the field, a save at the save point, the pause menu's return to the title and the title's Load of
// that save; then, in the loaded field, for each clerk in turn, a walk up to him, his talk, the minigame his talk
// starts played to its end, and the field again; last a save at the save point), and the rule that ends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/minigame_play_golf.h"
#include "tests/e2e/minigame_play_karaoke.h"
#include "tests/e2e/minigame_play_billiards.h"
#include "tests/e2e/minigame_play_crane.h"
#include "tests/e2e/minigame_play_fishing.h"
#include "tests/e2e/run_script.h"

namespace e2e_minigames {

using e2e::Snapshot;

constexpr int64_t kClerkStandOff_mm = 1200;  // how near a clerk the player walks up to
constexpr uint32_t kGameFrames = 240;        // frames a minigame runs before the author leaves it
constexpr uint32_t kFieldBackFrames = 60;    // frames the field runs again after a minigame
constexpr uint32_t kFrameLimit = 54500;
constexpr uint16_t kPadUp = 0x0001, kPadDown = 0x0002, kPadLeft = 0x0004;
// The darts throw: the right stick pulled back this far for kDartsPullFrames frames, then let go.
constexpr int16_t kDartsPull = -26000;
constexpr uint32_t kDartsPullFrames = 3;
constexpr int64_t kDartsAimState = 29;  // the game waits for the player's throw
constexpr int64_t kDartsPlayersMenu = 2, kDartsGameMenu = 4;  // the game menu's choices of players and game
constexpr int64_t kDartsCountUp = 2;                          // the count-up's entry in the game choice
constexpr int64_t kDartsResultState = 46;                     // the game's result is shown
constexpr int64_t kDartsPlayedMark = 2;                       // the darts records' state after a first game
constexpr int64_t kBattingBalls = 20;                         // the balls of a game on the easy course
constexpr int64_t kBowlingFrames = 3;                         // the frames of the short bowling game
constexpr int64_t kBowlingRoll = 13, kBowlingScoreResult = 18;  // the lane's rolling and score-sheet sequences
constexpr int64_t kBlackjackAskContinue = 19;  // the table's go-on-or-leave menu after a hand

// The place in the entrance table of the entrance that opens the action (the table's size when none does).
size_t EntranceOf(int32_t actionId);

// The minigame mission of entrance `n` runs its game: its mission current and its action live.
bool InGame(const Snapshot& s, size_t n);

// The save screen shows in its save mode and takes input.
bool SaveScreenUp(const Snapshot& s);

// The player's walk to a point, steered against the turning camera.
struct Walker {
    double offset = 0.0, lastX = 0.0, lastZ = 0.0;
    bool moving = false;
    e2e::PadRecord Towards(const Snapshot& last, float x, float z, int64_t near_mm, bool* arrived);
};
constexpr double kPi = 3.14159265358979323846;
constexpr double kSteerGain = 0.05;         // the share of the heading error the stick turns by each frame
constexpr double kSteerMinStep_mm = 5.0;    // a frame's move too small to tell a direction from

enum class Step {
    kTitle, kWalk, kTalk, kPlaying, kFieldBack, kToSavePoint, kSaveTalk, kSaving, kSaved, kEndTalk,
    kWalkOn, kPauseOpen, kToOptions, kOpenOptions, kToRow, kAskTitle, kAnswer, kBackAtTitle, kToLoad, kOpenLoad,
    kChooseSlot, kLoaded, kDone
};
constexpr uint32_t kLoadedWaitFrames = 60;  // frames the loaded field runs before the walk to the first clerk

struct Author {
    Step step = Step::kTitle;
    size_t game = 0;
    uint32_t since = 0;
    e2e::MenuPress menu;
    Walker walker;
    uint32_t presses = 0, leaveMenuPresses = 0, pullFrames = 0;
    bool loaded = false;  // the game saved at the save point has been loaded from the title
    GolfPlayer golf;
    KaraokePlay karaoke;
    e2e_billiards::BilliardsPlay billiards;
    CranePlay crane;
    FishingPlay fishing;
    e2e::PadRecord operator()(const Snapshot& last);

private:
    e2e::PadRecord Darts(const Snapshot& last);
    void Next(Step s, const Snapshot& last) {
        step = s;
        since = last.frame;
    }
};

// Ends the run once, after the last game, the game has been saved at the save point and its talk has
// ended, and the field has run a while after.
struct StopWhenDone {
    uint32_t savedFrom = 0;
    bool lastGameRan = false, gamesPlayed = false, saving = false;
    bool operator()(const Snapshot& s);
};

// As a minigame's action comes up, its generator is set to the table's own draw.
struct PinTableDraws {
    int64_t lastAction = -1;
    void operator()(const Snapshot& last);
};

// The playback of a recorded run, with the tables' draws pinned as in the author's run.
e2e::RunPlan ReplayPlan(const e2e::RunResult& recorded);

// The page names of the darts machine's LED pack, in page order, as the scoreboard asks for them.
std::vector<std::string> DartsLedPages();

e2e::RunPlan AuthorPlan(const char* recordName = "minigames");

// Removes the save slot files the recording writes from below a run's home (the store keeps a folder of its
// own there): the next run starts from an empty save folder, as the author's did.
void EmptySaveFolder(const std::string& home);

}  // namespace e2e_minigames
