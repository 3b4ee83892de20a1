// The stage part a heat action switches off while it plays and on again afterwards (null while the stage has
// none). The street-car part installs itself here when it is made: its hook hides the traffic while such a
// heat action plays and shows it again afterwards. The state word and enable value are kept and the switches
// counted for whoever else installs a part.
#pragma once

#include <cstdint>

class HActStagePart {
public:
    void SwitchOn() {
        stateWord = 1;
        enabled = 1;
        ++switches;
        if (onSwitch != nullptr) onSwitch(1);
    }
    void SwitchOff() {
        stateWord = 0;
        enabled = 0;
        ++switches;
        if (onSwitch != nullptr) onSwitch(0);
    }
    int32_t stateWord = 1;
    int32_t enabled = 1;
    int32_t switches = 0;
    void (*onSwitch)(int32_t on) = nullptr;  // the part's own on (1) and off (0) step
};

inline HActStagePart* g_StageHActPart = nullptr;
