// The authored input of the end-to-end run, shared by its test and its benchmark: presses through the
// title into a new game, then, once the first stage's mission runs the field, a walk and the pause menu.
#pragma once

#include <cstdint>
#include <string>

#include "tests/e2e/game_driver.h"

namespace e2e {

constexpr int64_t kTitleMission = 104;
constexpr int64_t kFirstStageMission = 300;
constexpr int64_t kFirstStageWorld = 150;
constexpr int64_t kFieldRunningPhase = 21;
constexpr uint16_t kPadStart = 0x0010;
constexpr uint16_t kPadA = 0x1000;

inline bool ActionLive(const Snapshot& s, int32_t id) {
    const int64_t bits = s.Get("actions." + std::to_string(id / 32), 0);
    return ((uint64_t(bits) >> (id % 32)) & 1u) != 0;
}

// The title's part of the pad, a press every twenty frames: Start while the title shows its press-start
// prompt, the confirm button (A) anywhere else.
inline PadRecord PressThroughTheTitle(const Snapshot& last) {
    PadRecord r;
    if (last.frame % 20 < 2) r.buttons = last.Get("title.pressStart") == 1 ? kPadStart : kPadA;
    return r;
}

// An author's menu presses: a press holds its buttons for two frames, and the author takes its next step
// twenty frames after the press began.
struct MenuPress {
    uint32_t pressAt = 0, quietUntil = 0;
    uint16_t held = 0;

    // Starts a press of `buttons`: the record of its first frame.
    PadRecord Press(const Snapshot& last, uint16_t buttons) {
        held = buttons;
        pressAt = last.frame;
        quietUntil = last.frame + 20;
        PadRecord r;
        r.buttons = buttons;
        return r;
    }
    // While a press is held or the quiet after it lasts: true, with this frame's record in `out`.
    bool Busy(const Snapshot& last, PadRecord& out) {
        out = PadRecord{};
        if (held != 0 && last.frame < pressAt + 2) {
            out.buttons = held;
            return true;
        }
        held = 0;
        return last.frame < quietUntil;
    }
};

// The first stage's mission runs the field: the switch is over and the mission stands in its running phase.
inline bool FieldRunning(const Snapshot& s) {
    return s.Get("mission.type") == kFirstStageMission && s.Get("missions.switch") == 0 &&
           s.Get("missions.mainPhase") == kFieldRunningPhase;
}

// The field's part, in frames from the first frame the field runs: the stick pushed part of the way (a
// walk), then all the way (a run), let go; then the pause menu opens on Start and closes on a second Start.
constexpr uint32_t kWalkFrom = 10, kRunFrom = 40, kWalkTo = 70, kPauseOpenAt = 90, kPauseCloseAt = 150, kFieldFrames = 220;
constexpr int16_t kWalkStick = 20000, kRunStick = 30000;
// The generated tree's neutral motions (ids in its motion property file).
constexpr int64_t kStandMotion = 1, kWalkMotion = 2, kRunMotion = 3;
// The player's neutral modes: standing, walking, running.
constexpr int64_t kNeutralIdle = 1, kNeutralWalk = 4, kNeutralRun = 5;

struct Author {
    uint32_t fieldFrom = 0;
    PadRecord operator()(const Snapshot& last) {
        if (fieldFrom == 0 && FieldRunning(last)) fieldFrom = last.frame;
        if (fieldFrom == 0) return PressThroughTheTitle(last);
        const uint32_t t = last.frame - fieldFrom;
        PadRecord r;
        if (t >= kWalkFrom && t < kWalkTo) r.left_y = t < kRunFrom ? kWalkStick : kRunStick;
        if ((t >= kPauseOpenAt && t < kPauseOpenAt + 2) || (t >= kPauseCloseAt && t < kPauseCloseAt + 2)) r.buttons = kPadStart;
        return r;
    }
};

// Ends the run kFieldFrames frames after the field first runs.
struct StopInTheField {
    uint32_t fieldFrom = 0;
    bool operator()(const Snapshot& s) {
        if (fieldFrom == 0 && FieldRunning(s)) fieldFrom = s.frame;
        return fieldFrom != 0 && s.frame >= fieldFrom + kFieldFrames;
    }
};

}  // namespace e2e
