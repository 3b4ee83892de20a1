// The stage part a heat action switches off while it plays and on again afterwards (the stage places it;
// null while the stage has none). Minimal for now: the part's state word and enable value are kept and the
// switches counted; the part's own on and off hooks come with the part.
#pragma once

#include <cstdint>

class HActStagePart {
public:
    void SwitchOn() {
        stateWord = 1;
        enabled = 1;
        ++switches;
    }
    void SwitchOff() {
        stateWord = 0;
        enabled = 0;
        ++switches;
    }
    int32_t stateWord = 1;
    int32_t enabled = 1;
    int32_t switches = 0;
};

inline HActStagePart* g_StageHActPart = nullptr;
