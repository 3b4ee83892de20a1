// The holder of one piece mesh: the small vertex buffer that every soft cube bends with its corners.
#pragma once

#include <cstdint>

namespace MGShooting {

constexpr int32_t kShootingPieceMeshKinds = 11;

// Minimal for now: the holder only keeps its buffer; the mesh makers and the kind table that fill it come
// later, so a holder made now is empty.
struct MGShootingPieceMesh {
    void* buffer = nullptr;
};

// A holder for the kind (0-10); null for another kind or when it cannot be allocated.
MGShootingPieceMesh* CreatePieceMesh(int32_t kind);
// Releases the holder's buffer and the holder, and clears the slot.
void ReleasePieceMesh(MGShootingPieceMesh** slot);

}  // namespace MGShooting
