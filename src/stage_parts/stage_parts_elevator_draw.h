// Material-group draws of the gimmicks that draw a stage mesh through a geometry of their own (the elevator
// car, the heat floor, the last elevator, the dummy area, the darts board and the coin lockers): each group of
// material bits is drawn with its blend and colour-write modes, every part of the mesh whose material has a
// bit of the group applying its material before its draw items; and the luminance draws that switch the
// shadow map's two values between the plain and the textured half. Plus the per-draw colour values these
// gimmicks hand the shaders.
#pragma once

#include <cstdint>

class IStagePartMesh;

// One group of material bits and the blend and colour-write modes it is drawn with (0 = default mode).
struct StagePartsMaterialGroup {
    uint32_t bits;
    int32_t blend;
    int32_t colorWrite;
};

// The opaque group; the three depth-sorted groups; the glare groups (the first three, or all four with the
// 0x8800 group that the elevator, the heat floor and the last elevator add).
extern const StagePartsMaterialGroup kStagePartsOpaqueGroup[1];
extern const StagePartsMaterialGroup kStagePartsSortGroups[3];
extern const StagePartsMaterialGroup kStagePartsGlareGroups[4];
constexpr uint32_t kStagePartsGlareGroupsPlain = 3;

// For each group the mesh's attribute word has a bit of: its modes, then every part with a group bit, its
// material applied first.
void StagePartsDrawMaterialGroups(IStagePartMesh* mesh, const StagePartsMaterialGroup* groups, uint32_t count);
// The same for one part of the mesh, the test made on that part's own material attribute.
void StagePartsDrawPartGroups(IStagePartMesh* mesh, uint32_t part, const StagePartsMaterialGroup* groups,
                              uint32_t count);
// Shadow-map values (0, 0); when the word has 0x01, blend 0, default colour writes and the items of the
// 0x01 parts without material; values (1, 0); when the word has 0x10, the 0x10 parts with texture state only.
void StagePartsDrawOpaqueLuminance(IStagePartMesh* mesh);
// Values (0, 0), the items of the 0x02 parts (with `blend`, without material); values (1, 0), the 0x20 parts
// with texture state only (with `blend` too; a negative blend leaves the mode as it is).
void StagePartsDrawTranslucentLuminance(IStagePartMesh* mesh, int32_t blend);

// The per-draw colour constant (RGBA), the per-draw pair and the render flags of the calling thread's draws.
// Minimal for now: the render context has no such constants yet; the values are kept per thread (and
// reported to the draw trace as "colour", "pair" and "renderflags").
void StagePartsSetColourConstant(const float colour[4]);
void StagePartsGetColourConstant(float out[4]);
void StagePartsSetDrawPair(float a, float b);
void StagePartsSetRenderFlags(uint32_t set, uint32_t clear);
uint32_t StagePartsGetRenderFlags();

// The up to two stage point lights nearest a position (ids -1 when absent); their number, 0 without a light
// manager.
int32_t StagePartsFindNearestLights(const float position[4], uint16_t ids[2]);
