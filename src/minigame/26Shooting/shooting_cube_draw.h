// One soft cube drawn as an instance of the piece mesh: the four bone matrices of its vertical edges as
// the skinning palette, its eight corner shades from `shadeRegister` on, then the whole mesh. Both
// galleries draw their cubes through this.
#pragma once

#include <cstdint>

#include "engine/gs/constant_groups.h"
#include "engine/gs/render_context.h"
#include "engine/gs/vb_draw.h"
#include "engine/model/material_state.h"
#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_piece_mesh.h"

namespace MGShooting {

template <class Cube>
void ShootingDrawCubePiece(vqd::render_context* ctx, const Cube& cube, const MGShootingPieceMesh& mesh,
                           uint32_t shadeRegister) {
    static constexpr uint8_t kBones[4] = {0, 1, 2, 3};
    float rows[4 * 12];
    MGShootingCubeBoneRows(cube, rows);
    vqd::gs_upload_matrix_palette34_bytes(rows, kBones, 4);
    float shades[8][4];
    MGShootingCubeShadeRegisters(cube, shades);
    vqd::gs_write_vs_registers(ctx, shadeRegister, &shades[0][0], 8);
    vqd::gs_draw_vb_triangles(mesh.buffer, 0, 0);
}

}  // namespace MGShooting
