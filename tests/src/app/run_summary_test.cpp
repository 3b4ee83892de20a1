// The run's summary line: its wording for clean and failed runs, the frame figures it accumulates and the
// counters it reads from the program's own reporting paths.
#include "src/app/run_summary.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <thread>

#include <string>

#include "engine/system/debug_output.h"
#include "platform/gpu/control.h"
#include "platform/os/message_box.h"
#include "src/file/first_load.h"

namespace {

// One summary and the exact line it must produce; the name labels a failing case.
struct FormatCase {
    const char* what;
    RunSummary summary;
    const char* line;
};

// Fills only the frame and memory figures. The failure counters are left for the caller to set, so
// a summary straight from here is expected to read as "no failures".
RunSummary Summary(uint64_t frames, uint64_t total, uint32_t worst, uint64_t peakKiB) {
    RunSummary s;
    s.frames = frames, s.totalFrameUsec = total, s.worstFrameUsec = worst, s.peakResidentKiB = peakKiB;
    return s;
}

TEST(RunSummaryLine, SaysWhatRanAndWhetherAnythingFailed) {
    RunSummary singular = Summary(1, 2500, 2500, 1536);
    singular.logTexts = 1, singular.missingDataFiles = 1, singular.refusedBootActions = 1;
    singular.refusedGraphicsCalls = 1, singular.messageBoxes = 1;
    // The total is built from the wanted average: 600 frames of 4100 us give 4.10 ms. Memory is
    // given in KiB and printed in MiB, so 524288 / 1024 reads as 512.0.
    RunSummary plural = Summary(600, 600 * 4100, 31250, 524288);
    plural.missingDataFiles = 26, plural.refusedGraphicsCalls = 120;
    const FormatCase kCases[] = {
        {"clean", Summary(600, 600 * 4100, 31250, 524288),
         "run: 600 frames, frame CPU time avg 4.10 ms, worst 31.25 ms, peak memory 512.0 MiB, no failures"},
        {"no frames", Summary(0, 0, 0, 0), "run: 0 frames, peak memory 0.0 MiB, no failures"},
        {"one of each", singular,
         "run: 1 frame, frame CPU time avg 2.50 ms, worst 2.50 ms, peak memory 1.5 MiB, FAILED: 1 log text, 1 missing "
         "data file, 1 refused boot action, 1 refused graphics call, 1 message box"},
        {"only what happened", plural,
         "run: 600 frames, frame CPU time avg 4.10 ms, worst 31.25 ms, peak memory 512.0 MiB, FAILED: 26 missing "
         "data files, 120 refused graphics calls"},
    };
    for (const FormatCase& c : kCases) {
        EXPECT_EQ(FormatRunSummary(c.summary), c.line) << c.what;
        // The expected verdict is taken from the expected line, so the wording and the failure
        // flag cannot drift apart.
        EXPECT_EQ(RunSummaryFailed(c.summary), std::string(c.line).find("FAILED") != std::string::npos) << c.what;
    }
}

TEST(RunSummaryLine, FramesGiveTheAverageAndTheWorst) {
    // The frame figures are shared by the whole process, so each frame test clears them before it
    // starts.
    RunSummaryResetFrames();
    // The worst time sits in the middle, so keeping just the first or the last frame would not
    // pass.
    for (uint32_t usec : {1000u, 7000u, 4000u}) RunSummaryAddFrame(usec);
    RunSummary s = RunSummaryCollect();
    EXPECT_EQ(s.frames, 3u);
    EXPECT_EQ(s.totalFrameUsec, 12000u);
    EXPECT_EQ(s.worstFrameUsec, 7000u);
    EXPECT_GT(s.peakResidentKiB, 0u);
    RunSummaryResetFrames();
    s = RunSummaryCollect();
    EXPECT_EQ(s.frames, 0u);
    EXPECT_EQ(s.worstFrameUsec, 0u);
}

// A frame's time is the processor time the process spent, not the time that passed: a frame that sleeps
// costs next to nothing, one that computes costs what it computed.
TEST(RunSummaryLine, AFrameCountsTheProcessorTimeSpentNotTheTimeWaited) {
    // Nothing marks the start of a frame: the reset opens the first one, and each frame end opens
    // the next.
    RunSummaryResetFrames();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    RunSummaryFrameEnd();
    const timespec start = [] { timespec t{}; clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t); return t; }();
    // Volatile makes every addition a real store, so the compiler cannot drop the loop and leave
    // the frame with no work.
    volatile uint64_t sink = 0;
    for (;;) {  // compute for about 20 ms of processor time
        for (int i = 0; i < 100000; ++i) sink = sink + uint64_t(i) * 2654435761u;
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        // The nanosecond difference may be negative across a full second, and the sum still holds:
        // from 1 s 990000000 to 2 s 10000000 it is 1000000000 - 980000000 = 20000000.
        if ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) >= 20000000L) break;
    }
    RunSummaryFrameEnd();
    const RunSummary s = RunSummaryCollect();
    ASSERT_EQ(s.frames, 2u);
    EXPECT_GE(s.worstFrameUsec, 20000u);  // the computing frame
    // With two frames, total minus worst is the other frame. Measured by elapsed time, the 30 ms
    // sleep would give at least 30000 here.
    EXPECT_LT(s.totalFrameUsec - s.worstFrameUsec, 20000u);  // the sleeping one spent far less than it waited
    RunSummaryResetFrames();
}

