// The shapes of the piece meshes drawn in every soft cube, and the kind tables through which a piece mesh
// is built. Most kinds draw their proportions from the shared generator, so the meshes differ from one
// start of a gallery to the next.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_piece_mesh.h"

namespace MGShooting {

// Builds one buffer into the holder; 1 on success.

// Kinds 0-10, then the two-block and four-block builders that kind 0 chooses between.
extern const ShootingPieceSetUp kShootingPieceKindTable[13];
// The second gallery's kinds: the hex disc, the two blocks.
extern const ShootingPieceSetUp kShooting2PieceKindTable[2];

// Two boxes of 2 x 1 x 4 cells side by side in x, 336 vertices, corner weights written.
int32_t SetUpShootingTwoBlocks(MGShootingPieceMesh* holder, const MGShootingPieceKindRecord& record);
// Four boxes around a gap, 408 vertices.
int32_t SetUpShootingFourBlocks(MGShootingPieceMesh* holder, const MGShootingPieceKindRecord& record);

struct ShootingHexPieceParams {
    float s = 0.9f;
    float apex[4] = {};
    float corner[4] = {};
};
struct ShootingBracketParams {
    float a = 0.2f, b = 0.3f;
    float ridge[4] = {};
    float outer[4] = {};
    float middleOther[4] = {};
    float sideInner[4] = {};
};
// Four corner wedges around a hexagonal column: 72 triangles.
int32_t SetUpShootingHexPiece(MGShootingPieceMesh* holder, const ShootingHexPieceParams& params);
// Two notched side bars and the middle piece between them: 120 triangles.
int32_t SetUpShootingBracketPiece(MGShootingPieceMesh* holder, const ShootingBracketParams& params);

// The second gallery's hex disc; a non-zero variant flag advances the program-wide variant counter and
// uses it, flag 0 uses variant 0.
int32_t SetUpShooting2HexDisc(MGShootingPieceMesh* holder, int32_t variantFlag);
inline int32_t g_Shooting2DiscVariant = 0;

}  // namespace MGShooting
