// The mahjong game's start-up constants: where the table camera's two views stand and look, and the placement
// templates every tile of a hand, a discard row and the dora stacks is laid out from. Readers copy them;
// nothing writes them after start-up.
#pragma once

#include <cstdint>

namespace mng_mahjong {

// A point or direction in the world frame (y up); w is 0.
struct MjVector4 {
    float x, y, z, w;
};

// The record a tile is placed and drawn with. Flags: two low bits 2 draw it translucent with the opacity,
// bit 8 tints it with the three tint channels.
struct MjTileDrawRecord {
    int32_t flags;
    float position[3];  // table frame: x across, y from the near side toward the far side, z up
    int32_t rotation[3];  // about x, y, z in 16-bit angle units
    float scale[3];
    float colour[4];  // opacity, then the tint channels
    int32_t texture;
    int32_t model;
    float world[4][4];
    bool translucent, untinted, prepared;
};

constexpr int32_t kMjDrawTranslucentMask = 3, kMjDrawTranslucent = 2, kMjDrawTinted = 8;
constexpr int32_t kMjCameraFov = 7431;  // 16-bit angle units, either view
constexpr float kMjTileStep = 1.57f;        // along a hand row and between dora stacks
constexpr float kMjDiscardStep = 1.67f;     // along a discard row
constexpr float kMjDiscardRowStep = 2.3f;   // from one discard row to the next
constexpr float kMjDoraStackDrop = 1.4f;    // the lower tile of a dora stack
constexpr float kMjTableToWorld = 1.0f / 68.0f;

// Indexed by the camera's view: 0 seated, 1 straight down.
extern const MjVector4 g_MjCameraEye[2];
extern const MjVector4 g_MjCameraLookAt[2];
extern const MjVector4 g_MjCameraUp[2];

// Indexed by the side of the table: 0 near, 1 +x, 2 far, 3 -x.
extern const MjTileDrawRecord g_MjHandTemplates[4];
extern const MjTileDrawRecord g_MjDiscardTemplates[4];
extern const MjTileDrawRecord g_MjDoraTemplate;

// What preparing a record for drawing decides from its flags.
void MjPrepareTileRecord(MjTileDrawRecord& record);

}  // namespace mng_mahjong
