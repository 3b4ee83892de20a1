// The sharpshooter's aim line: a thin beam the enemy carries from its gun, drawn in a colour that warms as the
// lock builds up. The fighter's collision step writes the slot of the fighter the beam touches.
#pragma once

#include <cstdint>

class Fighter;

struct EnemyAimLine {
    bool visible = false;
    bool locked = false;
    uint32_t colour = 0xFF00FF00u;
    float width = 0.0f;
    float length = 0.0f;
    float origin[3] = {};
    float forward[3] = {0.0f, 0.0f, 1.0f};
    int32_t hitSlot = -1;  // the fighter slot the line touches, -1 none
};

// The aim line a fighter carries (null when it carries none). Lines live in a fixed table of 32; attaching a
// 33rd is refused (null) and reported.
EnemyAimLine* AttachEnemyAimLine(const Fighter& f);
EnemyAimLine* GetEnemyAimLine(const Fighter& f);
void DetachEnemyAimLine(const Fighter& f);

// The angle the sharpshooter turns by is the control's (EnemyControl::AimAngle).
