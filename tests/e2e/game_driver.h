// Drives the whole game, headless and in-process, through its real frame loop: the frames are not held to
// real time, the sound kit's clock moves one frame a frame, every file request of a frame completes at its end (so a run is the same frame for frame
// however fast the machine reads), the window's start-up (its activation, run on the pump thread) is over
// before the first frame reads the pad, and a frame-tick observer feeds the input recorder's 48-byte record to
// the first virtual pad each frame and takes a snapshot of the game's own state after the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The 48-byte input record this driver gives the recorder: the first pad's buttons, triggers and sticks.
struct PadRecord {
    uint16_t buttons = 0;
    uint8_t left_trigger = 0;
    uint8_t right_trigger = 0;
    int16_t left_x = 0, left_y = 0;
    int16_t right_x = 0, right_y = 0;
    uint8_t unused[36] = {};
};
static_assert(sizeof(PadRecord) == 48);

// One named value of the game's state after a frame.
struct Field {
    std::string name;
    int64_t value = 0;
    bool operator==(const Field&) const = default;
};

// The game's state after one frame.
struct Snapshot {
    uint32_t frame = 0;
    std::vector<Field> fields;
    // The value of the named field, or `otherwise` when the snapshot has none.
    int64_t Get(const std::string& name, int64_t otherwise = -1) const;
};

// The first frame and the first field at which two runs differ ("" when they do not).
std::string FirstDivergence(const std::vector<Snapshot>& a, const std::vector<Snapshot>& b);

// The first snapshot of `run` after frame `after` that passes `test`; null when none does.
const Snapshot* FirstWhere(const std::vector<Snapshot>& run, const std::function<bool(const Snapshot&)>& test,
                           int64_t after = -1);

// What a run does: `author` (when set) chooses the pad of each frame from the state after the previous
// one (the run records it with the recorder); otherwise the run plays back the recording at `playback`.
// `stop` ends the run after the frame whose snapshot it accepts; `frameLimit` ends it in any case.
struct RunPlan {
    std::function<PadRecord(const Snapshot& last)> author;
    std::string recordName;  // the recording's name, when authoring
    std::string playback;    // the recording's path, when playing back
    // A recording longer than the recorder's ring: the files it filled before `playback`, in order, each
    // played whole before the next; `playback` holds the frames after them.
    std::vector<std::string> playbackBefore;
    uint32_t playbackFrames = 0;  // the frames recorded in all of them (they end the last file); 0: play the whole file
    std::function<bool(const Snapshot&)> stop;
    // Runs in the game at the start of every frame, in authoring and in playback alike, with the state after
    // the previous frame: the game's own steps a run takes where no pad input reaches them yet.
    std::function<void(const Snapshot& last)> frameHook;
    uint32_t frameLimit = 3000;
    // The seed the game's random generator takes where it would take the clock; none: the clock.
    std::optional<uint32_t> seed = 0x5EEDu;
};

struct RunResult {
    int exitCode = -1;  // the program's result; -1 when the run could not start
    std::vector<Snapshot> snapshots;
    std::string recording;  // the recording the run wrote, when authoring
    std::vector<std::string> filledBefore;  // the files a recording longer than the ring filled before it
    std::string log;        // the program's error output
};

// Runs the program once in a forked child, in `folder` (its home and working folder, holding the data
// tree), and hands the snapshots back through a pipe.
RunResult RunGame(const std::string& folder, const RunPlan& plan);

// What the driver has spent so far in the running game (its snapshots after each frame, its waits for the
// frame's file requests), in nanoseconds: its thread's processor time and the wall time. Called in the
// game, from a frame hook, by a measurement that leaves the driver's share out.
struct DriverCost {
    int64_t threadCpuNs = 0;
    int64_t wallNs = 0;
};
DriverCost DriverCostSoFar();

// A plan that plays the recording `recorded` wrote back over as many frames as it took.
RunPlan ReplayOf(const RunResult& recorded);

// With E2E_DUMP set in the environment: every snapshot of the run (but the live-action bits) and the
// program's log, on standard output.
void DumpWhenAsked(const RunResult& run);

}  // namespace e2e
