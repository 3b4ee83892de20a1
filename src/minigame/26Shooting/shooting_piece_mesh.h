// The holder of one piece mesh: the small vertex buffer that every soft cube bends with its corners.
#pragma once

namespace MGShooting {

// Minimal for now: the holder only keeps its buffer; the mesh makers fill it later.
struct MGShootingPieceMesh {
    void* buffer = nullptr;
};

}  // namespace MGShooting
