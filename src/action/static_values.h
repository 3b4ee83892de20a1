// Globals built before the entry point runs: constant tables of vectors and records, and two lists
// that are emptied at exit. Most are read by subsystems outside the action framework.
#pragma once

#include <cstdint>

#include "platform/os/known_folder.h"
#include "src/otl/link.h"

struct ItemWindowRequest;
class WaterMapRender;

struct StaticVec4 {
    float x, y, z, w;
};

// The known folder of each folder-kind index of the settings layer.
namespace Brix {
extern const plat::os::KnownFolder known_folder_ids[6];
}

// Set while the area-connection editor keeps an area's adjacency information.
extern int32_t AreaConnectionHeldFlag;

// Opacity step of the delusion mini-scene's fade: the full 0-255 range over 60 frames.
extern const float DelusionFadeStep;

// A camera sweep of the home window and the player position it returns to.
struct HideoutReturnPosition {
    StaticVec4 startEye;
    StaticVec4 startTarget;
    StaticVec4 endEye;
    StaticVec4 endTarget;
    float startFov;  // degrees
    float endFov;
    int32_t stageId;
    const char* label;  // Shift-JIS
};
constexpr int32_t kHideoutReturnPositionCount = 7;
extern const HideoutReturnPosition HideoutReturnPositions[kHideoutReturnPositionCount];

// A request for the item action parked while the action does not exist.
extern ItemWindowRequest PendingItemWindowRequest;

// Three layouts of five popup positions (x, y) in 2-D layout pixels; z and w are 0.
extern const StaticVec4 PopupSlotPositions[3][5];

// The point test of one hotel-suite stage.
struct SuiteStagePointConstantsType {
    float factor;  // sin of a quarter degree
    StaticVec4 centre;
    float radius;
    StaticVec4 radius4;  // the radius in all four lanes
};
extern const SuiteStagePointConstantsType SuiteStagePointConstants;

// The whole screen as a normalised rectangle (0, 0) to (1, 1).
extern const StaticVec4 AfterImageFullRect;

// A camera position that is not set yet.
extern const StaticVec4 CameraUnsetPosition;

// Height of the stage camera's look-at point above the followed character, per follow preset.
extern const StaticVec4 StageCameraTargetOffsets[5];

// The anchor of the chain of procedural water-map renders: each new render links itself in front of the
// chain (right behind the anchor).
extern otl::link<WaterMapRender> WaterMapRenderChain;

// The clean-ups registered for exit (run in the reverse order: the human list, then the chain).
void EmptyLiveHumanList();
void UnlinkWaterMapRenderChain();
