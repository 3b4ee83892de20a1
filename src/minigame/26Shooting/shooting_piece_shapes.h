// The shapes of the piece meshes and the kind table through which a piece mesh is built.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_piece_mesh.h"

namespace MGShooting {

// Builds one buffer into the holder; 1 on success.
using ShootingPieceSetUp = int32_t (*)(MGShootingPieceMesh* holder, const MGShootingPieceKindRecord& record);

// Kinds 0-10, then the two-block and four-block builders that kind 0 chooses between.
extern const ShootingPieceSetUp kShootingPieceKindTable[13];

// Two boxes of 2 x 1 x 4 cells side by side in x, 336 vertices, corner weights written.
int32_t SetUpShootingTwoBlocks(MGShootingPieceMesh* holder, const MGShootingPieceKindRecord& record);

}  // namespace MGShooting
