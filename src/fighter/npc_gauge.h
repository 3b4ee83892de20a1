// The global battle record's state byte that an ally's knock-out sets. The text names no reader of the
// byte, so the record keeps the last state. The allies' and named enemies' health gauges go to the HUD's
// enemy gauge.
#pragma once

#include <cstdint>

struct NpcBattleRecord {
    uint8_t stateByte = 0;
};

inline NpcBattleRecord& GetNpcBattleRecord() {
    static NpcBattleRecord record;
    return record;
}
