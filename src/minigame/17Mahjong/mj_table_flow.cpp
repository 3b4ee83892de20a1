#include "src/minigame/17Mahjong/mj_table_flow.h"

#include "src/minigame/17Mahjong/mj_table.h"

// Minimal for now: the ring keeps one slot free so that a full ring never overwrites a queued event.
bool MjPushCommand(int32_t command, int32_t a, int32_t b) {
    MjTable& t = g_MjTable;
    const int32_t next = (t.eventWrite + 1) % kMjEventCapacity;
    if (next == t.eventRead) return false;
    t.eventQueue[t.eventWrite] = MjEvent{0, {command, a, b}};
    t.eventWrite = next;
    return true;
}
