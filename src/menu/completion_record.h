// The pause menu's completion lists as the story state reaches them: recording a completion entry and asking
// whether a completion list is done. Minimal for now (pause menu pages and map): the entries recorded are
// kept in order and the lists answer what their owner (or a test) stores.
#pragma once

#include <cstdint>
#include <vector>

inline std::vector<int32_t> g_RecordedCompletionUnlocks;
// The last entry recorded and a count, for the pause list to read when it is built.
struct CompletionUnlocks {
    int32_t lastItem = -1;
    int32_t count = 0;
};
inline CompletionUnlocks g_CompletionUnlocks;
// Sets the entry's scenario flag and system-data bits; here the id is kept in order, and as the last one.
inline void RecordCompletionUnlock(int32_t id) {
    g_RecordedCompletionUnlocks.push_back(id);
    g_CompletionUnlocks.lastItem = id;
    ++g_CompletionUnlocks.count;
}

// Whether the completion list in completion-file slot 10 is complete, and the same for list n.
inline bool CompletionListDoneStandIn = false;
inline bool CompletionListDoneByIdStandIn[16] = {};
inline bool IsCompletionListDone() { return CompletionListDoneStandIn; }
inline bool IsCompletionListDoneById(int32_t list) {
    return list >= 0 && list < 16 ? CompletionListDoneByIdStandIn[list] : false;
}
