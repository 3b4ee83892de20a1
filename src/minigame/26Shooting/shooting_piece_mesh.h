// The holder of one piece mesh: the small vertex buffer that every soft cube bends with its corners.
#pragma once

#include <cstdint>

namespace vqd {
struct cgs_vertex_buffer;
}

namespace MGShooting {

constexpr int32_t kShootingPieceMeshKinds = 11;

struct MGShootingPieceMesh {
    vqd::cgs_vertex_buffer* buffer = nullptr;
};

// What a kind's builder is given: the kind (0-10), and for the second gallery's hex disc its variant flag.
struct MGShootingPieceKindRecord {
    int32_t kind = 0;
    int32_t variant = 0;
};

// The holder built by the kind's builder; null for another kind, when it cannot be allocated or when the
// builder fails (its partial buffer released).
MGShootingPieceMesh* CreatePieceMesh(const MGShootingPieceKindRecord& record);
using ShootingPieceSetUp = int32_t (*)(MGShootingPieceMesh* holder, const MGShootingPieceKindRecord& record);
// The same through another gallery's kind table of `kinds` entries.
MGShootingPieceMesh* CreatePieceMesh(const MGShootingPieceKindRecord& record, const ShootingPieceSetUp* table,
                                     int32_t kinds);
// Releases the holder's buffer and the holder, and clears the slot.
void ReleasePieceMesh(MGShootingPieceMesh** slot);

}  // namespace MGShooting
