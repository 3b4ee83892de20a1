// Records an unlock of the completion list (an item of a completion category done). Minimal for now (pause
// menu pages and map): the last item recorded and a count, for the list to read when it is built.
#pragma once

#include <cstdint>

struct CompletionUnlocks {
    int32_t lastItem = -1;
    int32_t count = 0;
};
inline CompletionUnlocks g_CompletionUnlocks;
inline void RecordCompletionUnlock(int32_t item) {
    g_CompletionUnlocks.lastItem = item;
    ++g_CompletionUnlocks.count;
}
