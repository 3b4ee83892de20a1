// The pause menu's completion lists as the story state reaches them: recording a completion entry and asking
// whether a completion list is done.
#pragma once

#include <cstdint>
#include <vector>

// Milestone bits of the system data that recording a completion entry sets beside the entry's story flag.
constexpr int32_t kCompletionEntryTitleMark = 1586;
constexpr uint32_t kCompletionTitleMarkBit = 0x8;
constexpr int32_t kCompletionEntryUltimateAllClear = 1587;
constexpr uint32_t kCompletionUltimateAllClearBit = 0x20000;

// The entries recorded since start, in order, and the last one with their count: what a completion notice
// announces, and what the rules that record entries are checked against.
inline std::vector<int32_t> g_RecordedCompletionUnlocks;
struct CompletionUnlocks {
    int32_t lastItem = -1;
    int32_t count = 0;
};
inline CompletionUnlocks g_CompletionUnlocks;
// Sets the entry's story flag (the named flag of the same number, which the rules test before they record
// it again) and its milestone bit of the system data, if it has one.
void RecordCompletionUnlock(int32_t id);

// Whether the completion list in completion-file slot 10 is complete, and the same for list n. The completion
// pages that hold these files (and count their done entries) are not among the built pause pages, so the
// answers are what the page's owner stores when it has counted them: false until then.
inline bool CompletionListDoneStandIn = false;
inline bool CompletionListDoneByIdStandIn[16] = {};
inline bool IsCompletionListDone() { return CompletionListDoneStandIn; }
inline bool IsCompletionListDoneById(int32_t list) {
    return list >= 0 && list < 16 ? CompletionListDoneByIdStandIn[list] : false;
}
