#include "tests/e2e/minigame_recording.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "src/file/load_game.h"
#include "src/minigame/04Darts/darts_led.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"
#include "tests/e2e/one_recording.h"
#include "tests/support/boot_data_minigames.h"
#include "tests/support/boot_data_save_and_load.h"

namespace e2e_minigames {
namespace {

const zelk_test::MinigameEntrance& Entrance(size_t n) { return zelk_test::minigame_entrances()[n]; }

}  // namespace

// A walk towards (x, z) (metres) until the player stands within `near_mm` of it. The stick walks relative
// to a camera that turns with the walk, so the stick's direction is steered: the angle between where the
// player was sent and where he went since the last frame turns the stick's offset a little each frame.
e2e::PadRecord Walker::Towards(const Snapshot& last, float x, float z, int64_t near_mm, bool* arrived) {
    e2e::PadRecord r;
    const double px = double(last.Get("player.x_mm")), pz = double(last.Get("player.z_mm"));
    const double dx = double(x) * 1000.0 - px, dz = double(z) * 1000.0 - pz;
    const double d = std::sqrt(dx * dx + dz * dz);
    *arrived = d <= double(near_mm);
    const double wanted = std::atan2(dz, dx);
    const double mx = px - lastX, mz = pz - lastZ;
    if (moving && mx * mx + mz * mz > kSteerMinStep_mm * kSteerMinStep_mm) {
        double error = wanted - std::atan2(mz, mx);
        error = std::remainder(error, 2.0 * kPi);
        offset = std::remainder(offset + kSteerGain * error, 2.0 * kPi);
    }
    lastX = px;
    lastZ = pz;
    moving = !*arrived;
    if (*arrived) return r;
    const double a = wanted + offset;
    r.left_x = int16_t(double(e2e::kWalkStick) * std::cos(a));
    r.left_y = int16_t(double(e2e::kWalkStick) * -std::sin(a));
    return r;
}

bool SaveScreenUp(const Snapshot& s) {
    return e2e::ActionLive(s, kLoadGameActionId) && s.Get("load.mode") == 1 && s.Get("load.shown") == 1 && s.Get("load.input") == 1;
}

size_t EntranceOf(int32_t actionId) {
    const auto& entrances = zelk_test::minigame_entrances();
    size_t n = 0;
    while (n < entrances.size() && entrances[n].actionId != actionId) ++n;
    return n;
}

bool InGame(const Snapshot& s, size_t n) {
    return s.Get("mission.type") == Entrance(n).missionType && s.Get("missions.switch") == 0 &&
           e2e::ActionLive(s, Entrance(n).actionId);
}

e2e::PadRecord Author::operator()(const Snapshot& last) {
    e2e::PadRecord none;
    if (menu.Busy(last, none)) return none;
    const size_t count = zelk_test::minigame_entrances().size();
    switch (step) {
    case Step::kTitle:
        if (!e2e::FieldRunning(last)) return e2e::PressThroughTheTitle(last);
        Next(Step::kToSavePoint, last);
        return none;
    case Step::kWalk: {
        bool arrived = false;
        const auto& m = Entrance(game);
        e2e::PadRecord r = walker.Towards(last, m.at[0], m.at[2], kClerkStandOff_mm, &arrived);
        if (arrived && last.Get("talk.offered") == int64_t(m.clerk) && last.Get("talk.kind") == 0) {
            Next(Step::kTalk, last);
            return menu.Press(last, e2e::kPadA);
        }
        return r;
    }
    case Step::kTalk:
        if (InGame(last, game)) Next(Step::kPlaying, last);
        return none;
    case Step::kPlaying:
        // The game's prompts and windows taken in turn with up (a stake raised, a choice's cursor moved)
        // and the confirm button, a press every twenty frames, until the game has ended and the field runs
        // again.
        if (Entrance(game).machine && !crane.done) return crane(menu, last);
        if (e2e::FieldRunning(last)) {
            Next(Step::kFieldBack, last);
            return none;
        }
        // The blackjack table's go-on menu after a hand: down to its second item, leaving, and confirm.
        if (last.Get("blackjack.state") == kBlackjackAskContinue) {
            const bool down = leaveMenuPresses++ % 2 == 0;
            return menu.Press(last, down ? kPadDown : e2e::kPadA);
        }
        if (last.Get("darts.sequence", 0) != 0) return Darts(last);
        if (last.Get("golf.manager", -1) != -1) return golf(menu, last);
        if (last.Get("karaoke.state", -1) != -1) return karaoke(menu, last);
        if (e2e::PadRecord r; billiards(menu, last, &r)) return r;
        if (last.Get("fishing.phase", -1) != -1) return fishing(menu, last);
        return menu.Press(last, (presses++ % 2) == 0 ? kPadUp : e2e::kPadA);
    case Step::kFieldBack:
        if (last.frame < since + kFieldBackFrames) return none;
        if (++game >= count) Next(Step::kToSavePoint, last);
        else Next(Step::kWalk, last);
        return none;
    case Step::kToSavePoint: {
        bool arrived = false;
        e2e::PadRecord r = walker.Towards(last, zelk_test::kSavePointAt[0], zelk_test::kSavePointAt[2], kClerkStandOff_mm, &arrived);
        if (arrived && last.Get("talk.offered") == int64_t(zelk_test::kSavePointRecord) && last.Get("talk.kind") == 0) {
            Next(Step::kSaveTalk, last);
            return menu.Press(last, e2e::kPadA);
        }
        return r;
    }
    case Step::kSaveTalk:
        if (SaveScreenUp(last)) Next(Step::kSaving, last);
        return none;
    case Step::kSaving:
        // The first row offers a new save, or once saved the slot to save over: confirm it.
        Next(Step::kSaved, last);
        return menu.Press(last, e2e::kPadA);
    case Step::kSaved:
        if (!e2e::ActionLive(last, kLoadGameActionId)) {
            Next(Step::kEndTalk, last);
            return none;
        }
        // Saving over the slot asks first: yes.
        return last.Get("popup.state") == 1 ? menu.Press(last, e2e::kPadA) : none;
    case Step::kEndTalk:
        // The save point's line is still up: the confirm button ends the talk.
        if (last.Get("talk.kind") != 0) return menu.Press(last, e2e::kPadA);
        Next(loaded ? Step::kDone : Step::kWalkOn, last);
        return none;
    case Step::kWalkOn:
        // A while in the field after the save, then the pause menu.
        if (last.frame < since + kFieldBackFrames) return none;
        Next(Step::kPauseOpen, last);
        return menu.Press(last, e2e::kPadStart);
    case Step::kPauseOpen:
        if (last.Get("pause.state") != e2e_one::kPauseUp) return none;
        Next(Step::kToOptions, last);
        return menu.Press(last, kPadUp);
    case Step::kToOptions:
        if (last.Get("pause.cursor") != e2e_one::kOptionsCursor) return menu.Press(last, kPadUp);
        Next(Step::kOpenOptions, last);
        return menu.Press(last, e2e::kPadA);
    case Step::kOpenOptions:
        if (last.Get("options.open") == 1) Next(Step::kToRow, last);
        return none;
    case Step::kToRow:
        if (last.Get("options.cursor") != e2e_one::kReturnToTitleRow) return menu.Press(last, kPadDown);
        Next(Step::kAskTitle, last);
        return menu.Press(last, e2e::kPadA);
    case Step::kAskTitle:
        if (last.Get("popup.kind") != e2e_one::kReturnToTitlePopup || last.Get("popup.state") != 1) return none;
        Next(Step::kAnswer, last);
        return menu.Press(last, e2e::kPadA);  // the answer starts on yes
    case Step::kAnswer:
        if (e2e_one::TitleUp(last)) Next(Step::kBackAtTitle, last);
        return none;
    case Step::kBackAtTitle:
        if (last.Get("title.menu") == 1) {
            Next(Step::kToLoad, last);
            return none;
        }
        return last.Get("title.pressStart") == 1 ? menu.Press(last, e2e::kPadStart) : none;
    case Step::kToLoad:
        if (last.Get("title.cursor") != e2e_one::kTitleLoadEntry) return menu.Press(last, kPadDown);
        Next(Step::kOpenLoad, last);
        return menu.Press(last, e2e::kPadA);
    case Step::kOpenLoad:
        if (e2e_one::SaveScreenUp(last, 0)) Next(Step::kChooseSlot, last);
        return none;
    case Step::kChooseSlot:
        Next(Step::kLoaded, last);
        return menu.Press(last, e2e::kPadA);
    case Step::kLoaded:
        // Back in the field the save left: a while standing, then the walk to the first clerk.
        if (!e2e::FieldRunning(last)) {
            since = last.frame;
            return none;
        }
        if (last.frame < since + kLoadedWaitFrames) return none;
        loaded = true;
        Next(Step::kWalk, last);
        return none;
    default:
        return none;
    }
}

// The darts visit: in the game menu, left to playing alone and confirm, then left round to the count-up and
// confirm; in the game, each throw a pull of the right stick let go
// while the game waits for it, and the confirm button for the game's prompts and its result.
e2e::PadRecord Author::Darts(const Snapshot& last) {
    if (last.Get("darts.sequence") == 1) {
        const int64_t state = last.Get("darts.state"), cursor = last.Get("darts.cursor");
        const bool there = (state == kDartsPlayersMenu && cursor == 0) || (state == kDartsGameMenu && cursor == kDartsCountUp);
        if (state != kDartsPlayersMenu && state != kDartsGameMenu) return {};
        return menu.Press(last, there ? e2e::kPadA : kPadLeft);
    }
    if (last.Get("darts.state") == kDartsAimState) {
        e2e::PadRecord r;
        if (pullFrames++ < kDartsPullFrames) r.right_y = kDartsPull;
        return r;
    }
    pullFrames = 0;
    return menu.Press(last, e2e::kPadA);
}

bool StopWhenDone::operator()(const Snapshot& s) {
    if (s.Get("minigame.action", -1) == zelk_test::minigame_entrances().back().actionId) lastGameRan = true;
    if (lastGameRan && e2e::FieldRunning(s)) gamesPlayed = true;
    if (gamesPlayed && e2e::ActionLive(s, kLoadGameActionId)) saving = true;
    if (savedFrom == 0 && saving && !e2e::ActionLive(s, kLoadGameActionId) && s.Get("talk.kind") == 0 && e2e::FieldRunning(s))
        savedFrom = s.frame;
    return savedFrom != 0 && s.frame >= savedFrom + kFieldBackFrames;
}

void EmptySaveFolder(const std::string& home) {
    std::vector<std::string> slots;
    char slot[32];
    for (int32_t n = 0; CSaveData::SlotFileName(0, n, slot, sizeof slot); ++n) slots.emplace_back(slot);
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home, ec))
        if (entry.is_regular_file() && std::find(slots.begin(), slots.end(), entry.path().filename().string()) != slots.end())
            std::filesystem::remove(entry.path(), ec);
}

void PinTableDraws::operator()(const Snapshot& last) {
    const int64_t action = last.Get("minigame.action", -1);
    if (action != -1 && lastAction == -1) {
        const size_t n = EntranceOf(int32_t(action));
        if (n < zelk_test::minigame_entrances().size()) g_Random15State = zelk_test::minigame_entrances()[n].tableDraw;
    }
    lastAction = action;
}

e2e::RunPlan ReplayPlan(const e2e::RunResult& recorded) {
    e2e::RunPlan replay = e2e::ReplayOf(recorded);
    replay.frameHook = PinTableDraws{};
    return replay;
}

std::vector<std::string> DartsLedPages() {
    std::vector<std::string> pages;
    for (int32_t i = 1; i <= MGDarts::kLedPageCount; ++i) pages.emplace_back(MGDarts::LedPageName(i));
    return pages;
}

e2e::RunPlan AuthorPlan(const char* recordName) {
    e2e::RunPlan plan;
    plan.author = Author{};
    plan.recordName = recordName;
    plan.stop = StopWhenDone{};
    plan.frameHook = PinTableDraws{};
    plan.frameLimit = kFrameLimit;
    return plan;
}

}  // namespace e2e_minigames
