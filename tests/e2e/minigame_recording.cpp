#include "tests/e2e/minigame_recording.h"

#include <cmath>

#include "tests/support/boot_data_minigames.h"

namespace e2e_minigames {
namespace {

const zelk_test::MinigameEntrance& Entrance(size_t n) { return zelk_test::minigame_entrances()[n]; }

// A walk towards (x, z) (metres) until the player stands within `near_mm` of it: the stick pushed forward
// walks along -z, to the right along +x.
e2e::PadRecord WalkTowards(const Snapshot& last, float x, float z, int64_t near_mm, bool* arrived) {
    e2e::PadRecord r;
    const double dx = double(x) * 1000.0 - double(last.Get("player.x_mm"));
    const double dz = double(z) * 1000.0 - double(last.Get("player.z_mm"));
    const double d = std::sqrt(dx * dx + dz * dz);
    *arrived = d <= double(near_mm);
    if (*arrived) return r;
    r.left_x = int16_t(double(e2e::kWalkStick) * dx / d);
    r.left_y = int16_t(double(e2e::kWalkStick) * -dz / d);
    return r;
}

}  // namespace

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
        Next(Step::kWalk, last);
        return none;
    case Step::kWalk: {
        bool arrived = false;
        const auto& m = Entrance(game);
        e2e::PadRecord r = WalkTowards(last, m.at[0], m.at[2], kClerkStandOff_mm, &arrived);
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
        if (e2e::FieldRunning(last)) {
            Next(Step::kFieldBack, last);
            return none;
        }
        // The blackjack table's go-on menu after a hand: down to its second item, leaving, and confirm.
        if (last.Get("blackjack.state") == kBlackjackAskContinue) {
            const bool down = leaveMenuPresses++ % 2 == 0;
            return menu.Press(last, down ? kPadDown : e2e::kPadA);
        }
        return menu.Press(last, (presses++ % 2) == 0 ? kPadUp : e2e::kPadA);
    case Step::kFieldBack:
        if (last.frame < since + kFieldBackFrames) return none;
        if (++game >= count) Next(Step::kDone, last);
        else Next(Step::kWalk, last);
        return none;
    default:
        return none;
    }
}

bool StopWhenDone::operator()(const Snapshot& s) {
    const size_t count = zelk_test::minigame_entrances().size();
    if (game >= count) return backFrom != 0 && s.frame >= backFrom + kFieldBackFrames * 2;
    if (InGame(s, game)) inGame = true;
    if (inGame && e2e::FieldRunning(s)) {
        inGame = false;
        ++game;
        backFrom = s.frame;
    }
    return false;
}

e2e::RunPlan AuthorPlan(const char* recordName) {
    e2e::RunPlan plan;
    plan.author = Author{};
    plan.recordName = recordName;
    plan.stop = StopWhenDone{};
    plan.frameLimit = kFrameLimit;
    return plan;
}

}  // namespace e2e_minigames
