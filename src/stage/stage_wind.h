// The stage wind. Minimal for now: the stage sets the current power, the maximum strength and the direction;
// nothing animates them yet.
#pragma once

class CStageWind {
public:
    struct CWindPower {
        float power = 0.0f;
        float maxStrength = 0.0f;
        float direction[4] = {0, 0, 0, 0};
    };
};
