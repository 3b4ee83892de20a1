// What the club visit's presentation keeps between frames: the motion table, the camera's timer and the
// table props, the receipt layout.
#pragma once

#include <cstdint>

#include "src/minigame/01Cabaret/club_motion_table.h"

class CCameraStatic;
class CCSEObjAll;
class EffectGlassWaterElem;

struct CabaretTableSlot {
    bool visible = false;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct CabaretPresentationState {
    CabaretMotionTable motions;
    CCameraStatic* camera = nullptr;
    float cameraTimer = 0.0f;
    bool cutInReturning = false;
    // Slots 1-4 (slot 0 unused): the player's glass, the hostess's glass and the two ashtrays.
    CabaretTableSlot tableSlots[5];
    // The character point lights found at each table slot when it was last drawn.
    uint16_t tableLights[5][2] = {};
    // The spawned hand prop of each prop kind (entity id, 0 none).
    uint32_t propLinks[23] = {};
    float glassFill[2] = {};  // the liquid of slots 2 and 1
    // The owned liquids in the glasses of slots 2 and 1 (null while there is none).
    EffectGlassWaterElem* glassEffects[2] = {};
    CCSEObjAll* receipt = nullptr;
};
