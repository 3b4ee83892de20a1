// Material-group draws of the gimmicks that draw a stage mesh through a geometry of their own (the elevator
// car, the heat floor, the last elevator, the dummy area, the darts board and the coin lockers): each group of
// material bits is drawn with its blend and colour-write modes, every part of the mesh whose material has a
// bit of the group applying its material before its draw items; and the luminance draws that switch the
// shadow map's two values between the plain and the textured half. Plus the per-draw colour values these
// gimmicks hand the shaders.
#pragma once

#include <cstdint>

class IStagePartMesh;
class IStagePartNodeMesh;

// A gimmick's own node-matrix palette: one matrix per node of its mesh's model data, 64-byte aligned, kept for
// its owner's life and recomputed against the owner's placement. Empty when the mesh offers no node access:
// the parts are then drawn under the world matrix alone.
class StagePartsNodePalette {
public:
    StagePartsNodePalette() = default;
    ~StagePartsNodePalette();
    StagePartsNodePalette(const StagePartsNodePalette&) = delete;
    StagePartsNodePalette& operator=(const StagePartsNodePalette&) = delete;

    // One identity matrix per node of the mesh (`tag` names the owner for the heap's records).
    void Allocate(IStagePartMesh* mesh, const char* tag);
    // The node matrices of the mesh's model for a copy placed by `top` (row vectors, row 3 the translation).
    void Compute(const float top[4][4]);
    bool Empty() const { return matrices == nullptr; }

    IStagePartMesh* mesh = nullptr;
    IStagePartNodeMesh* nodes = nullptr;
    float (*matrices)[4][4] = nullptr;
    uint32_t count = 0;
};

// The node matrices of the mesh's model for a copy placed by `top`, computed into the calling thread's scratch
// palette (valid until the thread's next scratch computation); null when the mesh offers no node access.
const float (*StagePartsScratchNodeMatrices(IStagePartMesh* mesh, const float top[4][4]))[4][4];

// While it lives, the draws below of the palette's mesh on the calling thread draw each part's items with
// their own node's matrix from the palette (an item with a bone list uploads the matrices its list names).
// The second form computes the node matrices for `top` into the thread's scratch palette first.
class StagePartsNodePaletteScope {
public:
    explicit StagePartsNodePaletteScope(const StagePartsNodePalette& palette);
    StagePartsNodePaletteScope(IStagePartMesh* mesh, const float top[4][4]);
    ~StagePartsNodePaletteScope();
    StagePartsNodePaletteScope(const StagePartsNodePaletteScope&) = delete;
    StagePartsNodePaletteScope& operator=(const StagePartsNodePaletteScope&) = delete;

private:
    IStagePartMesh* m_savedMesh;
    IStagePartNodeMesh* m_savedNodes;
    const float (*m_savedMatrices)[4][4];
};

// The draw items of one part: with the node palette of a live scope for this mesh, each item with its node's
// matrix; otherwise under the world matrix.
void StagePartsDrawPartItems(IStagePartMesh* mesh, uint32_t part);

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
// The colour constant goes into the calling thread's render context (flagged changed for the next draw); the
// render flags are the context's shader flag word (the second word of its per-draw parameter block: bit
// 0x10 selects the shaders' second variant, bit 3 is the shadow map's), flagged changed when they change;
// without a render context there is nothing to set and the flags read 0. The render context keeps no such
// pair (no field of it, and no shader constant it uploads, carries one), so the pair is only kept per thread.
// All three are reported to the draw trace as "colour", "pair" and "renderflags".
void StagePartsSetColourConstant(const float colour[4]);
void StagePartsGetColourConstant(float out[4]);
void StagePartsSetDrawPair(float a, float b);
void StagePartsSetRenderFlags(uint32_t set, uint32_t clear);
uint32_t StagePartsGetRenderFlags();

// The up to two stage point lights nearest a position (ids -1 when absent); their number, 0 without a light
// manager.
int32_t StagePartsFindNearestLights(const float position[4], uint16_t ids[2]);
