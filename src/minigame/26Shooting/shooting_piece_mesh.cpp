/*
 * Makes a holder for one piece mesh, lets the builder from the kind table fill its buffer, and
 * frees both again on failure or release.
 */
#include "src/minigame/26Shooting/shooting_piece_mesh.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/vb_draw.h"
#include "src/minigame/26Shooting/shooting_piece_shapes.h"

namespace MGShooting {

MGShootingPieceMesh* CreatePieceMesh(const MGShootingPieceKindRecord& record) {
    return CreatePieceMesh(record, kShootingPieceKindTable, kShootingPieceMeshKinds);
}

MGShootingPieceMesh* CreatePieceMesh(const MGShootingPieceKindRecord& record, const ShootingPieceSetUp* table,
                                     int32_t kinds) {
    if (table == nullptr || record.kind < 0 || record.kind >= kinds) return nullptr;
    // The pushed heap category must be popped on success and failure alike, so there is no return
    // between the two calls.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    auto* holder = new (std::nothrow) MGShootingPieceMesh;
    if (holder != nullptr && table[record.kind](holder, record) == 0) {
        if (holder->buffer != nullptr) vqd::gs_release_vertex_buffer(holder->buffer);
        delete holder;
        holder = nullptr;
    }
    vqd::heap_pop_category();
    return holder;
}

// A null or empty slot is accepted, so a second release of the same slot does nothing.
void ReleasePieceMesh(MGShootingPieceMesh** slot) {
    if (slot == nullptr || *slot == nullptr) return;
    if ((*slot)->buffer != nullptr) vqd::gs_release_vertex_buffer((*slot)->buffer);
    delete *slot;
    *slot = nullptr;
}

}  // namespace MGShooting
