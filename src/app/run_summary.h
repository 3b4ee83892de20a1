// The line a run ends with: the frames run, the processor time of a frame (every thread of the process,
// average and worst), the process's peak
// resident memory and whether anything went wrong on the way, as the program itself counted it: texts on
// the debug output (where the program reports what it could not load or do), the common data files the
// boot load missed and the boot actions it refused, graphics calls the device refused, and message boxes
// shown.
#pragma once

#include <cstdint>
#include <string>

struct RunSummary {
    uint64_t frames = 0;
    uint64_t totalFrameUsec = 0;
    uint32_t worstFrameUsec = 0;
    uint64_t peakResidentKiB = 0;
    uint64_t logTexts = 0;
    uint64_t missingDataFiles = 0;
    uint64_t refusedBootActions = 0;
    uint64_t refusedGraphicsCalls = 0;
    uint64_t messageBoxes = 0;
};

// The frame tick ends each frame with this: the processor time the whole process spent since the previous
// frame's end (or since the frames were last reset) is that frame's.
void RunSummaryFrameEnd();
// Adds one frame of `usec` processor time.
void RunSummaryAddFrame(uint32_t usec);
// Forgets the frames added so far (a new run in one process); the next frame starts counting now.
void RunSummaryResetFrames();
// The frames so far, with the memory and the counters as they stand now.
RunSummary RunSummaryCollect();
bool RunSummaryFailed(const RunSummary& summary);
// One line without its end, e.g. "run: 600 frames, frame CPU time avg 4.10 ms, worst 31.25 ms, peak
// memory 512.0 MiB, no failures" or "..., FAILED: 2 log texts, 1 refused graphics call".
std::string FormatRunSummary(const RunSummary& summary);

// The summary is printed at exit by runs that end themselves after a number of frames
// (ZELK_HEADLESS_FRAMES), the unattended runs of scripts/run.
bool RunSummaryWanted();
void PrintRunSummary();
