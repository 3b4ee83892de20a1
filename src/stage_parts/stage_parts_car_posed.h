// Drawing a stage mesh whose nodes were posed into a palette (the street cars, the fish and the jellyfish):
// each part's draw items take the palette matrix of the node they hang on, and the pass-specific groups of
// material bits are drawn with the blend and colour-write modes of their pass.
#pragma once

#include <cstdint>

class IStagePartMesh;

// What a stage mesh offers, beside IStagePartMesh, to draw a part posed by a palette item by item: each draw
// item takes its own node's matrix (or uploads the matrices its bone list names). A mesh that has it is drawn
// through it; for any other mesh a part is drawn with the matrix of the node its first item hangs on.
class IStagePartPosedMesh {
public:
    virtual ~IStagePartPosedMesh() = default;
    virtual void DrawPartItemsPosed(uint32_t part, const float (*palette)[16], uint32_t paletteCount) = 0;
};

// One part: its node's palette matrix becomes the world matrix (when the palette holds that node), then the
// part's items are recorded.
void PosedMeshDrawPart(IStagePartMesh* mesh, uint32_t part, const float (*palette)[16], uint32_t paletteCount);
// Every part whose material attribute has one of `bits`, with its material (or only its textures) applied.
void PosedMeshDrawParts(IStagePartMesh* mesh, uint32_t bits, bool material, bool textureOnly,
                        const float (*palette)[16], uint32_t paletteCount);
// The opaque draw: blend 0, default colour writes, the 0x11 parts with their materials.
void PosedMeshDrawOpaque(IStagePartMesh* mesh, const float (*palette)[16], uint32_t paletteCount);
// The luminance draw: shadow values (0, 0) and the `plain` parts without material, then (1, 0) and the
// `textured` parts with their textures only, both with blend mode `blend`.
void PosedMeshDrawLuminance(IStagePartMesh* mesh, uint32_t plain, uint32_t textured, int32_t blend,
                            const float (*palette)[16], uint32_t paletteCount);
// The translucent groups of the sorted pass: 0x22 (blend 0, colour writes 1), 0x44 (1, 3), 0x08 (1, 2).
void PosedMeshDrawTranslucent(IStagePartMesh* mesh, const float (*palette)[16], uint32_t paletteCount);
// The glare groups: 0x100 (blend 0), 0x1000 (blend 1), 0x2200 (blend 1, colour writes 1).
void PosedMeshDrawGlare(IStagePartMesh* mesh, const float (*palette)[16], uint32_t paletteCount);
