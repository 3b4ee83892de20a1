// The run a crowded street is played with, by its end-to-end test and by its benchmark alike: the title
// pressed through, then on the street either a short walk along it (no gang), or the walk up to the waiting
// leader whose talk starts the gang's fight; in the fight the player guards while the gang comes up, then
// punches the nearest enemy until his heat gauge offers the heat action, which he takes, and
// punches again after it. It rains all along: the game's weather is its own state, which nothing in the
// generated tree sets, so the run sets it before every frame.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "src/mission/mission_flags.h"
#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_busy_street.h"
#include "tests/support/boot_data_street_encounter.h"

namespace e2e_busy_street {

constexpr int64_t kBattleMission = 401;
constexpr int64_t kBattleRunningPhase = 21;
constexpr int64_t kHActIdle = 0, kHActPlay = 3;
constexpr int64_t kStateNeutral = 0;
constexpr uint16_t kPadPunch = 0x4000;  // the attack button (X)
constexpr uint16_t kPadHeat = 0x8000;   // the heavy-attack button (Y), which starts an offered heat action
constexpr int64_t kReachSq = 800 * 800;  // within 0.8 m (square millimetres) the fists reach
// The frames the player keeps his guard up once the fight runs (the gang comes up meanwhile), and the
// frames of the street's walk.
constexpr uint32_t kGuardFrames = 90;
constexpr uint32_t kWalkFrames = 60;

inline bool FightRunning(const e2e::Snapshot& s) {
    return s.Get("mission.type") == kBattleMission && s.Get("missions.switch") == 0 &&
           s.Get("missions.mainPhase") == kBattleRunningPhase;
}
// The scene the run is about: the fight when there is a gang, the street's field otherwise.
inline bool SceneRunning(const e2e::Snapshot& s, uint32_t gang) { return gang > 0 ? FightRunning(s) : e2e::FieldRunning(s); }

// The fighter slots the snapshot details; the gang's fighters are among them.
constexpr int32_t kSnapshotFighterSlots = 8;

// The slot of the standing enemy nearest the player and its square distance (millimetres); slot -1 when
// none stands. An enemy holding his guard up is passed over while another stands open: punches on a guard
// raise no heat, and whether an enemy guards is his own draw from the shared random sequence.
constexpr int64_t kEnemyStateGuard = 19;
struct Nearest {
    int32_t slot = -1;
    int64_t distanceSq = 0;
    bool guarding = false;
};
inline Nearest NearestEnemy(const e2e::Snapshot& s) {
    Nearest best;
    for (int32_t slot = 1; slot < kSnapshotFighterSlots; ++slot) {
        const std::string at = "fighter." + std::to_string(slot) + ".";
        if (s.Get(at + "dead", 1) != 0) continue;
        const bool guarding = s.Get(at + "state") == kEnemyStateGuard;
        if (best.slot >= 0 && guarding && !best.guarding) continue;
        const int64_t dx = s.Get(at + "x_mm") - s.Get("fighter.0.x_mm"), dz = s.Get(at + "z_mm") - s.Get("fighter.0.z_mm");
        const int64_t d = dx * dx + dz * dz;
        if (best.slot < 0 || (best.guarding && !guarding) || d < best.distanceSq) best = Nearest{slot, d, guarding};
    }
    return best;
}

// The heat actions played so far, counted on the manager's way back to idle from playing.
struct HeatActionsPlayed {
    int32_t over = 0;
    bool playing = false;
    void See(const e2e::Snapshot& s) {
        if (s.Get("hact.state") == kHActPlay) playing = true;
        if (playing && s.Get("hact.state") == kHActIdle) {
            playing = false;
            ++over;
        }
    }
};

// The frames of the scene seen so far (0 until it first runs).
struct SceneClock {
    uint32_t gang = 0;
    uint32_t from = 0;
    uint32_t See(const e2e::Snapshot& s) {
        if (from == 0 && SceneRunning(s, gang)) from = s.frame;
        return from == 0 ? 0 : s.frame - from + 1;
    }
};

// In the field: the player first stands until a walker has founded a crowd at an interest point and stands
// there as its leader (the encounter's start ends every gathering, and when the generator's first walkers
// come out depends on everything else that draws from the shared random sequence, the rain's drops among
// them), at most kCrowdWaitFrames; then the stick held forward until the waiting leader offers his talk,
// then the talk button (held two frames, and again while his line stays up), as the street encounter's own
// run meets him.
constexpr uint32_t kCrowdWaitFrames = 600;
struct MeetTheLeader {
    uint32_t fieldFrom = 0, pressedAt = 0;
    bool waited = false;
    e2e::PadRecord operator()(const e2e::Snapshot& last) {
        if (fieldFrom == 0 && e2e::FieldRunning(last)) fieldFrom = last.frame;
        if (fieldFrom == 0) return e2e::PressThroughTheTitle(last);
        e2e::PadRecord r;
        if (!waited) {
            waited = last.Get("street.crowdLeaderChips", 0) > 0 || last.frame >= fieldFrom + kCrowdWaitFrames;
            if (!waited) return r;
        }
        if (pressedAt != 0) {
            if (last.frame < pressedAt + 2) r.buttons = e2e::kPadA;
            else if (last.Get("talk.kind") != 0 && last.frame >= pressedAt + 30) pressedAt = last.frame, r.buttons = e2e::kPadA;
            return r;
        }
        if (last.Get("talk.offered") == int64_t(zelk_test::kBootEncounterLeader) && last.Get("talk.kind") == 0) {
            pressedAt = last.frame;
            r.buttons = e2e::kPadA;
            return r;
        }
        r.left_y = e2e::kWalkStick;
        return r;
    }
};

struct Author {
    SceneClock clock;
    MeetTheLeader meet;
    HeatActionsPlayed played;
    explicit Author(uint32_t gang) { clock.gang = gang; }
    e2e::PadRecord operator()(const e2e::Snapshot& last) {
        const uint32_t t = clock.See(last);
        e2e::PadRecord r;
        if (clock.gang == 0) {
            if (t == 0) return e2e::PressThroughTheTitle(last);
            if (t < kWalkFrames) r.left_y = e2e::kWalkStick;
            return r;
        }
        if (t == 0) return meet(last);
        played.See(last);
        if (!FightRunning(last) || last.Get("hact.state") != kHActIdle) return r;
        if (t < kGuardFrames) {
            r.right_trigger = 255;
            return r;
        }
        if (played.over == 0 && last.Get("hact.offered") == 1) {
            if (last.frame % 2 == 0) r.buttons = kPadHeat;
            return r;
        }
        if (last.Get("fighter.0.state") != kStateNeutral) return r;
        // The player walks the way he faces: the stick turns him towards the nearest enemy first.
        const Nearest target = NearestEnemy(last);
        if (target.slot < 0) return r;
        if (target.distanceSq >= kReachSq) {
            const std::string at = "fighter." + std::to_string(target.slot) + ".";
            const double dx = double(last.Get(at + "x_mm") - last.Get("fighter.0.x_mm"));
            const double dz = double(last.Get(at + "z_mm") - last.Get("fighter.0.z_mm"));
            const double length = std::sqrt(dx * dx + dz * dz);
            r.left_x = int16_t(double(e2e::kWalkStick) * dx / length);
            r.left_y = int16_t(double(e2e::kWalkStick) * -dz / length);
        } else if (last.frame % 2 == 0) {
            r.buttons = kPadPunch;
        }
        return r;
    }
};

// Rain before every frame.
inline void Rain(const e2e::Snapshot&) { g_GameWeather = zelk_test::kBusyStreetRainWeather; }

// A plan that authors the run for `gang` (its stop is the caller's).
inline e2e::RunPlan AuthorPlan(uint32_t gang, const char* name) {
    e2e::RunPlan plan;
    plan.author = Author(gang);
    plan.recordName = name;
    plan.frameHook = &Rain;
    return plan;
}

}  // namespace e2e_busy_street
