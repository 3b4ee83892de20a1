/*
 * Gathers frame costs during a run and turns them, with failure counts from other parts, into one
 * line of text. Frame ends add to the file's counters, collecting copies them into a RunSummary,
 * and formatting works on that copy alone. Reset should come before the first measured frame,
 * because it also sets the processor-time mark from which that frame is counted.
 */
#include "src/app/run_summary.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/system/debug_output.h"
#include "platform/gpu/control.h"
#include "platform/os/message_box.h"
#include "platform/window/control.h"
#include "src/file/first_load.h"

namespace {
namespace run_summary {

uint64_t g_frames = 0;
uint64_t g_totalUsec = 0;
uint32_t g_worstUsec = 0;
uint64_t g_lastCpuUsec = 0;

// Processor time of every thread of the process so far.
uint64_t ProcessCpuUsec() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
    // Seconds and nanoseconds become microseconds: 2 s and 500,000,000 ns give 2,500,000.
    return uint64_t(t.tv_sec) * 1000000u + uint64_t(t.tv_nsec) / 1000u;
}

// "N thing" or "N things".
std::string Counted(uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace run_summary
}  // namespace

void RunSummaryAddFrame(uint32_t usec) {
    ++run_summary::g_frames;
    run_summary::g_totalUsec += usec;
    if (usec > run_summary::g_worstUsec) run_summary::g_worstUsec = usec;
}

void RunSummaryFrameEnd() {
    const uint64_t now = run_summary::ProcessCpuUsec();
    // The cost is the difference between two readings over all threads, so four threads busy for
    // 10 ms count as 40 ms. A reading below the last one, such as the 0 of a failed clock call,
    // counts as no time instead of wrapping.
    const uint64_t spent = now > run_summary::g_lastCpuUsec ? now - run_summary::g_lastCpuUsec : 0;
    run_summary::g_lastCpuUsec = now;
    // Clamped before narrowing, since a plain cast would turn a huge cost into a small one.
    RunSummaryAddFrame(uint32_t(std::min<uint64_t>(spent, UINT32_MAX)));
}

void RunSummaryResetFrames() {
    run_summary::g_lastCpuUsec = run_summary::ProcessCpuUsec();
    run_summary::g_frames = 0;
    run_summary::g_totalUsec = 0;
    run_summary::g_worstUsec = 0;
}

RunSummary RunSummaryCollect() {
    RunSummary s;
    s.frames = run_summary::g_frames;
    s.totalFrameUsec = run_summary::g_totalUsec;
    s.worstFrameUsec = run_summary::g_worstUsec;
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) s.peakResidentKiB = uint64_t(usage.ru_maxrss);  // KiB on Linux
    s.logTexts = vqd::debug_texts_written();
    // Negative counts become 0 first; cast directly, -1 would turn into an enormous unsigned
    // number.
    s.missingDataFiles = uint64_t(std::max(g_FirstLoadReport.residentMissing, 0));
    s.refusedBootActions = uint64_t(std::max(g_FirstLoadReport.skippedBootActions, 0));
    s.refusedGraphicsCalls = plat::gpu::control().error_count();
    s.messageBoxes = plat::os::message_box_control().calls().size() + plat::window::control().message_boxes();
    return s;
}

// Any single nonzero failure count fails the run; frames, times and memory have no influence.
bool RunSummaryFailed(const RunSummary& s) {
    return s.logTexts != 0 || s.missingDataFiles != 0 || s.refusedBootActions != 0 || s.refusedGraphicsCalls != 0 ||
           s.messageBoxes != 0;
}

std::string FormatRunSummary(const RunSummary& s) {
    using run_summary::Counted;
    char text[192];
    std::string line = "run: " + Counted(s.frames, "frame", "frames");
    // Skipped without frames, as the average would divide by zero. Otherwise 50,000 microseconds
    // over 4 frames print as 12.50 ms.
    if (s.frames != 0) {
        const double average = double(s.totalFrameUsec) / double(s.frames) / 1000.0;
        std::snprintf(text, sizeof text, ", frame CPU time avg %.2f ms, worst %.2f ms", average,
                      double(s.worstFrameUsec) / 1000.0);
        line += text;
    }
    std::snprintf(text, sizeof text, ", peak memory %.1f MiB", double(s.peakResidentKiB) / 1024.0);
    line += text;
    if (!RunSummaryFailed(s)) return line + ", no failures";
    std::string failures;
    // Zero counts leave no text, and the comma goes only between entries: "2 log texts, 1 message
    // box".
    auto add = [&failures](uint64_t n, const char* one, const char* many) {
        if (n == 0) return;
        if (!failures.empty()) failures += ", ";
        failures += Counted(n, one, many);
    };
    add(s.logTexts, "log text", "log texts");
    add(s.missingDataFiles, "missing data file", "missing data files");
    add(s.refusedBootActions, "refused boot action", "refused boot actions");
    add(s.refusedGraphicsCalls, "refused graphics call", "refused graphics calls");
    add(s.messageBoxes, "message box", "message boxes");
    return line + ", FAILED: " + failures;
}

bool RunSummaryWanted() {
    const char* frames = std::getenv("ZELK_HEADLESS_FRAMES");
    if (frames == nullptr || *frames == '\0') return false;
    char* end = nullptr;
    const long long n = std::strtoll(frames, &end, 10);
    // The whole text must be a positive number: "300" passes, while "300x", "0" and "-5" do not.
    return *end == '\0' && n > 0;
}

void PrintRunSummary() {
    // Pending error output is flushed first so that the summary follows it when both streams share
    // a terminal.
    std::fflush(stderr);
    std::printf("%s\n", FormatRunSummary(RunSummaryCollect()).c_str());
    std::fflush(stdout);
}
