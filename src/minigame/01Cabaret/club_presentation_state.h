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

// The bones of one actor that the look and hand-prop steps follow, as found by name in the bone set
// `skeleton` (-1 for a bone it lacks).
enum CabaretActorBone : int32_t { kCabaretBoneFace, kCabaretBoneChest, kCabaretBoneLeftHand, kCabaretBoneRightHand, kCabaretActorBones };
struct CabaretActorBoneCache {
    const void* skeleton = nullptr;
    int32_t bones[kCabaretActorBones] = {-1, -1, -1, -1};
};
// The held props whose hold offsets the hand-prop steps read: the glass and the ashtray.
enum CabaretHeldProp : int32_t { kCabaretHeldGlass, kCabaretHeldAshtray, kCabaretHeldProps };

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
    // Per role: the actor's bones, found when a scene sets its actors up and again only for another skeleton.
    CabaretActorBoneCache actorBones[4];
    // The held props' object kinds (-1 not found yet) and the time of day they were found for.
    int32_t heldPropKinds[kCabaretHeldProps] = {-1, -1};
    int32_t heldPropTimeOfDay = -1;
    // Per role: the motion id whose looks the actor's record holds (-1 none yet).
    int32_t looksMotionId[4] = {-1, -1, -1, -1};
};
