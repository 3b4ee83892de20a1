#include "src/minigame/26Shooting/shooting_piece_shapes.h"

#include "engine/gs/vb_draw.h"
#include "src/minigame/26Shooting/shooting_cube_mesh_maker.h"

namespace MGShooting {

int32_t SetUpShootingTwoBlocks(MGShootingPieceMesh* holder, const MGShootingPieceKindRecord& record) {
    (void)record;
    BoxGridDesc halves[2];
    halves[0] = {2, 1, 4, -0.45f, -0.01f, -0.45f, 0.45f, -0.45f, 0.45f};
    halves[1] = {2, 1, 4, 0.01f, 0.45f, -0.45f, 0.45f, -0.45f, 0.45f};
    const uint32_t count = 2 * BoxGridVertexCount(2, 1, 4);
    vqd::cgs_vertex_buffer* vb = vqd::gs_create_vertex_buffer(kPieceVertexFormat, count);
    if (vb == nullptr) return 0;
    holder->buffer = vb;
    auto* out = static_cast<PieceVertex*>(vqd::gs_vb_update_begin(vb));
    if (out == nullptr) return 0;
    uint32_t written = BuildBoxGrid(out, halves[0]);
    written += BuildBoxGrid(out + written, halves[1]);
    WriteCornerWeights(out, written);
    vqd::gs_vb_update_end(vb);
    return 1;
}

// Minimal for now: the hex, bracket and four-block shapes are not built yet, so every kind is drawn as
// the two blocks.
const ShootingPieceSetUp kShootingPieceKindTable[13] = {
    SetUpShootingTwoBlocks, SetUpShootingTwoBlocks, SetUpShootingTwoBlocks, SetUpShootingTwoBlocks,
    SetUpShootingTwoBlocks, SetUpShootingTwoBlocks, SetUpShootingTwoBlocks, SetUpShootingTwoBlocks,
    SetUpShootingTwoBlocks, SetUpShootingTwoBlocks, SetUpShootingTwoBlocks, SetUpShootingTwoBlocks,
    SetUpShootingTwoBlocks,
};

}  // namespace MGShooting