// Each reporting path the program has counts into the summary.
TEST(RunSummaryLine, CountsWhatTheProgramReported) {
    // Earlier tests in the same process may have reported too, so these counters are compared as
    // differences.
    const RunSummary before = RunSummaryCollect();
    vqd::debug_set_enabled(1);
    testing::internal::CaptureStderr();
    vqd::debug_print("something could not be read\n");
    // Break on error is switched off first, so that the reported error is counted and the test
    // carries on.
    plat::gpu::control().set_break_on_error(false);
    plat::gpu::control().report_error("draw", "no vertex shader bound");
    plat::os::message_box("text", "caption", plat::os::kMbOk);
    // Ends the capture and gives stderr back; the text itself is not needed.
    testing::internal::GetCapturedStderr();
    // The load report is a plain global that the summary reads as it stands, so its two figures
    // are checked as absolute values.
    g_FirstLoadReport.residentMissing = 3;
    g_FirstLoadReport.skippedBootActions = 2;
    const RunSummary after = RunSummaryCollect();
    // The shared state is put back only after the summary was taken, since clearing the report
    // sooner would lose the 3 and the 2.
    g_FirstLoadReport = FirstLoadReport{};
    plat::gpu::control().reset();  // the default knobs, break on error among them
    plat::os::message_box_control().clear();
    EXPECT_EQ(after.logTexts - before.logTexts, 1u);
    EXPECT_EQ(after.refusedGraphicsCalls - before.refusedGraphicsCalls, 1u);
    EXPECT_EQ(after.messageBoxes - before.messageBoxes, 1u);
    EXPECT_EQ(after.missingDataFiles, 3u);
    EXPECT_EQ(after.refusedBootActions, 2u);
    EXPECT_TRUE(RunSummaryFailed(after));
}

TEST(RunSummaryLine, WantedByRunsThatEndAfterAFrameCount) {
    struct Case {
        const char* value;  // null: unset
        bool wanted;
    };
    // The whole value must be a number above zero, so "12x" is refused although it starts with
    // digits.
    const Case kCases[] = {{nullptr, false}, {"", false}, {"600", true}, {"0", false}, {"-5", false}, {"12x", false}};
    for (const Case& c : kCases) {
        // Unset and empty are separate cases, and setenv cannot take a null value, so the null
        // case removes the variable.
        if (c.value == nullptr)
            unsetenv("ZELK_HEADLESS_FRAMES");
        else
            setenv("ZELK_HEADLESS_FRAMES", c.value, 1);
        EXPECT_EQ(RunSummaryWanted(), c.wanted) << (c.value != nullptr ? c.value : "unset");
    }
    // The environment outlives the test, so the last value must not reach the tests that follow.
    unsetenv("ZELK_HEADLESS_FRAMES");
}

}  // namespace
