// The global battle record's state byte that an ally's knock-out sets. Minimal for now: the battle record
// (subsystem 16's battle results) has no code reachable from the fighters; this record stands in and keeps
// the last state. The allies' and named enemies' health gauges go to the HUD's enemy gauge.
#pragma once

#include <cstdint>

struct NpcBattleRecord {
    uint8_t stateByte = 0;
};

inline NpcBattleRecord& GetNpcBattleRecord() {
    static NpcBattleRecord record;
    return record;
}
